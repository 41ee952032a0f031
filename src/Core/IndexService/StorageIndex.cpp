/*
 * Carries the index from load to quit: the stored snapshot is read on the pool and adopted, walks
 * run on the pool over a copy of the working snapshot, and their events return through the mailbox
 * to be applied on the main thread. A result goes through takeScanResult() to adopt(), the step
 * that publishes, rebuilds the dashboard and schedules a save; scanEnded() then works off whatever
 * waited for the walk. Three counters keep late work out: the scan id drops events of an earlier
 * walk, the generation moves when folds in flight lose their base, and the revision tells the
 * store which state it holds. A scan needs a finished load, and one scan runs at a time.
 */
#include "Core/IndexService/StorageIndex.h"

#include "Core/IndexService/IndexFigures.h"
#include "Core/Dashboard/DashboardSnapshot.h"

#include "Core/Index/IndexFile.h"
#include "Core/Time/DayIndex.h"
#include "Core/Time/LocalClock.h"
#include "Platform/FileEvents.h"
#include "Platform/Mailbox.h"
#include "Platform/MountWatch.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/TimeZoneWatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {

using namespace std::chrono_literals;

// A function-local static, so the slot is built at its first use and does not depend on the order
// in which other files' globals are initialised.
std::unique_ptr<StorageIndex>& sharedSlot()
{
    static std::unique_ptr<StorageIndex> slot;
    return slot;
}

std::function<StorageIndex::Options()>& sharedOptions()
{
    static std::function<StorageIndex::Options()> make;
    return make;
}

QString notificationName(const char* suffix)
{
    // The application identifier prefixes the names (Core cannot reach the application's own value).
    return QStringLiteral("app.quillmoor.Quillmoor") + QLatin1String(suffix);
}

// All or nothing: a single item that is not a string makes the whole list empty, and the observers
// then enqueue nothing. A plain QStringList is taken as it is, a QVariantList item by item, and
// any other type counts as empty.
QStringList stringList(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    if (value.metaType().id() != QMetaType::QVariantList)
        return {};
    QStringList out;
    for (const QVariant& item : value.toList()) {
        if (item.metaType().id() != QMetaType::QString)
            return {};
        out.append(item.toString());
    }
    return out;
}

} // namespace

bool StorageIndex::settleWork(std::chrono::milliseconds timeout)
{
    // An idle pool alone does not say every result was applied: a build that an applied result
    // started may run and post its own result before the pool is looked at again, and then the
    // pool is idle with that result still waiting. The dashboard's build and the capacity reads
    // are in flight until their results are applied, so they are waited for by their own marks.
    const auto busy = [this] {
        // The thread count covers the jobs still running, the two marks cover results that were
        // posted but not yet applied.
        return m_pool.activeThreadCount() > 0 || m_dashboard->isBuilding() || m_tracker->isReadInFlight();
    };
    const QDeadlineTimer deadline(timeout);
    do {
        // The remaining time is kept at zero or above, so a deadline already passed makes this a
        // check without waiting. With a timeout of 0 the body still runs once, and results already
        // posted are applied.
        if (!m_pool.waitForDone(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return false;
        // Delivers the mailbox's posts by hand, since the main thread is inside this call and its
        // event loop does not turn. An applied result may start a new job, hence the loop.
        QCoreApplication::sendPostedEvents();
    } while (busy() && !deadline.hasExpired());
    // Asked again instead of looking at the deadline: work that finished just as the time ran out
    // still counts as settled.
    return !busy();
}

// ---------------------------------------------------------------------------------------------
// Creation

void StorageIndex::setSharedOptions(std::function<Options()> make)
{
    sharedOptions() = std::move(make);
}

StorageIndex& StorageIndex::shared()
{
    auto& slot = sharedSlot();
    // Also true after dropShared(), so the next call makes a new index with the options function
    // in force at that moment; without one, default options serve.
    if (!slot)
        resetShared(sharedOptions() ? sharedOptions()() : Options{});
    return *slot;
}

StorageIndex* StorageIndex::existing() { return sharedSlot().get(); }

StorageIndex& StorageIndex::resetShared(Options options)
{
    auto& slot = sharedSlot();
    // The old index is destroyed before the new one is made. Its destructor lands the queued
    // writes, so a new index on the same file starts loading only after them.
    slot.reset();
    slot = std::make_unique<StorageIndex>(std::move(options));
    return *slot;
}

void StorageIndex::dropShared()
{
    sharedSlot().reset();
}

void StorageIndex::stopFoldsIfCreated()
{
    if (StorageIndex* index = existing())
        index->m_store->stopFolds();
}

void StorageIndex::flushIfCreated()
{
    if (auto* index = existing())
        index->flush();
}

StorageIndex::StorageIndex(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_mailbox(std::make_shared<Mailbox>(this))
{
    // Normalised before the volume tracker is made, which takes this path.
    m_home = IndexScope::normalise(m_options.home.isEmpty() ? Paths::home() : m_options.home);
    m_pool.setMaxThreadCount(4);
    const Timing& timing = m_options.timing;
    m_store = std::make_unique<IndexStore>(this, m_options.storeFile.isEmpty() ? IndexFile::defaultPath() : m_options.storeFile,
                                           timing.saveDebounce, timing.saveImmediately, timing.journalQuiet, m_mailbox,
                                           [this] { Q_EMIT saved(); });
    m_changes = std::make_unique<ChangeFollower>(*this);
    m_dashboard = std::make_unique<DashboardFeed>(*this);
    m_tracker = std::make_unique<VolumeTracker>(*this, m_home, m_options.roots);

    // Created stopped; hold() starts it, and adopt() and clearIndex() stop it.
    m_heldTask = singleShot([this] { releaseHeld(); });

    // Comes after all four parts are made: the load asks the tracker for its roots and volumes,
    // and its end calls the store, the change follower and the dashboard.
    startLoad();
    m_tracker->readCapacities(ReadingKind::daily);

    if (m_options.selfStarting) {
        m_volumeTimer = new QTimer(this);
        m_volumeTimer->setInterval(int(m_options.timing.timer.count()));
        connect(m_volumeTimer, &QTimer::timeout, this, &StorageIndex::onTimer);
        m_volumeTimer->start();
    }
    installObservers();
    if (m_options.selfStarting) {
        QTimer* launch = singleShot([this] {
            // The launch delay and the load run side by side. If the timer fires first, the scan
            // waits in the queue that finishLoad() empties; otherwise it is decided here at once.
            afterLoad([this] {
                // Cleared before the scan is asked for: from here fullScanComing() no longer
                // announces it, and the timer and scanNewVolumes() may start scans of their own.
                m_launchScanPending = false;
                rescanEverything(false);
                if (!m_isScanning)
                    m_changes->watchFeedEnded(false);   // no walk comes: the watches walk on their own
            });
        });
        launch->start(int(m_options.timing.launchDelay.count()));
    } else {
        // No launch scan will come, so nothing may wait for one.
        m_launchScanPending = false;
    }
}

StorageIndex::~StorageIndex()
{
    // Closed first, so results of jobs that are still running cannot reach an index whose parts
    // are being taken down.
    m_mailbox->close();
    // Lets the walker stop early; otherwise the wait for the pool below would last as long as the
    // rest of the walk.
    if (m_scanStop)
        m_scanStop->cancel();
    m_dashboard.reset();   // stops its build
    m_changes->stopWatching();
    // The jobs hold a pointer to this index, so they must have returned before its members go.
    m_pool.waitForDone();
    m_store.reset();   // lands every queued write
    for (int token : std::as_const(m_observerTokens))
        NotificationCenter::shared().removeObserver(token);
}

// The timer is returned stopped and the caller starts it. It belongs to the index, which deletes
// it as its child.
QTimer* StorageIndex::singleShot(std::function<void()> fire)
{
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, std::move(fire));
    return timer;
}

void StorageIndex::installObservers()
{
    auto& center = NotificationCenter::shared();
    // The tokens are kept for the destructor, which removes the observers; their callbacks hold a
    // pointer to this index.
    m_observerTokens.append(center.addObserver(
        notificationName(".fileOperationsChangedPaths"), this, [this](const Notification& n) {
            const QStringList paths = stringList(n.userInfo.value(QStringLiteral("paths")));
            if (!paths.isEmpty())
                enqueue(paths);
        }));
    m_observerTokens.append(center.addObserver(
        notificationName(".trashMayHaveChanged"), this, [this](const Notification& n) {
            // The Trash call needs indexing to be on, while the folders named in the same
            // notification are enqueued either way.
            if (env().trashMayHaveChanged && indexingEnabled())
                env().trashMayHaveChanged();
            const QStringList folders = stringList(n.userInfo.value(QStringLiteral("folders")));
            if (!folders.isEmpty())
                enqueue(folders);
        }));
    if (m_options.selfStarting) {
        m_zoneWatch = new TimeZoneWatch(this);
        connect(m_zoneWatch, &TimeZoneWatch::changed, this, &StorageIndex::zoneChanged);
        m_mountWatch = new MountWatch(this);
        connect(m_mountWatch, &MountWatch::changed, this, &StorageIndex::refreshRoots);
    }
}

bool StorageIndex::indexingEnabled() const
{
    // An environment without this call counts as enabled, so an index made with default options
    // still works.
    return env().indexingEnabled ? env().indexingEnabled() : true;
}

bool StorageIndex::indexesExternalVolumes() const
{
    return env().indexExternalVolumes ? env().indexExternalVolumes() : true;
}

// ---------------------------------------------------------------------------------------------
// Loading

void StorageIndex::afterLoad(std::function<void()> work)
{
    // Once loaded, the work runs inside this call, before it returns; until then it waits and runs
    // in the order it was added.
    if (m_loaded)
        work();
    else
        m_afterLoad.push_back(std::move(work));
}

void StorageIndex::startLoad()
{
    m_store->load(m_pool, roots(), volumes().first().id, clock(), [this](IndexStore::Loaded loaded) { finishLoad(std::move(loaded)); });
}

void StorageIndex::finishLoad(IndexStore::Loaded loaded)
{
    m_loadSteps = loaded.steps;
    // The time the finished load spent waiting between being posted and being taken up here on the
    // main thread.
    m_loadSteps.handOff = std::chrono::duration<double>(Clock::now() - loaded.posted).count();
    const bool read = loaded.snapshot.has_value();
    // Without a stored snapshot the default, empty one stays in place and the index still counts
    // as loaded.
    if (read)
        adoptLoaded(std::move(*loaded.snapshot));
    m_store->loaded(m_revision, loaded, read ? &m_snapshot : nullptr);
    // Set before the waiting work runs: rescanEverything() called from that work would otherwise
    // put itself back in the queue, and runScan() would refuse.
    m_loaded = true;
    Q_EMIT loadedChanged();
    m_changes->startWatching();
    refreshRoots();
    // The queue is moved out first, so the loop walks a list that the work it calls cannot change.
    for (auto& work : std::exchange(m_afterLoad, {}))
        work();
}

// The stored snapshot becomes the index, its other volumes' roots follow the boot roots.
void StorageIndex::adoptLoaded(StorageSnapshot loaded)
{
    loaded.roots = m_tracker->adoptStored(loaded.roots);
    m_snapshot = std::move(loaded);
    // An unfinished snapshot keeps its records but loses its dates: with fullyScannedAt in the
    // distant past, fullScanIsDue() answers yes at the next question.
    if (m_snapshot.isFinished()) {
        setLastIndexed(m_snapshot.scannedAt);
        // The records were made under a zone that no longer agrees with the system's. They stay on
        // show, but a full scan becomes due.
        if (!zoneAgrees(m_snapshot.zoneIdentifier, clock().now()))
            m_snapshot.fullyScannedAt = distantPast;
    } else {
        setLastIndexed(std::nullopt);
        m_snapshot.scannedAt = distantPast;
        m_snapshot.fullyScannedAt = distantPast;
    }
    Q_EMIT rootsChanged();
    Q_EMIT volumesChanged();
    Q_EMIT snapshotChanged();
    rebuildDerived();
}

// ---------------------------------------------------------------------------------------------
// Scans

bool StorageIndex::fullScanIsDue() const
{
    const StorageSnapshot& base = working();
    if (base.version != StorageSnapshot::currentVersion)
        return true;
    // Six hours when the environment gives no interval, and at least one hour, so a zero or
    // negative setting cannot make a scan due on every timer tick.
    const int hours = std::max(1, env().rescanIntervalHours ? env().rescanIntervalHours() : 6);
    const double interval = double(hours) * 3600.0;
    // A scan further ahead than an interval was stamped by a clock since put back (a day, or the
    // year it ran ahead): its age is unknown, and waiting for the clock to catch up could be a year.
    const double age = clock().reference() - base.fullyScannedAt;
    // With 6 hours the interval is 21600 s. A scan 7 hours old (25200) is due, one stamped 2 hours
    // ahead (-7200) is not, and one stamped 7 hours ahead (-25200) is.
    return age >= interval || age < -interval;
}

bool StorageIndex::fullScanComing() const
{
    return m_launchScanPending && m_options.selfStarting && indexingEnabled() && fullScanIsDue();
}

bool StorageIndex::firstIndexComing() const
{
    return fullScanComing() && working().directories.isEmpty();
}

QList<IndexRoot> StorageIndex::scanRoots() const
{
    const bool external = indexesExternalVolumes();
    QList<IndexRoot> out;
    for (const IndexRoot& root : roots()) {
        // The boot volume's roots are taken whatever the settings say; those of other volumes need
        // to be mounted and external indexing to be on.
        if (root.volume.isBoot || (root.volume.isMounted && external))
            out.append(root);
    }
    return out;
}

void StorageIndex::onTimer()
{
    m_tracker->readCapacities(ReadingKind::daily);
    rescanIfDue();
}

void StorageIndex::rescanIfDue()
{
    // The due mark lasts longer than m_isScanning: it is cleared by the callback at the end of the
    // chain in scanEnded(), where the scanning flag is already off while refreshes may still run.
    // A pending launch scan also holds the timer back.
    if (m_dueScanRunning || m_isScanning || m_launchScanPending || !m_loaded || !indexingEnabled()
        || !fullScanIsDue())
        return;
    m_dueScanRunning = true;
    rescanEverything(false, [this] { m_dueScanRunning = false; });
}

void StorageIndex::rescanEverything(bool force, std::function<void()> done)
{
    if (!done)
        done = [] {};
    // A request made during a scan is not queued, forced or not; the caller's callback runs at
    // once.
    if (m_isScanning) {
        done();
        return;
    }
    if (!m_loaded) {
        afterLoad([this, force, done] { rescanEverything(force, done); });
        return;
    }
    // A forced scan skips the checks below: it runs with indexing off, in an index that starts
    // nothing itself, and when no scan is due. The mark makes runScan() count it as a rebuild.
    if (force) {
        m_reindexRequested = true;
        runScan(scanRoots(), false, done);
        return;
    }
    if (indexingEnabled() && m_options.selfStarting && fullScanIsDue())
        runScan(scanRoots(), false, done);
    else
        done();
}

void StorageIndex::setScanning(bool on)
{
    if (m_isScanning == on)
        return;
    m_isScanning = on;
    Q_EMIT isScanningChanged();
    Q_EMIT lastIndexedChanged();   // the label reads "indexing…" while a first scan runs
    // Flips the flag only when it differs from what the published snapshot says: with no files
    // counted and the flag off it turns on, with files counted and the flag still on it turns off.
    if (on && m_firstScan != (m_snapshot.totalFiles() == 0)) {
        m_firstScan = !m_firstScan;
        Q_EMIT firstScanChanged();
    }
    if (!on)
        settleFirstScan(false);
}

void StorageIndex::settleFirstScan(bool published)
{
    // After a scan ends with a dashboard build on its way, this returns and waits for the call
    // made with `published`. While a scan runs, even a published dashboard does not end the wait.
    if (!m_firstScan || m_isScanning || (!published && m_dashboard->isBuilding()))
        return;
    m_firstScan = false;
    Q_EMIT firstScanChanged();
}

void StorageIndex::setLastIndexed(std::optional<Instant> value)
{
    if (m_lastIndexed == value)
        return;
    m_lastIndexed = value;
    Q_EMIT lastIndexedChanged();
}

bool StorageIndex::walksAtFullSpeed(const StorageSnapshot& base, bool partial)
{
    return !partial && base.directories.isEmpty();
}

void StorageIndex::runScan(const QList<IndexRoot>& roots, bool partial, std::function<void()> done)
{
    if (!done)
        done = [] {};
    if (m_isScanning || !m_loaded) {
        done();
        return;
    }
    setScanning(true);
    if (m_scanProgress != 0) {
        m_scanProgress = 0;
        Q_EMIT scanProgressChanged();
    }
    const QList<IndexRoot> all = this->roots();
    // A copy, because the walk reads it on a pool thread while the main thread may replace or
    // change the snapshot. It includes changes that are held back.
    const StorageSnapshot base = working();
    // Decides which kind of capacity reading scanEnded() asks for. A partial scan is not a
    // rebuild, and it leaves a requested reindex standing for the next full one.
    const bool rebuild = !partial
        && (m_reindexRequested || base.version != StorageSnapshot::currentVersion || !base.complete);
    if (!partial)
        m_reindexRequested = false;
    m_tracker->noteAttempted(roots);

    // Progress, result and end each carry this number and are ignored when it is no longer the
    // current one.
    const quint64 id = ++m_scanId;
    const CancelToken stop = makeCancelToken();
    m_scanStop = stop;
    // Progress and the result go back through the mailbox as the walker reports them; the end is
    // posted once the walker has returned, behind them on the same queue.
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    // Both feeds are asked for here, on the main thread, and for full scans only; a partial walk
    // gets empty ones.
    FolderNamesObserver folderNames = !partial && m_walkObserver ? m_walkObserver(roots) : FolderNamesObserver{};
    FolderWatchFeed folderWatches = !partial ? m_changes->watchFeed() : FolderWatchFeed{};
    // The job takes its inputs by value, worked out on the main thread. On the pool it uses `this`
    // only to build the posts, which run back on the main thread.
    Mailbox::runThenPost<bool>(
        m_pool, m_mailbox,
        [this, roots, all, base, partial, stop, id, mailbox, wall = clock(), folderNames = std::move(folderNames),
         folderWatches = std::move(folderWatches), fullSpeed = walksAtFullSpeed(base, partial),
         listFolder = QFileInfo(storeFile()).absolutePath()] {
            ScanContext context = ScanContext::current(all, wall);
            context.folderNames = folderNames;
            context.folderWatches = folderWatches;
            context.fullSpeed = fullSpeed;
            // The index file's folder, which its first save would make a moment later.
            if (Paths::ensureFolder(listFolder))
                context.listFolder = listFolder;
            StorageScanner::scan(
                roots, all, &base, partial, context,
                [&](const ScanEvent& event) {
                    // The walk keeps only a weak hold on the mailbox, so once the index has let go
                    // of it, later events are dropped here.
                    auto box = mailbox.lock();
                    if (!box)
                        return;
                    if (event.kind == ScanEvent::Kind::progress)
                        box->post([this, id, count = event.discovered, path = event.path] { setScanProgress(id, count, path); });
                    else
                        box->post([this, id, stop, roots, result = event.snapshot]() mutable {
                            takeScanResult(id, stop, roots, std::move(result));
                        });
                },
                stop);
            return true;
        },
        [this, id, partial, rebuild, done, stop](bool) {
            m_changes->watchFeedEnded(!stop->isCancelled());
            scanEnded(id, partial, rebuild, done);
        });
    // Set after the job was queued but in time: the result is applied on this same thread, after
    // this call has returned. takeScanResult() passes the flag on with scanFinished.
    m_scanFinishedPartial = partial;
}

void StorageIndex::setWalkObserver(std::function<FolderNamesObserver(const QList<IndexRoot>&)> forFullScan)
{
    m_walkObserver = std::move(forFullScan);
}

void StorageIndex::setScanProgress(quint64 scanId, qint64 count, const QString& path)
{
    // Progress posted by an earlier walk, or arriving after its scan has ended, must not bring
    // back a count or a path.
    if (scanId != m_scanId || !m_isScanning)
        return;
    if (m_scanProgress != count) {
        m_scanProgress = count;
        Q_EMIT scanProgressChanged();
    }
    if (m_scanningPath != path) {
        m_scanningPath = path;
        Q_EMIT scanningPathChanged();
    }
}

void StorageIndex::takeScanResult(quint64 scanId, const CancelToken& stop, const QList<IndexRoot>& roots,
                                  StorageSnapshot result)
{
    if (scanId != m_scanId || stop->isCancelled())
        return;   // a cancelled scan's result is never applied
    // The volumes may have come or gone during the walk, so the result carries the roots of now
    // and not those it started with.
    result.roots = this->roots();
    // Folds begun on the earlier snapshot no longer fit the one about to be published.
    ++m_snapshotGeneration;
    m_changes->forgetFolds();
    m_tracker->noteScanned(roots);
    adopt(std::move(result));
    if (m_scanningPath) {
        m_scanningPath.reset();
        Q_EMIT scanningPathChanged();
    }
    Q_EMIT scanFinished(m_scanFinishedPartial);
}

void StorageIndex::cancelScan()
{
    if (m_isScanning && m_scanStop)
        m_scanStop->cancel();
}

void StorageIndex::scanEnded(quint64 scanId, bool partial, bool rebuild, std::function<void()> done)
{
    if (scanId != m_scanId)
        return;
    m_scanStop.reset();
    // Off before the chain below, because runScan() and rescanEverything() do nothing while a scan
    // is marked as running.
    setScanning(false);
    if (m_scanningPath) {
        m_scanningPath.reset();
        Q_EMIT scanningPathChanged();
    }
    m_tracker->readCapacities(rebuild ? ReadingKind::reindex : ReadingKind::daily);

    // The end-of-scan chain, one step after the other.
    auto finish = [this, done] {
        m_changes->scheduleCollapsedPass();
        done();
    };
    auto afterVolumes = [this, partial, finish] {
        // After a partial scan a full one may have become due, so it is asked for here. A full
        // scan's own chain goes straight to the end, which keeps this from repeating.
        if (partial)
            rescanEverything(false, finish);
        else
            finish();
    };
    auto afterRules = [this, afterVolumes] { scanNewVolumes(afterVolumes); };
    auto afterForget = [this, afterRules] {
        // The walk that just ended began under the old rules. Calling again with the scanning flag
        // off starts the new scan; scanNewVolumes() then finds a scan running and passes straight
        // on.
        if (m_rulesChangedMidScan && !m_isScanning) {
            m_rulesChangedMidScan = false;
            ruleConfigurationChanged();
        }
        afterRules();
    };
    auto afterPending = [this, afterForget] {
        if (m_tracker->hasForgetWaiting() && !m_isScanning)
            m_tracker->retryForget(afterForget);
        else
            afterForget();
    };
    if (!m_changes->pending().isEmpty()) {
        refreshChanged(m_changes->takePending(), afterPending);
    } else {
        afterPending();
    }
}

// ---------------------------------------------------------------------------------------------
// Publication, holding, saving

// The snapshot becomes the published one (nothing is held back any more) and goes to the dashboard
// and the file.
void StorageIndex::adopt(StorageSnapshot snapshot, std::optional<QStringList> touched)
{
    // working() prefers the held snapshot, so one left here would hide the snapshot published
    // below.
    m_held.reset();
    m_heldTask->stop();
    m_snapshot = std::move(snapshot);
    // Moved before scheduleSave() at the end, which hands this number to the store with the
    // snapshot.
    ++m_revision;
    m_lastPublished = Clock::now();
    Q_EMIT snapshotChanged();
    rebuildDerived();
    setLastIndexed(clock().reference());
    scheduleSave(std::move(touched));
}

// A folded snapshot: published like a scan's result, then the volumes are read again.
void StorageIndex::publish(StorageSnapshot snapshot, std::optional<QStringList> touched)
{
    adopt(std::move(snapshot), std::move(touched));
    m_tracker->readCapacities(ReadingKind::daily);
}

void StorageIndex::hold(StorageSnapshot snapshot, std::optional<QStringList> touched)
{
    m_held = std::move(snapshot);
    ++m_revision;
    Q_EMIT heldChanged();
    scheduleSave(std::move(touched));
    // A running timer is left alone: a steady stream of held results would otherwise push the
    // release back again and again.
    if (m_heldTask->isActive())
        return;
    // With 120 s and a publication 50 s ago the wait is 70 s. After 200 s the difference is -80 s,
    // and with no publication yet it is hugely negative; both become 1 s.
    const Millis wait = std::max<Millis>(m_options.timing.holdRelease - IndexTiming::since(m_lastPublished), 1000ms);
    // Matters when the interval itself is under a second: with 200 ms the floor above gives 1000,
    // and this brings it back to 200.
    m_heldTask->start(int(std::min<Millis>(wait, m_options.timing.holdRelease).count()));
}

void StorageIndex::releaseHeld()
{
    // During a scan the snapshot stays held. The scan's base was the working snapshot, and
    // publishing its result replaces the held one.
    if (m_held && !m_isScanning)
        publish(*std::exchange(m_held, std::nullopt), QStringList{});   // its changes were kept when held
}

std::optional<DetectedProject> StorageIndex::project(const QString& path) const
{
    const std::shared_ptr<const DashboardSnapshot>& built = derived().dashboard;
    if (!built)
        return std::nullopt;
    if (const DetectedProject* found = ProjectAnalyzer::containing(path, built->projectsByDepth))
        return *found;
    return std::nullopt;
}

void StorageIndex::setDashboardOnScreen(bool onScreen)
{
    if (m_dashboardOnScreen == onScreen)
        return;
    m_dashboardOnScreen = onScreen;
    Q_EMIT dashboardOnScreenChanged();
    // Leaving the screen only changes the flag. On return the held snapshot is published first, so
    // the staleness check looks at the current one.
    if (onScreen) {
        releaseHeld();
        rebuildIfDashboardIsStale();
        if (env().dashboardShown && indexingEnabled())
            env().dashboardShown();
    }
}

void StorageIndex::flush()
{
    if (env().flushHistory)
        env().flushHistory();
    m_store->flush(working(), m_revision, m_loaded);
}

void StorageIndex::clearIndex()
{
    // A cancelled walk's result is dropped in takeScanResult(), so it cannot refill the index
    // emptied here. The scan itself is marked as ended later, when the walker has returned.
    cancelScan();
    m_held.reset();
    m_heldTask->stop();
    StorageSnapshot empty;
    // The roots describe the volumes and not their contents, so the empty snapshot keeps them.
    empty.roots = roots();
    ++m_snapshotGeneration;
    m_changes->forgetFolds();
    m_snapshot = empty;
    Q_EMIT snapshotChanged();
    m_tracker->forgetAttempts();
    m_changes->forgetBlocks();
    rebuildDerived();
    setLastIndexed(std::nullopt);
    ++m_revision;
    m_store->clear(m_revision);
}

void StorageIndex::ruleConfigurationChanged()
{
    m_reindexRequested = true;
    ++m_snapshotGeneration;
    m_changes->forgetFolds();
    // The records stay readable, but the date makes a full scan due, which the unforced request
    // below depends on.
    m_snapshot.fullyScannedAt = distantPast;
    // fullScanIsDue() reads the working snapshot, so the held one needs the same date.
    if (m_held)
        m_held->fullyScannedAt = distantPast;
    ++m_revision;
    Q_EMIT snapshotChanged();
    scheduleSave(QStringList{});   // the scan dates only
    m_changes->restartWatching();
    if (m_isScanning) {
        // scanEnded() calls this method again once the walk is over.
        m_rulesChangedMidScan = true;
        return;
    }
    // With indexing off no scan starts, but the dates set above stay, so one is due as soon as
    // indexing is on again.
    if (!indexingEnabled())
        return;
    rescanEverything(false);
}

bool StorageIndex::zoneAgrees(const QString& identifier, const QDateTime& now)
{
    return LocalClock::zonesAgree(identifier, QString::fromUtf8(QTimeZone::systemTimeZoneId()), now);
}

void StorageIndex::zoneChanged()
{
    // A move between zones that agree needs no new scan; otherwise it is treated like a change of
    // the rules.
    if (!zoneAgrees(m_snapshot.zoneIdentifier, clock().now()))
        ruleConfigurationChanged();
}

// ---------------------------------------------------------------------------------------------
// Volumes

// Scans the mounted other volumes that are new, or whose folders went stale; a due full scan covers
// them all instead.
void StorageIndex::scanNewVolumes(std::function<void()> done)
{
    if (!done)
        done = [] {};
    const bool external = indexesExternalVolumes();
    if (!m_options.selfStarting || !indexingEnabled() || !external || m_isScanning || !m_loaded) {
        done();
        return;
    }
    if (fullScanIsDue()) {
        // The launch scan will take care of the due scan, so it is not started early here.
        if (m_launchScanPending)
            done();
        else
            rescanEverything(false, done);
        return;
    }
    const QList<IndexRoot> collected = m_tracker->newRoots(working());
    if (collected.isEmpty()) {
        done();
        return;
    }
    // Partial: only these roots are walked, and a requested reindex stays open.
    runScan(collected, true, done);
}

// The volumes' roots changed: the snapshots carry the new ones and earlier folds order nothing.
void StorageIndex::rootsReplaced()
{
    ++m_snapshotGeneration;
    m_changes->forgetFolds();
    m_snapshot.roots = roots();
    if (m_held)
        m_held->roots = roots();
    ++m_revision;
    m_store->note(QStringList{});   // the roots only: kept with the next write, or at quit
}

// Drops the waiting work under the roots of volumes that went away and watches the current roots.
void StorageIndex::followRoots(const QStringList& gone)
{
    // Queued changes under a root that went away are dropped before watching starts again, so they
    // are not refreshed on a volume that is gone.
    if (!gone.isEmpty()) {
        m_changes->forgetUnder([&gone](const QString& path) {
            for (const QString& g : gone) {
                if (IndexScope::covers(g, path))
                    return true;
            }
            return false;
        });
    }
    m_changes->startWatching();
}

void StorageIndex::readingsChanged()
{
    m_dashboard->refreshInsights();
    rebuildIfDashboardIsStale();
}

ScanContext StorageIndex::eventContext() const
{
    // Remembered answers only: the event path never probes another volume from the main thread.
    return ScanContext::cached(roots(), clock());
}

// ---------------------------------------------------------------------------------------------
// Figures

QString StorageIndex::lastIndexedLabel() const
{
    return lastIndexedLabel(m_lastIndexed, m_isScanning, clock().reference());
}

QString StorageIndex::lastIndexedLabel(std::optional<Instant> lastIndexed, bool isScanning, Instant now)
{
    return IndexFigures::lastIndexedLabel(lastIndexed, isScanning, now);
}

QStringList StorageIndex::blockedFolders() const
{
    return IndexFigures::blockedFolders(m_snapshot);
}

QList<StorageIndex::DayFigure> StorageIndex::activityDays(int days) const
{
    // Today is handed over as a call on the index's own clock, so a clock set in the options
    // decides which days are counted.
    return IndexFigures::activityDays(m_dashboard->derived(), days, [this] { return DayIndex::index(clock().now()); });
}

CategoryStat StorageIndex::modified(int inLastDays) const
{
    return IndexFigures::modified(m_dashboard->derived(), inLastDays, [this] { return DayIndex::index(clock().now()); });
}

QList<QPair<QString, CategoryStat>> StorageIndex::categories(const RootTotals& totals)
{
    return IndexFigures::categories(totals);
}

void StorageIndex::accessGranted()
{
    if (m_isScanning)
        return;
    // Set before the attempt: if the index is not loaded yet, runScan() returns without a walk and
    // the mark stays for the next full scan.
    m_reindexRequested = true;
    runScan(scanRoots(), false);
}

qint64 StorageIndex::storeSizeOnDisk() const
{
    return m_store->sizeOnDisk();
}

} // namespace qm

#include "moc_StorageIndex.cpp"
