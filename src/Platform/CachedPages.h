#pragma once

// Reading a user's file for our own purposes (duplicate hashing) without changing which of its pages
// the page cache holds: before a range is read, which of its pages were resident is noted (mincore
// over a read-only mapping of the file, never touched); after, only the pages the read itself brought
// in are dropped (POSIX_FADV_DONTNEED), so a second scan finds what the user had cached and the scan
// never pushes the user's working files out of memory. One object per open descriptor, one thread.
// When the file cannot be mapped, residency is unknown and nothing is dropped (the cache is left to
// the kernel rather than risk evicting the user's pages).

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace qm {

class CachedPages {
public:
    // `fd` stays the caller's; `size` is the file's length as opened.
    CachedPages(int fd, off_t size);
    ~CachedPages();
    CachedPages(const CachedPages&) = delete;
    CachedPages& operator=(const CachedPages&) = delete;

    // Notes the residency of the pages of [offset, offset + length) before they are read.
    void note(off_t offset, off_t length);
    // Drops the pages of [offset, offset + length) that were noted absent (pages never noted stay).
    void drop(off_t offset, off_t length);

    // Whether the page at `offset` is resident now (tests); false when it cannot be told.
    static bool isResident(int fd, off_t offset);

private:
    int m_fd;
    off_t m_size;
    void* m_map = nullptr;
    std::vector<unsigned char> m_was;   // per page of the file: bit 0 set unless noted absent
};

} // namespace qm
