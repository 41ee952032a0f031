// The browser's places: the library (home, the XDG user folders, internal volumes, pinned folders,
// in the user's order), the devices (removable, external and network volumes, following the mount
// table) and the favourites. Main thread; the favourites' existence checks, device capacities and
// ejects run on other threads.
#include "Core/Browser/Browser.h"

#include "Core/Browser/ObservedValue.h"
#include "Core/Browser/PlaceCatalog.h"
#include "Core/Operations/OperationBroadcasts.h"
#include "Core/Operations/PathLiveness.h"
#include "Core/Operations/PathRelocation.h"
#include "Platform/Defaults.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/MountWatch.h"
#include "Platform/NativePath.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

#include <cerrno>
#include <sys/stat.h>

namespace qm {

namespace {

// A key that was never stored reads as an empty list, so a first start needs no case of its own.
QStringList storedList(const char* key)
{
    return Defaults::shared().stringListValue(QString::fromLatin1(key)).value_or(QStringList());
}

void storeList(const char* key, const QStringList& list)
{
    Defaults::shared().setValue(QString::fromLatin1(key), list);
}

// The slash added to the root keeps siblings apart: "/media/usb2/a" is not inside "/media/usb",
// though it starts with the same letters. The root "/" is tested as it is, because adding a slash
// would give "//", which ordinary paths do not start with.
bool isInside(const QString& path, const QString& root)
{
    return path == root || (root == QLatin1String("/") ? path.startsWith(root) : path.startsWith(root + QLatin1Char('/')));
}

// Unmounts and capacity reads can wait on a busy or hung device far longer than pool work should,
// so they hold threads of their own pool, never the shared one. It is never torn down: quitting does
// not wait on a hung device.
QThreadPool& devicePool()
{
    // The pool is made at the first call and never deleted, as QThreadPool's destructor would wait
    // for the calls still running.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("device-calls"));
        p->setMaxThreadCount(16);
        return p;
    }();
    return *pool;
}

} // namespace

QString Browser::symbolFor(const QString& path)
{
    return PlaceCatalog::wellKnownSymbol(path, {}).value_or(QString());
}

void Browser::setLibrary(const QList<Place>& library) { storeObserved(this, m_library, library, &Browser::libraryChanged); }
void Browser::setDevices(const QList<Place>& devices) { storeObserved(this, m_devices, devices, &Browser::devicesChanged); }

// Changes to the favourites go through here, so that the set is rebuilt from the list and holds
// the same paths. Saving is left to the caller, as loadPlaces() has just read the list from the
// defaults.
void Browser::setFavorites(const QStringList& favorites)
{
    storeObserved(this, m_favorites, favorites, &Browser::favoritesChanged);
    m_favoriteSet = QSet<QString>(m_favorites.cbegin(), m_favorites.cend());
}

void Browser::loadPlaces()
{
    const PlaceCatalog::Sources& sources = m_services.places;
    setFavorites(storedList(favoritesKey));
    setDevices(PlaceCatalog::externalVolumes(sources));
    // The pins are joined to the system places before the order is applied, so one stored order
    // can mix both kinds.
    setLibrary(PlaceCatalog::applyOrder(PlaceCatalog::systemPlaces(sources) + PlaceCatalog::loadPinned(storedList(pinnedDefaultsKey), sources),
                                        storedList(orderDefaultsKey)));
    if (m_services.watchMounts) {
        m_mountWatch = new MountWatch(this);
        connect(m_mountWatch, &MountWatch::changed, this, [this] {
            // The mount table says only that something changed: a device that is gone was unmounted.
            const QList<Place> before = m_devices;
            // The earlier devices were copied above because setDevices() replaces them; comparing
            // the two lists by id shows which went away.
            const QList<Place> now = PlaceCatalog::externalVolumes(m_services.places);
            QSet<QString> still;
            for (const Place& p : now)
                still.insert(p.id);
            setDevices(now);
            for (const Place& p : before)
                if (!still.contains(p.id)) {
                    // The capacity goes with the device, so one mounted later under the same id
                    // does not start with the old figures.
                    m_space.remove(p.id);
                    refreshDevices(p.url);
                }
        });
    }
}

// Reads the devices again and, when told which volume went away, leaves it if the shown folder was
// on it. Without a volume only the list is refreshed.
void Browser::refreshDevices(const std::optional<QString>& unmounted)
{
    setDevices(PlaceCatalog::externalVolumes(m_services.places));
    if (!unmounted)
        return;
    // Both paths are resolved the same way before they are compared, so that two spellings of one
    // folder still match.
    const QString volume = PlaceCatalog::resolved(*unmounted);
    const QString shown = PlaceCatalog::resolved(m_location);
    // With "/media/usb" gone, a window showing "/media/usb/photos" goes home. "/" is excluded
    // because every absolute path lies inside it, and any shown folder would be left.
    if (isInside(shown, volume) && volume != QLatin1String("/"))
        navigate(m_services.places.home ? m_services.places.home() : QDir::homePath(), true);
}

// Saves the ids of all places as the order, but the paths of the pinned ones only: loadPlaces()
// finds the system places anew at each start.
void Browser::persistLibrary()
{
    QStringList order;
    QStringList pinned;
    for (const Place& place : std::as_const(m_library)) {
        order.append(place.id);
        if (place.isPinned)
            pinned.append(place.url);
    }
    storeList(orderDefaultsKey, order);
    storeList(pinnedDefaultsKey, pinned);
}

void Browser::pinFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    const Place place = PlaceCatalog::pinnedPlace(path, m_services.places);
    // A folder the library already has, pinned or not, gets no second row; it is still navigated
    // to.
    const bool known = std::any_of(m_library.cbegin(), m_library.cend(), [&](const Place& p) { return p.id == place.id; });
    if (!known) {
        setLibrary(m_library + QList<Place>{place});
        persistLibrary();
    }
    navigate(place.url, true);
}

void Browser::removePinned(const Place& place)
{
    if (!place.isPinned)
        return;
    QList<Place> kept;
    for (const Place& p : std::as_const(m_library))
        if (p.id != place.id)
            kept.append(p);
    setLibrary(kept);
    persistLibrary();
}

void Browser::reorder(int from, int to)
{
    // No list comes back for a move that is not made, and then nothing is stored.
    if (const std::optional<QList<Place>> moved = PlaceCatalog::reordered(m_library, from, to)) {
        setLibrary(*moved);
        persistLibrary();
    }
}

void Browser::toggleFavorite(const QString& path)
{
    QStringList favorites = m_favorites;
    // removeOne() both tests and removes: it returns false when the path was not a favourite, and
    // only then is the path added.
    if (!favorites.removeOne(path))
        favorites.append(path);
    setFavorites(favorites);
    storeList(favoritesKey, m_favorites);
    if (isFavoritesView())
        loadFavorites();
}

void Browser::loadFavorites()
{
    stopListing();
    resetProbes();
    setLoading(true);
    const QStringList copy = m_favorites;
    const quint64 run = ++m_collectionRuns;   // one counter for every gathered listing
    QPointer<Browser> self(this);
    struct Gathered {
        QStringList kept;
        QList<FileItem> records;
    };
    Mailbox::runThenPost<Gathered>(
        workPool(), m_mailbox,
        [copy] {
            Gathered out;
            for (const QString& path : copy) {
                struct stat st {};
                // lstat() looks at the entry itself, so a symbolic link whose target is gone still
                // counts as present.
                const bool present = ::lstat(NativePath::encode(path).constData(), &st) == 0;
                const int error = present ? 0 : errno;
                // A favourite is dropped only when its entry is missing and its volume is mounted.
                // One on an unplugged drive, or one that fails with a permission error, is kept.
                if (!present && (error == ENOENT || error == ENOTDIR) && PathLiveness::volumeIsMounted(path))
                    continue;
                out.kept.append(path);
                // A kept path may still yield no record: it stays a favourite but has no row.
                if (std::optional<FileItem> item = FileItem::make(path))
                    out.records.append(*item);
            }
            return out;
        },
        [self, copy, run](Gathered gathered) {
            if (!self || self->m_collectionRuns != run || !self->isFavoritesView())
                return;
            const QSet<QString> keptSet(gathered.kept.cbegin(), gathered.kept.cend());
            QSet<QString> vanished;
            for (const QString& path : copy)
                if (!keptSet.contains(path))
                    vanished.insert(path);
            if (!vanished.isEmpty()) {
                QStringList favorites;
                // The vanished paths are taken out of the present list, not the copy, so changes
                // made during the check survive. If the copy held a and b, and b was meanwhile
                // relocated to c, b is dropped and c stays.
                for (const QString& path : std::as_const(self->m_favorites))
                    if (!vanished.contains(path))
                        favorites.append(path);
                self->setFavorites(favorites);
                storeList(favoritesKey, self->m_favorites);
            }
            self->setItems(gathered.records);
            // A favourite renamed or gone leaves the selection with its row.
            self->keepSelectionListed();
            self->setLoading(false);
            self->startCounting();
        });
}

void Browser::relocatePlaces(const PathRelocation& relocation)
{
    if (const std::optional<QStringList> moved = relocation.relocate(m_favorites)) {
        setFavorites(*moved);
        storeList(favoritesKey, m_favorites);
    }
    // Pinned folders follow their folder too, so that a pin is not silently lost at the next start.
    QStringList pinned;
    for (const Place& p : std::as_const(m_library))
        if (p.isPinned)
            pinned.append(p.url);
    const std::optional<QStringList> movedPins = relocation.relocate(pinned);
    if (!movedPins)
        return;
    QList<Place> library;
    QSet<QString> ids;
    // The ids of the unpinned places are gathered first, since a pin may stand before the place it
    // has moved onto.
    for (const Place& p : std::as_const(m_library))
        if (!p.isPinned)
            ids.insert(p.id);
    for (const Place& p : std::as_const(m_library)) {
        if (!p.isPinned) {
            library.append(p);
            continue;
        }
        // The library is rebuilt in its present order, so a moved pin keeps its position. If two
        // pins end at the same path, the first stays and the second is left out.
        const QString to = relocation.relocated(p.url);
        if (ids.contains(to))
            continue;   // moved onto a place the library already has
        ids.insert(to);
        library.append(PlaceCatalog::pinnedPlace(to, m_services.places));
    }
    setLibrary(library);
    persistLibrary();
}

void Browser::watchRelocations()
{
    NotificationCenter::shared().addObserver(OperationBroadcasts::pathsRelocated(), this, [this](const Notification& n) {
        if (const std::optional<PathRelocation> relocation = PathRelocation::fromUserInfo(n.userInfo))
            relocatePlaces(*relocation);
    });
}

void Browser::eject(const Place& place)
{
    const QString url = place.url;
    const QString name = place.name;
    // The ejector is copied into the task, which therefore does not touch the browser from the
    // device thread.
    const auto ejector = m_services.eject ? m_services.eject : std::function<VolumeEject::Outcome(const QString&)>(&VolumeEject::eject);
    QPointer<Browser> self(this);
    Mailbox::runThenPost<VolumeEject::Outcome>(
        devicePool(), m_mailbox, [url, ejector] { return ejector(url); },
        [self, name](VolumeEject::Outcome outcome) {
            if (outcome.ok || !self)
                return;   // on success the mount table's change refreshes the devices
            Q_EMIT self->ejectFailed(
                QCoreApplication::translate("Browser", "Could not eject \u201C%1\u201D").arg(name), outcome.error);
        });
}

void Browser::readSpace(const QString& placeId)
{
    if (m_spaceReading.contains(placeId))
        return;   // one reading per device at a time: a hung mount holds one thread, not more
    m_spaceReading.insert(placeId);
    QPointer<Browser> self(this);
    Mailbox::runThenPost<std::optional<Volumes::Capacity>>(
        devicePool(), m_mailbox, [placeId] { return Volumes::capacity(placeId); },
        [self, placeId](std::optional<Volumes::Capacity> capacity) {
            if (!self)
                return;
            // The mark is cleared whether or not the reading succeeded, and before the signal, so
            // that a listener can ask for a new reading at once.
            self->m_spaceReading.remove(placeId);
            // A failed reading leaves the last known capacity in place; the signal is sent either
            // way.
            if (capacity)
                self->m_space.insert(placeId, *capacity);
            Q_EMIT self->deviceSpaceChanged(placeId);
        });
}

} // namespace qm
