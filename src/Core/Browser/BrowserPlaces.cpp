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
#include "Platform/MountWatch.h"
#include "Platform/NativePath.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>

#include <cerrno>
#include <sys/stat.h>
#include <thread>

namespace qm {

namespace {

QStringList storedList(const char* key)
{
    return Defaults::shared().stringListValue(QString::fromLatin1(key)).value_or(QStringList());
}

void storeList(const char* key, const QStringList& list)
{
    Defaults::shared().setValue(QString::fromLatin1(key), list);
}

bool isInside(const QString& path, const QString& root)
{
    return path == root || (root == QLatin1String("/") ? path.startsWith(root) : path.startsWith(root + QLatin1Char('/')));
}

} // namespace

QString Browser::symbolFor(const QString& path)
{
    return PlaceCatalog::wellKnownSymbol(path, {}).value_or(QString());
}

void Browser::setLibrary(const QList<Place>& library) { storeObserved(this, m_library, library, &Browser::libraryChanged); }
void Browser::setDevices(const QList<Place>& devices) { storeObserved(this, m_devices, devices, &Browser::devicesChanged); }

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
    setLibrary(PlaceCatalog::applyOrder(PlaceCatalog::systemPlaces(sources) + PlaceCatalog::loadPinned(storedList(pinnedDefaultsKey), sources),
                                        storedList(orderDefaultsKey)));
    if (m_services.watchMounts) {
        m_mountWatch = new MountWatch(this);
        connect(m_mountWatch, &MountWatch::changed, this, [this] {
            // The mount table says only that something changed: a device that is gone was unmounted.
            const QList<Place> before = m_devices;
            const QList<Place> now = PlaceCatalog::externalVolumes(m_services.places);
            QSet<QString> still;
            for (const Place& p : now)
                still.insert(p.id);
            setDevices(now);
            for (const Place& p : before)
                if (!still.contains(p.id)) {
                    m_space.remove(p.id);
                    refreshDevices(p.url);
                }
        });
    }
}

void Browser::refreshDevices(const std::optional<QString>& unmounted)
{
    setDevices(PlaceCatalog::externalVolumes(m_services.places));
    if (!unmounted)
        return;
    const QString volume = PlaceCatalog::resolved(*unmounted);
    const QString shown = PlaceCatalog::resolved(m_location);
    if (isInside(shown, volume) && volume != QLatin1String("/"))
        navigate(m_services.places.home ? m_services.places.home() : QDir::homePath(), true);
}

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
    if (const std::optional<QList<Place>> moved = PlaceCatalog::reordered(m_library, from, to)) {
        setLibrary(*moved);
        persistLibrary();
    }
}

void Browser::toggleFavorite(const QString& path)
{
    QStringList favorites = m_favorites;
    if (!favorites.removeOne(path))
        favorites.append(path);
    setFavorites(favorites);
    storeList(favoritesKey, m_favorites);
    if (m_isFavoritesView)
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
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    QThreadPool::globalInstance()->start([self, mailbox, copy, run] {
        QStringList kept;
        QList<FileItem> records;
        for (const QString& path : copy) {
            struct stat st {};
            const bool present = ::lstat(NativePath::encode(path).constData(), &st) == 0;
            const int error = present ? 0 : errno;
            if (!present && (error == ENOENT || error == ENOTDIR) && PathLiveness::volumeIsMounted(path))
                continue;
            kept.append(path);
            if (std::optional<FileItem> item = FileItem::make(path))
                records.append(*item);
        }
        if (const auto box = mailbox.lock())
            box->post([self, copy, kept, records, run] {
                if (!self || self->m_collectionRuns != run || !self->m_isFavoritesView)
                    return;
                const QSet<QString> keptSet(kept.cbegin(), kept.cend());
                QSet<QString> vanished;
                for (const QString& path : copy)
                    if (!keptSet.contains(path))
                        vanished.insert(path);
                if (!vanished.isEmpty()) {
                    QStringList favorites;
                    for (const QString& path : std::as_const(self->m_favorites))
                        if (!vanished.contains(path))
                            favorites.append(path);
                    self->setFavorites(favorites);
                    storeList(favoritesKey, self->m_favorites);
                }
                self->setItems(records);
                self->setLoading(false);
                self->startCounting();
            });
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
    for (const Place& p : std::as_const(m_library))
        if (!p.isPinned)
            ids.insert(p.id);
    for (const Place& p : std::as_const(m_library)) {
        if (!p.isPinned) {
            library.append(p);
            continue;
        }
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
    const auto ejector = m_services.eject ? m_services.eject : std::function<VolumeEject::Outcome(const QString&)>(&VolumeEject::eject);
    QPointer<Browser> self(this);
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    // Its own thread: an unmount can wait on a busy or hung device far longer than pool work should.
    std::thread([self, mailbox, url, name, ejector] {
        const VolumeEject::Outcome outcome = ejector(url);
        if (outcome.ok)
            return;   // the mount table's change refreshes the devices
        if (const auto box = mailbox.lock())
            box->post([self, name, outcome] {
                if (self)
                    Q_EMIT self->ejectFailed(
                        QCoreApplication::translate("Browser", "Could not eject \u201C%1\u201D").arg(name), outcome.error);
            });
    }).detach();
}

void Browser::readSpace(const QString& placeId)
{
    if (m_spaceReading.contains(placeId))
        return;   // one reading per device at a time: a hung mount holds one thread, not more
    m_spaceReading.insert(placeId);
    QPointer<Browser> self(this);
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    std::thread([self, mailbox, placeId] {
        const std::optional<Volumes::Capacity> capacity = Volumes::capacity(placeId);
        if (const auto box = mailbox.lock())
            box->post([self, placeId, capacity] {
                if (!self)
                    return;
                self->m_spaceReading.remove(placeId);
                if (capacity)
                    self->m_space.insert(placeId, *capacity);
                Q_EMIT self->deviceSpaceChanged(placeId);
            });
    }).detach();
}

} // namespace qm
