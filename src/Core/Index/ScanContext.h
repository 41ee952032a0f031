#pragma once

// What a scan, a refresh or the event path knows about this computer while it decides: the scope
// configuration and the user's exclusions, which root owns a path, the protected, library, Trash and
// Downloads folders, the mount points the walk must not enter, and the local clock. Made on the main
// thread or a worker, then read-only and shared by every thread of a walk. Probing another volume's
// folders (make() with a probe that touches the disk) may block on a slow disk; cached() never does.

#include "Core/Index/FolderNames.h"
#include "Core/Index/IndexScope.h"
#include "Core/Index/RootOwnership.h"
#include "Core/Time/LocalClock.h"
#include "Core/Time/WallClock.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

struct ScanContext {
    IndexScope::Configuration configuration;
    QStringList userExclusions;
    RootOwnership ownership;
    QSet<QString> protectedFolders;
    QStringList libraryRoots;
    QStringList libraryFolders;    // the user's library (caches, settings, application data)
    QStringList trashMarkers;      // "/.Trash": any path containing it is a Trash
    QStringList trashFolders;      // the freedesktop home Trash
    QStringList downloadsFolders;
    // The mount points of this computer (from the mount table): the walk never descends into one
    // that is not an index root of its own, be it another file system or a bind mount of a folder
    // of the same one, so that no folder is counted twice.
    QSet<QString> mountPoints;
    LocalClock clock;
    WallClock wall;   // what the walk and the refreshes stamp their records with
    FolderNamesObserver folderNames;   // told each folder the full walk reads, when set
    FolderWatchFeed folderWatches;     // told each folder the full walk opens, when set
    // The first index, which the user waits for with nothing to show: walked with every walking
    // thread and no rests, whatever the intensity (every later scan rests as set).
    bool fullSpeed = false;
    // Where the walked records' packed file lists leave the heap for a mapping as each root's walk
    // ends (FileListStore), as a load's do; empty: they stay in the heap.
    QString listFolder;

    ScanContext() = default;
    // Without `downloadsFolders`, they are probed on disk.
    ScanContext(const IndexScope::Configuration& configuration, const QStringList& userExclusions,
                const QList<IndexRoot>& roots, const QSet<QString>& protectedFolders,
                const std::optional<QStringList>& downloadsFolders, const LocalClock& clock);

    using Probe = std::function<bool(const QString&)>;
    static ScanContext make(const QList<IndexRoot>& roots, const Probe& probe, const WallClock& wall = {});
    static ScanContext current(const QList<IndexRoot>& roots, const WallClock& wall = {});   // probes other volumes on disk
    static ScanContext cached(const QList<IndexRoot>& roots, const WallClock& wall = {});    // remembered answers only

    bool isDownloads(QStringView path) const;
    bool isMountPoint(const QString& path) const;
};

// Remembers whether folders exist, so that the event path can decide without touching the disk.
class DiskProbe {
public:
    static bool isDirectory(const QString& path);
    static std::optional<bool> remembered(const QString& path);
};

} // namespace qm
