#pragma once

// Runs one piece of reading work per file on a few threads, so that the waits for several files'
// pages overlap: any number of the threads on solid-state, virtual or unknown devices, at most one at
// a time on a spinning disk (several readers there only make its head seek between them). Items on
// one spinning disk are taken in their order; the rest in any order, so results are kept by index.
// A paravirtual disk (virtio, Xen's vbd) says it spins whatever its host keeps it on; the host's own queue
// orders several reads better than one reader at a time does, so it counts as not spinning.
//
// run() blocks the calling thread until every item is done; `work` runs on the pool's threads (the
// calling thread among them) and must be safe to call at once for different items. Nothing throws;
// cancellation is the work's own (it returns early for the items left).

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace qm {

class ReadLanes {
public:
    // A solid-state or virtual disk's queue keeps about this many small reads busy; twice as many
    // read no faster.
    static constexpr int maxThreads = 8;

    // `devices[i]` is item i's st_dev; `threads` at most (1 runs everything on the calling thread).
    static void run(const std::vector<quint64>& devices, int threads, const std::function<void(qsizetype)>& work);

    // Whether the block device holding st_dev `device` spins (its queue's "rotational" flag in sysfs,
    // unless the disk is paravirtual; for a device made of others, whether one of them spins); no
    // when it cannot be told.
    static bool isRotational(quint64 device);
    // The same for the device whose sysfs folder is `folder` ("/sys/dev/block/M:m").
    static bool spinsAt(const QString& folder, int depth = 0);
    // The same from what sysfs says: the disk's device path with links resolved
    // ("/sys/devices/.../virtio1/block/vda") and its queue's rotational flag ("1\n").
    static bool spins(const QString& devicePath, const QByteArray& rotationalFlag);
};

} // namespace qm
