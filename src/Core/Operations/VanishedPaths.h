#pragma once

// The pruning rule of the path stores: a path goes only when it is gone for good. lstat must fail
// with ENOENT or ENOTDIR and the path's volume must be mounted now. A drive that is away keeps its
// paths: under a removable-media root (PathLiveness: /media/$USER, /run/media/$USER, /mnt, and
// /media here) the volume folder must be a mount point, and a path under a mount point of the
// static mount table (/etc/fstab) counts only while that point is mounted. Pure file-system
// queries, safe on any thread and blocking, so stores run it off the main thread.

#include "Platform/CancelToken.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

class VanishedPaths {
public:
    struct Mounts {
        QStringList removableRoots;   // the first folder below one of these is a volume
        QStringList staticMounts;     // mount points of the static mount table, "/" left out
        QStringList mounted;          // mount points mounted now

        static Mounts current();
    };

    static QStringList parseFstab(const QByteArray& text);
    static bool volumeIsMounted(const QString& path, const Mounts& mounts);
    static bool isGoneForGood(const QString& path, const Mounts& mounts);
    // The paths among `paths` that are gone for good; none once `cancel` is set (checked per path).
    static std::optional<QSet<QString>> goneForGood(const QStringList& paths, const Mounts& mounts,
                                                    const CancelToken& cancel);
    // `path` equals `root` or lies below it at a "/" boundary (exact bytes).
    static bool isAtOrUnder(const QString& path, const QString& root);
};

} // namespace qm
