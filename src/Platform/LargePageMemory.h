#pragma once

// Memory for a computation's large working arrays (a build's columns, slots and links over hundreds of
// thousands of folders), made and given back within that computation. A fresh 4 KiB page costs a
// fault on first touch, and on a virtual machine a costly one: writing 64 MiB of new memory took
// 11-13 ms a MiB in faults here, against 0.1-5 ms a MiB in the kernel's 2 MiB pages. So a block from
// `largeFrom` up gets a mapping of its own, aligned to and rounded up to 2 MiB and marked for large
// pages before anything touches it; smaller blocks come from the allocator as usual. The mapping goes
// back to the system whole when the block is released, so nothing of it stays with an idle program
// (unlike large pages in the allocator's heaps, which the kernel would keep refilling). Where the
// kernel has no large pages to give, the mapping is plain memory.
//
// The threshold is half a large page: a column of 200,000 numbers (800 KB) written in fresh 4 KiB
// pages took 11-12 ms here, in one large page 0.4 ms (pinned to two cores, 200 blocks each way), for
// at most 1.5 MiB more resident while the block lives. Below it the faults cost too little to matter.
//
// Any thread. `allocate` throws std::bad_alloc as operator new does; `release` never fails.

#include <cstddef>
#include <new>
#include <vector>

namespace qm::LargePageMemory {

inline constexpr std::size_t largeFrom = std::size_t(512) << 10;
inline constexpr std::size_t largePage = std::size_t(2) << 20;

void* allocate(std::size_t bytes);
// `bytes` as given to allocate.
void release(void* block, std::size_t bytes) noexcept;

// A standard allocator over allocate/release, for containers that may grow large.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(LargePageMemory::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { release(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T>
using Vector = std::vector<T, Allocator<T>>;

} // namespace qm::LargePageMemory
