#include "Platform/LargePageMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace qm::LargePageMemory {

namespace {

std::size_t mappedBytes(std::size_t bytes)
{
    return (bytes + largePage - 1) & ~(largePage - 1);
}

} // namespace

void* allocate(std::size_t bytes)
{
    if (bytes < largeFrom)
        return ::operator new(bytes);
    const std::size_t size = mappedBytes(bytes);
    if (size < bytes)
        throw std::bad_alloc();
    // One large page more than needed, so that an aligned stretch lies inside; the rest is unmapped.
    void* mapped = ::mmap(nullptr, size + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + largePage - 1) & ~std::uintptr_t(largePage - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + size + largePage - (aligned + size))
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    // A hint: without it (or without large pages) the memory is the same, in small pages.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void release(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < largeFrom) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, mappedBytes(bytes));
}

} // namespace qm::LargePageMemory
