#pragma once

// The folder walker: the full scan (here and StorageScanner.cpp, with the marker tables and scope
// tests), the walk of one root (FolderWalk.cpp), the measuring of single folders for the refreshes
// (FolderMeasuring.cpp) and the blocks measured whole; all of them read folders through FolderReading.h.
// The per-scan context is ScanContext, the throttle ScanPace.
//
// Linux walk: every folder is opened relative to its parent's open descriptor (O_NOFOLLOW), listed
// once, and its entries are examined with statx relative to it; symbolic links are never followed and
// the walk never enters another mount (another file system, or a bind mount of a folder of the same
// one) unless that mount is an index root of its own.

#include "Core/Index/IndexRecords.h"
#include "Core/Index/ScanContext.h"
#include "Core/Index/ScanPace.h"
#include "Platform/CancelToken.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qm {

// A folder measured as one block.
struct CollapsedRoot {
    enum class Kind { build, package };
    QString path;
    Kind kind = Kind::build;
    bool operator==(const CollapsedRoot&) const = default;
};
size_t qHash(const CollapsedRoot& root, size_t seed = 0);

// The result of re-measuring changed folders: a record per folder, or none for a folder that is gone.
struct Refresh {
    QHash<QString, std::optional<DirectoryAggregate>> measured;
    QSet<CollapsedRoot> collapsed;
};

class StorageScanner {
public:
    using Emit = ScanPace::Emit;

    // The throttle and progress counter of a scan or refresh.
    using Pace = ScanPace;

    struct WalkResult {
        DirectoryRecords directories;
        qint64 seen = 0;
    };

    // ---- The settings mirror (written by the settings, read by scans).
    static double storedBreath();
    static void setStoredBreath(double seconds);
    static qint64 storedDuplicateCandidateSize();
    static void setStoredDuplicateCandidateSize(qint64 bytes);

    // ---- Marker tables (lower-cased names).
    static const QSet<QString>& projectMarkers();
    static const QSet<QString>& buildMarkers();
    static const QSet<QString>& cargoMarkers();

    // The user's Desktop, Documents and Downloads folders, resolved once.
    static const QStringList& protectedFolders();
    static QList<IndexRoot> bootRoots(const VolumeIdentity& volume, const QString& home);
    static bool shouldSkip(const QString& path, const std::optional<QString>& root, const ScanContext& context);
    static QStringList downloadsFolders(const QList<IndexRoot>& roots, const QString& home,
                                        const std::optional<QString>& bootDownloads, const ScanContext::Probe& probe);

    static bool isPackageName(QStringView name);
    static bool isBuildRoot(const QString& name, const QString& parent);
    static bool isBuildRoot(const QString& name, const QString& parent, const QStringList& parentNames);
    static bool hasProjectMarker(const QString& folder, const QString& child);
    static bool hasProjectMarker(const QStringList& names, const QString& child);

    static WalkResult walk(const IndexRoot& root, const ScanContext& context, Instant now, qint64 todayIndex,
                           Pace& pace);
    static DirectoryAggregate collapsedAggregate(const QString& path, const ScanContext& context, Instant now,
                                                 qint64 todayIndex, Pace* pace);

    // Runs a scan on the calling thread; returns false, emitting no snapshot, when stopped.
    static bool scan(const QList<IndexRoot>& roots, const std::optional<QList<IndexRoot>>& among,
                     const StorageSnapshot* keeping, bool partial, const std::optional<ScanContext>& context,
                     const Emit& emit, CancelToken stop = {});

    // What measuring single folders shares: the context, the instant and day the records are dated
    // by, and the pace.
    struct Measuring {
        const ScanContext& context;
        Instant now = 0;
        qint64 today = 0;
        Pace& pace;
    };
    // Where adopting a measured folder's subfolders puts what it found.
    struct Adoption {
        Refresh& result;          // the adopted folders' records, none for the vanished ones
        QStringList& vanished;    // subfolders gone from their parent's listing
        QSet<QString>& adopted;   // subfolders measured because they are new
    };

    // One folder's own record from a fresh listing, or nothing when it cannot be opened. A package
    // keeps its size from `previous` unless its path is in `remeasure`.
    static std::optional<DirectoryAggregate> measureDirectory(const QString& path, const std::optional<QString>& root,
                                                              const Measuring& measuring,
                                                              const DirectoryAggregate* previous = nullptr,
                                                              const QSet<QString>& remeasure = {});
    // Measures the subfolders that `record` lists and `was` did not (and theirs, down the tree), and
    // notes those `was` listed and `record` no longer does.
    static void adoptSubfolders(const QString& path, const DirectoryAggregate& record, const DirectoryAggregate* was,
                                const DirectoryRecords& previous, const Measuring& measuring,
                                const Adoption& into);

    // The current instant as reference seconds, and today's day number by a clock.
    static Instant nowReference();
    static qint64 todayIndex(Instant now, const LocalClock& clock);

    // Walks running right now in this process (a new scan never runs beside a stopped one).
    static int activeWalks();
};

} // namespace qm
