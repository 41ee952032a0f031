#include "Platform/ProcessMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

extern char end;   // the end of the program's data: the brk heap starts above it

namespace qm::ProcessMemory {

namespace {

// glibc's heaps of the threads' arenas: each a mapping of its own, aligned to its largest size,
// which is twice the largest mmap threshold (2 × 32 MiB on 64-bit systems).
constexpr std::uintptr_t processMemoryHeapBytes = std::uintptr_t(64) << 20;
constexpr int processMemoryUsualTopPad = 128 * 1024;   // glibc's own default
constexpr std::size_t processMemoryLargePage = std::size_t(2) << 20;
constexpr int processMemoryCollapse = 25;   // MADV_COLLAPSE, which older C library headers lack

std::mutex g_processMemoryLock;
int g_processMemoryLargeHeaps = 0;
// Every heap marked since the last LargeHeaps went, so that they can be unmarked then; the epoch
// tells each thread's list of its marked heaps that it is out of date.
std::vector<std::uintptr_t> g_processMemoryMarkedHeaps;
std::atomic<unsigned> g_processMemoryMarkEpoch{0};

// Once no walk grows heaps, the kernel must stop filling them with large pages: its collapsing
// thread otherwise makes the holes a trim gave back resident again, 2 MiB at a time, while the
// program sits idle (a first start's quiet program grew 259 -> 294 MiB of anonymous memory in two
// minutes this way, using no CPU). The large pages already made stay until a trim splits them.
void unmarkHeaps()
{
    for (const std::uintptr_t heap : g_processMemoryMarkedHeaps)
        ::madvise(reinterpret_cast<void*>(heap), processMemoryHeapBytes, MADV_NOHUGEPAGE);
    g_processMemoryMarkedHeaps.clear();
    g_processMemoryMarkEpoch.fetch_add(1, std::memory_order_relaxed);
}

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
    if (--g_processMemoryLargeHeaps == 0) {
        ::mallopt(M_TOP_PAD, processMemoryUsualTopPad);
        unmarkHeaps();
    }
}

namespace {

// The heaps this thread marked last: its arena has a few, and its blocks come from any of them.
struct MarkedHeaps {
    std::array<std::uintptr_t, 8> heaps{};
    std::size_t next = 0;
    unsigned epoch = 0;
    bool contains(std::uintptr_t heap)
    {
        if (const unsigned now = g_processMemoryMarkEpoch.load(std::memory_order_relaxed); now != epoch) {
            heaps.fill(0);   // unmarked since
            epoch = now;
        }
        return std::find(heaps.begin(), heaps.end(), heap) != heaps.end();
    }
    void add(std::uintptr_t heap)
    {
        heaps[next] = heap;
        next = (next + 1) % heaps.size();
    }
};
thread_local MarkedHeaps g_processMemoryMarked;

// Marks the heap holding `at` (a block of this thread's), unless it is the main arena's.
bool markHeapAt(std::uintptr_t at)
{
    MarkedHeaps& marked = g_processMemoryMarked;
    const auto brkStart = reinterpret_cast<std::uintptr_t>(&end);
    const auto brkEnd = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (at >= brkStart && at < brkEnd)
        return false;   // the main arena: its heap is not one aligned mapping
    const std::uintptr_t heap = at & ~(processMemoryHeapBytes - 1);
    if (marked.contains(heap))
        return true;
    if (::madvise(reinterpret_cast<void*>(heap), processMemoryHeapBytes, MADV_HUGEPAGE) != 0)
        return false;
    // The allocator wrote the heap's header before it could be marked, so its first 2 MiB would go
    // on in 4 KiB pages; made one large page now, while little of it is in use. A kernel without
    // the request (before 6.1) leaves it as it was.
    ::madvise(reinterpret_cast<void*>(heap), processMemoryLargePage, processMemoryCollapse);
    marked.add(heap);
    std::lock_guard guard(g_processMemoryLock);
    if (std::find(g_processMemoryMarkedHeaps.begin(), g_processMemoryMarkedHeaps.end(), heap) == g_processMemoryMarkedHeaps.end())
        g_processMemoryMarkedHeaps.push_back(heap);
    return true;
}

} // namespace

bool preferLargePages()
{
    void* probe = std::malloc(64);
    if (!probe)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    return markHeapAt(at);
}

bool preferLargePagesFor(std::size_t bytes)
{
    // Blocks under the own-mapping threshold come from the heaps, the newest last; each is marked
    // as soon as it is met, so that only the page holding a new heap's header is touched unmarked.
    constexpr std::size_t step = 64 * 1024;   // under the allocator's own threshold too, when not configured
    std::vector<void*> blocks;
    blocks.reserve(bytes / step + 1);
    bool all = true;
    for (std::size_t taken = 0; taken < bytes; taken += step) {
        void* block = std::malloc(step);
        if (!block)
            break;
        blocks.push_back(block);
        all = markHeapAt(reinterpret_cast<std::uintptr_t>(block)) && all;
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    return all;
}

} // namespace qm::ProcessMemory
