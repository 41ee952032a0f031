#include "Platform/BackgroundWork.h"

#include <QThreadPool>

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::BackgroundWork {

namespace {

// Background threads stand this many steps below the process, at most at the lowest niceness.
constexpr int backgroundSteps = 10;
constexpr int lowestNice = 19;

struct OneThreadPool : QThreadPool {
    OneThreadPool() { setMaxThreadCount(1); }
};
Q_GLOBAL_STATIC(OneThreadPool, backgroundPool)

} // namespace

void lowerThisThread()
{
    // With PRIO_PROCESS and a thread id, getpriority() and setpriority() act on that one thread; the
    // process's own id names its main thread, whose niceness is the process's.
    const id_t self = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int process = ::getpriority(PRIO_PROCESS, id_t(::getpid()));
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno != 0)
        return;
    const int target = std::min(process + backgroundSteps, lowestNice);
    if (now >= target)
        return;
    ::setpriority(PRIO_PROCESS, self, target);
}

QThreadPool& pool() { return *backgroundPool(); }

} // namespace qm::BackgroundWork
