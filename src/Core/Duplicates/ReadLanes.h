#pragma once

// Runs one piece of reading work per file on a few threads, so that the waits for several files'
// pages overlap: any number of the threads on solid-state or unknown devices, at most one at a time
// on a spinning disk (several readers there only make its head seek between them). Items on one
// spinning disk are taken in their order; the rest in any order, so results are kept by index.
//
// run() blocks the calling thread until every item is done; `work` runs on the pool's threads (the
// calling thread among them) and must be safe to call at once for different items. Nothing throws;
// cancellation is the work's own (it returns early for the items left).

#include <QtGlobal>

#include <functional>
#include <vector>

namespace qm {

class ReadLanes {
public:
    static constexpr int maxThreads = 4;

    // `devices[i]` is item i's st_dev; `threads` at most (1 runs everything on the calling thread).
    static void run(const std::vector<quint64>& devices, int threads, const std::function<void(qsizetype)>& work);

    // Whether the block device holding st_dev `device` spins (its queue's "rotational" flag in sysfs);
    // no when it cannot be told.
    static bool isRotational(quint64 device);
};

} // namespace qm
