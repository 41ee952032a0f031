#pragma once

// Whether a path lies on a mounted volume, so that stores keep (rather than drop) paths of drives
// that are only unplugged. A path under a removable-media root (/media/$USER, /run/media/$USER,
// /mnt) counts as mounted only when its first folder there is a mount point (another device than
// the root, or a link that resolves); any other path counts as mounted. Any thread; reads the disk
// with lstat and stat only.

#include <QString>
#include <QStringList>

namespace qm {

class PathLiveness {
public:
    static bool volumeIsMounted(const QString& path, const QString& volumesRoot);
    // Over every removable-media root of this system.
    static bool volumeIsMounted(const QString& path);
    static QStringList volumesRoots();
};

} // namespace qm
