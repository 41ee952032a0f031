#include "Platform/BackgroundWork.h"

#include <QThreadPool>

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::BackgroundWork {

namespace {

constexpr int backgroundNice = 10;

struct OneThreadPool : QThreadPool {
    OneThreadPool() { setMaxThreadCount(1); }
};
Q_GLOBAL_STATIC(OneThreadPool, backgroundPool)

} // namespace

void lowerThisThread()
{
    // With PRIO_PROCESS and a thread id, setpriority() acts on that one thread.
    const id_t self = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0 && now >= backgroundNice)
        return;
    ::setpriority(PRIO_PROCESS, self, backgroundNice);
}

QThreadPool& pool() { return *backgroundPool(); }

} // namespace qm::BackgroundWork
