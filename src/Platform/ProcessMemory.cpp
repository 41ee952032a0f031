#include "Platform/ProcessMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

extern char end;   // the end of the program's data: the brk heap starts above it

namespace qm::ProcessMemory {

namespace {

// glibc's heaps of the threads' arenas: each a mapping of its own, aligned to its largest size,
// which is twice the largest mmap threshold (2 × 32 MiB on 64-bit systems).
constexpr std::uintptr_t processMemoryHeapBytes = std::uintptr_t(64) << 20;
constexpr int processMemoryUsualTopPad = 128 * 1024;   // glibc's own default

std::mutex g_processMemoryLock;
int g_processMemoryLargeHeaps = 0;

} // namespace

void configure()
{
    // Any explicit threshold also turns glibc's moving threshold off.
    ::mallopt(M_MMAP_THRESHOLD, int(ownMappingFrom));
}

void returnFreed()
{
    ::malloc_trim(0);
}

LargeHeaps::LargeHeaps()
{
    std::lock_guard guard(g_processMemoryLock);
    if (g_processMemoryLargeHeaps++ == 0)
        ::mallopt(M_TOP_PAD, int(processMemoryHeapBytes));
}

LargeHeaps::~LargeHeaps()
{
    std::lock_guard guard(g_processMemoryLock);
    if (--g_processMemoryLargeHeaps == 0)
        ::mallopt(M_TOP_PAD, processMemoryUsualTopPad);
}

bool preferLargePages()
{
    thread_local std::uintptr_t marked = 0;
    void* probe = std::malloc(64);
    if (!probe)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const auto brkStart = reinterpret_cast<std::uintptr_t>(&end);
    const auto brkEnd = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (at >= brkStart && at < brkEnd)
        return false;   // the main arena: its heap is not one aligned mapping
    const std::uintptr_t heap = at & ~(processMemoryHeapBytes - 1);
    if (heap == marked)
        return true;
    if (::madvise(reinterpret_cast<void*>(heap), processMemoryHeapBytes, MADV_HUGEPAGE) != 0)
        return false;
    marked = heap;
    return true;
}

} // namespace qm::ProcessMemory
