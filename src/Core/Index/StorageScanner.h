#pragma once

// The folder walker: the per-scan context, the throttle, the walk of one root, the blocks measured
// whole (packages and build output), the measuring of single folders and the full scan.
//
// Linux walk: every folder is opened relative to its parent's open descriptor (O_NOFOLLOW), listed
// once, and its entries are examined with statx relative to it; symbolic links are never followed and
// the walk never enters another mount (another file system, or a bind mount of a folder of the same
// one) unless that mount is an index root of its own.

#include "Core/Index/IndexRecords.h"
#include "Core/Index/RootOwnership.h"
#include "Core/Time/LocalClock.h"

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

// What a scan reports: progress while it runs, then its snapshot once, last.
struct ScanEvent {
    enum class Kind { progress, finished };
    Kind kind = Kind::progress;
    qint64 discovered = 0;
    QString path;
    StorageSnapshot snapshot;
};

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

// Stops a walk: checked before every entry.
using StopFlag = std::shared_ptr<std::atomic<bool>>;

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

    ScanContext() = default;
    // Without `downloadsFolders`, they are probed on disk.
    ScanContext(const IndexScope::Configuration& configuration, const QStringList& userExclusions,
                const QList<IndexRoot>& roots, const QSet<QString>& protectedFolders,
                const std::optional<QStringList>& downloadsFolders, const LocalClock& clock);

    using Probe = std::function<bool(const QString&)>;
    static ScanContext make(const QList<IndexRoot>& roots, const Probe& probe);
    static ScanContext current(const QList<IndexRoot>& roots);   // probes other volumes on disk
    static ScanContext cached(const QList<IndexRoot>& roots);    // remembered answers only

    bool isDownloads(QStringView path) const;
    bool isMountPoint(const QString& path) const;
};

// Remembers whether folders exist, so that the event path can decide without touching the disk.
class DiskProbe {
public:
    static bool isDirectory(const QString& path);
    static std::optional<bool> remembered(const QString& path);
};

class StorageScanner {
public:
    using Emit = std::function<void(const ScanEvent&)>;

    // The throttle and progress counter of one scan or refresh, shared by all its steps and by all the
    // threads of a walk: counting is lock-free, and one thread at a time reports progress or pauses.
    class Pace {
    public:
        explicit Pace(Emit emit = {}, StopFlag stop = {});
        Pace(const Pace&) = delete;
        Pace& operator=(const Pace&) = delete;
        void tick(const QString& path);
        bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
        qint64 discovered() const { return m_discovered.load(std::memory_order_relaxed); }

    private:
        using Clock = std::chrono::steady_clock;
        Emit m_emit;
        StopFlag m_stop;
        std::atomic<qint64> m_discovered{0};
        // When the next thread to count may report or pause, as clock ticks; apart from the counter so
        // that counting does not keep invalidating it.
        alignas(64) std::atomic<Clock::rep> m_nextCheck{0};
        std::mutex m_lock;   // held while reporting or resting
        std::atomic<bool> m_resting{false};
        std::optional<Clock::time_point> m_lastEmit;
        Clock::time_point m_lastBreath;
    };

    struct WalkResult {
        QHash<QString, DirectoryAggregate> directories;
        qint64 seen = 0;
    };

    // ---- The settings mirror (written by the settings, read by scans).
    static double storedBreath();
    static void setStoredBreath(double seconds);
    static QStringList storedUserExclusions();
    static void setStoredUserExclusions(const QStringList& folders);
    static bool storedIndexHidden();
    static void setStoredIndexHidden(bool on);
    static qint64 storedDuplicateCandidateSize();
    static void setStoredDuplicateCandidateSize(qint64 bytes);
    static std::mutex& settingsLock();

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
    static DirectoryAggregate open(const QString& path, const ScanContext& context);

    static bool isPackageName(QStringView name);
    static bool isBuildRoot(const QString& name, const QString& parent);
    static bool isBuildRoot(const QString& name, const QString& parent, const QStringList& parentNames);
    static bool hasProjectMarker(const QString& folder, const QString& child);
    static bool hasProjectMarker(const QStringList& names, const QString& child);

    static WalkResult walk(const IndexRoot& root, const ScanContext& context, Instant now, qint64 todayIndex,
                           Pace& pace);
    static DirectoryAggregate collapsedAggregate(const QString& path, const ScanContext& context, Instant now,
                                                 qint64 todayIndex, Pace* pace);
    static qint64 packageSum(const QString& path, Pace* pace);

    // Runs a scan on the calling thread; returns false, emitting no snapshot, when stopped.
    static bool scan(const QList<IndexRoot>& roots, const std::optional<QList<IndexRoot>>& among,
                     const StorageSnapshot* keeping, bool partial, const std::optional<ScanContext>& context,
                     const Emit& emit, StopFlag stop = {});

    static std::optional<DirectoryAggregate> measureDirectory(const QString& path, const std::optional<QString>& root,
                                                              const ScanContext& context, Instant now,
                                                              qint64 todayIndex, const DirectoryAggregate* previous,
                                                              const QSet<QString>& remeasure, Pace* pace);
    static void adoptSubfolders(const QString& path, const DirectoryAggregate& record,
                                const DirectoryAggregate* was, const ScanContext& context, Instant now,
                                qint64 todayIndex, const QHash<QString, DirectoryAggregate>& previous, Pace& pace,
                                Refresh& result, QStringList& vanished, QSet<QString>& adopted);

    // The current instant as reference seconds, and today's day number by a clock.
    static Instant nowReference();
    static qint64 todayIndex(Instant now, const LocalClock& clock);

    // Walks running right now in this process (a new scan never runs beside a stopped one).
    static int activeWalks();
};

} // namespace qm
