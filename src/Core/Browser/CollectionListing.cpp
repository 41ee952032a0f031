/*
 * Looks the collection up on the calling thread, builds its file records on a pool thread and
 * returns to the browser through a queued call. One request counter is shared by both sides: each
 * valid request takes the next number, and work whose number is no longer the latest drops out.
 */
#include "Core/Browser/CollectionListing.h"

#include "Core/Browser/Browser.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <atomic>

namespace qm {

void CollectionListing::show(Browser& browser, const QString& collectionId)
{
    const auto id = StoreFormat::parseUuid(collectionId);
    const auto collection = id ? CollectionStore::shared().collection(*id) : std::nullopt;
    if (!collection) {
        browser.setItems({});
        return;
    }
    static std::atomic<quint64> requests{0};
    const quint64 request = ++requests;
    QPointer<Browser> target(&browser);
    const QStringList members = collection->paths;
    QThreadPool::globalInstance()->start([target, members, request, collectionId, uuid = *id] {
        QList<FileItem> items;
        QStringList listed;
        for (const QString& path : members) {
            // Checked before each member, so a superseded request stops without touching the disk
            // for the rest.
            if (requests.load() != request)
                return;
            if (auto item = FileItem::make(path)) {
                listed.append(path);
                items.append(std::move(*item));
            }
        }
        QMetaObject::invokeMethod(target.data(), [target, items, listed, members, request, collectionId, uuid] {
            if (!target || requests.load() != request || target->activeCollection() != collectionId)
                return;
            // The rows are replaced before the store is pruned, and pruning is skipped when each
            // member produced a record.
            target->setItems(items);
            if (listed.size() != members.size())
                CollectionStore::shared().keepOnly(listed, uuid);
        }, Qt::QueuedConnection);
    });
}

} // namespace qm
