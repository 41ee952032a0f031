/*
 * Keeps queued paths in a list and signals its edits. A paste picks the entries asked for, hands
 * their paths to the operation queue as one job, and shrinks the list only once that job has been
 * accepted.
 */
#include "MemoryCopyQueue.h"

#include "Core/Operations/FileOperationQueue.h"

namespace qm {

MemoryCopyQueue::MemoryCopyQueue(FileOperationQueue* operations, QObject* parent)
    : CopyQueueLink(parent)
    , m_operations(operations)
{
}

void MemoryCopyQueue::add(const QStringList& paths)
{
    // Each path gets a fresh id, so a path added twice makes two entries that are removed or
    // pasted separately.
    for (const QString& path : paths)
        m_entries.append({QUuid::createUuid(), path, QDateTime::currentDateTime()});
    Q_EMIT entriesChanged();
}

void MemoryCopyQueue::clear()
{
    m_entries.clear();
    Q_EMIT entriesChanged();
}

void MemoryCopyQueue::remove(const QUuid& id)
{
    m_entries.removeIf([&](const QueuedFile& e) { return e.id == id; });
    Q_EMIT entriesChanged();
}

void MemoryCopyQueue::setKeepsAfterPaste(bool keeps)
{
    if (keeps == m_keeps)
        return;
    m_keeps = keeps;
    Q_EMIT keepsAfterPasteChanged();
}

void MemoryCopyQueue::setPicking(bool picking)
{
    if (picking == m_picking)
        return;
    m_picking = picking;
    Q_EMIT isPickingChanged();
}

std::optional<QUuid> MemoryCopyQueue::paste(const QSet<QUuid>& ids, const QString& folder)
{
    // Walking the entries rather than `ids` keeps queue order in the job, and an id that has left
    // the queue simply matches nothing.
    QStringList paths;
    QSet<QUuid> taken;
    for (const QueuedFile& e : std::as_const(m_entries))
        if (ids.contains(e.id) && FileOperationQueue::itemExists(e.path)) {
            paths.append(e.path);
            taken.insert(e.id);
        }
    if (paths.isEmpty() || !m_operations)
        return std::nullopt;
    const std::optional<QUuid> job = m_operations->submit(FileOperationKind::copy, paths, folder);
    // A refused job leaves the queue whole.
    if (job && !m_keeps) {
        m_entries.removeIf([&](const QueuedFile& e) {
            return taken.contains(e.id) && !FileOperationQueue::wouldRecurse(e.path, folder);
        });
        Q_EMIT entriesChanged();
    }
    return job;
}

} // namespace qm
