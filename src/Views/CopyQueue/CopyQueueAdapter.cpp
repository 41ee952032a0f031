/*
 * Passes the copy-queue views' calls on to the program's CopyQueue, turns its entries into
 * QueuedFile values and relays its three change signals as the link's own. The queue is held
 * weakly: once it is gone, reads answer a fixed fallback and writes do nothing.
 */
#include "CopyQueueAdapter.h"

#include "Core/Operations/CopyQueue.h"

namespace qm {

namespace {
// Entries keep their time as seconds since 2001-01-01 (UTC).
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
} // namespace

CopyQueueAdapter::CopyQueueAdapter(CopyQueue& queue)
    : CopyQueueLink(&queue)
    , m_queue(&queue)
{
    // Signal tied to signal: listeners of the link hear the queue without a slot between them.
    connect(&queue, &CopyQueue::entriesChanged, this, &CopyQueueLink::entriesChanged);
    connect(&queue, &CopyQueue::isPickingChanged, this, &CopyQueueLink::isPickingChanged);
    connect(&queue, &CopyQueue::keepsAfterPasteChanged, this, &CopyQueueLink::keepsAfterPasteChanged);
}

QList<QueuedFile> CopyQueueAdapter::entries() const
{
    QList<QueuedFile> out;
    if (!m_queue)
        return out;
    out.reserve(m_queue->entries().size());
    // The entry's seconds become milliseconds for addMSecs: an `added` of 90 gives 90000 ms, so
    // 2001-01-01 00:01:30 UTC. Anything finer than a millisecond is cut off.
    for (const CopyQueueEntry& entry : m_queue->entries())
        out.append({entry.id, entry.path, referenceDate.addMSecs(qint64(entry.added * 1000))});
    return out;
}

void CopyQueueAdapter::clear()
{
    if (m_queue)
        m_queue->clear();
}

void CopyQueueAdapter::remove(const QUuid& id)
{
    if (m_queue)
        m_queue->remove(id);
}

void CopyQueueAdapter::prune()
{
    if (m_queue)
        m_queue->prune();
}

// Without a queue the answer is true, while isPicking() answers false.
bool CopyQueueAdapter::keepsAfterPaste() const { return !m_queue || m_queue->keepsAfterPaste(); }

void CopyQueueAdapter::setKeepsAfterPaste(bool keeps)
{
    if (m_queue)
        m_queue->setKeepsAfterPaste(keeps);
}

bool CopyQueueAdapter::isPicking() const { return m_queue && m_queue->isPicking(); }

void CopyQueueAdapter::setPicking(bool picking)
{
    if (m_queue)
        m_queue->setPicking(picking);
}

std::optional<QUuid> CopyQueueAdapter::paste(const QSet<QUuid>& ids, const QString& folder)
{
    // A queue that is gone answers like a refused paste: no job id.
    return m_queue ? m_queue->paste(ids, folder) : std::nullopt;
}

} // namespace qm
