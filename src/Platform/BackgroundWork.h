#pragma once

// Work nobody waits for (writing a finished index, saving the name table, the duplicate scan)
// placed below what a person waits for (the dashboard build after a scan, the window): on a busy or
// two-core machine the interactive thread then gets its core instead of a third of two.
//
// lowerThisThread() puts the calling thread ten niceness steps below the process's own (its main
// thread's), at most at 19: 10 in a process started as usual, 19 in one started under `nice -n 9` or
// more, so a niced program's background still stands below its window. A thread already lower stays
// where it is, and lowering twice is lowering once. Threads it starts afterwards inherit the niceness.
// A lowered thread cannot be raised again without privileges, so it is for threads that only ever
// do background work (a writer's own thread, the pool below), never a shared pool's. Failures (a
// container may refuse) are ignored: the thread then competes as any thread does.
//
// lowerThisProcessBelowParent(): the same for a helper process the program starts (the thumbnailer):
// called once at its start, while it has one thread, it puts the process ten steps below its parent's
// main thread, at most at 19, never raising it. A helper started from a lowered thread already stands
// there and stays; one started by a niced program stands below that program, not at a fixed 10 that
// would lift it above a window run under `nice -n 15`.
//
// pool(): a process-wide pool for such work, one thread; every task it runs must be lowered (its
// tasks call lowerThisThread() first). It waits for its tasks when the process ends, as Qt's
// global pool does.

class QThreadPool;

namespace qm::BackgroundWork {

void lowerThisThread();
void lowerThisProcessBelowParent();
QThreadPool& pool();

} // namespace qm::BackgroundWork
