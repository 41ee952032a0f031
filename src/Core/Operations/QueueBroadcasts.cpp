// FileOperationQueue: what it tells the rest of the program after its work.

#include "Core/Operations/FileOperationQueue.h"

#include "Core/Operations/OperationBroadcasts.h"
#include "Core/Operations/StepActions.h"
#include "Platform/NotificationCenter.h"

#include <QFileInfo>

namespace qm {

// A job that never started has touched nothing and stays silent. Otherwise the paths come from the
// steps, the landed pairs and the extraction, in the order they are first met.
void FileOperationQueue::announceChangedPaths(const OperationJob& job)
{
    if (!job.startedAt)
        return;
    QStringList paths;
    QSet<QString> seen;
    const auto add = [&](const QString& path) {
        // The parent goes in as well, because its listing changes too: /a/x.txt adds /a/x.txt and
        // /a.
        for (const QString& p : {path, QFileInfo(path).path()}) {
            if (!seen.contains(p)) {
                seen.insert(p);
                paths.append(p);
            }
        }
    };
    for (const OperationStep& step : job.steps) {
        add(step.source);
        if (step.destination)
            add(*step.destination);
    }
    for (const LandedPair& pair : job.landed) {
        add(pair.from);
        add(pair.to);
    }
    if (job.destinationFolder)
        add(*job.destinationFolder);
    if (job.extraction) {
        add(job.extraction->archive());
        add(job.extraction->destinationRoot());
        add(job.extraction->container());
    }
    if (!paths.isEmpty())
        NotificationCenter::shared().post(OperationBroadcasts::fileOperationsChangedPaths(),
                                          {{QStringLiteral("paths"), paths}});
}

void FileOperationQueue::announceTrash(const OperationJob& job)
{
    if (job.completed < 1)
        return;
    // Jobs of another kind matter only if at least one step takes its source out of the trash, as
    // restoring does.
    if (job.kind != FileOperationKind::trash) {
        bool fromTrash = false;
        for (const OperationStep& step : job.steps)
            fromTrash = fromTrash || StepActions::isInTrash(step.source);
        if (!fromTrash)
            return;
    }
    // Built from the job's whole step list, not just the steps that succeeded; the set drops
    // duplicates and gives no fixed order.
    QSet<QString> folders;
    for (const OperationStep& step : job.steps) {
        folders.insert(QFileInfo(step.source).path());
        if (step.destination)
            folders.insert(QFileInfo(*step.destination).path());
    }
    NotificationCenter::shared().post(OperationBroadcasts::trashMayHaveChanged(),
                                      {{QStringLiteral("folders"), QStringList(folders.begin(), folders.end())}});
}

// Moves wait in `m_pendingMoves` so that a long job does not make the stores rewrite their lists
// for each item. They go out when forced, when the batch is full, at the first flush, or once the
// interval has passed; `record` forces out the remainder.
void FileOperationQueue::flushRelocations(bool force)
{
    if (m_pendingMoves.isEmpty())
        return;
    const auto now = m_env.monotonic();
    const bool due = force || m_pendingMoves.size() >= relocationBatch || !m_lastRelocationFlush
                     || now - *m_lastRelocationFlush > relocationInterval;
    if (!due)
        return;
    // Emptied before `apply` runs, so a move added meanwhile waits for the next flush and none is
    // handed out twice.
    const QList<PathMove> moves = std::exchange(m_pendingMoves, {});
    m_lastRelocationFlush = now;
    PathRelocation::apply(moves);
}

} // namespace qm
