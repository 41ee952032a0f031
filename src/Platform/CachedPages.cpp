#include "Platform/CachedPages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace qm {

namespace {

off_t pageSize()
{
    static const off_t size = off_t(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

CachedPages::CachedPages(int fd, off_t size) : m_fd(fd), m_size(size)
{
    if (size > 0) {
        // A mapping is only asked about, never read: no page comes in through it.
        void* map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED)
            m_map = map;
    }
}

CachedPages::~CachedPages()
{
    if (m_map)
        ::munmap(m_map, size_t(m_size));
}

void CachedPages::note(off_t offset, off_t length)
{
    if (!m_map || offset >= m_size || length <= 0)
        return;
    const off_t page = pageSize();
    if (m_was.empty())
        m_was.assign(std::size_t((m_size + page - 1) / page), 1);
    const off_t start = offset / page * page;
    const off_t end = std::min<off_t>(m_size, offset + length);
    unsigned char* into = m_was.data() + start / page;
    if (::mincore(static_cast<char*>(m_map) + start, std::size_t(end - start), into) != 0)
        std::fill(into, into + (end - start + page - 1) / page, 1);   // unknown: kept as the user's
}

void CachedPages::drop(off_t offset, off_t length)
{
    if (m_was.empty() || offset >= m_size || length <= 0)
        return;
    const off_t page = pageSize();
    std::size_t i = std::size_t(offset / page);
    const std::size_t end = std::min(m_was.size(), std::size_t((std::min(m_size, offset + length) + page - 1) / page));
    // Each run of pages that were absent goes in one call.
    while (i < end) {
        if (m_was[i] & 1) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && !(m_was[j] & 1))
            ++j;
        ::posix_fadvise(m_fd, off_t(i) * page, off_t(j - i) * page, POSIX_FADV_DONTNEED);
        i = j;
    }
}

bool CachedPages::isResident(int fd, off_t offset)
{
    const off_t page = pageSize();
    const off_t start = offset / page * page;
    void* map = ::mmap(nullptr, size_t(page), PROT_READ, MAP_SHARED, fd, start);
    if (map == MAP_FAILED)
        return false;
    unsigned char resident = 0;
    const bool ok = ::mincore(map, size_t(page), &resident) == 0;
    ::munmap(map, size_t(page));
    return ok && (resident & 1);
}

} // namespace qm
