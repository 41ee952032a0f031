/*
 * Keeps the dashboard's Trash readings and last-used dates current through two separate chains of
 * asynchronous calls, each running one at a time. Events inside a Trash mark their volumes as
 * moved, wait out a debounce timer, then invalidate those readings and start a walk; a published
 * build asks for a walk directly and puts a question to the last-used store. A request that comes
 * while its chain is busy is remembered and served when the running one ends. Answers reach the
 * coordinator through a QPointer, and the epoch counters reject last-used answers overtaken by a
 * clear or a disk change.
 */
#include "Core/Sources/SourceCoordinator.h"

#include "Core/Index/IndexScope.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Paths.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace qm {

SourceCoordinator::SourceCoordinator(TrashReader* trash, LastUsedSource* lastUsed, QString dataHome, Timing timing,
                                     Clock now, std::function<bool()> indexingEnabled, Timer timer, QObject* parent)
    : QObject(parent),
      m_trashReader(trash),
      m_lastUsedStore(lastUsed),
      m_dataHome(std::move(dataHome)),
      m_timing(timing),
      m_now(std::move(now)),
      m_indexingEnabled(std::move(indexingEnabled)),
      m_timer(std::move(timer))
{
    // makeForIndex() passes an empty clock and timer, so the defaults are filled in here and later
    // calls need no test.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    if (!m_indexingEnabled)
        m_indexingEnabled = [] { return true; };
    if (!m_timer) {
        // The function returned cancels the timer; it may be called after the timer fired, when
        // the QPointer is null or the stop has no effect.
        m_timer = [this](double seconds, std::function<void()> fire) -> std::function<void()> {
            auto* t = new QTimer(this);
            t->setSingleShot(true);
            connect(t, &QTimer::timeout, this, [t, fire] {
                // Deleted later, not at once: the timer is still emitting, and the running lambda
                // belongs to its connection.
                t->deleteLater();
                fire();
            });
            // A negative delay fires at the next turn of the event loop; 3.0 seconds become 3000
            // ms.
            t->start(int(std::max(0.0, seconds) * 1000.0));
            QPointer<QTimer> held(t);
            return [held] {
                if (held) {
                    held->stop();
                    held->deleteLater();
                }
            };
        };
    }
}

namespace {
QPointer<SourceCoordinator>& indexCoordinator()
{
    // The QPointer turns null when the coordinator dies, so ofIndex() then answers null without
    // the destructor having to unregister anything.
    static QPointer<SourceCoordinator> latest;
    return latest;
}
} // namespace

std::unique_ptr<SourceCoordinator> SourceCoordinator::makeForIndex(LastUsedSource* lastUsed, QObject* parent)
{
    auto coordinator = std::make_unique<SourceCoordinator>(
        &TrashReader::shared(), lastUsed, Paths::dataHome(), Timing{3.0, 30.0}, Clock{},
        [] { return AppSettings::shared().indexingEnabled(); }, Timer{}, parent);
    // At this point `disks` is still the default empty list, so no folder is watched yet; the
    // watch fills after a refreshTrash() once `disks` is set.
    coordinator->setWatchesTrashFolders(true);
    indexCoordinator() = coordinator.get();
    return coordinator;
}

SourceCoordinator* SourceCoordinator::ofIndex() { return indexCoordinator().data(); }

SourceCoordinator::~SourceCoordinator()
{
    // A caller's own timer is not a child of this object, so the pending refresh is cancelled by
    // hand.
    if (m_trashDebounce)
        m_trashDebounce();
}

QList<VolumeIdentity> SourceCoordinator::mountedDisks() const
{
    QList<VolumeIdentity> out;
    for (const VolumeIdentity& v : disks())
        if (v.isMounted)
            out.append(v);
    return out;
}

void SourceCoordinator::refreshTrash()
{
    if (paused || !m_trashReader)
        return;
    // Any number of requests during a walk collapse into one further walk.
    if (m_trashTask) {
        m_trashAgain = true;
        return;
    }
    // Set before the call, so that a callback which comes back at once still finds the flag to
    // clear.
    m_trashTask = true;
    QPointer<SourceCoordinator> self(this);
    m_trashReader->refreshIfStale(mountedDisks(), m_dataHome, [self](bool changed) {
        if (!self)
            return;
        self->m_trashTask = false;
        if (changed) {
            // The published set is rebuilt from the reader's cache, so a volume without a reading
            // there drops out too.
            const QHash<QString, TrashReading> cached = self->m_trashReader->cached();
            QHash<QString, TrashReading> published;
            // Readings of volumes unmounted while the walk ran stay out.
            for (const VolumeIdentity& v : self->mountedDisks()) {
                const auto found = cached.constFind(v.id);
                if (found != cached.constEnd())
                    published.insert(v.id, *found);
            }
            self->m_trashReadings = published;
            self->onChange();
        }
        // Tested again because onChange() may have destroyed the coordinator.
        if (self)
            self->updateTrashWatch();
        // If the coordinator was paused meanwhile, refreshTrash() returns at once and the
        // remembered request is dropped.
        if (self && self->m_trashAgain) {
            self->m_trashAgain = false;
            self->refreshTrash();
        }
    });
}

// Finds the volumes whose Trash the paths lie in and schedules one debounced refresh for all of
// them.
void SourceCoordinator::noteEvents(const QStringList& paths)
{
    if (!m_indexingEnabled() || paused || paths.isEmpty())
        return;
    // The home Trash lies at ".../Trash", every other one under a "/.Trash" name.
    const auto mayBeTrash = [](const QString& p) {
        // A cheap text test that spares ordinary events the work below. It lets too much through,
        // "/home/u/Trashcan" for example; the exact comparison with each volume's folders decides.
        return p.contains(QLatin1String("/.Trash")) || p.contains(QLatin1String("/Trash"));
    };
    if (std::none_of(paths.begin(), paths.end(), mayBeTrash))
        return;

    struct Candidate {
        QString key;
        QStringList trashes;
        QString shared;   // a non-boot volume's shared ".Trash" folder
    };
    QList<Candidate> candidates;
    const uint uid = m_trashReader ? m_trashReader->uid() : TrashReader::defaultUid();
    for (const VolumeIdentity& v : mountedDisks()) {
        Candidate c{v.id, TrashReader::trashPaths(v, m_dataHome, uid), QString()};
        if (!v.isBoot) {
            const QString mount = IndexScope::normalise(v.mountPoint);
            // A volume at "/media/usb" gives "/media/usb/.Trash"; the root is emptied first, so
            // that it gives "/.Trash" and not "//.Trash".
            c.shared = (mount == QLatin1String("/") ? QString() : mount) + QStringLiteral("/.Trash");
        }
        candidates.append(c);
    }
    QSet<QString> touched;
    for (const QString& raw : paths) {
        if (!mayBeTrash(raw))
            continue;
        const QString path = IndexScope::normalise(raw);
        for (const Candidate& c : std::as_const(candidates)) {
            const bool inTrash = std::any_of(c.trashes.begin(), c.trashes.end(), [&](const QString& trash) {
                // The slash keeps a Trash at "/media/usb/.Trash-100" from claiming events in
                // "/media/usb/.Trash-1000".
                return path == trash || path.startsWith(trash + QLatin1Char('/'));
            });
            // The shared folder counts only when the event names it exactly; a path deeper inside
            // must lie in one of the volume's listed Trash folders.
            if (inTrash || (!c.shared.isEmpty() && path == c.shared)) {
                touched.insert(c.key);
                break;
            }
        }
    }
    if (touched.isEmpty())
        return;
    // Added to the volumes already waiting, because restarting the timer must not lose them.
    m_trashMoved.unite(touched);
    scheduleTrashRefresh();
}

void SourceCoordinator::noteTrashChanged()
{
    if (!m_indexingEnabled() || paused)
        return;
    // There are no paths to tell which volume changed, so every reading will be invalidated.
    m_trashMovedEverywhere = true;
    scheduleTrashRefresh();
}

// Replaces the pending timer, so a burst of events ends in a single refresh.
void SourceCoordinator::scheduleTrashRefresh()
{
    if (m_trashDebounce) {
        m_trashDebounce();
        m_trashDebounce = nullptr;
    }
    double delay = m_timing.debounce;
    if (m_lastEventReading) {
        const double since = double(m_lastEventReading->msecsTo(m_now())) / 1000.0;
        // With 3 s and 30 s: a last event-driven reading 10 s ago gives a wait of 20 s, one 29 s
        // ago gives 3 s, since the debounce is the least wait.
        delay = std::max(m_timing.minimumWalkInterval - since, m_timing.debounce);
    }
    QPointer<SourceCoordinator> self(this);
    m_trashDebounce = m_timer(delay, [self] {
        if (self)
            self->fireTrashRefresh();
    });
}

void SourceCoordinator::fireTrashRefresh()
{
    // The marks are taken and cleared before the reader is called, so events arriving from here on
    // start a round of their own.
    const QSet<QString> moved = m_trashMoved;
    const bool everywhere = m_trashMovedEverywhere;
    m_trashMovedEverywhere = false;
    m_trashDebounce = nullptr;
    m_trashMoved.clear();
    // Set only here, so walks asked for by a dashboard build do not delay event-driven ones.
    m_lastEventReading = m_now();
    if (m_trashReader) {
        if (everywhere) {
            m_trashReader->invalidateAll();
        } else {
            for (const QString& key : moved)
                m_trashReader->invalidate(key);
        }
    }
    // If a walk is already running, this leaves a request for another, which starts after the
    // invalidation above.
    refreshTrash();
}

void SourceCoordinator::setWatchesTrashFolders(bool on)
{
    if (on == (m_trashWatch != nullptr))
        return;
    if (!on) {
        delete m_trashWatch;
        m_trashWatch = nullptr;
        return;
    }
    m_trashWatch = new QFileSystemWatcher(this);
    connect(m_trashWatch, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // The signal names the watched folder, not the item that changed; that is enough for
        // noteEvents() to find the volume.
        noteEvents({path});
        updateTrashWatch();   // a Trash folder may have been made or removed
    });
    updateTrashWatch();
}

QStringList SourceCoordinator::watchedTrashFolders() const
{
    return m_trashWatch ? m_trashWatch->directories() : QStringList();
}

void SourceCoordinator::updateTrashWatch()
{
    if (!m_trashWatch)
        return;
    const uint uid = m_trashReader ? m_trashReader->uid() : TrashReader::defaultUid();
    QStringList wanted;
    for (const VolumeIdentity& v : mountedDisks()) {
        for (const QString& trash : TrashReader::trashPaths(v, m_dataHome, uid)) {
            // The folder itself shows "files" and "info" being made; those two show the items.
            for (const QString& p : {trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")}) {
                const QFileInfo info(p);
                // isDir() follows links, so links have to be excluded separately.
                if (info.isDir() && !info.isSymLink())
                    wanted.append(p);
            }
        }
    }
    // Only the differences are applied, so a folder that stays wanted is watched without a gap.
    const QStringList current = m_trashWatch->directories();
    for (const QString& p : current)
        if (!wanted.contains(p))
            m_trashWatch->removePath(p);
    for (const QString& p : std::as_const(wanted))
        if (!current.contains(p))
            m_trashWatch->addPath(p);
}

// Does not call onChange, so a caller showing the readings has to update itself.
void SourceCoordinator::forget(const QStringList& volumes)
{
    if (volumes.isEmpty())
        return;
    for (const QString& key : volumes) {
        m_trashReadings.remove(key);
        m_trashMoved.remove(key);
    }
    if (m_trashReader) {
        for (const QString& key : volumes)
            m_trashReader->forget(key);
    }
    updateTrashWatch();
}

void SourceCoordinator::dashboardPublished(bool volumeMounted, const QList<LastUsedCandidate>& candidates, bool prune)
{
    if (paused)
        return;
    // Runs before the indexing test: dates already stored are shown even with indexing off.
    seedLastUsed();
    // `paused` is tested again because a store that answers at once would have run onChange() by
    // now.
    if (!m_indexingEnabled() || paused)
        return;
    refreshTrash();
    if (volumeMounted)
        askSpotlight(candidates, prune);
}

void SourceCoordinator::refreshTrashIfActive()
{
    if (m_indexingEnabled() && !paused)
        refreshTrash();
}

void SourceCoordinator::noteDiskSelected()
{
    // Makes a running question's answer stale, as its count belongs to the earlier disk's
    // candidates. The dates stay, being kept by path.
    m_epoch.disk += 1;
    m_lastUsedChecked.reset();
}

void SourceCoordinator::seedLastUsed()
{
    if (m_lastUsedSeeded || !m_lastUsedStore)
        return;
    // Set before the answer arrives and not reset, so the stored dates are read once in the
    // coordinator's life.
    m_lastUsedSeeded = true;
    const qint64 cleared = m_epoch.cleared;
    QPointer<SourceCoordinator> self(this);
    m_lastUsedStore->knownDates([self, cleared](LastUsedSource::Dates dates) {
        // Only the clear count is compared: stored dates stay valid across a change of disk, but
        // not across a clear.
        if (!self || self->m_epoch.cleared != cleared || dates.isEmpty() || dates == self->m_lastUsedDates)
            return;
        self->m_lastUsedDates = std::move(dates);
        self->onChange();
    });
}

void SourceCoordinator::askSpotlight(const QList<LastUsedCandidate>& candidates, bool prune)
{
    if (candidates.isEmpty() || !m_lastUsedStore)
        return;
    // There is one waiting place, and the newest candidates replace those not yet asked about.
    m_lastUsedQueued = Request{candidates, prune};
    if (m_lastUsedTask)
        return;
    m_lastUsedTask = true;
    runLastUsedLoop();
}

// One round is refresh, coverage, then knownDates, each started from the previous one's callback;
// the last calls this method again until nothing is queued.
void SourceCoordinator::runLastUsedLoop()
{
    if (!m_lastUsedQueued) {
        m_lastUsedTask = false;
        return;
    }
    const Request request = *m_lastUsedQueued;
    // Emptied before the round starts, so that a request made during it can take the place.
    m_lastUsedQueued.reset();
    const Epoch asked = m_epoch;
    QPointer<SourceCoordinator> self(this);
    LastUsedSource* store = m_lastUsedStore;
    store->refresh(request.candidates, request.prune, [self, store, request, asked] {
        if (!self)
            return;
        store->coverage(request.candidates, [self, store, asked](int checked, int) {
            if (!self)
                return;
            store->knownDates([self, asked, checked](LastUsedSource::Dates dates) {
                if (!self)
                    return;
                // A stale answer is dropped, but the loop still goes on; otherwise the task flag
                // would stay set and later requests would never start.
                if (self->m_epoch == asked) {
                    const std::optional<int> previous = self->m_lastUsedChecked;
                    self->m_lastUsedChecked = checked;
                    // After a disk change there is no previous count, so onChange() runs even when
                    // dates and count come out equal.
                    if (!(dates == self->m_lastUsedDates && previous && *previous == checked)) {
                        self->m_lastUsedDates = std::move(dates);
                        self->onChange();
                    }
                }
                if (self)
                    self->runLastUsedLoop();
            });
        });
    });
}

void SourceCoordinator::clearLastUsed()
{
    // Raised before the store is asked, so answers already on their way cannot bring the old dates
    // back. The published values are emptied once the store reports back.
    m_epoch.cleared += 1;
    m_lastUsedQueued.reset();
    if (!m_lastUsedStore)
        return;
    QPointer<SourceCoordinator> self(this);
    m_lastUsedStore->clear([self] {
        if (!self)
            return;
        self->m_lastUsedDates.clear();
        self->m_lastUsedChecked.reset();
        self->onChange();
    });
}

} // namespace qm

#include "moc_SourceCoordinator.cpp"
