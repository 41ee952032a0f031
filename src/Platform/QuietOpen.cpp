#include "Platform/QuietOpen.h"

#include <cerrno>
#include <fcntl.h>

namespace qm {

int QuietOpen::open(const QByteArray& name, int flags)
{
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NOATIME);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EPERM)
        return fd;
    // Someone else's file: O_NOATIME is refused, the read goes ahead as usual.
    do {
        fd = ::open(name.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace qm
