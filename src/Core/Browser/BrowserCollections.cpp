// The browser showing a collection: its members become the listing, members gone from a mounted
// volume are dropped from the collection, and additions and removals go to the collection store.
// Main thread; the members' records are built on the thread pool.
#include "Core/Browser/Browser.h"

#include "Platform/Mailbox.h"

#include <QPointer>
#include <QThreadPool>

namespace qm {

void Browser::showCollection(const QString& id)
{
    setActiveCollection(id);
    setFavoritesView(false);
    setShowStorage(false);
    setShowDuplicates(false);
    setQuery(QString());
    cancelDeepSearch();
    setDeepResults(std::nullopt);
    setSelection(std::nullopt);
    setSelected({});
    setLoadError(std::nullopt);
    setKindFilter(std::nullopt);
    loadCollection();
}

void Browser::loadCollection()
{
    if (!m_activeCollection)
        return;
    const QString id = *m_activeCollection;
    stopListing();
    resetProbes();
    if (m_services.openThumbnailScope)
        m_services.openThumbnailScope(QString());
    setLoading(true);

    const QStringList paths =
        m_services.collections.paths ? m_services.collections.paths(id).value_or(QStringList()) : QStringList();
    const quint64 run = ++m_collectionRuns;
    QPointer<Browser> self(this);
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    QThreadPool::globalInstance()->start([self, mailbox, paths, id, run] {
        QList<FileItem> records;
        QStringList built;
        for (const QString& path : paths) {
            if (std::optional<FileItem> item = FileItem::make(path)) {
                records.append(*item);
                built.append(path);
            }
        }
        if (const auto box = mailbox.lock())
            box->post([self, records, built, paths, id, run] {
                if (!self || self->m_collectionRuns != run || self->m_activeCollection != id)
                    return;
                self->setItems(records);
                self->setLoading(false);
                self->startCounting();
                if (self->m_services.warmCovers)
                    self->m_services.warmCovers(records);
                if (built.size() < paths.size() && self->m_services.collections.keepOnly)
                    self->m_services.collections.keepOnly(built, id);
            });
    });
}

void Browser::addToCollection(const QString& id, const QStringList& paths)
{
    if (m_services.collections.add)
        m_services.collections.add(paths, id);
    if (m_activeCollection == id)
        loadCollection();
}

void Browser::removeFromCollection(const QStringList& paths)
{
    if (!m_activeCollection)
        return;
    const QString id = *m_activeCollection;
    if (m_services.collections.remove)
        for (const QString& path : paths)
            m_services.collections.remove(path, id);
    if (!paths.isEmpty())
        loadCollection();
}

} // namespace qm
