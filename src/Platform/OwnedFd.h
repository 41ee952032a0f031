#pragma once

// A file descriptor owned by one scope and closed when the scope ends, on every path out of it.
// Not copyable. Any thread. The automatic close ignores its result; a writer whose data must be
// known to have reached the file calls close() itself and looks at the answer.

#include <unistd.h>

namespace qm {

struct OwnedFd {
    int fd = -1;

    explicit OwnedFd(int descriptor = -1) : fd(descriptor) {}
    ~OwnedFd() { close(); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    explicit operator bool() const { return fd >= 0; }
    // Closes now; false (errno set) when the system reports an error, such as a write that failed late.
    bool close()
    {
        if (fd < 0)
            return true;
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }
};

} // namespace qm
