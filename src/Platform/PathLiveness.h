#pragma once

// Whether a path that cannot be found is gone for good or only waits on a drive that is not plugged
// in. Stores of paths (shelves, collections) prune a missing path only when its volume is mounted.
// On this system removable drives appear under /media/$USER, /run/media/$USER, /media and /mnt, and
// any mount point of the static mount table (/etc/fstab) may be empty while its drive is away.
// Pure file-system queries (lstat, stat, the mount tables); safe on any thread; blocking, so callers
// keep it off the main thread for more than a handful of paths.

#include <QString>
#include <QStringList>

namespace qm {

class PathLiveness {
public:
    struct Roots {
        QStringList removable;     // folders whose first component below is a volume's mount point
        QStringList staticMounts;  // mount points of the static mount table other than "/"
        QStringList mounted;       // mount points mounted now
    };

    // The roots of this computer for the current user, read now.
    static Roots current();
    static QStringList parseFstab(const QByteArray& text);

    // The rule for one volumes root: true for a path outside `volumesRoot` or for the root itself;
    // under it, the first component below the root is the volume folder: lstat fails -> false; a
    // symbolic link -> whether its target can be examined; otherwise true when the root cannot be
    // examined or lies on another device than the folder (a mounted volume), false when both lie on
    // one device (an empty mount point).
    static bool volumeIsMounted(const QString& path, const QString& volumesRoot);
    // The same over every root: the longest removable root that holds the path decides; a path under
    // a static mount point is mounted only when that mount point is mounted now.
    static bool volumeIsMounted(const QString& path, const Roots& roots);

    // True when lstat of the path fails with ENOENT or ENOTDIR and its volume is mounted: the entry is
    // gone for good. An existing entry (a dangling link too), any other error, or an absent volume
    // keeps the path.
    static bool isGoneForGood(const QString& path, const Roots& roots);

    // Whether `path` equals `root` or lies below it at a "/" boundary (exact bytes).
    static bool isAtOrUnder(const QString& path, const QString& root);
};

} // namespace qm
