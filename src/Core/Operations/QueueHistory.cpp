// FileOperationQueue: the history of ended jobs, and undo and redo built from it.

#include "Core/Operations/FileOperationQueue.h"

#include <QFileInfo>
#include <QHash>

namespace qm {

// Turns an ended job into the newest history record. If the job reversed an earlier record, that
// record is settled first: marked undone after a full success, or trimmed to what is left after a
// partial one.
void FileOperationQueue::record(const OperationJob& job)
{
    if (m_env.jobEnded)
        m_env.jobEnded(job);
    // Forced, so that the stores hold the new paths before listeners hear which paths changed.
    flushRelocations(true);
    announceChangedPaths(job);

    const bool complete = job.failures.isEmpty() && job.state != OperationState::cancelled
                          && job.completed == job.steps.size();
    OperationRecord record;
    record.kind = job.kind;
    record.reverses = job.reverses;
    if (job.reverses) {
        // Releases the claim made in `undo`, so a record whose undo did not complete can be
        // offered again.
        m_undoing.remove(*job.reverses);
        for (OperationRecord& reversed : m_history) {
            if (reversed.id != *job.reverses)
                continue;
            if (complete) {
                reversed.undone = true;
                // The reversed record was itself an undo, so this is a redo. Say a copy was undone
                // and the undo is now reversed: this job runs as a move out of the trash but is
                // recorded as a copy, and a later undo trashes the items again.
                if (reversed.reverses) {
                    // A redo: recorded as the forward record it stands for again.
                    for (const OperationRecord& original : std::as_const(m_history)) {
                        if (original.id == *reversed.reverses) {
                            record.kind = original.kind;
                            break;
                        }
                    }
                    record.reverses.reset();
                }
            } else if (job.completed >= 1) {
                // An undo step has the landed path as its source, so pairs whose `to` succeeded
                // are done. Only the others stay for another try.
                QList<LandedPair> kept;
                for (const LandedPair& pair : std::as_const(reversed.landed)) {
                    if (!job.succeededSources.contains(pair.to))
                        kept.append(pair);
                }
                reversed.landed = kept;
            }
            break;
        }
    }
    // A partly done undo can't itself be redone; the record it reversed keeps the remaining items.
    record.stale = job.reverses.has_value() && !complete && job.completed >= 1;
    record.id = job.id;
    record.title = job.title();
    record.destination = job.destinationFolder;
    record.succeeded = job.completed;
    record.cancelled = job.state == OperationState::cancelled;
    record.failed = job.failures.size();
    record.bytes = job.bytesDone;
    record.finishedAt = job.finishedAt.value_or(m_env.now());
    record.landed = job.landed;
    m_history.prepend(record);

    // 200 records without a configured limit, and never fewer than `minimumHistory`.
    const int limit = std::max(m_env.historyLimit ? m_env.historyLimit() : 200, minimumHistory);
    while (m_history.size() > limit)
        m_history.removeLast();
    Q_EMIT historyChanged();
}

void FileOperationQueue::clearFinished()
{
    const auto before = m_jobs.size();
    m_jobs.removeIf([](const OperationJob& job) { return isDone(job.state); });
    if (m_jobs.size() != before)
        Q_EMIT jobsChanged();
}

// History runs newest first, so repeated undos step back through it, passing over undone records
// and those whose undo is still queued or running.
std::optional<OperationRecord> FileOperationQueue::undoable() const
{
    for (const OperationRecord& record : m_history) {
        if (!record.isUndo() && !record.undone && !record.stale && !record.landed.isEmpty()
            && !m_undoing.contains(record.id))
            return record;
    }
    return std::nullopt;
}

// The newest record that still stands decides. If it is an undo, it can be redone; if it is
// forward work, there is nothing to redo.
std::optional<OperationRecord> FileOperationQueue::redoable() const
{
    for (const OperationRecord& record : m_history) {
        if (record.undone || record.stale || record.landed.isEmpty())
            continue;
        if (record.isUndo())
            return record;
        return std::nullopt;
    }
    return std::nullopt;
}

// Walks the landed pairs backwards, so the last change is undone first, and leaves out steps that
// their folder's own step covers. With `removing`, steps get no destination. For example, /a -> /b
// and /a/x -> /b/x give only /b -> /a.
QList<OperationStep> FileOperationQueue::undoSteps(const QList<LandedPair>& landed, bool removing)
{
    QList<OperationStep> reversed;
    reversed.reserve(landed.size());
    for (auto it = landed.crbegin(); it != landed.crend(); ++it) {
        OperationStep step;
        step.source = it->to;
        if (!removing)
            step.destination = it->from;
        reversed.append(step);
    }
    QHash<QString, int> bySource;
    for (int i = 0; i < reversed.size(); ++i) {
        // With a repeated source the first step in reversed order counts, which is the latest
        // landing.
        if (!bySource.contains(reversed[i].source))
            bySource.insert(reversed[i].source, i);
    }
    const auto travelsWithParent = [&](const OperationStep& step) {
        const QString& path = step.source;
        int cut = path.lastIndexOf(QLatin1Char('/'));
        while (cut > 0) {
            const QString folder = path.left(cut);
            const auto it = bySource.constFind(folder);
            if (it != bySource.constEnd()) {
                const OperationStep& parent = reversed[*it];
                // Trashing a folder takes its contents along.
                if (!parent.destination && !step.destination)
                    return true;
                // An item travels with its folder only if it keeps its place within it: beside /b
                // -> /a, the step /b/x -> /a/x is dropped, but /b/x -> /a/y must run by itself.
                if (parent.destination && step.destination
                    && *step.destination == *parent.destination + path.mid(folder.size()))
                    return true;
            }
            cut = path.lastIndexOf(QLatin1Char('/'), cut - 1);
        }
        return false;
    };
    QList<OperationStep> out;
    for (const OperationStep& step : std::as_const(reversed)) {
        if (!travelsWithParent(step))
            out.append(step);
    }
    return out;
}

// Queues a job that reverses the record; `record` settles the outcome when that job ends. Passing
// the id of an undo makes this a redo. Unknown, undone, stale, empty or already claimed records
// are ignored.
void FileOperationQueue::undo(const QUuid& recordId)
{
    int index = -1;
    for (int i = 0; i < m_history.size(); ++i) {
        if (m_history[i].id == recordId) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    // A copy, so that later changes to the history can't disturb it; marking the record stale
    // therefore goes through `m_history[index]`.
    const OperationRecord record = m_history[index];
    if (record.undone || record.stale || record.landed.isEmpty() || m_undoing.contains(record.id))
        return;

    QList<LandedPair> items = record.landed;
    if (record.landedState() == LandedState::changed) {
        // An item is looked for where the job's later steps put it (a folder renamed after its
        // files), but its undo step keeps the path it landed at: the steps run in reverse, so the
        // later renames are undone first and that path is where the item is by then.
        QList<LandedPair> kept;
        for (int i = 0; i < record.landed.size(); ++i) {
            if (OperationRecord::standardProbe(record.currentPlace(i)) != ItemProbe::missing)
                kept.append(record.landed[i]);
        }
        // With no item left to bring back, the record is marked stale, so `undoable` moves on to
        // an older one, and no job is queued.
        if (kept.isEmpty()) {
            m_history[index].stale = true;
            Q_EMIT historyChanged();
            setNotice(OperationNotice::make(OperationNotice::nothingToUndo(), {OperationNotice::movedOrDeletedSince()}));
            return;
        }
        setNotice(OperationNotice::make(OperationNotice::someFilesNotChanged(), {OperationNotice::movedOrDeletedSince()}));
        items = kept;
    }

    bool removing = false;
    FileOperationKind kind = FileOperationKind::move;
    switch (record.kind) {
    case FileOperationKind::copy:
    case FileOperationKind::extract:
        removing = true;
        break;
    case FileOperationKind::move:
        // This record restored items from the trash, so reversing it must trash them again rather
        // than move them to their old path there.
        if (record.reverses) {
            for (const OperationRecord& reversed : std::as_const(m_history)) {
                if (reversed.id == *record.reverses && reversed.kind == FileOperationKind::trash) {
                    removing = true;
                    break;
                }
            }
        }
        break;
    case FileOperationKind::trash:
        break;
    case FileOperationKind::rename:
        kind = FileOperationKind::rename;
        break;
    }
    OperationJob job;
    job.id = QUuid::createUuid();
    if (removing) {
        job.kind = FileOperationKind::trash;
    } else {
        job.kind = kind;
        // `items` can't be empty here, as both the record and the kept list were checked. This
        // folder is taken from the first item; the steps carry their own destinations.
        job.destinationFolder = QFileInfo(items.first().from).path();
    }
    job.steps = undoSteps(items, removing);
    job.reverses = record.id;
    // Claimed before the job is queued, so a second request for the same record is refused until
    // `record` releases it.
    m_undoing.insert(record.id);
    Q_EMIT historyChanged();
    const QUuid id = enqueue(job);
    measure(id);
}

} // namespace qm
