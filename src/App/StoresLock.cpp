#include "App/StoresLock.h"

#include "Platform/OwnFolder.h"
#include "Platform/OwnedFd.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace qm {

StoresLock::~StoresLock() { release(); }

void StoresLock::release()
{
    for (int fd : m_fds)
        ::close(fd);   // the lock goes with the descriptor
    m_fds.clear();
}

StoresLock::Result StoresLock::hold(const QString& folder)
{
    // The folders above ours are the user's own: made when missing, never narrowed.
    QDir().mkpath(folder.section(QLatin1Char('/'), 0, -2));
    const OwnFolder own = OwnFolder::open(folder, OwnFolder::Make::Private);
    if (!own.isOpen())
        return Result::Held;
    // A read-only folder keeps the lock file an earlier start made: it locks as well opened for reading.
    OwnedFd fd(::openat(own.fd(), kFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (fd.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd.fd = ::openat(own.fd(), kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Result::Held;
    int locked;
    while ((locked = ::flock(fd.fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0)
        return errno == EWOULDBLOCK ? Result::TakenByAnother : Result::Held;
    m_fds.push_back(fd.fd);
    fd.fd = -1;
    return Result::Held;
}

QString StoresLock::takenMessage(const QString& folder)
{
    return QCoreApplication::translate("qm::StoresLock",
                                       "Quillmoor is already running on %1 in another session or on another "
                                       "computer; quit it there first, so that neither copy writes over the "
                                       "other's settings and stores.")
        .arg(folder);
}

} // namespace qm
