#pragma once

// The process's dealings with its memory allocator (glibc malloc). The program sits in the tray all
// day with its index and dashboard loaded; what a load, a walk or a dashboard build freed must go
// back to the system instead of staying resident as the peak of the program's largest moment (the
// allocator keeps freed memory for reuse, in one arena per thread that allocated it). Any thread may
// call returnFreed and it never fails; after a large build it takes a fraction of a second (0.16 s
// after the dashboard of a 1M-file index), so the main thread hands it to a pool thread.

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

} // namespace qm::ProcessMemory
