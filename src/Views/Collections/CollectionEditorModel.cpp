/*
 * Holds a draft of one collection's name, note and cover, which reaches the store only through
 * save(). Setting the id loads the draft, and an empty id means a new collection. A picked picture
 * is decoded on the work pool and its result comes back through the mailbox. Loading, picking,
 * removing and cancelling each raise m_adoption, so a decode that ends late finds its number
 * outdated and is dropped. m_picked and m_coverRemoved record what the user did to the cover; they
 * steer save() and keep a late stored cover from replacing that choice.
 */
#include "CollectionEditorModel.h"

#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QImageReader>
#include <QThreadPool>

namespace qm {

namespace {
// The well is 116 points; decoded pictures are kept small enough for it at any screen scale.
constexpr int previewSide = 512;
} // namespace

CollectionEditorModel::CollectionEditorModel(QObject* parent)
    : QObject(parent), m_mailbox(std::make_shared<Mailbox>(this))
{
}

CollectionEditorModel::~CollectionEditorModel()
{
    // The decode's callback holds a bare pointer to this object, so the mailbox is closed before
    // the members go.
    m_mailbox->close();
}

void CollectionEditorModel::setStore(CollectionStore* store)
{
    m_store = store;
}

CollectionStore& CollectionEditorModel::store() const
{
    return m_store ? *m_store : CollectionStore::shared();
}

QString CollectionEditorModel::collectionId() const
{
    return m_editing ? StoreFormat::uuidText(*m_editing) : QString();
}

void CollectionEditorModel::setCollectionId(const QString& text)
{
    const auto id = StoreFormat::parseUuid(text);
    // Text that is no id, or an id the store doesn't know, leaves m_editing empty, so save() would
    // create a collection.
    const auto collection = id ? store().collection(*id) : std::nullopt;
    m_editing = collection ? std::optional<QUuid>(collection->id) : std::nullopt;
    setName(collection ? collection->name : QString());
    setNote(collection ? collection->note.value_or(QString()) : QString());
    m_picked.reset();
    m_coverRemoved = false;
    // A decode begun for the previous collection must not land in this one.
    ++m_adoption;
    m_preview = QImage();
    showStoredCover();
    Q_EMIT collectionIdChanged();
    Q_EMIT previewChanged();
}

void CollectionEditorModel::showStoredCover()
{
    // Comes before the early return, so that a new collection also stops waiting for the former
    // one's cover.
    disconnect(m_coverReady);
    if (!m_editing)
        return;
    if (const auto cover = store().cover(*m_editing)) {
        m_preview = *cover;
        return;
    }
    // Not decoded yet: fill the well when it is, unless the user changed it meanwhile.
    const QUuid id = *m_editing;
    m_coverReady = connect(&store(), &CollectionStore::coverReady, this, [this, id](const QUuid& ready) {
        // The signal names whichever collection is ready, and the editor may have moved to another
        // since connecting.
        if (ready != id || m_editing != id)
            return;
        disconnect(m_coverReady);
        if (m_picked || m_coverRemoved)
            return;
        if (const auto cover = store().cover(id)) {
            m_preview = *cover;
            Q_EMIT previewChanged();
        }
    });
}

void CollectionEditorModel::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void CollectionEditorModel::setNote(const QString& note)
{
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

void CollectionEditorModel::setDroppingCover(bool dropping)
{
    if (dropping == m_droppingCover)
        return;
    m_droppingCover = dropping;
    Q_EMIT droppingCoverChanged();
}

void CollectionEditorModel::adopt(const QUrl& url)
{
    if (!url.isLocalFile()) {
        Q_EMIT adopted(false);
        return;
    }
    const QString path = url.toLocalFile();
    // With two quick picks numbered 5 and 6, the result of 5 no longer matches and is dropped
    // without an adopted signal.
    const quint64 adoption = ++m_adoption;
    CollectionEditorModel* self = this;
    Mailbox::runThenPost<QImage>(
        workPool(), m_mailbox,
        [path] {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            // Scales while decoding, and only downwards: 4000 by 3000 becomes 512 by 384. A
            // picture whose size can't be told beforehand is read at full size.
            if (size.isValid() && std::max(size.width(), size.height()) > previewSide)
                reader.setScaledSize(size.scaled(previewSide, previewSide, Qt::KeepAspectRatio));
            return reader.read();
        },
        [self, path, adoption](QImage image) {
            if (adoption != self->m_adoption)
                return;
            // A failed decode leaves the earlier pick and preview as they were.
            if (image.isNull()) {
                Q_EMIT self->adopted(false);
                return;
            }
            // The path is kept because the preview may be scaled down; save() passes the path to
            // the store.
            self->m_picked = path;
            self->m_preview = std::move(image);
            Q_EMIT self->previewChanged();
            Q_EMIT self->adopted(true);
        });
}

void CollectionEditorModel::adoptFirst(const QList<QUrl>& urls)
{
    if (!urls.isEmpty())
        adopt(urls.first());
}

void CollectionEditorModel::removeCover()
{
    ++m_adoption;
    disconnect(m_coverReady);
    m_picked.reset();
    m_preview = QImage();
    m_coverRemoved = true;
    Q_EMIT previewChanged();
}

void CollectionEditorModel::save()
{
    if (!canSave())
        return;
    CollectionStore& collections = store();
    QUuid id;
    if (!m_editing) {
        id = collections.create(m_name.trimmed(), m_note).id;
    } else {
        id = *m_editing;
        collections.update(id, m_name.trimmed(), m_note);
        // Only a cover the user took out of the well goes; a new picture simply replaces it.
        if (m_coverRemoved && !m_picked)
            collections.removeCover(id);
    }
    // Comes last, since a new collection has its id only after create().
    if (m_picked)
        collections.setCover(id, *m_picked);
    Q_EMIT done(StoreFormat::uuidText(id));
}

void CollectionEditorModel::cancel()
{
    // A decode still running then changes nothing in the dismissed editor.
    ++m_adoption;
    Q_EMIT dismissed();
}

} // namespace qm

#include "moc_CollectionEditorModel.cpp"
