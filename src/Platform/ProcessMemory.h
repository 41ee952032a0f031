#pragma once

// The process's dealings with its memory allocator (glibc malloc). The program sits in the tray all
// day with its index and dashboard loaded; what a load, a walk or a dashboard build freed must go
// back to the system instead of staying resident as the peak of the program's largest moment.
// Any thread may call these; they never fail (on an allocator without the calls they do nothing).

namespace qm::ProcessMemory {

// Sets the allocator up for a long-running process; called once at the start of main(), before
// any thread is made.
void configure();

// Hands the free memory the allocator keeps, in every arena, back to the system.
void returnFreed();

} // namespace qm::ProcessMemory
