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

// Puts thread `self` backgroundSteps below `reference`'s niceness, never raising it.
void lowerBelow(id_t reference, id_t self)
{
    errno = 0;
    const int above = ::getpriority(PRIO_PROCESS, reference);
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno != 0)
        return;
    const int target = std::min(above + backgroundSteps, lowestNice);
    if (now >= target)
        return;
    ::setpriority(PRIO_PROCESS, self, target);
}

} // namespace

void lowerThisThread()
{
    // With PRIO_PROCESS and a thread id, getpriority() and setpriority() act on that one thread; the
    // process's own id names its main thread, whose niceness is the process's.
    lowerBelow(id_t(::getpid()), id_t(::syscall(SYS_gettid)));
}

void lowerThisProcessBelowParent()
{
    lowerBelow(id_t(::getppid()), id_t(::getpid()));
}

QThreadPool& pool() { return *backgroundPool(); }

} // namespace qm::BackgroundWork
