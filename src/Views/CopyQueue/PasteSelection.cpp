/*
 * Keeps two id sets, ticked and missing, beside the queue's ordered ids; each change trims the
 * sets so that ticks stay within the queue.
 */
#include "PasteSelection.h"

#include <QCoreApplication>

namespace qm {

void PasteSelection::open(const QList<QUuid>& ids)
{
    m_ids = ids;
    m_missing.clear();
    m_chosen = QSet<QUuid>(ids.begin(), ids.end());
}

void PasteSelection::entriesChanged(const QList<QUuid>& ids)
{
    m_ids = ids;
    const QSet<QUuid> present(ids.begin(), ids.end());
    m_chosen.intersect(present);
    m_missing.intersect(present);
}

void PasteSelection::setMissing(const QSet<QUuid>& missing)
{
    m_missing = missing;
    // Only subtracts: an id no longer missing becomes tickable again, but its tick has to be set
    // anew.
    m_chosen.subtract(missing);
}

void PasteSelection::toggle(const QUuid& id)
{
    if (m_missing.contains(id) || !m_ids.contains(id))
        return;
    // `remove` answers whether the id was ticked, so one lookup decides between unticking and
    // ticking.
    if (!m_chosen.remove(id))
        m_chosen.insert(id);
}

void PasteSelection::selectAll()
{
    const QList<QUuid> ids = pastable();
    // Replaces the whole set, leaving missing entries out.
    m_chosen = QSet<QUuid>(ids.begin(), ids.end());
}

QList<QUuid> PasteSelection::pastable() const
{
    QList<QUuid> out;
    out.reserve(m_ids.size());
    for (const QUuid& id : m_ids)
        if (!m_missing.contains(id))
            out.append(id);
    return out;
}

QString PasteSelection::pasteLabel(int chosen)
{
    if (chosen < 2)
        return QCoreApplication::translate("CopyQueueSheet", "Paste Here");
    return QCoreApplication::translate("CopyQueueSheet", "Paste %1 Items Here").arg(chosen);
}

} // namespace qm
