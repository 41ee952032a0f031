/*
 * Links one collection's cover to the process-wide cover store. refresh() pulls the picture into
 * the model, and the store's change callback, a new collection id and the model's own edits lead
 * back to it. The store has to be installed before a model is constructed for that model to hear
 * of changes, because the subscription is made once, in the constructor. The other methods look
 * the store up on each call and cope with there being none.
 */
#include "CollectionCoverModel.h"

#include <QCoreApplication>
#include <QPointer>

namespace qm {

namespace {

std::shared_ptr<CollectionCoverStore>& sharedStore()
{
    static std::shared_ptr<CollectionCoverStore> store;
    return store;
}

CollectionCoverModel::Chooser& sharedChooser()
{
    static CollectionCoverModel::Chooser chooser;
    return chooser;
}

} // namespace

CollectionCoverStore* CollectionCoverStore::shared()
{
    return sharedStore().get();
}

void CollectionCoverStore::setShared(std::shared_ptr<CollectionCoverStore> store)
{
    sharedStore() = std::move(store);
}

void CollectionCoverModel::setChooser(Chooser chooser)
{
    sharedChooser() = std::move(chooser);
}

CollectionCoverModel::CollectionCoverModel(QObject* parent)
    : QObject(parent)
{
    if (CollectionCoverStore* store = CollectionCoverStore::shared()) {
        store->onChanged(this, [this](const QUuid& id) {
            if (id == m_id)
                refresh();
        });
    }
}

void CollectionCoverModel::setCollectionId(const QString& id)
{
    // Text that is no valid id gives the null id, which refresh() treats as having no cover.
    const QUuid uuid(id);
    if (uuid == m_id)
        return;
    m_id = uuid;
    Q_EMIT collectionChanged();
    refresh();
}

void CollectionCoverModel::refresh()
{
    CollectionCoverStore* store = CollectionCoverStore::shared();
    std::optional<QImage> picture = store && !m_id.isNull() ? store->cover(m_id) : std::nullopt;
    // A null image counts as no cover, so hasCover is not true for a picture that cannot be drawn.
    if (picture && picture->isNull())
        picture.reset();
    // No signal when there was no picture and still is none. Replacing one picture with another
    // does signal, without comparing them.
    if (!picture && !m_picture)
        return;
    m_picture = std::move(picture);
    Q_EMIT pictureChanged();
}

void CollectionCoverModel::choose()
{
    const Chooser& chooser = sharedChooser();
    if (!chooser || m_id.isNull())
        return;
    const std::optional<QString> path =
        chooser(QCoreApplication::translate("CollectionCover", "Choose Cover"),
                QCoreApplication::translate("CollectionCover", "Pick an image to use as this collection's cover."));
    if (path && !path->isEmpty())
        store(*path);
}

void CollectionCoverModel::drop(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        // Only addresses of local files; a web link never becomes a cover.
        if (url.isLocalFile()) {
            store(url.toLocalFile());
            return;
        }
    }
}

void CollectionCoverModel::remove()
{
    CollectionCoverStore* store = CollectionCoverStore::shared();
    if (!store || m_id.isNull() || !m_picture)
        return;
    store->removeCover(m_id);
    refresh();
    Q_EMIT coverChanged();
}

void CollectionCoverModel::store(const QString& path)
{
    CollectionCoverStore* store = CollectionCoverStore::shared();
    if (!store || m_id.isNull())
        return;
    // The answer may come after this model is gone or has moved to another collection; the guarded
    // pointer and the id taken now make it do nothing then.
    QPointer<CollectionCoverModel> self(this);
    const QUuid id = m_id;
    store->setCover(id, path, [self, id](bool stored) {
        if (!self || !stored || self->m_id != id)
            return;
        self->refresh();
        Q_EMIT self->coverChanged();
    });
}

} // namespace qm

#include "moc_CollectionCoverModel.cpp"
