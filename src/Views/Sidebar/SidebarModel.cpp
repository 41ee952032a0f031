/*
 * Mirrors the browser's places and devices and the store's collections into lists of maps for the
 * sidebar's rows, and passes the rows' actions back to them. Each source signal leads to a rebuild
 * that makes its whole list anew, compares it with the kept one and signals only a difference.
 * Free space and cover pictures arrive later than the rows: a rebuild asks for a missing one once,
 * and the signal that follows the result triggers another rebuild that fills it in. Actions change
 * the browser or the store, not the lists here.
 */
#include "Views/Sidebar/SidebarModel.h"

#include "Views/Chrome/ChromeSources.h"

#include "Core/Browser/Browser.h"
#include "Core/Browser/DragSession.h"
#include "Core/Format/CountText.h"
#include "Core/Browser/DropCollector.h"
#include "Core/Browser/Place.h"
#include "Core/Format/ByteFormat.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/FolderView/FileActions.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace qm {

namespace {

// Library and device rows share these keys; rebuildDevices() adds "free". A change in one of these
// fields makes the rebuilt list differ from the kept one, so a field left out here would change
// without the view being told.
QVariantMap placeMap(const Place& place)
{
    return {{QStringLiteral("id"), place.id},
            {QStringLiteral("name"), place.name},
            {QStringLiteral("url"), place.url},
            {QStringLiteral("symbol"), place.symbol},
            {QStringLiteral("isPinned"), place.isPinned},
            {QStringLiteral("resolvedPath"), place.resolvedPath}};
}

QString filesSentence(qsizetype count)
{
    return countText(count, SidebarModel::tr("%n file · drag files here to add them"),
                     SidebarModel::tr("%n files · drag files here to add them"));
}

} // namespace

SidebarModel::SidebarModel(QObject* parent)
    : SidebarModel(ChromeSources::browser(), CollectionStore::shared(), &ChromeSources::index(), parent)
{
}

SidebarModel::SidebarModel(Browser& browser, CollectionStore& store, StorageIndex* index, QObject* parent)
    : QObject(parent), m_browser(&browser), m_store(&store), m_index(index)
{
    // Connected before the first rebuild, because rebuildDevices() and rebuildCollections()
    // already start readings whose results come back through these signals.
    connectSources();
    rebuildLibrary();
    rebuildDevices();
    rebuildCollections();
    updateActive();
    if (m_index)
        m_scanning = m_index->isScanning();
}

void SidebarModel::connectSources()
{
    Browser* b = m_browser;
    connect(b, &Browser::libraryChanged, this, [this] { rebuildLibrary(); updateActive(); });
    connect(b, &Browser::devicesChanged, this, [this] { rebuildDevices(); updateActive(); });
    // A new capacity changes only the text of a row, not which device holds the location, so the
    // active ids are left alone.
    connect(b, &Browser::deviceSpaceChanged, this, [this] { rebuildDevices(); });
    connect(b, &Browser::favoritesChanged, this, &SidebarModel::favoritesCountChanged);
    connect(b, &Browser::ejectFailed, this, &SidebarModel::ejectFailed);
    for (auto signal : {&Browser::locationChanged, &Browser::paneChanged})
        connect(b, signal, this, &SidebarModel::updateActive);
    connect(m_store, &CollectionStore::collectionsChanged, this, &SidebarModel::rebuildCollections);
    connect(m_store, &CollectionStore::coverChanged, this, [this](const QUuid& id) {
        // The mark is dropped before the rebuild, so that the rebuild asks for the new picture.
        // coverReady below leaves the mark in place, since it only brings the picture that was
        // asked for.
        m_coversAsked.remove(id);
        rebuildCollections();
    });
    connect(m_store, &CollectionStore::coverReady, this, &SidebarModel::rebuildCollections);
    connect(&AppSettings::shared(), &AppSettings::showSidebarCountsChanged, this, &SidebarModel::showCountsChanged);
    if (m_index)
        connect(m_index, &StorageIndex::isScanningChanged, this, [this] { setScanning(m_index->isScanning()); });
    // A device fills or empties while it stays mounted: its free space is read again on the index's
    // volume interval, not only when its row first appears.
    m_spaceTimer = new QTimer(this);
    m_spaceTimer->setInterval(spaceInterval);
    connect(m_spaceTimer, &QTimer::timeout, this, &SidebarModel::readDeviceSpace);
    m_spaceTimer->start();
}

void SidebarModel::setSpaceInterval(std::chrono::milliseconds interval)
{
    m_spaceTimer->start(interval);
}

void SidebarModel::readDeviceSpace()
{
    for (const Place& place : m_browser->devices())
        m_browser->readSpace(place.id);   // one reading per device at a time; the row follows its result
}

// A total of 0 or a negative available figure gives no text, so a row shows nothing rather than a
// false amount. An available figure of 0 on a real volume is still written out, as a full disk.
QString SidebarModel::freeSpaceText(qint64 available, qint64 total)
{
    if (total < 1 || available < 0)
        return {};
    return tr("%1 free of %2").arg(ByteFormat::string(available, SizeUnits::decimal),
                                   ByteFormat::string(total, SizeUnits::decimal));
}

bool SidebarModel::isInside(const QString& resolvedLocation, const QString& root)
{
    if (root.isEmpty() || resolvedLocation.isEmpty())
        return false;
    if (resolvedLocation == root)
        return true;
    // The slash keeps siblings apart: with root "/media/usb", "/media/usb/a" is inside but
    // "/media/usb2" is not. A root that already ends in a slash, such as "/", is used as it is,
    // because "//" would match no ordinary path.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return resolvedLocation.startsWith(prefix);
}

bool SidebarModel::showStorage() const { return m_browser && m_browser->showStorage(); }
bool SidebarModel::isFavoritesView() const { return m_browser && m_browser->isFavoritesView(); }
QString SidebarModel::activeCollection() const
{
    return m_browser ? m_browser->activeCollection().value_or(QString()) : QString();
}
int SidebarModel::favoritesCount() const { return m_browser ? int(m_browser->favorites().size()) : 0; }
bool SidebarModel::showCounts() const { return AppSettings::shared().showSidebarCounts(); }

void SidebarModel::rebuildLibrary()
{
    QVariantList list;
    for (const Place& place : m_browser->library())
        list.append(placeMap(place));
    if (list != m_library) {
        m_library = list;
        Q_EMIT libraryChanged();
    }
}

void SidebarModel::rebuildDevices()
{
    QVariantList list;
    for (const Place& place : m_browser->devices()) {
        QVariantMap map = placeMap(place);
        const std::optional<Volumes::Capacity> space = m_browser->space(place.id);
        // Empty until the first reading has arrived; the rebuild on deviceSpaceChanged then fills
        // it in.
        map.insert(QStringLiteral("free"), space ? freeSpaceText(space->available, space->total) : QString());
        list.append(map);
        // Read once per device the first time it is listed; the browser reads it off the main thread.
        if (!space && !m_spaceAsked.contains(place.id)) {
            // Marked before the call, so a rebuild that happens while the reading is under way
            // does not ask again. The timer's readings pass this mark by.
            m_spaceAsked.insert(place.id);
            m_browser->readSpace(place.id);
        }
    }
    // A device that went away is read afresh when it comes back.
    for (auto it = m_spaceAsked.begin(); it != m_spaceAsked.end();) {
        const bool listed = std::any_of(m_browser->devices().begin(), m_browser->devices().end(),
                                        [&](const Place& p) { return p.id == *it; });
        // erase() returns the iterator after the removed id, so the loop must not advance a second
        // time.
        it = listed ? std::next(it) : m_spaceAsked.erase(it);
    }
    if (list != m_devices) {
        m_devices = list;
        Q_EMIT devicesChanged();
    }
}

void SidebarModel::rebuildCollections()
{
    QVariantList list;
    for (const FileCollection& c : m_store->collections()) {
        const QString sentence = filesSentence(c.paths.size());
        // The picture the store decoded (from a regular file only), never a file address into
        // our own folders for the view to open: a FIFO there would hang the view's loader.
        std::optional<QImage> cover = c.hasCover ? m_store->cachedCover(c.id) : std::nullopt;
        if (c.hasCover && !cover && !m_coversAsked.contains(c.id)) {
            m_coversAsked.insert(c.id);   // once until the cover changes: a failed decode is not retried
            m_store->cover(c.id);
        }
        // "hasCover" tells that the collection has a cover, "hasPicture" that a decoded one is at
        // hand. Between the request and coverReady, or after a failed decode, the first is true
        // and the second false.
        list.append(QVariantMap{{QStringLiteral("id"), StoreFormat::uuidText(c.id)},
                                {QStringLiteral("name"), c.name},
                                {QStringLiteral("symbol"), c.symbol},
                                {QStringLiteral("count"), int(c.paths.size())},
                                {QStringLiteral("hasCover"), c.hasCover},
                                {QStringLiteral("cover"), cover.value_or(QImage())},
                                {QStringLiteral("hasPicture"), cover && !cover->isNull()},
                                {QStringLiteral("tooltip"),
                                 c.note ? *c.note + QLatin1Char('\n') + sentence : sentence}});
    }
    if (list != m_collections) {
        m_collections = list;
        Q_EMIT collectionsChanged();
    }
}

// Works out which library row and which device row are marked as active. The two are independent:
// with "/media/usb/Photos" pinned and shown, both that place and the device at "/media/usb" are
// active. When something other than a folder is shown, both ids are empty. In each list the first
// match wins, so the browser's order decides between devices whose roots lie one inside the other.
void SidebarModel::updateActive()
{
    QString place;
    QString device;
    const bool folderShown = m_browser->pane().kind == PaneContent::Kind::folder;
    if (folderShown) {
        const QString location = m_browser->location();
        for (const Place& p : m_browser->library())
            if (location == p.resolvedPath) {
                place = p.id;
                break;
            }
        // canonicalFilePath() is empty for a path that does not exist; the location is then
        // compared as it stands.
        const QString resolved = QFileInfo(location).canonicalFilePath();
        const QString target = resolved.isEmpty() ? location : resolved;
        for (const Place& p : m_browser->devices())
            if (isInside(target, p.resolvedPath)) {
                device = p.id;
                break;
            }
    }
    m_activePlace = place;
    m_activeDevice = device;
    // Emitted even when both ids are unchanged, because showStorage, isFavoritesView and
    // activeCollection share this signal and are read straight from the browser, with no kept
    // value to compare.
    Q_EMIT paneChanged();
}

void SidebarModel::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    Q_EMIT isScanningChanged();
}

// Rows name places by id, which is looked up again when the action runs; for an id no longer
// listed, removePinned() and eject() do nothing. The place is returned as a copy, so it stays
// valid if the browser's list changes during the action.
std::optional<Place> SidebarModel::placeById(const QString& id, bool device) const
{
    for (const Place& p : device ? m_browser->devices() : m_browser->library())
        if (p.id == id)
            return p;
    return std::nullopt;
}

void SidebarModel::showDashboard() { m_browser->showDashboard(); }
void SidebarModel::showFavorites() { m_browser->showFavorites(); }
void SidebarModel::open(const QString& path) { m_browser->navigate(path, true); }
void SidebarModel::prewarm(const QString& path) { m_browser->prewarm({path}, 16, std::chrono::milliseconds(120)); }
void SidebarModel::cancelPrewarm() { m_browser->cancelPrewarm(); }
void SidebarModel::showInFileManager(const QString& path) { FileActions::shared().showInFiles(path); }

void SidebarModel::removePinned(const QString& placeId)
{
    if (const std::optional<Place> place = placeById(placeId, false))
        m_browser->removePinned(*place);
}

void SidebarModel::eject(const QString& placeId)
{
    if (const std::optional<Place> place = placeById(placeId, true))
        m_browser->eject(*place);
}

void SidebarModel::pinFolder(const QUrl& folder)
{
    if (folder.isLocalFile())
        m_browser->pinFolder(folder.toLocalFile());
}

void SidebarModel::reorder(int from, int to) { m_browser->reorder(from, to); }
void SidebarModel::showCollection(const QString& id) { m_browser->showCollection(id); }

void SidebarModel::reloadCollectionIfShown(const QString& id)
{
    // With no collection shown the optional is empty and equals no id, so nothing is loaded.
    if (m_browser->activeCollection() == id)
        m_browser->loadCollection();
}

void SidebarModel::removeCover(const QString& id) { m_store->removeCover(QUuid(id)); }

QImage SidebarModel::coverPicture(const QString& id) const
{
    return m_store->cachedCover(QUuid(id)).value_or(QImage());
}

void SidebarModel::setCover(const QString& id, const QUrl& picture)
{
    if (!picture.isLocalFile())
        return;
    // The store may answer after this model has been destroyed; the guarded pointer is then null
    // and the answer is ignored. Only a cover that was set leads to a reload, and only while its
    // collection is still the one shown.
    QPointer<SidebarModel> self(this);
    m_store->setCover(QUuid(id), picture.toLocalFile(), [self, id](bool ok) {
        if (ok && self)
            self->reloadCollectionIfShown(id);
    });
}

void SidebarModel::dropOnCollection(const QString& id, const QList<QUrl>& urls)
{
    // Taken at the drop: the dragged selection (the session ends right away) and the copy modifier.
    auto expand = DragSession::shared().expandable();
    // Read now because the delivery is queued: by the time it runs, the user may have let go of
    // the key. For the same reason the selection is fetched above, before end() closes the
    // session.
    const bool copy = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    DragSession::shared().end();
    QPointer<SidebarModel> self(this);
    // Queued so that the drop handler returns first. The urls, the id and the selection are
    // captured by value, since the caller's references may be gone when the lambda runs.
    QMetaObject::invokeMethod(
        this,
        [self, id, urls, copy, expand] {
            if (!self || !self->m_browser)
                return;
            DropCollector::deliver(urls, copy, expand, [&](const QStringList& paths) {
                self->m_browser->addToCollection(id, paths);
                Q_EMIT self->dropDelivered(id, paths);
            });
        },
        Qt::QueuedConnection);
}

void SidebarModel::deleteCollection(const QString& id)
{
    // Noted before the request, since the answer may come later and the browser may no longer name
    // the deleted collection by then. A refused deletion, or one of a collection that was not
    // shown, leaves the window where it is.
    const bool wasShown = m_browser->activeCollection() == id;
    QPointer<SidebarModel> self(this);
    m_store->requestDelete(QUuid(id), [self, wasShown](bool deleted) {
        if (deleted && wasShown && self && self->m_browser)
            self->m_browser->navigate(self->m_browser->location(), true);
    });
}

} // namespace qm

#include "moc_SidebarModel.cpp"
