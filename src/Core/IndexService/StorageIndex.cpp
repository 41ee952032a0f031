#include "Core/IndexService/StorageIndex.h"

#include "Core/Index/IndexFile.h"
#include "Platform/MountWatch.h"
#include "Core/Time/DayIndex.h"
#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Settings/SettingsHooks.h"
#include "Core/Time/LocalClock.h"
#include "Platform/FileEvents.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Core/Settings/SerialWriter.h"
#include "Platform/TimeZoneWatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcIndex, "quillmoor.index")

// Saves the index file; a failure (a full disk, a folder that cannot be written) leaves the old file
// as it was and is logged once, until a save succeeds again.
bool saveLogged(const QString& file, const StorageSnapshot& snapshot, std::atomic<bool>& failing)
{
    QString error;
    if (IndexFile::save(file, snapshot, &error)) {
        if (failing.exchange(false))
            qCInfo(lcIndex, "The storage index is saved again to %s", qUtf8Printable(file));
        return true;
    }
    if (!failing.exchange(true))
        qCWarning(lcIndex, "Could not save the storage index to %s (%s); the stored file is kept as it was",
                  qUtf8Printable(file), qUtf8Printable(error.isEmpty() ? QStringLiteral("unknown error") : error));
    return false;
}

std::unique_ptr<StorageIndex>& sharedSlot()
{
    static std::unique_ptr<StorageIndex> slot;
    return slot;
}

QString notificationName(const char* suffix)
{
    // The application identifier prefixes the names (Core cannot reach the application's own value).
    return QStringLiteral("app.quillmoor.Quillmoor") + QLatin1String(suffix);
}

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

QString localized(const char* text)
{
    return QCoreApplication::translate("StorageIndex", text);
}

QString localized(const char* text, qint64 number)
{
    return QCoreApplication::translate("StorageIndex", text).replace(QLatin1String("%lld"), QString::number(number));
}

StorageIndex::Millis since(const std::optional<StorageIndex::Clock::time_point>& then)
{
    if (!then)
        return StorageIndex::Millis::max();
    return std::chrono::duration_cast<StorageIndex::Millis>(StorageIndex::Clock::now() - *then);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

StorageIndex::Options StorageIndex::defaultOptions()
{
    Options options;
    options.testing = RuntimeEnvironment::isTesting();
    options.environment = IndexEnvironment::application();
    return options;
}

StorageIndex& StorageIndex::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        resetShared(defaultOptions());
    return *slot;
}

StorageIndex* StorageIndex::existing() { return sharedSlot().get(); }

StorageIndex& StorageIndex::resetShared(Options options)
{
    auto& slot = sharedSlot();
    slot.reset();
    slot = std::make_unique<StorageIndex>(std::move(options));
    auto& hooks = SettingsHooks::shared();
    hooks.indexRuleConfigurationChanged = [] {
        if (auto* index = existing())
            index->ruleConfigurationChanged();
    };
    hooks.indexRebuildDerived = [] {
        if (auto* index = existing())
            index->rebuildDerived();
    };
    hooks.indexRefreshRoots = [] {
        if (auto* index = existing())
            index->refreshRoots();
    };
    return *slot;
}

void StorageIndex::dropShared()
{
    sharedSlot().reset();
    auto& hooks = SettingsHooks::shared();
    hooks.indexRuleConfigurationChanged = {};
    hooks.indexRebuildDerived = {};
    hooks.indexRefreshRoots = {};
}

void StorageIndex::flushIfCreated()
{
    if (auto* index = existing())
        index->flush();
}

StorageIndex::StorageIndex(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_epoch(std::make_shared<WriteEpoch>())
{
    m_storeFile = m_options.storeFile.isEmpty() ? IndexFile::defaultPath() : m_options.storeFile;
    m_home = IndexScope::normalise(m_options.home.isEmpty() ? Paths::home() : m_options.home);
    m_pool.setMaxThreadCount(4);
    m_writer = std::make_unique<SerialWriter>(QStringLiteral("index"));

    VolumeIdentity boot;
    if (env().bootVolume) {
        boot = env().bootVolume();
    } else {
        boot.id = QStringLiteral("/");
        boot.name = QStringLiteral("File System");
        boot.mountPoint = QStringLiteral("/");
    }
    boot.isBoot = true;
    boot.isMounted = true;
    m_roots = m_options.roots ? *m_options.roots : StorageScanner::bootRoots(boot, m_home);
    m_volumes = {boot};
    m_selectedVolume = boot;
    m_volume.name = boot.name;

    m_saveTask = singleShot([this] {
        if (m_saveCopy) {
            auto [snapshot, revision] = *std::exchange(m_saveCopy, std::nullopt);
            write(snapshot, revision);
        }
    });
    m_heldTask = singleShot([this] { releaseHeld(); });
    m_refreshTask = singleShot([this] { firePendingRefresh(); });
    m_rootRescanTask = singleShot([this] { runRootRescans(); });
    m_collapsedTask = singleShot([this] { runCollapsedPass(); });

    startLoad();
    refreshVolume(ReadingKind::daily);

    if (!m_options.testing) {
        m_volumeTimer = new QTimer(this);
        m_volumeTimer->setInterval(int(m_options.timing.timer.count()));
        connect(m_volumeTimer, &QTimer::timeout, this, &StorageIndex::onTimer);
        m_volumeTimer->start();
    }
    installObservers();
    if (!m_options.testing) {
        QTimer* launch = singleShot([this] {
            afterLoad([this] {
                m_launchScanPending = false;
                rescanEverything(false);
            });
        });
        launch->start(int(m_options.timing.launchDelay.count()));
    } else {
        m_launchScanPending = false;
    }
}

StorageIndex::~StorageIndex()
{
    if (m_scanStop)
        m_scanStop->store(true);
    if (m_derivedStop)
        m_derivedStop->store(true);
    m_watcher.reset();
    m_pool.waitForDone();
    m_writer.reset();   // lands every queued write
    for (int token : std::as_const(m_observerTokens))
        NotificationCenter::shared().removeObserver(token);
}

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
    m_observerTokens.append(center.addObserver(
        notificationName(".fileOperationsChangedPaths"), this, [this](const Notification& n) {
            const QStringList paths = stringList(n.userInfo.value(QStringLiteral("paths")));
            if (!paths.isEmpty())
                enqueue(paths);
        }));
    m_observerTokens.append(center.addObserver(
        notificationName(".trashMayHaveChanged"), this, [this](const Notification& n) {
            if (env().trashMayHaveChanged && indexingEnabled())
                env().trashMayHaveChanged();
            const QStringList folders = stringList(n.userInfo.value(QStringLiteral("folders")));
            if (!folders.isEmpty())
                enqueue(folders);
        }));
    if (!m_options.testing) {
        m_zoneWatch = new TimeZoneWatch(this);
        connect(m_zoneWatch, &TimeZoneWatch::changed, this, &StorageIndex::zoneChanged);
        m_mountWatch = new MountWatch(this);
        connect(m_mountWatch, &MountWatch::changed, this, &StorageIndex::refreshRoots);
    }
}

bool StorageIndex::indexingEnabled() const
{
    return env().indexingEnabled ? env().indexingEnabled() : true;
}

// ---------------------------------------------------------------------------------------------
// Loading

void StorageIndex::afterLoad(std::function<void()> work)
{
    if (m_loaded)
        work();
    else
        m_afterLoad.push_back(std::move(work));
}

void StorageIndex::startLoad()
{
    struct Loaded {
        std::optional<StorageSnapshot> snapshot;
        bool blocked = false;
    };
    m_loading = true;
    const QString file = m_storeFile;
    const QList<IndexRoot> bootRoots = m_roots;
    const QString bootId = m_volumes.first().id;
    // Reading, decoding and re-totalling a large index takes seconds: never on the main thread.
    background<Loaded>(
        [file, bootRoots, bootId] {
            Loaded loaded;
            IndexFile::LoadResult result = IndexFile::load(file);
            if (!result.loaded) {
                // An undecodable file is set aside by the load; one that could not be moved stays
                // where it is and must never be overwritten.
                loaded.blocked = !result.error.isEmpty() && !result.setAside && QFileInfo::exists(file);
                return loaded;
            }
            StorageSnapshot snapshot = std::move(result.snapshot);
            QList<IndexRoot> roots = bootRoots;
            for (IndexRoot root : std::as_const(snapshot.roots)) {
                if (root.volume.isBoot || root.volume.id == bootId)
                    continue;
                root.volume.isMounted = false;
                roots.append(root);
            }
            snapshot.roots = roots;
            snapshot.sanitise();
            snapshot.rebuildTotals();
            loaded.snapshot = std::move(snapshot);
            return loaded;
        },
        [this](Loaded loaded) { finishLoad(std::move(loaded.snapshot), loaded.blocked); });
}

void StorageIndex::finishLoad(std::optional<StorageSnapshot> loaded, bool blocked)
{
    m_loading = false;
    m_storeBlocked = blocked;
    if (loaded) {
        QSet<QString> known;
        for (const VolumeIdentity& v : std::as_const(m_volumes))
            known.insert(v.id);
        QList<IndexRoot> roots = m_roots;
        for (const IndexRoot& root : std::as_const(loaded->roots)) {
            if (root.volume.isBoot || root.volume.id == m_volumes.first().id)
                continue;
            roots.append(root);
            if (!known.contains(root.volume.id)) {
                known.insert(root.volume.id);
                m_volumes.append(root.volume);
            }
        }
        m_roots = roots;
        loaded->roots = roots;
        m_snapshot = std::move(*loaded);
        m_loadedRevision = m_revision;
        m_savedRevision->store(m_revision);   // the file holds what was just read
        if (m_snapshot.isFinished()) {
            setLastIndexed(m_snapshot.scannedAt);
            if (!zoneAgrees(m_snapshot.zoneIdentifier, QDateTime::currentDateTimeUtc()))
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
    m_loaded = true;
    Q_EMIT loadedChanged();
    startWatching();
    refreshRoots();
    for (auto& work : std::exchange(m_afterLoad, {}))
        work();
}

// ---------------------------------------------------------------------------------------------
// Scans

bool StorageIndex::fullScanIsDue() const
{
    const StorageSnapshot& base = working();
    if (base.version != StorageSnapshot::currentVersion)
        return true;
    const int hours = std::max(1, env().rescanIntervalHours ? env().rescanIntervalHours() : 6);
    return StorageScanner::nowReference() - base.fullyScannedAt >= double(hours) * 3600.0;
}

QList<IndexRoot> StorageIndex::scanRoots() const
{
    const bool external = env().indexExternalVolumes ? env().indexExternalVolumes() : true;
    QList<IndexRoot> out;
    for (const IndexRoot& root : m_roots) {
        if (root.volume.isBoot || (root.volume.isMounted && external))
            out.append(root);
    }
    return out;
}

void StorageIndex::onTimer()
{
    refreshVolume(ReadingKind::daily);
    rescanIfDue();
}

void StorageIndex::rescanIfDue()
{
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
    if (m_isScanning) {
        done();
        return;
    }
    if (!m_loaded) {
        afterLoad([this, force, done] { rescanEverything(force, done); });
        return;
    }
    if (force) {
        m_reindexRequested = true;
        runScan(scanRoots(), false, done);
        return;
    }
    if (indexingEnabled() && !m_options.testing && fullScanIsDue())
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
}

void StorageIndex::setLastIndexed(std::optional<Instant> value)
{
    if (m_lastIndexed == value)
        return;
    m_lastIndexed = value;
    Q_EMIT lastIndexedChanged();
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
    const QList<IndexRoot> all = m_roots;
    const StorageSnapshot base = working();
    const bool rebuild = !partial
        && (m_reindexRequested || base.version != StorageSnapshot::currentVersion || !base.complete);
    if (!partial)
        m_reindexRequested = false;
    for (const IndexRoot& root : roots)
        m_attemptedRoots.insert(root.path);

    const quint64 id = ++m_scanId;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_scanStop = stop;
    QPointer<StorageIndex> self(this);
    const auto post = [self](std::function<void(StorageIndex&)> step) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, step = std::move(step)] {
                if (self)
                    step(*self);
            },
            Qt::QueuedConnection);
    };
    m_pool.start([roots, all, base, partial, stop, id, post, rebuild, done]() {
        StorageScanner::scan(
            roots, all, &base, partial, std::nullopt,
            [&](const ScanEvent& event) {
                if (event.kind == ScanEvent::Kind::progress) {
                    post([id, count = event.discovered, path = event.path](StorageIndex& index) {
                        if (id != index.m_scanId || !index.m_isScanning)
                            return;
                        if (index.m_scanProgress != count) {
                            index.m_scanProgress = count;
                            Q_EMIT index.scanProgressChanged();
                        }
                        if (index.m_scanningPath != path) {
                            index.m_scanningPath = path;
                            Q_EMIT index.scanningPathChanged();
                        }
                    });
                    return;
                }
                auto result = std::make_shared<StorageSnapshot>(event.snapshot);
                post([id, stop, roots, result](StorageIndex& index) {
                    if (id != index.m_scanId || stop->load())
                        return;   // a cancelled scan's result is never applied
                    index.m_held.reset();
                    index.m_heldTask->stop();
                    result->roots = index.m_roots;
                    ++index.m_snapshotGeneration;
                    index.m_foldedBy.clear();
                    for (const IndexRoot& root : roots)
                        index.m_staleRoots.remove(root.path);
                    index.m_snapshot = std::move(*result);
                    ++index.m_revision;
                    index.m_lastPublished = Clock::now();
                    Q_EMIT index.snapshotChanged();
                    index.rebuildDerived();
                    index.setLastIndexed(StorageScanner::nowReference());
                    if (index.m_scanningPath) {
                        index.m_scanningPath.reset();
                        Q_EMIT index.scanningPathChanged();
                    }
                    index.scheduleSave();
                    Q_EMIT index.scanFinished(index.m_scanFinishedPartial);
                });
            },
            stop);
        // The walker has returned: only now does the scan end.
        post([id, partial, rebuild, roots, done](StorageIndex& index) {
            index.scanEnded(id, partial, rebuild, roots, done);
        });
    });
    m_scanFinishedPartial = partial;
}

void StorageIndex::cancelScan()
{
    if (m_isScanning && m_scanStop)
        m_scanStop->store(true);
}

void StorageIndex::scanEnded(quint64 scanId, bool partial, bool rebuild, QList<IndexRoot>, std::function<void()> done)
{
    if (scanId != m_scanId)
        return;
    m_scanStop.reset();
    setScanning(false);
    if (m_scanningPath) {
        m_scanningPath.reset();
        Q_EMIT scanningPathChanged();
    }
    refreshVolume(rebuild ? ReadingKind::reindex : ReadingKind::daily);

    // The end-of-scan chain, one step after the other.
    auto finish = [this, done] {
        scheduleCollapsedPass();
        done();
    };
    auto afterVolumes = [this, partial, finish] {
        if (partial)
            rescanEverything(false, finish);
        else
            finish();
    };
    auto afterRules = [this, afterVolumes] { scanNewVolumes(afterVolumes); };
    auto afterForget = [this, afterRules] {
        if (m_rulesChangedMidScan && !m_isScanning) {
            m_rulesChangedMidScan = false;
            ruleConfigurationChanged();
        }
        afterRules();
    };
    auto afterPending = [this, afterForget] {
        if (!m_pendingForget.isEmpty() && !m_isScanning) {
            const QStringList prefixes(m_pendingForget.cbegin(), m_pendingForget.cend());
            m_pendingForget.clear();
            forgetDirectoriesUnder(prefixes, afterForget);
        } else {
            afterForget();
        }
    };
    if (!m_pendingDirectories.isEmpty()) {
        const QSet<QString> taken = std::exchange(m_pendingDirectories, {});
        Q_EMIT pendingDirectoriesChanged();
        refreshChanged(taken, afterPending);
    } else {
        afterPending();
    }
}

// ---------------------------------------------------------------------------------------------
// Publication, holding, saving

void StorageIndex::publish(StorageSnapshot snapshot)
{
    m_held.reset();
    m_heldTask->stop();
    m_snapshot = std::move(snapshot);
    ++m_revision;
    m_lastPublished = Clock::now();
    Q_EMIT snapshotChanged();
    rebuildDerived();
    setLastIndexed(StorageScanner::nowReference());
    scheduleSave();
    refreshVolume(ReadingKind::daily);
}

void StorageIndex::hold(StorageSnapshot snapshot)
{
    m_held = std::move(snapshot);
    ++m_revision;
    scheduleSave();
    if (m_heldTask->isActive())
        return;
    const Millis wait = std::max<Millis>(m_options.timing.holdRelease - since(m_lastPublished), 1000ms);
    m_heldTask->start(int(std::min<Millis>(wait, m_options.timing.holdRelease).count()));
}

void StorageIndex::releaseHeld()
{
    if (m_held && !m_isScanning)
        publish(*std::exchange(m_held, std::nullopt));
}

void StorageIndex::setDashboardOnScreen(bool onScreen)
{
    if (m_dashboardOnScreen == onScreen)
        return;
    m_dashboardOnScreen = onScreen;
    Q_EMIT dashboardOnScreenChanged();
    if (onScreen) {
        releaseHeld();
        rebuildIfDashboardIsStale();
        if (env().dashboardShown && indexingEnabled())
            env().dashboardShown();
    }
}

void StorageIndex::scheduleSave()
{
    const StorageSnapshot& snapshot = working();
    if (!snapshot.complete)
        return;   // an index whose scan never finished is not saved
    m_saveTask->stop();
    if (since(m_lastSaved) > m_options.timing.saveImmediately) {
        m_saveCopy.reset();
        write(snapshot, m_revision);
        return;
    }
    m_saveCopy = std::make_pair(snapshot, m_revision);
    m_saveTask->start(int(m_options.timing.saveDebounce.count()));
}

bool StorageIndex::isSavePending() const { return m_saveTask->isActive(); }

void StorageIndex::write(const StorageSnapshot& snapshot, quint64 revision)
{
    m_lastSaved = Clock::now();
    if (m_storeBlocked)
        return;
    const qint64 value = m_epoch->current();
    QPointer<StorageIndex> self(this);
    m_writer->run([snapshot, value, revision, saved = m_savedRevision, epoch = m_epoch, file = m_storeFile,
                   failing = m_saveFailing, self] {
        if (epoch->current() != value)
            return;   // cleared meanwhile
        if (!saveLogged(file, snapshot, *failing))
            return;   // the next save tries again
        saved->store(revision);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    Q_EMIT self->saved();
            },
            Qt::QueuedConnection);
    });
}

void StorageIndex::writerDrain() { m_writer->drain(); }

void StorageIndex::flush()
{
    m_saveTask->stop();
    m_saveCopy.reset();
    if (env().flushHistory)
        env().flushHistory();
    m_writer->drain();
    // A quit never costs a good index: nothing is written before the stored file has been read, and
    // then only a finished index or one that changed since (an untouched partial index is already on
    // disk as it is, and an empty one is worth nothing).
    if (!m_loaded || m_storeBlocked)
        return;
    if (m_savedRevision->load() == m_revision)
        return;   // the file already holds this snapshot: nothing to gain, much to wait for
    const StorageSnapshot& snapshot = working();
    if (!snapshot.complete && m_revision == m_loadedRevision)
        return;
    if (saveLogged(m_storeFile, snapshot, *m_saveFailing))
        m_savedRevision->store(m_revision);
}

void StorageIndex::clearIndex()
{
    cancelScan();
    m_held.reset();
    m_heldTask->stop();
    StorageSnapshot empty;
    empty.roots = m_roots;
    ++m_snapshotGeneration;
    m_foldedBy.clear();
    m_snapshot = empty;
    Q_EMIT snapshotChanged();
    m_attemptedRoots.clear();
    m_collapsedQuiet.clear();
    m_collapsedMeasured.clear();
    m_collapsedTask->stop();
    rebuildDerived();
    setLastIndexed(std::nullopt);
    m_saveTask->stop();
    m_saveCopy.reset();
    ++m_revision;
    m_loadedRevision = m_revision;   // nothing worth keeping until a new scan
    m_epoch->advance();
    // Shares the writer's queue, so it runs after every earlier write, which now skips.
    m_writer->run([file = m_storeFile] { QFile::remove(file); });
}

void StorageIndex::ruleConfigurationChanged()
{
    m_reindexRequested = true;
    ++m_snapshotGeneration;
    m_foldedBy.clear();
    m_snapshot.fullyScannedAt = distantPast;
    if (m_held)
        m_held->fullyScannedAt = distantPast;
    ++m_revision;
    Q_EMIT snapshotChanged();
    scheduleSave();
    // The watches follow the scope rules: which folders are hidden, left out or measured whole.
    if (m_watcher) {
        m_watcher.reset();
        startWatching();
    }
    if (m_isScanning) {
        m_rulesChangedMidScan = true;
        return;
    }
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
    if (!zoneAgrees(m_snapshot.zoneIdentifier, QDateTime::currentDateTimeUtc()))
        ruleConfigurationChanged();
}

// ---------------------------------------------------------------------------------------------
// Change watching

ScanContext StorageIndex::eventContext() const
{
    // Remembered answers only: the event path never probes another volume from the main thread.
    return ScanContext::cached(m_roots);
}

void StorageIndex::startWatching()
{
    if (m_options.testing && !m_options.watchWhileTesting)
        return;
    QStringList paths;
    for (const IndexRoot& root : scanRoots())
        paths.append(root.path);
    if (paths == m_watchedPaths && m_watcher)
        return;
    m_watchedPaths = paths;
    if (paths.isEmpty()) {
        m_watcher.reset();
        Q_EMIT watcherChanged();
        return;
    }
    QPointer<StorageIndex> self(this);
    const auto toMain = [self](void (StorageIndex::*method)(const QStringList&)) {
        return [self, method](const QStringList& list) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, method, list] {
                    if (self)
                        ((*self).*method)(list);
                },
                Qt::QueuedConnection);
        };
    };
    FileEvents::Options options;
    options.roots = paths;
    options.latency = m_options.timing.eventLatency;
    const ScanContext context = eventContext();
    options.watches = [context](const QString& folder) { return IncrementalScanner::deservesWatch(folder, context); };
    options.handler = toMain(&StorageIndex::enqueue);
    options.lost = toMain(&StorageIndex::noteLostEvents);
    m_watcher = FileEvents::create(std::move(options));
    Q_EMIT watcherChanged();
}

void StorageIndex::enqueue(const QStringList& paths)
{
    if (!indexingEnabled())
        return;
    if (env().noteEvents)
        env().noteEvents(paths);
    const ScanContext context = eventContext();
    const StorageSnapshot& base = working();
    const RootOwnership ownership(scanRoots());
    const auto now = Clock::now();
    QStringList changed;
    bool sawBlock = false;
    for (const QString& path : paths) {
        const QString folder = IndexScope::normalise(path);
        if (!ownership.owner(folder))
            continue;
        const EventDisposition d = IncrementalScanner::disposition(folder, context, base.buildRoots);
        switch (d.kind) {
        case EventDisposition::Kind::ignore:
            break;
        case EventDisposition::Kind::refreshIfIndexed:
            if (base.directories.contains(folder))
                changed.append(folder);
            break;
        case EventDisposition::Kind::refresh:
            changed.append(folder);
            break;
        case EventDisposition::Kind::collapsed:
            m_collapsedQuiet.insert(d.root, now);
            sawBlock = true;
            break;
        }
    }
    if (sawBlock)
        scheduleCollapsedPass();
    if (changed.isEmpty())
        return;
    const qsizetype before = m_pendingDirectories.size();
    for (const QString& folder : std::as_const(changed))
        m_pendingDirectories.insert(folder);
    if (m_pendingDirectories.size() != before)
        Q_EMIT pendingDirectoriesChanged();
    schedulePendingRefresh();
}

void StorageIndex::schedulePendingRefresh()
{
    m_refreshTask->setProperty("spacing", false);
    m_refreshTask->start(int(m_options.timing.settle.count()));
}

bool StorageIndex::isRefreshPending() const { return m_refreshTask->isActive(); }

void StorageIndex::firePendingRefresh()
{
    if (!m_refreshTask->property("spacing").toBool()) {
        const Millis elapsed = since(m_lastRefresh);
        if (elapsed < m_options.timing.refreshSpacing) {
            m_refreshTask->setProperty("spacing", true);
            m_refreshTask->start(int((m_options.timing.refreshSpacing - elapsed).count()));
            return;
        }
    }
    m_refreshTask->setProperty("spacing", false);
    const QSet<QString> taken = std::exchange(m_pendingDirectories, {});
    Q_EMIT pendingDirectoriesChanged();
    m_lastRefresh = Clock::now();
    refreshChanged(taken);
}

// ---------------------------------------------------------------------------------------------
// Incremental refresh and the fold

void StorageIndex::refreshChanged(const QSet<QString>& folders, std::function<void()> done)
{
    if (!done)
        done = [] {};
    if (folders.isEmpty()) {
        done();
        return;
    }
    if (m_isScanning) {
        m_pendingDirectories.unite(folders);
        Q_EMIT pendingDirectoriesChanged();
        done();
        return;
    }
    const quint64 sequence = nextRefreshSequence();
    const QList<IndexRoot> roots = m_roots;
    const IncrementalScanner::Records previous = working().directories;
    background<Refresh>(
        [folders, roots, previous] {
            const ScanContext context = ScanContext::current(roots);
            return IncrementalScanner::refresh(folders, context, previous);
        },
        [this, folders, sequence, done](Refresh result) {
            const auto now = Clock::now();
            for (const CollapsedRoot& root : std::as_const(result.collapsed))
                m_collapsedQuiet.insert(root, now);
            if (result.measured.isEmpty()) {
                scheduleCollapsedPass();
                done();
                return;
            }
            fold(
                std::move(result.measured),
                [this, folders, done](bool applied) {
                    if (!applied) {
                        m_pendingDirectories.unite(folders);
                        Q_EMIT pendingDirectoriesChanged();
                        if (!m_isScanning)
                            schedulePendingRefresh();
                    }
                    scheduleCollapsedPass();
                    done();
                },
                sequence);
        });
}

void StorageIndex::fold(IncrementalScanner::Measured measured, std::function<void(bool)> done,
                        std::optional<quint64> sequence)
{
    const quint64 seq = sequence.value_or(nextRefreshSequence());
    auto run = [this, measured = std::move(measured), done = std::move(done), seq]() mutable {
        const quint64 generation = m_snapshotGeneration;
        StorageSnapshot merged = working();
        QList<QString> applied;
        for (auto it = measured.cbegin(); it != measured.cend(); ++it) {
            // A refresh that started earlier never overwrites what a later one already folded in.
            if (m_foldedBy.value(it.key(), 0) > seq)
                continue;
            if (it.value())
                merged.directories.insert(it.key(), *it.value());
            else
                merged.directories.remove(it.key());
            applied.append(it.key());
        }
        background<StorageSnapshot>(
            [merged = std::move(merged)]() mutable {
                merged.rebuildTotals();
                return std::move(merged);
            },
            [this, generation, applied, seq, done = std::move(done)](StorageSnapshot result) mutable {
                bool ok = false;
                if (!m_isScanning && m_snapshotGeneration == generation) {
                    for (const QString& path : std::as_const(applied))
                        m_foldedBy.insert(path, std::max(m_foldedBy.value(path, 0), seq));
                    result.scannedAt = StorageScanner::nowReference();
                    if (m_dashboardOnScreen || since(m_lastPublished) >= m_options.timing.holdRelease)
                        publish(std::move(result));
                    else
                        hold(std::move(result));
                    ok = true;
                }
                // Release the lock: the next waiting fold starts from what this one left.
                if (!m_foldWaiters.empty()) {
                    auto next = std::move(m_foldWaiters.front());
                    m_foldWaiters.pop_front();
                    QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
                } else {
                    m_folding = false;
                }
                done(ok);
            });
    };
    if (!m_folding) {
        m_folding = true;
        run();
    } else {
        m_foldWaiters.push_back(std::move(run));
    }
}

// ---------------------------------------------------------------------------------------------
// Lost events and root rescans

void StorageIndex::noteLostEvents(const QStringList& paths)
{
    if (!indexingEnabled() || (m_options.testing && !m_options.watchWhileTesting))
        return;
    const QList<IndexRoot> roots = scanRoots();
    const RootOwnership ownership(roots);
    for (const QString& path : paths) {
        if (const IndexRoot* owner = ownership.owner(IndexScope::normalise(path))) {
            m_rootsToRescan.insert(owner->path);
        } else {
            for (const IndexRoot& root : roots)
                m_rootsToRescan.insert(root.path);
        }
    }
    scheduleRootRescan(m_options.timing.lostFirst);
}

void StorageIndex::scheduleRootRescan(Millis delay)
{
    if (m_rootsToRescan.isEmpty())
        return;
    m_rootRescanTask->start(int(std::max<Millis>(delay, 0ms).count()));
}

void StorageIndex::runRootRescans()
{
    if (m_rootsToRescan.isEmpty())
        return;
    if (m_isScanning) {
        scheduleRootRescan(m_options.timing.lostRetry);
        return;
    }
    const auto now = Clock::now();
    const QList<IndexRoot> roots = scanRoots();
    QList<IndexRoot> due;
    std::optional<Millis> shortest;
    QSet<QString> current;
    for (const IndexRoot& root : roots) {
        current.insert(root.path);
        if (!m_rootsToRescan.contains(root.path))
            continue;
        const auto last = m_lastRootRescan.constFind(root.path);
        if (last == m_lastRootRescan.cend() || now - last.value() >= m_options.timing.lostSpacing) {
            due.append(root);
        } else {
            const auto wait = std::chrono::duration_cast<Millis>(last.value() + m_options.timing.lostSpacing - now);
            if (!shortest || wait < *shortest)
                shortest = wait;
        }
    }
    m_rootsToRescan.intersect(current);
    if (!due.isEmpty()) {
        for (const IndexRoot& root : std::as_const(due)) {
            m_rootsToRescan.remove(root.path);
            m_lastRootRescan.insert(root.path, now);
        }
        ++m_rootRescans;
        runScan(due, true);
    }
    if (shortest)
        scheduleRootRescan(*shortest + m_options.timing.lostExtra);
}

// ---------------------------------------------------------------------------------------------
// The pass over blocks measured whole

void StorageIndex::scheduleCollapsedPass()
{
    m_collapsedTask->stop();
    if (m_collapsedQuiet.isEmpty())
        return;
    const auto& t = m_options.timing;
    std::optional<Clock::time_point> earliest;
    for (auto it = m_collapsedQuiet.cbegin(); it != m_collapsedQuiet.cend(); ++it) {
        auto due = it.value() + t.collapsedQuiet;
        const auto measured = m_collapsedMeasured.constFind(it.key());
        if (measured != m_collapsedMeasured.cend())
            due = std::max(due, measured.value() + t.collapsedSpacing);
        if (!earliest || due < *earliest)
            earliest = due;
    }
    const Millis delay = std::max<Millis>(
        std::chrono::duration_cast<Millis>(*earliest - Clock::now()), t.collapsedShortest);
    m_collapsedTask->start(int(delay.count()));
}

void StorageIndex::runCollapsedPass()
{
    if (m_isScanning)
        return;   // the scan's end plans the pass again
    const auto now = Clock::now();
    const auto& t = m_options.timing;
    QSet<CollapsedRoot> due;
    for (auto it = m_collapsedQuiet.cbegin(); it != m_collapsedQuiet.cend(); ++it) {
        const auto measured = m_collapsedMeasured.constFind(it.key());
        if (now - it.value() >= t.collapsedQuiet
            && (measured == m_collapsedMeasured.cend() || now - measured.value() >= t.collapsedSpacing))
            due.insert(it.key());
    }
    if (due.isEmpty()) {
        scheduleCollapsedPass();
        return;
    }
    for (const CollapsedRoot& block : std::as_const(due)) {
        m_collapsedQuiet.remove(block);
        m_collapsedMeasured.insert(block, now);
    }
    const quint64 sequence = nextRefreshSequence();
    const QList<IndexRoot> roots = m_roots;
    const IncrementalScanner::Records previous = working().directories;
    background<IncrementalScanner::Measured>(
        [due, roots, previous] {
            return IncrementalScanner::remeasure(due, ScanContext::current(roots), previous);
        },
        [this, due, sequence](IncrementalScanner::Measured result) {
            fold(
                std::move(result),
                [this, due](bool applied) {
                    if (!applied) {
                        const auto later = Clock::now();
                        for (const CollapsedRoot& block : due) {
                            m_collapsedQuiet.insert(block, later);
                            m_collapsedMeasured.remove(block);
                        }
                    }
                    scheduleCollapsedPass();
                },
                sequence);
        });
}

// ---------------------------------------------------------------------------------------------
// Dashboard builds

void StorageIndex::rebuildDerived()
{
    ++m_derivedGeneration;
    if (!m_derivedInFlight) {
        startDerivedBuild();
        return;
    }
    m_rebuildPending = true;
    if (!m_derivedVolume || *m_derivedVolume != m_selectedVolume) {
        if (m_derivedStop)
            m_derivedStop->store(true);   // nobody looks at that volume any more
    }
}

QString StorageIndex::historyKey(const VolumeIdentity& volume) const
{
    return volume.isBoot ? QString() : volume.id;
}

void StorageIndex::startDerivedBuild()
{
    const quint64 generation = m_derivedGeneration;
    DashboardBuildInputs inputs;
    inputs.snapshot = m_snapshot;
    inputs.volume = m_selectedVolume;
    inputs.historyKey = historyKey(m_selectedVolume);
    inputs.now = StorageScanner::nowReference();
    inputs.today = DayIndex::index(QDateTime::currentDateTime());
    inputs.home = m_home;
    inputs.volumeInfo = selectedInfo();
    if (env().gatherDashboardInputs)
        env().gatherDashboardInputs(inputs);
    m_derivedVolume = m_selectedVolume;
    m_derivedInFlight = true;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_derivedStop = stop;
    const DashboardBuild build = env().buildDashboard;
    background<IndexDerived>(
        [build, inputs, stop] {
            // Without a dashboard builder the index publishes the empty dashboard.
            if (!build || stop->load())
                return IndexDerived::empty();
            IndexDerived result = build(inputs, stop);
            return stop->load() ? IndexDerived::empty() : result;
        },
        [this, generation](IndexDerived result) { finishDerivedBuild(std::move(result), generation); });
}

void StorageIndex::finishDerivedBuild(IndexDerived result, quint64 generation)
{
    m_derivedInFlight = false;
    m_derivedStop.reset();
    const bool current = generation == m_derivedGeneration;
    if (current || (result.isBuilt && result.volume == m_selectedVolume)) {
        m_derived = std::move(result);
        Q_EMIT derivedChanged();
        refreshInsights();
        // Only the newest build of a finished index may drop last-used records of paths it no
        // longer names: an older one may miss files a newer snapshot holds.
        const bool prune = m_snapshot.complete && m_snapshot.version == StorageSnapshot::currentVersion && current;
        if (env().dashboardPublished)
            env().dashboardPublished(m_derived, prune);
    }
    if (m_rebuildPending) {
        m_rebuildPending = false;
        startDerivedBuild();
    } else {
        rebuildIfDashboardIsStale();
    }
}

void StorageIndex::refreshInsights()
{
    const QStringList insights = m_derived.isBuilt ? m_derived.insights : QStringList();
    if (insights != m_insights) {
        m_insights = insights;
        Q_EMIT insightsChanged();
    }
    if (m_derived.absentCards != m_absentCards) {
        m_absentCards = m_derived.absentCards;
        Q_EMIT absentCardsChanged();
    }
}

void StorageIndex::rebuildIfDashboardIsStale()
{
    if (!m_dashboardOnScreen || !m_derived.isBuilt)
        return;
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    if (m_derived.today != today || m_derived.volume != m_selectedVolume
        || (m_derived.onDiskTotal == 0 && selectedTotal() > 0))
        rebuildDerived();
}

// ---------------------------------------------------------------------------------------------
// Figures

QString StorageIndex::lastIndexedLabel() const
{
    return lastIndexedLabel(m_lastIndexed, m_isScanning, StorageScanner::nowReference());
}

QString StorageIndex::lastIndexedLabel(std::optional<Instant> lastIndexed, bool isScanning, Instant now)
{
    if (!lastIndexed)
        return isScanning ? localized("indexing\u2026") : localized("never");
    const double elapsed = now - *lastIndexed;
    const qint64 s = elapsed <= 0 ? 0 : qint64(elapsed);
    if (s <= 9)
        return localized("just now");
    if (s <= 59)
        return localized("%lld sec ago", s);
    if (s <= 3599)
        return localized("%lld min ago", s / 60);
    if (s <= 86399)
        return localized("%lld h ago", s / 3600);
    return localized("%lld days ago", s / 86400);
}

QStringList StorageIndex::blockedFolders() const
{
    QStringList out;
    for (const QString& folder : StorageScanner::protectedFolders()) {
        if (m_snapshot.inaccessible.contains(folder))
            out.append(folder);
    }
    return out;
}

QList<StorageIndex::DayFigure> StorageIndex::activityDays(int days) const
{
    QList<DayFigure> out;
    if (days <= 0)
        return out;
    const QList<ActivityDayFigure>& all = m_derived.yearActivity;
    if (all.size() >= days) {
        for (qsizetype i = all.size() - days; i < all.size(); ++i)
            out.append({all[i].day, all[i].count, all[i].bytes});
        return out;
    }
    const qint64 today = m_derived.isBuilt ? m_derived.today : DayIndex::index(QDateTime::currentDateTime());
    QHash<qint64, ActivityDayFigure> byDay;
    for (const ActivityDayFigure& day : all) {
        if (!byDay.contains(day.day))
            byDay.insert(day.day, day);
    }
    for (qint64 d = today - days + 1; d <= today; ++d) {
        const auto it = byDay.constFind(d);
        out.append(it == byDay.cend() ? DayFigure{d, 0, 0} : DayFigure{d, it->count, it->bytes});
    }
    return out;
}

CategoryStat StorageIndex::modified(int inLastDays) const
{
    const auto window = m_derived.activityWindows.constFind(inLastDays);
    if (window != m_derived.activityWindows.cend())
        return window.value();
    CategoryStat sum;
    for (const DayFigure& day : activityDays(inLastDays))
        sum.add(day.count, day.bytes);
    return sum;
}

QList<QPair<QString, CategoryStat>> StorageIndex::categories(const RootTotals& totals)
{
    static const QStringList kinds = {QStringLiteral("audio"),   QStringLiteral("video"),
                                      QStringLiteral("image"),   QStringLiteral("document"),
                                      QStringLiteral("archive"), QStringLiteral("code"),
                                      QStringLiteral("other")};
    QList<QPair<QString, CategoryStat>> out;
    for (const QString& kind : kinds) {
        const CategoryStat stat = totals.byKind.value(kind);
        if (stat.count != 0)
            out.append({kind, stat});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second.bytes > b.second.bytes; });
    return out;
}

void StorageIndex::accessGranted()
{
    if (m_isScanning)
        return;
    m_reindexRequested = true;
    runScan(scanRoots(), false);
}

qint64 StorageIndex::storeSizeOnDisk() const
{
    const QFileInfo info(m_storeFile);
    return info.exists() ? info.size() : 0;
}

} // namespace qm
