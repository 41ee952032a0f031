#pragma once

// A file descriptor owned by one scope and closed when the scope ends, on every path out of it.
// Not copyable. Any thread. The automatic close ignores its result; a writer whose data must be
// known to have reached the file calls close() itself and looks at the answer.

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

// One read(2) of up to `length` bytes, made again when a signal interrupts it: the bytes read, 0 at
// the end, or -1 with errno set.
inline ssize_t readRetrying(int fd, void* buffer, std::size_t length)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, length);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// What is left to read of `fd`, up to about `limit` bytes (the read stops once past it), going on
// after interrupted reads; what was read before an error.
inline QByteArray readUpTo(int fd, qsizetype limit)
{
    char buffer[65536];
    QByteArray out;
    while (out.size() <= limit) {
        const ssize_t n = readRetrying(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

// Writes all `size` bytes to `fd`, going on after interrupted and partial writes; false (errno set
// where the system set it) when a write fails or writes nothing.
inline bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// Flags to open a directory only to work relative to it (openat, unlinkat, fstatat).
inline constexpr int kOpenDir = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace qm
