/*
 * Narrows the index's folder records to one volume by asking which root owns each path, and
 * settles two smaller questions beside it: the volume's history key and whether a file name counts
 * as the user's.
 */
#include "Core/Dashboard/DashboardScope.h"

#include "Core/Index/RootOwnership.h"

#include <algorithm>

namespace qm {

QString DashboardScope::volumeKey(const VolumeIdentity& volume)
{
    return volume.isBoot ? QString() : volume.id;
}

// With the transient-files rule disabled every name counts, transient ones included.
bool DashboardScope::isUserFile(QStringView name, const IndexScope::Configuration& configuration)
{
    return configuration.isDisabled(IndexScope::Rule::transientFiles) || !IndexScope::isTransientName(name);
}

StorageSnapshot DashboardScope::restricted(const StorageSnapshot& snapshot, const VolumeIdentity& volume)
{
    StorageSnapshot out;
    out.roots = snapshot.roots;
    out.complete = snapshot.complete;
    out.candidateFloor = snapshot.candidateFloor;
    out.version = snapshot.version;
    const bool allBoot = std::all_of(snapshot.roots.cbegin(), snapshot.roots.cend(),
                                     [](const IndexRoot& r) { return r.volume.isBoot; });
    // all_of is true for an empty list, so the startup volume with no roots also takes this path.
    // With no other volume's root present, the filter below would keep each folder anyway.
    if (volume.isBoot && allBoot) {
        out.directories = snapshot.directories;   // shared, not copied
        return out;
    }
    const RootOwnership ownership(snapshot.roots);
    out.directories.reserve(snapshot.directories.size());
    for (auto it = snapshot.directories.cbegin(); it != snapshot.directories.cend(); ++it) {
        const IndexRoot* owner = ownership.owner(it.key());
        const bool keep = volume.isBoot ? (owner == nullptr || owner->volume.isBoot)
                                        : (owner != nullptr && owner->volume.id == volume.id);
        if (keep)
            out.directories.insert(it.key(), it.value());
    }
    out.directories.squeeze();
    return out;
}

} // namespace qm
