/*
 * Turns one capacity reading and the indexed byte count into display figures clamped at zero: used
 * 100 and indexed 120 give unindexed 0, not -20.
 */
#include "Core/Index/VolumeFigures.h"

#include <algorithm>

namespace qm {

VolumeFigures VolumeFigures::of(const VolumeInfo& volume, qint64 indexed)
{
    const Volumes::Capacity capacity = volume.capacity();
    VolumeFigures f;
    f.total = std::max<qint64>(capacity.total, 0);
    f.used = capacity.used();
    f.free = std::max<qint64>(capacity.available, 0);
    f.reserved = std::max<qint64>(capacity.reserved, 0);
    f.indexed = std::max<qint64>(indexed, 0);
    f.unindexed = std::max<qint64>(f.used - f.indexed, 0);
    f.usedShare = capacity.usedShare();
    return f;
}

} // namespace qm
