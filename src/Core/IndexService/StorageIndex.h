#pragma once

// The one live storage index, and the face the rest of the program and the tests use. It owns the
// published snapshot (and a held one, while the dashboard is hidden), runs full scans off the main
// thread and publishes their results; its parts do the rest: IndexStore loads and saves the file,
// ChangeFollower follows file-system changes with refreshes and folds, DashboardFeed hands every
// publication to the dashboard build, VolumeTracker follows the mounted volumes, their roots and
// their readings, and IndexFigures works out the figures the interface reads. All state lives on the
// main thread; work off it comes back through the index's mailbox, so nothing lands once the index is
// gone.

#include "Core/Dashboard/DashboardHandOff.h"
#include "Core/Index/FolderNames.h"
#include "Core/Dashboard/ProjectFigures.h"
#include "Core/IndexService/ChangeFollower.h"
#include "Core/IndexService/IndexFigures.h"
#include "Core/IndexService/DashboardFeed.h"
#include "Core/IndexService/IncrementalScanner.h"
#include "Core/IndexService/IndexEnvironment.h"
#include "Core/IndexService/IndexStore.h"
#include "Core/IndexService/IndexTiming.h"
#include "Core/IndexService/VolumeTracker.h"
#include "Platform/CancelToken.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class FileEvents;
class Mailbox;
class MountWatch;
class TimeZoneWatch;

class StorageIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool firstScan READ firstScan NOTIFY firstScanChanged)
    Q_PROPERTY(qint64 scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(QString scanningPath READ scanningPath NOTIFY scanningPathChanged)
    Q_PROPERTY(QString lastIndexedLabel READ lastIndexedLabel NOTIFY lastIndexedChanged)
    Q_PROPERTY(bool dashboardOnScreen READ dashboardOnScreen WRITE setDashboardOnScreen NOTIFY dashboardOnScreenChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(QStringList insights READ insights NOTIFY insightsChanged)

public:
    using Timing = IndexTiming;   // every interval the index keeps; tests shorten them
    using Clock = IndexTiming::Clock;
    using Millis = IndexTiming::Millis;

    struct Options {
        QString storeFile;            // empty: "storage-index.plist" in the support folder
        // Off: no volume timer, no launch scan, no scan the index decides on itself (due or new
        // volumes), no zone or mount watch; only what the caller asks for runs.
        bool selfStarting = true;
        // Off: the roots are not watched and lost events are ignored.
        bool followsFileEvents = true;
        QString home;                 // empty: the user's home folder
        std::optional<QList<IndexRoot>> roots;   // the boot roots; empty: derived from the boot volume
        Timing timing;
        WallClock clock;              // empty: the real clock
        IndexEnvironment environment;
    };

    static StorageIndex& shared();
    // Whether shared() has created the index (the quit flush never creates it just to flush).
    static StorageIndex* existing();
    // The options shared() makes the index with; the application sets its own wiring (src/App)
    // before the first use, else the index runs with an empty environment.
    static void setSharedOptions(std::function<Options()> make);
    // Replaces the shared index by one made with `options` (or drops it).
    static StorageIndex& resetShared(Options options);
    static void dropShared();

    explicit StorageIndex(Options options, QObject* parent = nullptr);
    ~StorageIndex() override;
    // The calls the index was made with (the wiring test reads which are set).
    const IndexEnvironment& environment() const { return m_options.environment; }

    // ---- Observed state.
    const StorageSnapshot& snapshot() const { return m_snapshot; }
    // The held snapshot when one is held back, else the published one.
    const StorageSnapshot& working() const { return m_held ? *m_held : m_snapshot; }
    bool isHeld() const { return m_held.has_value(); }
    bool isScanning() const { return m_isScanning; }
    // A scan that began over an index counting no files runs, or the dashboard of its result is still
    // being built: the figures are not there yet, and the dashboard says it is analysing instead of
    // showing empty cards. Ends when that dashboard is published, or when no build is on its way.
    bool firstScan() const { return m_firstScan; }
    qint64 scanProgress() const { return m_scanProgress; }
    QString scanningPath() const { return m_scanningPath.value_or(QString()); }
    std::optional<Instant> lastIndexed() const { return m_lastIndexed; }
    bool isLoaded() const { return m_loaded; }
    const QList<IndexRoot>& roots() const { return m_tracker->roots(); }
    const QList<VolumeIdentity>& volumes() const { return m_tracker->volumes(); }
    const VolumeIdentity& selectedVolume() const { return m_tracker->selected(); }
    const QSet<QString>& pendingDirectories() const { return m_changes->pending(); }
    const FileEvents* watcher() const { return m_changes->watcher(); }
    const QStringList& watchedPaths() const { return m_changes->watchedPaths(); }
    const IndexDerived& derived() const { return m_dashboard->derived(); }
    // The innermost project holding `path` among the last dashboard build's projects; none before a
    // build or outside every project. In memory only.
    std::optional<DetectedProject> project(const QString& path) const;
    QStringList insights() const { return m_dashboard->insights(); }
    const QSet<QString>& absentCards() const { return m_dashboard->absentCards(); }
    bool dashboardOnScreen() const { return m_dashboardOnScreen; }
    void setDashboardOnScreen(bool onScreen);
    quint64 snapshotGeneration() const { return m_snapshotGeneration; }
    // Moves with every change of the working snapshot (a scan, a fold, one held back, a clearing).
    quint64 revision() const { return m_revision; }
    // How long the steps of the stored index's load took (zeros before it is loaded).
    const IndexStore::LoadSteps& loadSteps() const { return m_loadSteps; }
    const QString& storeFile() const { return m_store->file(); }

    // ---- Figures for the interface.
    QString lastIndexedLabel() const;
    static QString lastIndexedLabel(std::optional<Instant> lastIndexed, bool isScanning, Instant now);
    QStringList blockedFolders() const;
    using DayFigure = IndexFigures::DayFigure;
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
    // Quit: keeps the working snapshot at once when it is worth keeping: the changes not yet kept are
    // appended to the journal (the whole file only for a change whose folders are unknown).
    void flush();
    static void flushIfCreated();
    // Before the quit drains the writers: a fold of the journal into the file under way stops.
    static void stopFoldsIfCreated();
    bool fullScanIsDue() const;
    // Whether the scan the launch starts is a full one still to come (its walk will feed the walk
    // observer): those who would walk the roots themselves wait for it instead.
    bool fullScanComing() const;
    // That scan is the first index (nothing stored): the file watches wait for its walk's feed.
    bool firstIndexComing() const;
    QList<IndexRoot> scanRoots() const;
    // Whether a full scan over `base` walks at full speed: when the index holds no folder yet, the
    // dashboard has nothing to show until the walk ends, so the first index does not rest.
    static bool walksAtFullSpeed(const StorageSnapshot& base, bool partial);
    void runScan(const QList<IndexRoot>& roots, bool partial, std::function<void()> done = {});
    // Asked on the main thread as each full scan starts for an observer of the folders its walk
    // reads (see FolderNames.h), so that another table can be filled by the same reading of the disk.
    void setWalkObserver(std::function<FolderNamesObserver(const QList<IndexRoot>& roots)> forFullScan);
    // Stops the running scan's walk; the scan ends (unpublished) once the walker has returned.
    void cancelScan();
    static bool zoneAgrees(const QString& identifier, const QDateTime& now);

    // ---- Volumes.
    void refreshRoots() { m_tracker->refreshRoots(); }
    void select(const VolumeIdentity& volume) { m_tracker->select(volume); }
    VolumeIdentity bootVolume() const { return m_tracker->bootVolume(); }
    const VolumeInfo& volume() const { return m_tracker->bootInfo(); }
    // Whether the startup volume has been read yet; before that `volume()` holds its name only.
    bool hasVolumeReading() const { return m_tracker->hasBootReading(); }
    const QHash<QString, VolumeInfo>& volumeInfos() const { return m_tracker->infos(); }
    VolumeInfo selectedInfo() const { return m_tracker->selectedInfo(); }
    // Reads the capacities of the mounted volumes and records the day's reading.
    void refreshVolumes(ReadingKind kind) { m_tracker->readCapacities(kind); }
    static bool settledEqual(const VolumeInfo& a, const VolumeInfo& b) { return VolumeTracker::settledEqual(a, b); }

    // ---- Dashboard.
    void rebuildDerived() { m_dashboard->rebuild(); }
    // Only the dashboard's outside sources (the Trash readings, the last-used dates) changed: the
    // published record takes them without a new build where it can.
    void dashboardSourcesChanged() { m_dashboard->refreshSources(); }
    void rebuildIfDashboardIsStale() { m_dashboard->rebuildIfStale(); }

    // ---- Changes.
    // Raw changed paths from the file events or the notifications.
    void enqueue(const QStringList& paths) { m_changes->enqueue(paths); }
    void noteLostEvents(const QStringList& paths) { m_changes->noteLostEvents(paths); }
    // Merges measured records into the working snapshot, one fold at a time, in request order. A
    // refresh that started before another (a lower sequence) never overwrites that one's folders.
    void fold(IncrementalScanner::Measured measured, std::function<void(bool applied)> done,
              std::optional<quint64> sequence = std::nullopt)
    {
        m_changes->fold(std::move(measured), std::move(done), sequence);
    }
    quint64 nextRefreshSequence() { return m_changes->nextRefreshSequence(); }
    void refreshChanged(const QSet<QString>& folders, std::function<void()> done = {})
    {
        m_changes->refreshChanged(folders, std::move(done));
    }

    // Test probes.
    bool isSavePending() const { return m_store->isPending(); }
    int dashboardBuildsStarted() const { return m_dashboard->buildsStarted(); }
    bool isRefreshPending() const { return m_changes->isRefreshPending(); }
    // The start's own scan, a launch delay after the index was made, has not looked yet.
    bool isLaunchScanPending() const { return m_launchScanPending; }
    bool isVolumeReadInFlight() const { return m_tracker->isReadInFlight(); }
    bool isFolding() const { return m_changes->isFolding(); }
    int rootRescanCount() const { return m_changes->rootRescanCount(); }
    const QSet<QString>& rootsToRescan() const { return m_changes->rootsToRescan(); }
    std::optional<IndexTiming::Millis> rootRescanDueIn() const { return m_changes->rootRescanDueIn(); }
    const QHash<CollapsedRoot, Clock::time_point>& collapsedQuiet() const { return m_changes->collapsedQuiet(); }
    void writerDrain() { m_store->drain(); }
    // Waits until none of the index's background work runs and every result it posted has been
    // applied (an applied result may start more work: that is waited for too). Timers are not
    // waited for. Main thread; false when `timeout` passed first.
    bool settleWork(std::chrono::milliseconds timeout);

Q_SIGNALS:
    void snapshotChanged();
    // A result was held back while the dashboard is hidden: `working()` moved on, `snapshot()` not.
    // Figures that follow the files as they are (the status bar's count) read `working()` on both.
    void heldChanged();
    void isScanningChanged();
    void firstScanChanged();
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
    friend class ChangeFollower;
    friend class DashboardFeed;
    friend class VolumeTracker;

    // Creation and loading.
    void startLoad();
    void finishLoad(IndexStore::Loaded loaded);
    void adoptLoaded(StorageSnapshot loaded);
    void afterLoad(std::function<void()> work);
    void installObservers();
    bool indexingEnabled() const;
    bool indexesExternalVolumes() const;

    // Scans.
    void onTimer();
    void rescanIfDue();
    void setScanning(bool on);
    void setLastIndexed(std::optional<Instant> value);
    void setScanProgress(quint64 scanId, qint64 count, const QString& path);
    void takeScanResult(quint64 scanId, const CancelToken& stop, const QList<IndexRoot>& roots, StorageSnapshot result);
    void scanEnded(quint64 scanId, bool partial, bool rebuild, std::function<void()> done);
    void zoneChanged();

    // Publication and holding.
    // `touched`: the folders whose records changed (none: unknown, as for a scan's result).
    void adopt(StorageSnapshot snapshot, std::optional<QStringList> touched = std::nullopt);
    void publish(StorageSnapshot snapshot, std::optional<QStringList> touched = std::nullopt);
    void hold(StorageSnapshot snapshot, std::optional<QStringList> touched = std::nullopt);
    void releaseHeld();
    void scheduleSave(std::optional<QStringList> touched = std::nullopt)
    {
        m_store->schedule(working(), m_revision, std::move(touched));
    }
    ScanContext eventContext() const;
    QTimer* singleShot(std::function<void()> fire);

    // What the volume tracker hands back.
    void scanNewVolumes(std::function<void()> done);
    void rootsReplaced();
    void followRoots(const QStringList& gone);
    void readingsChanged();
    // Ends the first scan's wait once its scan has ended and no dashboard build is on its way, or
    // (`published`) once one was published.
    void settleFirstScan(bool published);

    Options m_options;
    IndexEnvironment& env() { return m_options.environment; }
    const IndexEnvironment& env() const { return m_options.environment; }
    const WallClock& clock() const { return m_options.clock; }
    QString m_home;

    // Index state.
    StorageSnapshot m_snapshot;
    std::optional<StorageSnapshot> m_held;
    bool m_loaded = false;
    IndexStore::LoadSteps m_loadSteps;
    // Every change of the working snapshot moves the revision (the store knows which one it holds).
    quint64 m_revision = 0;
    std::vector<std::function<void()>> m_afterLoad;
    bool m_isScanning = false;
    bool m_firstScan = false;
    qint64 m_scanProgress = 0;
    std::optional<QString> m_scanningPath;
    std::optional<Instant> m_lastIndexed;
    bool m_launchScanPending = true;
    bool m_rulesChangedMidScan = false;
    bool m_reindexRequested = false;
    quint64 m_snapshotGeneration = 0;
    quint64 m_scanId = 0;
    CancelToken m_scanStop;
    bool m_dashboardOnScreen = true;
    std::optional<Clock::time_point> m_lastPublished;
    QTimer* m_heldTask = nullptr;
    QTimer* m_volumeTimer = nullptr;
    bool m_dueScanRunning = false;
    bool m_scanFinishedPartial = false;
    std::function<FolderNamesObserver(const QList<IndexRoot>&)> m_walkObserver;

    TimeZoneWatch* m_zoneWatch = nullptr;
    MountWatch* m_mountWatch = nullptr;
    QList<int> m_observerTokens;

    // The pool's work hands its results back through the mailbox; the parts use both.
    QThreadPool m_pool;
    std::shared_ptr<Mailbox> m_mailbox;
    std::unique_ptr<IndexStore> m_store;
    std::unique_ptr<ChangeFollower> m_changes;
    std::unique_ptr<DashboardFeed> m_dashboard;
    std::unique_ptr<VolumeTracker> m_tracker;
};

} // namespace qm
