// The browser showing a collection: its members become the listing, members gone from a mounted
// volume are dropped from the collection, and additions and removals go to the collection store.
// Main thread; the members' records are built on the thread pool.
#include "Core/Browser/Browser.h"

#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QPointer>
#include <QThreadPool>

namespace qm {

namespace {

// The collection store's side, unless the browser was given its own (tests): the shared store.
BrowserServices::Collections storeOr(const BrowserServices::Collections& given)
{
    // Each function is filled in on its own, so a browser given only some of them uses the shared
    // store for the rest.
    BrowserServices::Collections c = given;
    if (!c.paths)
        c.paths = [](const QString& id) -> std::optional<QStringList> {
            // An id that does not parse as a UUID gives no value, the same answer as a UUID the
            // store does not know.
            const std::optional<QUuid> uuid = StoreFormat::parseUuid(id);
            const std::optional<FileCollection> collection = uuid ? CollectionStore::shared().collection(*uuid) : std::nullopt;
            return collection ? std::optional<QStringList>(collection->paths) : std::nullopt;
        };
    if (!c.add)
        c.add = [](const QStringList& paths, const QString& id) {
            if (const std::optional<QUuid> uuid = StoreFormat::parseUuid(id))
                CollectionStore::shared().add(paths, *uuid);
        };
    if (!c.remove)
        c.remove = [](const QString& path, const QString& id) {
            if (const std::optional<QUuid> uuid = StoreFormat::parseUuid(id))
                CollectionStore::shared().remove(path, *uuid);
        };
    if (!c.keepOnly)
        c.keepOnly = [](const QStringList& listed, const QString& id) {
            if (const std::optional<QUuid> uuid = StoreFormat::parseUuid(id))
                CollectionStore::shared().keepOnly(listed, *uuid);
        };
    return c;
}

} // namespace

void Browser::showCollection(const QString& id)
{
    // The pane goes first: loadCollection() takes the collection's id from it and returns at once
    // for any other kind of pane.
    setPane(PaneContent::collectionOf(id));
    clearForGatheredListing();
    loadCollection();
}

// Reads the member paths on the main thread, builds their records on the pool and shows them when
// the reply arrives. The listing follows the order of the stored paths.
void Browser::loadCollection()
{
    if (m_pane.kind != PaneContent::Kind::collection)
        return;
    const QString id = m_pane.collection;
    stopListing();
    resetProbes();
    if (m_services.openThumbnailScope)
        m_services.openThumbnailScope(QString());
    setLoading(true);

    // An unknown collection becomes an empty list and still takes the whole route, so the listing
    // ends up empty and the loading state is cleared.
    const QStringList paths = storeOr(m_services.collections).paths(id).value_or(QStringList());
    // A later load raises the count, which makes this one's reply stale. loadFavorites() uses the
    // same counter, so the two kinds of gathered listing also replace each other.
    const quint64 run = ++m_collectionRuns;
    QPointer<Browser> self(this);
    struct Built {
        QList<FileItem> records;
        QStringList paths;
    };
    Mailbox::runThenPost<Built>(
        workPool(), m_mailbox,
        [paths] {
            Built out;
            for (const QString& path : paths) {
                // A path without a record is left out of both lists, which keeps them the same
                // length and in the same order.
                if (std::optional<FileItem> item = FileItem::make(path)) {
                    out.records.append(*item);
                    out.paths.append(path);
                }
            }
            return out;
        },
        [self, paths, id, run](Built built) {
            // The pointer is tested first because the other two tests read through it.
            if (!self || self->m_collectionRuns != run || self->activeCollection() != id)
                return;
            self->setItems(built.records);
            // A member renamed or gone leaves the selection with its row.
            self->keepSelectionListed();
            self->setLoading(false);
            self->startCounting();
            if (self->m_services.warmCovers)
                self->m_services.warmCovers(built.records);
            // With five members and four records, the store is handed the four paths that were
            // found; when all five are found it is not called.
            if (built.paths.size() < paths.size())
                storeOr(self->m_services.collections).keepOnly(built.paths, id);
        });
}

void Browser::addToCollection(const QString& id, const QStringList& paths)
{
    // The store is changed before the reload, since loadCollection() reads the members back from
    // it.
    storeOr(m_services.collections).add(paths, id);
    if (activeCollection() == id)
        loadCollection();
}

void Browser::removeFromCollection(const QStringList& paths)
{
    if (m_pane.kind != PaneContent::Kind::collection)
        return;
    const QString id = m_pane.collection;
    const BrowserServices::Collections store = storeOr(m_services.collections);
    for (const QString& path : paths)
        store.remove(path, id);
    // One reload serves the whole batch, after the last removal.
    if (!paths.isEmpty())
        loadCollection();
}

} // namespace qm
