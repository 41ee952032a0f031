#pragma once

// Whether the index knows a volume well enough for its figures to be trusted, and if not, why.

#include "Core/Index/IndexRecords.h"

#include <QStringList>

#include <optional>

namespace qm {

namespace IndexReadiness {

struct Unsettled {
    enum class Kind { rootsPending, inaccessible, notMounted, noRoots, outdatedVersion, incomplete };
    Kind kind = Kind::incomplete;
    QStringList paths;   // rootsPending: the volume's roots; inaccessible: the unreadable ones

    bool operator==(const Unsettled&) const = default;
};

// Absent when settled.
std::optional<Unsettled> check(const StorageSnapshot& snapshot, const VolumeIdentity& volume);

// A volume's totals: the snapshot-wide ones for the startup volume (with its rebuildable output from
// the per-volume table), else the per-volume entry or nothing.
RootTotals totals(const StorageSnapshot& snapshot, const VolumeIdentity& volume);

} // namespace IndexReadiness

} // namespace qm
