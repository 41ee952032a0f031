#pragma once

// The one live storage index: owns the index snapshot, runs full scans off the main thread, follows
// file-system changes with incremental refreshes, saves the index file, tracks the volumes and hands
// every published snapshot to the dashboard build. All state lives on the main thread.

#include "Core/IndexService/DashboardHandOff.h"
#include "Core/IndexService/IncrementalScanner.h"
#include "Core/IndexService/IndexEnvironment.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace qm {

class FileEvents;
class MountWatch;
class SerialWriter;
class WriteEpoch;
class TimeZoneWatch;

class StorageIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(qint64 scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(QString scanningPath READ scanningPath NOTIFY scanningPathChanged)
    Q_PROPERTY(QString lastIndexedLabel READ lastIndexedLabel NOTIFY lastIndexedChanged)
    Q_PROPERTY(bool dashboardOnScreen READ dashboardOnScreen WRITE setDashboardOnScreen NOTIFY dashboardOnScreenChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(QStringList insights READ insights NOTIFY insightsChanged)

public:
    using Clock = std::chrono::steady_clock;
    using Millis = std::chrono::milliseconds;

    // Every interval the index keeps; tests shorten them.
    struct Timing {
        Millis launchDelay{3000};
        Millis timer{10000};
        Millis saveDebounce{5000};
        Millis saveImmediately{60000};   // since the last save
        Millis holdRelease{120000};      // since the last publication
        Millis eventLatency{3000};
        Millis settle{2500};
        Millis refreshSpacing{10000};
        Millis lostFirst{5000};
        Millis lostSpacing{600000};
        Millis lostRetry{30000};
        Millis lostExtra{1000};
        Millis collapsedQuiet{30000};
        Millis collapsedSpacing{300000};
        Millis collapsedShortest{1000};
    };

    struct Options {
        QString storeFile;            // empty: "storage-index.plist" in the support folder
        bool testing = false;         // no timer, no launch scan, no watcher, no unforced scans
        bool watchWhileTesting = false;
        QString home;                 // empty: the user's home folder
        std::optional<QList<IndexRoot>> roots;   // the boot roots; empty: derived from the boot volume
        Timing timing;
        IndexEnvironment environment;
    };

    static StorageIndex& shared();
    // Whether shared() has created the index (the quit flush never creates it just to flush).
    static StorageIndex* existing();
    // Tests: replaces the shared index by one made with `options` (or drops it).
    static StorageIndex& resetShared(Options options);
    static void dropShared();
    static Options defaultOptions();

    explicit StorageIndex(Options options, QObject* parent = nullptr);
    ~StorageIndex() override;

    // ---- Observed state.
    const StorageSnapshot& snapshot() const { return m_snapshot; }
    // The held snapshot when one is held back, else the published one.
    const StorageSnapshot& working() const { return m_held ? *m_held : m_snapshot; }
    bool isHeld() const { return m_held.has_value(); }
    bool isScanning() const { return m_isScanning; }
    qint64 scanProgress() const { return m_scanProgress; }
    QString scanningPath() const { return m_scanningPath.value_or(QString()); }
    std::optional<Instant> lastIndexed() const { return m_lastIndexed; }
    bool isLoaded() const { return m_loaded; }
    const QList<IndexRoot>& roots() const { return m_roots; }
    const QList<VolumeIdentity>& volumes() const { return m_volumes; }
    const VolumeIdentity& selectedVolume() const { return m_selectedVolume; }
    const QSet<QString>& pendingDirectories() const { return m_pendingDirectories; }
    const FileEvents* watcher() const { return m_watcher.get(); }
    const QStringList& watchedPaths() const { return m_watchedPaths; }
    const IndexDerived& derived() const { return m_derived; }
    QStringList insights() const { return m_insights; }
    const QSet<QString>& absentCards() const { return m_absentCards; }
    bool dashboardOnScreen() const { return m_dashboardOnScreen; }
    void setDashboardOnScreen(bool onScreen);
    quint64 snapshotGeneration() const { return m_snapshotGeneration; }
    const QString& storeFile() const { return m_storeFile; }

    // ---- Figures for the interface.
    QString lastIndexedLabel() const;
    static QString lastIndexedLabel(std::optional<Instant> lastIndexed, bool isScanning, Instant now);
    QStringList blockedFolders() const;
    struct DayFigure {
        qint64 day = 0;
        qint64 count = 0;
        qint64 bytes = 0;
        bool operator==(const DayFigure&) const = default;
    };
    CategoryStat modified(int inLastDays) const;
    QList<DayFigure> activityDays(int days) const;
    static QList<QPair<QString, CategoryStat>> categories(const RootTotals& totals);
    // The user chose a protected folder in the access panel: a full scan rebuilds the index, unless
    // one is running already.
    void accessGranted();
    qint64 storeSizeOnDisk() const;

    // ---- Lifecycle.
    void rescanEverything(bool force, std::function<void()> done = {});
    void ruleConfigurationChanged();
    void clearIndex();
    // Quit: writes the working snapshot at once when it is worth keeping (see flush()).
    void flush();
    static void flushIfCreated();
    bool fullScanIsDue() const;
    QList<IndexRoot> scanRoots() const;
    void runScan(const QList<IndexRoot>& roots, bool partial, std::function<void()> done = {});
    // Stops the running scan's walk; the scan ends (unpublished) once the walker has returned.
    void cancelScan();
    static bool zoneAgrees(const QString& identifier, const QDateTime& now);

    // ---- Volumes.
    void refreshRoots();
    void select(const VolumeIdentity& volume);
    VolumeIdentity bootVolume() const;
    const VolumeInfo& volume() const { return m_volume; }
    const QHash<QString, VolumeInfo>& volumeInfos() const { return m_volumeInfos; }
    VolumeInfo selectedInfo() const;
    // Reads the capacities of the mounted volumes and records the day's reading.
    void refreshVolumes(ReadingKind kind) { refreshVolume(kind); }
    static bool settledEqual(const VolumeInfo& a, const VolumeInfo& b);

    // ---- Dashboard.
    void rebuildDerived();
    void rebuildIfDashboardIsStale();

    // ---- Changes.
    // Raw changed paths from the file events or the notifications.
    void enqueue(const QStringList& paths);
    void noteLostEvents(const QStringList& paths);
    // Merges measured records into the working snapshot, one fold at a time, in request order. A
    // refresh that started before another (a lower sequence) never overwrites that one's folders.
    void fold(IncrementalScanner::Measured measured, std::function<void(bool applied)> done,
              std::optional<quint64> sequence = std::nullopt);
    quint64 nextRefreshSequence() { return ++m_refreshSequence; }
    void refreshChanged(const QSet<QString>& folders, std::function<void()> done = {});

    // Test probes.
    bool isSavePending() const;
    bool isRefreshPending() const;
    bool isVolumeReadInFlight() const { return m_volumeReadInFlight || !m_externalReadsInFlight.isEmpty(); }
    bool isFolding() const { return m_folding; }
    int rootRescanCount() const { return m_rootRescans; }
    const QSet<QString>& rootsToRescan() const { return m_rootsToRescan; }
    const QHash<CollapsedRoot, Clock::time_point>& collapsedQuiet() const { return m_collapsedQuiet; }
    void writerDrain();

Q_SIGNALS:
    void snapshotChanged();
    void isScanningChanged();
    void scanProgressChanged();
    void scanningPathChanged();
    void lastIndexedChanged();
    void loadedChanged();
    void rootsChanged();
    void volumesChanged();
    void selectedVolumeChanged();
    void pendingDirectoriesChanged();
    void derivedChanged();
    void insightsChanged();
    void absentCardsChanged();
    void dashboardOnScreenChanged();
    void watcherChanged();
    // A scan finished and its result was published.
    void scanFinished(bool partial);
    // A write of the index file landed (on the writer's thread's behalf, delivered on the main thread).
    void saved();

private:
    struct FoldRequest;

    void startLoad();
    void finishLoad(std::optional<StorageSnapshot> loaded, bool blocked);
    void afterLoad(std::function<void()> work);
    void installObservers();
    void onTimer();
    void rescanIfDue();
    void publish(StorageSnapshot snapshot);
    void hold(StorageSnapshot snapshot);
    void releaseHeld();
    void scheduleSave();
    void write(const StorageSnapshot& snapshot, quint64 revision);
    void setScanning(bool on);
    void setLastIndexed(std::optional<Instant> value);
    void scanEnded(quint64 scanId, bool partial, bool rebuild, QList<IndexRoot> scanned, std::function<void()> done);
    void startWatching();
    void schedulePendingRefresh();
    void firePendingRefresh();
    void scheduleRootRescan(Millis delay);
    void runRootRescans();
    void scheduleCollapsedPass();
    void runCollapsedPass();
    void nextFold();
    void finishFold(quint64 generation, StorageSnapshot merged);
    void startDerivedBuild();
    void finishDerivedBuild(IndexDerived result, quint64 generation);
    void refreshInsights();
    void zoneChanged();
    void applyMounted(const QList<VolumeReader::Mounted>& mounted);
    void forgetDirectoriesUnder(const QStringList& prefixes, std::function<void()> done);
    void scanNewVolumes(std::function<void()> done);
    void refreshVolume(ReadingKind kind);
    void take(const IndexEnvironment::Readings& readings);
    void afterReading(ReadingKind kind);
    void recordHistory(ReadingKind kind);
    qint64 selectedTotal() const { return selectedInfo().total; }
    RootTotals volumeTotals(const StorageSnapshot& snapshot, const VolumeIdentity& volume) const;
    bool indexingEnabled() const;
    bool mountedVolume(const VolumeIdentity& volume) const;
    QString historyKey(const VolumeIdentity& volume) const;
    ScanContext eventContext() const;
    QTimer* singleShot(std::function<void()> fire);
    template <class T>
    void background(std::function<T()> work, std::function<void(T)> done);

    Options m_options;
    IndexEnvironment& env() { return m_options.environment; }
    const IndexEnvironment& env() const { return m_options.environment; }
    QString m_storeFile;
    QString m_home;

    // Index state.
    StorageSnapshot m_snapshot;
    std::optional<StorageSnapshot> m_held;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_storeBlocked = false;        // an undecodable file could not be set aside: never write
    // Every change of the working snapshot moves the revision; the file holds `m_savedRevision`.
    quint64 m_revision = 0;
    quint64 m_loadedRevision = 0;
    std::shared_ptr<std::atomic<quint64>> m_savedRevision = std::make_shared<std::atomic<quint64>>(0);
    std::vector<std::function<void()>> m_afterLoad;
    bool m_isScanning = false;
    qint64 m_scanProgress = 0;
    std::optional<QString> m_scanningPath;
    std::optional<Instant> m_lastIndexed;
    QList<IndexRoot> m_roots;
    QSet<QString> m_attemptedRoots;
    bool m_launchScanPending = true;
    bool m_rulesChangedMidScan = false;
    bool m_reindexRequested = false;
    quint64 m_snapshotGeneration = 0;
    quint64 m_scanId = 0;
    StopFlag m_scanStop;
    bool m_dashboardOnScreen = true;
    std::optional<Clock::time_point> m_lastPublished;
    QTimer* m_heldTask = nullptr;
    QTimer* m_volumeTimer = nullptr;
    bool m_dueScanRunning = false;
    bool m_scanFinishedPartial = false;

    // Saving.
    QTimer* m_saveTask = nullptr;
    std::optional<std::pair<StorageSnapshot, quint64>> m_saveCopy;
    std::optional<Clock::time_point> m_lastSaved;
    std::unique_ptr<SerialWriter> m_writer;
    std::shared_ptr<WriteEpoch> m_epoch;
    std::shared_ptr<std::atomic<bool>> m_saveFailing = std::make_shared<std::atomic<bool>>(false);

    // Watching and refreshing.
    std::unique_ptr<FileEvents> m_watcher;
    QStringList m_watchedPaths;
    QSet<QString> m_pendingDirectories;
    QTimer* m_refreshTask = nullptr;
    std::optional<Clock::time_point> m_lastRefresh;
    quint64 m_refreshSequence = 0;
    QHash<QString, quint64> m_foldedBy;   // folder -> sequence of the newest refresh folded for it
    bool m_folding = false;
    std::deque<std::function<void()>> m_foldWaiters;

    // Lost events and blocks.
    QSet<QString> m_rootsToRescan;
    QHash<QString, Clock::time_point> m_lastRootRescan;
    QTimer* m_rootRescanTask = nullptr;
    int m_rootRescans = 0;
    QHash<CollapsedRoot, Clock::time_point> m_collapsedQuiet;
    QHash<CollapsedRoot, Clock::time_point> m_collapsedMeasured;
    QTimer* m_collapsedTask = nullptr;

    // Volumes.
    QList<VolumeIdentity> m_volumes;
    VolumeIdentity m_selectedVolume;
    quint64 m_rootsGeneration = 0;
    QSet<QString> m_staleRoots;
    VolumeInfo m_volume;
    QHash<QString, VolumeInfo> m_volumeInfos;
    IndexEnvironment::Readings m_readings;
    bool m_volumeReadInFlight = false;
    std::optional<ReadingKind> m_volumeReadQueued;
    QSet<QString> m_externalReadsInFlight;
    struct RecordedStamp {
        VolumeInfo info;
        Instant indexed = distantPast;
        qint64 day = 0;
        qint64 cleared = 0;
        bool operator==(const RecordedStamp&) const = default;
    };
    QHash<QString, RecordedStamp> m_lastRecorded;
    QSet<QString> m_pendingForget;

    // Dashboard.
    IndexDerived m_derived;
    QStringList m_insights;
    QSet<QString> m_absentCards{QStringLiteral("versions")};
    bool m_derivedInFlight = false;
    StopFlag m_derivedStop;
    quint64 m_derivedGeneration = 0;
    std::optional<VolumeIdentity> m_derivedVolume;
    bool m_rebuildPending = false;

    TimeZoneWatch* m_zoneWatch = nullptr;
    MountWatch* m_mountWatch = nullptr;
    QList<int> m_observerTokens;
    QThreadPool m_pool;
};

// Runs `work` on the index's pool and hands its result to `done` on the main thread, unless the
// index is gone by then.
template <class T>
inline void StorageIndex::background(std::function<T()> work, std::function<void(T)> done)
{
    QPointer<StorageIndex> self(this);
    m_pool.start([self, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<T>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done = std::move(done), result]() mutable {
                if (self)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace qm
