#pragma once

// The process's dealings with its memory allocator (glibc malloc). The program sits in the tray all
// day with its index and dashboard loaded; what a load, a walk or a dashboard build freed must go
// back to the system instead of staying resident as the peak of the program's largest moment (the
// allocator keeps freed memory for reuse, in one arena per thread that allocated it). Any thread may
// call this and it never fails; after a large build it takes a fraction of a second (0.16 s after the
// dashboard of a 1M-file index), so the main thread hands it to a pool thread.

namespace qm::ProcessMemory {

// Hands the free memory the allocator keeps, in every arena, back to the system.
void returnFreed();

} // namespace qm::ProcessMemory
