#pragma once

// The process's dealings with its memory allocator (glibc malloc). The program sits in the tray all
// day with its index and dashboard loaded; what a load, a walk or a dashboard build freed must go
// back to the system instead of staying resident as the peak of the program's largest moment (the
// allocator keeps freed memory for reuse, in one arena per thread that allocated it). Any thread may
// call returnFreed and it never fails; after a large build it takes a fraction of a second (0.16 s
// after the dashboard of a 1M-file index), so the main thread hands it to a pool thread.
//
// A walk fills a few hundred megabytes of records that it keeps, and touching each new 4 KiB page
// costs a fault (on a virtual machine a costly one: at 1M files the faults were a fifth of the
// walk's CPU). While a `LargeHeaps` lives, the allocator grows a thread's heap a whole heap at a
// time (64 MiB on 64-bit systems) instead of 128 KiB steps, and a thread that calls
// `preferLargePages` has its heap marked for the kernel's 2 MiB pages: one fault then maps 512 pages
// (the heap's first 2 MiB, which the allocator wrote before it could be marked, is collapsed into one
// such page where the kernel can, 6.1 on). Both are hints: where the kernel has no large pages, or the allocator places memory otherwise,
// memory is as before. Any thread; never fails.

#include <cstddef>

namespace qm::ProcessMemory {

// Blocks from this size up get mappings of their own, whatever was freed before.
inline constexpr std::size_t ownMappingFrom = 256 * 1024;

// Sets the allocator up for a long-lived program; called once at start, before any thread. Large
// blocks (a table's storage, a list being built, a name store) are mapped on their own at a fixed
// threshold: by default glibc raises the threshold to the size of each mapped block freed (up to
// 32 MiB), after which such blocks come from the arenas and, once freed, leave holes there that
// stay resident between the records kept.
void configure();

// Hands the free memory the allocator keeps, in every arena, back to the system.
void returnFreed();

// Heaps grow a whole heap at a time while any of these lives (walks may overlap); the allocator's
// usual step is back once the last is gone, and the heaps marked for large pages meanwhile are
// unmarked then, so that the kernel does not fill a quiet program's trimmed heaps with large pages.
class LargeHeaps {
public:
    LargeHeaps();
    ~LargeHeaps();
    LargeHeaps(const LargeHeaps&) = delete;
    LargeHeaps& operator=(const LargeHeaps&) = delete;
};

// Marks the heap the calling thread allocates from for large pages (a system call only when that
// heap changed since this thread's last call, so a loop may call it often). The brk heap of the
// main arena is left alone. True when the heap is marked (now or before).
bool preferLargePages();

// The same for the heaps the next `bytes` this thread allocates will come from, called before one
// large growth (a table doubling): a heap the allocator adds for it is marked before the growth
// touches its pages, which would otherwise all be faulted 4 KiB at a time. Costs a few hundred
// small allocations, freed again at once. True when every heap met is marked.
bool preferLargePagesFor(std::size_t bytes);

} // namespace qm::ProcessMemory
