#pragma once

// Reading a user's file for our own purposes (duplicate hashing) without changing which of its pages
// the page cache holds: before a range is read, which of its pages were resident is noted (cachestat,
// and mincore over a read-only mapping of the range, never touched, where only some were); after,
// only the pages the read itself brought in are dropped (POSIX_FADV_DONTNEED), so a second scan finds
// what the user had cached and a scan never pushes the user's working files out of memory. One object
// per open descriptor, one thread. When residency cannot be told, the range counts as the user's and
// nothing of it is dropped.

#include <sys/types.h>

#include <utility>
#include <vector>

namespace qm {

class CachedPages {
public:
    // `fd` stays the caller's; `size` is the file's length as opened.
    CachedPages(int fd, off_t size) : m_fd(fd), m_size(size) {}

    // Notes which pages of [offset, offset + length) are absent, before they are read.
    void note(off_t offset, off_t length);
    // Drops the pages of [offset, offset + length) that were noted absent (pages never noted stay).
    void drop(off_t offset, off_t length);
    // Whether no page of what was noted was resident (false when that could not be told).
    bool noneResident() const { return !m_sawResident; }

    // Whether the page at `offset` is resident now; false when it cannot be told. Any thread.
    static bool isResident(int fd, off_t offset);

private:
    int m_fd;
    off_t m_size;
    std::vector<std::pair<off_t, off_t>> m_absent;   // page-aligned [start, end) ranges
    bool m_sawResident = false;
};

} // namespace qm
