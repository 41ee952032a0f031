#pragma once

// The figures every screen shows for a volume, from one reading, as `df` shows them: used = blocks
// - free blocks, free = what an unprivileged user may still write, and the blocks the file system
// keeps for root as a part of their own, never inside used. The indexed bytes split used into the
// part the index measured and the rest ("System & unindexed"), which add up to used. The disk card,
// the status bar and the sidebar's disk card all take their figures from `of`, so they never
// disagree. A plain value; any thread; nothing fails (a missing reading gives zeros).

#include "Core/Index/VolumeReader.h"

namespace qm {

struct VolumeFigures {
    qint64 total = 0;
    qint64 used = 0;        // df's Used
    qint64 free = 0;        // df's Avail
    qint64 reserved = 0;    // kept for root: neither used nor free
    qint64 indexed = 0;     // as the index measured it (hard links and sparse files may take it past used)
    qint64 unindexed = 0;   // max(used - indexed, 0): the system's and everything the index leaves out
    double usedShare = 0;   // df's Use%: used / (used + free)

    static VolumeFigures of(const VolumeInfo& volume, qint64 indexed = 0);
    bool operator==(const VolumeFigures&) const = default;
};

} // namespace qm
