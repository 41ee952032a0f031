/*
 * Chooses between the folder's reading and the open collection's, and passes the result to the
 * shared cover source. Every change goes through update(), which stores it as pending and starts
 * the settle timer; publish() then compares it with what was last sent.
 */
#include "CoverPublisher.h"

#include "Views/Components/CollectionCoverModel.h"
#include "Views/Components/FolderCoverModel.h"

#include <QTimer>

namespace qm {

CoverPublisher::CoverPublisher(QObject* parent) : QObject(parent), m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, &CoverPublisher::publish);
    if (CollectionCoverStore* store = CollectionCoverStore::shared()) {
        store->onChanged(this, [this](const QUuid& id) {
            if (id == m_collection)
                update();
        });
    }
    // The first reading goes out once the pane is made, without waiting.
    QTimer::singleShot(0, this, &CoverPublisher::update);
}

CoverPublisher::~CoverPublisher()
{
    // No other view keeps the pane's colours once it is gone.
    if (m_published)
        CoverSource::shared().publish(std::nullopt);
}

void CoverPublisher::setCollectionId(const QString& id)
{
    // Text that is not a valid id parses to the null id, which means no collection is open.
    const QUuid uuid(id);
    if (uuid == m_collection)
        return;
    m_collection = uuid;
    Q_EMIT collectionIdChanged();
    update();
}

void CoverPublisher::takeFolderReading(FolderCoverModel* cover)
{
    if (!cover)
        return;
    m_folderReading = cover->reported();
    // While a collection is open the reading is only stored, ready for when the collection closes.
    if (m_collection.isNull())
        update();
}

std::optional<CoverSourceReading> CoverPublisher::current() const
{
    if (m_collection.isNull())
        return m_folderReading;
    CollectionCoverStore* store = CollectionCoverStore::shared();
    const std::optional<QImage> picture = store ? store->cover(m_collection) : std::nullopt;
    if (!picture || picture->isNull())
        return std::nullopt;
    return CoverSource::shared().readingOfPicture(*picture);
}

void CoverPublisher::update()
{
    std::optional<CoverSourceReading> reading = current();
    if (!m_shown) {
        m_shown = true;
        m_pending = std::move(reading);
        publish();
        return;
    }
    // An unchanged reading must not restart the timer, or repeated updates would keep postponing
    // the publication.
    if (reading == m_pending)
        return;
    m_pending = std::move(reading);
    m_settle->start(m_delay);
}

void CoverPublisher::publish()
{
    m_settle->stop();
    // A change undone before the timer fires ends here. An empty reading is still sent, so the
    // first one clears earlier colours.
    if (m_pending == m_published && m_published)
        return;
    m_published = m_pending;
    CoverSource::shared().publish(m_published);
    Q_EMIT publishedChanged();
}

} // namespace qm

#include "moc_CoverPublisher.cpp"
