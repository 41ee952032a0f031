#include "Platform/CachedPages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#ifndef __NR_cachestat
#define __NR_cachestat 451   // the same number on every architecture that has it
#endif

namespace qm {

namespace {

off_t pageSize()
{
    static const off_t size = off_t(::sysconf(_SC_PAGESIZE));
    return size;
}

struct CacheStatRange {
    std::uint64_t offset;
    std::uint64_t length;
};
struct CacheStat {
    std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
};

// How many pages of [start, end) are resident, in one call without a mapping; -1 when the kernel
// cannot say (before 6.5).
long long cachedPages(int fd, off_t start, off_t end)
{
    static bool missing = false;
    if (missing)
        return -1;
    CacheStatRange range{std::uint64_t(start), std::uint64_t(end - start)};
    CacheStat stat{};
    if (::syscall(__NR_cachestat, fd, &range, &stat, 0) == 0)
        return (long long)stat.cached;
    if (errno == ENOSYS)
        missing = true;
    return -1;
}

// Per page of [start, end) (page-aligned start) whether it is resident; empty when it cannot be told.
std::vector<unsigned char> residency(int fd, off_t start, off_t end)
{
    std::vector<unsigned char> pages;
    // A mapping is only asked about, never read: no page comes in through it.
    void* map = ::mmap(nullptr, std::size_t(end - start), PROT_READ, MAP_SHARED, fd, start);
    if (map == MAP_FAILED)
        return pages;
    pages.resize(std::size_t((end - start + pageSize() - 1) / pageSize()));
    if (::mincore(map, std::size_t(end - start), pages.data()) != 0)
        pages.clear();
    ::munmap(map, std::size_t(end - start));
    return pages;
}

} // namespace

void CachedPages::note(off_t offset, off_t length)
{
    const off_t page = pageSize();
    const off_t start = offset / page * page;
    const off_t end = std::min<off_t>(m_size, offset + length);
    if (start >= end)
        return;
    const long long all = (end - start + page - 1) / page;
    const long long cached = cachedPages(m_fd, start, end);
    if (cached == 0) {
        m_absent.emplace_back(start, start + all * page);
        return;
    }
    if (cached == all) {
        m_sawResident = true;
        return;
    }
    // Some resident, or the kernel cannot count: page by page.
    const std::vector<unsigned char> pages = residency(m_fd, start, end);
    if (pages.empty())
        m_sawResident = true;   // cannot be told
    for (std::size_t i = 0; i < pages.size();) {
        if (pages[i] & 1) {
            m_sawResident = true;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < pages.size() && !(pages[j] & 1))
            ++j;
        m_absent.emplace_back(start + off_t(i) * page, start + off_t(j) * page);
        i = j;
    }
}

void CachedPages::drop(off_t offset, off_t length)
{
    const off_t page = pageSize();
    const off_t end = (offset + length + page - 1) / page * page;   // a file's last page is whole
    for (const auto& [from, to] : m_absent) {
        const off_t a = std::max(from, offset / page * page);
        const off_t b = std::min(to, end);
        if (a < b)
            ::posix_fadvise(m_fd, a, b - a, POSIX_FADV_DONTNEED);
    }
}

bool CachedPages::isResident(int fd, off_t offset)
{
    const off_t start = offset / pageSize() * pageSize();
    const std::vector<unsigned char> pages = residency(fd, start, start + pageSize());
    return !pages.empty() && (pages.front() & 1);
}

} // namespace qm
