/*
 * Decides whether a volume's indexed figures can be used and, when they cannot, returns the first
 * reason found. The checks run from the volume itself, through its roots and the snapshot's state,
 * to the totals and unreadable paths, so a later reason is reported only when the earlier ones do
 * not apply.
 */
#include "Core/Dashboard/IndexReadiness.h"

namespace qm::IndexReadiness {

RootTotals totals(const StorageSnapshot& snapshot, const VolumeIdentity& volume)
{
    if (!volume.isBoot)
        return snapshot.totalsByVolume.value(volume.id);
    RootTotals t;
    t.byKind = snapshot.byKind;
    t.excluded = snapshot.excluded;
    t.folders = snapshot.folderCount;
    t.rebuildable = snapshot.totalsByVolume.value(volume.id).rebuildable;
    return t;
}

std::optional<Unsettled> check(const StorageSnapshot& snapshot, const VolumeIdentity& volume)
{
    using K = Unsettled::Kind;
    if (!volume.isMounted)
        return Unsettled{K::notMounted, {}};
    QStringList roots;
    for (const IndexRoot& root : snapshot.roots) {
        if (root.volume.id == volume.id)
            roots.append(root.path);
    }
    // The startup volume may have no roots listed, because its totals are the snapshot-wide ones.
    if (roots.isEmpty() && !volume.isBoot)
        return Unsettled{K::noRoots, {}};
    if (snapshot.version != StorageSnapshot::currentVersion)
        return Unsettled{K::outdatedVersion, {}};
    if (!snapshot.complete)
        return Unsettled{K::incomplete, {}};
    const RootTotals t = totals(snapshot, volume);
    if (t.files() == 0 && t.folders == 0)
        return Unsettled{K::rootsPending, roots};
    QStringList unreadable;
    if (roots.isEmpty()) {
        // With no roots to match against, any unreadable path unsettles the startup volume.
        // Otherwise only a root itself counts, and an unreadable folder below one does not.
        unreadable = snapshot.inaccessible;
    } else {
        for (const QString& root : roots) {
            if (snapshot.inaccessible.contains(root))
                unreadable.append(root);
        }
    }
    if (!unreadable.isEmpty())
        return Unsettled{K::inaccessible, unreadable};
    return std::nullopt;
}

} // namespace qm::IndexReadiness
