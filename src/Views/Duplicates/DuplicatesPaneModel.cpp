/*
 * Joins the scanner, the review and the file operation queue into one model for the duplicates
 * pane. Scanner and outcome signals are passed on as changed, while changes to the visible rows,
 * the marks or the expansion rebuild the list of groups. A move runs from moveMarkedToTrash()
 * through planned(), confirmMove() and sent(), and jobsMoved() later turns the job's outcome into
 * a notice. m_busy covers the waits for the check and for the send, m_plan the open question
 * between them, and canMove() refuses while either is set.
 */
#include "DuplicatesPaneModel.h"

#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Operations/FileOperationQueue.h"

#include <QVariantMap>

namespace qm {

namespace {

// Only a count of exactly 1 takes the singular, so 0 reads "0 copies". The class's tr() is
// borrowed so that these free functions share its translation context; the two helpers below work
// the same way.
QString copiesText(qint64 count)
{
    return count == 1 ? DuplicatesPaneModel::tr("1 copy") : DuplicatesPaneModel::tr("%1 copies").arg(count);
}

QString groupsText(qint64 count)
{
    return count == 1 ? DuplicatesPaneModel::tr("1 group") : DuplicatesPaneModel::tr("%1 groups").arg(count);
}

QString extraCopiesText(qint64 count)
{
    return count == 1 ? DuplicatesPaneModel::tr("1 extra copy") : DuplicatesPaneModel::tr("%1 extra copies").arg(count);
}

// A missing reason gives a bare "Keep". Any reason other than originalName reads as the filed
// location, so a further KeepReason value would need its own branch here.
QString reasonText(const std::optional<KeepReason>& reason)
{
    if (!reason)
        return DuplicatesPaneModel::tr("Keep");
    return *reason == KeepReason::originalName ? DuplicatesPaneModel::tr("Keep · original name")
                                               : DuplicatesPaneModel::tr("Keep · filed location");
}

} // namespace

DuplicatesPaneModel::DuplicatesPaneModel(QObject* parent)
    : QObject(parent), m_review(DuplicateReview::shared()), m_scanner(DuplicateScanner::shared()),
      m_queue(FileOperationQueue::shared())
{
    connect(&m_scanner, &DuplicateScanner::isRunningChanged, this, &DuplicatesPaneModel::changed);
    connect(&m_scanner, &DuplicateScanner::progressChanged, this, &DuplicatesPaneModel::changed);
    connect(&m_scanner, &DuplicateScanner::finishedAtChanged, this, [this] {
        // The review is synced before changed goes out, so whoever reads the texts in answer to
        // the signal gets the review's state after the sync.
        m_review.sync(false);
        Q_EMIT changed();
    });
    connect(&m_review, &DuplicateReview::visibleChanged, this, &DuplicatesPaneModel::rebuildGroups);
    connect(&m_review, &DuplicateReview::markedChanged, this, &DuplicatesPaneModel::rebuildGroups);
    connect(&m_review, &DuplicateReview::expandedChanged, this, &DuplicatesPaneModel::rebuildGroups);
    connect(&m_review, &DuplicateReview::outcomeChanged, this, &DuplicatesPaneModel::changed);
    connect(&m_queue, &FileOperationQueue::jobsChanged, this, &DuplicatesPaneModel::jobsMoved);
    // Shown: the review takes up whatever the scanner holds now.
    m_review.sync(false);
    // Called outright, so the list is built even if the sync emitted nothing.
    rebuildGroups();
}

bool DuplicatesPaneModel::running() const { return m_scanner.isRunning(); }

// The order of the cases matters. A running scan hides earlier results, and the test for a
// finished scan comes before the test for empty rows, so a pane without a scan does not claim that
// no duplicates were found.
QString DuplicatesPaneModel::statusText() const
{
    if (m_scanner.isRunning()) {
        const DuplicateProgress& p = m_scanner.progress();
        // Only the hashing stage has its own wording; every other stage reads as sampling.
        const QString stage = p.stage == DuplicateProgress::Stage::hashing ? tr("Comparing contents") : tr("Sampling files");
        return tr("%1: %2 of %3 files, %4 read").arg(stage).arg(p.done).arg(p.total).arg(ByteFormat::string(p.bytesRead));
    }
    if (!m_scanner.finishedAt())
        return tr("Not scanned yet. Scan compares the indexed files of %1 or more by content.")
            .arg(ByteFormat::string(m_scanner.scannedFloor()));
    if (m_review.rows().isEmpty())
        return tr("No duplicates found among %1 files.").arg(m_scanner.scannedFiles());
    return tr("%1, %2: %3 could be freed.")
        .arg(groupsText(m_review.rows().size()), extraCopiesText(m_review.duplicateFiles()),
             ByteFormat::string(m_review.reclaimable()));
}

QString DuplicatesPaneModel::markedText() const
{
    if (m_review.marked().isEmpty())
        return tr("Nothing marked");
    return tr("%1 marked, %2").arg(copiesText(m_review.marked().size()), ByteFormat::string(m_review.markedBytes()));
}

bool DuplicatesPaneModel::canMove() const
{
    // hasPendingJob() covers the time after the send, when m_busy is already false but the earlier
    // job is not settled.
    return !m_review.marked().isEmpty() && !m_review.hasPendingJob() && !m_busy && !m_plan;
}

void DuplicatesPaneModel::rebuildGroups()
{
    // The list is a full snapshot with marks and expansion copied into it. A toggle shows only
    // after a rebuild, which is why the review's three signals for rows, marks and expansion lead
    // here.
    QVariantList out;
    for (const DuplicateRow& row : m_review.visible()) {
        QVariantList copies;
        for (const DuplicateCopy& copy : row.copies) {
            // Whether a copy can be marked is asked of the review with its row, so the rule itself
            // is not repeated here. keepText is empty for copies that are not the keeper.
            copies.append(QVariantMap{
                {QStringLiteral("path"), copy.entry.path},
                {QStringLiteral("name"), lastPathComponent(copy.entry.path)},
                {QStringLiteral("folder"), copy.folder},
                {QStringLiteral("isKeeper"), copy.isKeeper},
                {QStringLiteral("keepText"), copy.isKeeper ? reasonText(copy.reason) : QString()},
                {QStringLiteral("marked"), m_review.marked().contains(copy.entry.path)},
                {QStringLiteral("canMark"), m_review.canMark(copy.entry.path, row)},
            });
        }
        out.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("detail"), tr("%1 of %2 each · %3 could be freed")
                                           .arg(copiesText(row.copies.size()), ByteFormat::string(row.bytes),
                                                ByteFormat::string(row.reclaimable))},
            {QStringLiteral("expanded"), m_review.expanded().contains(row.id)},
            {QStringLiteral("copies"), copies},
        });
    }
    m_groups = out;
    Q_EMIT groupsChanged();
    Q_EMIT changed();
}

void DuplicatesPaneModel::startScan()
{
    DuplicateReview::startScan(true);
    m_review.sync(true);
    Q_EMIT changed();
}

void DuplicatesPaneModel::stopScan() { m_scanner.cancel(); }

bool DuplicatesPaneModel::toggleCopy(const QString& groupId, const QString& path)
{
    // The id may name a group that is no longer there. The null row then gives false and nothing
    // is toggled; otherwise the review's answer is passed back.
    const DuplicateRow* row = m_review.row(groupId);
    return row && m_review.toggle(path, *row);
}

void DuplicatesPaneModel::toggleExpanded(const QString& groupId)
{
    // No signal is emitted here: the review's expandedChanged runs rebuildGroups().
    m_review.setExpanded(groupId, !m_review.expanded().contains(groupId));
}

void DuplicatesPaneModel::markAll() { m_review.markAllDuplicates(); }

void DuplicatesPaneModel::clearMarks() { m_review.clearMarks(); }

void DuplicatesPaneModel::moveMarkedToTrash()
{
    if (!canMove())
        return;
    // Set before setNotice(), which may emit changed, so a listener that asks canMove() already
    // gets false.
    m_busy = true;
    setNotice(QString());
    // The pane may be gone when the checks come back.
    m_review.plan([self = QPointer(this)](DuplicateReview::TrashPlan plan) {
        if (self)
            self->planned(std::move(plan));
    });
    Q_EMIT changed();
}

void DuplicatesPaneModel::planned(DuplicateReview::TrashPlan plan)
{
    m_busy = false;
    QSet<QString> missing;
    for (const ScannedFile& f : plan.missing)
        missing.insert(f.entry.path);
    // Vanished copies leave the results whether or not anything is left to move, and even if the
    // user then cancels.
    m_review.withdraw(missing);
    // Nothing is ready, so no question is asked. With 1 copy missing and 2 changed the notice
    // speaks of the 2 changed; the disk text appears only when none changed.
    if (plan.ready.isEmpty()) {
        setNotice(plan.changed.isEmpty()
                      ? tr("The marked copies are no longer on the disk.")
                      : tr("%1 changed since the scan and stayed where they are. Scan again to compare them as they are now.")
                            .arg(copiesText(plan.changed.size())));
        Q_EMIT changed();
        return;
    }
    // The question names the ready copies alone. With 3 ready and 1 changed it asks about 3 copies
    // and their summed size, then adds that 1 copy will stay.
    qint64 bytes = 0;
    for (const ScannedFile& f : plan.ready)
        bytes += f.entry.bytes;
    m_confirm = tr("Move %1 (%2) to the Trash?").arg(copiesText(plan.ready.size()), ByteFormat::string(bytes));
    if (!plan.changed.isEmpty())
        m_confirm += QLatin1Char(' ') + tr("%1 changed since the scan and will stay.").arg(copiesText(plan.changed.size()));
    // Moved last because the texts above still read from plan. The question and its plan are both
    // in place before changed goes out.
    m_plan = std::move(plan);
    Q_EMIT changed();
}

void DuplicatesPaneModel::confirmMove()
{
    if (!m_plan)
        return;
    // The plan is taken out first, so a second confirmation returns early, and m_busy keeps
    // canMove() false until sent() runs.
    const DuplicateReview::TrashPlan plan = *std::exchange(m_plan, std::nullopt);
    m_confirm.clear();
    m_busy = true;
    m_review.send(plan, [self = QPointer(this)](std::optional<QUuid> job) {
        if (self)
            self->sent(job);
    });
    Q_EMIT changed();
}

void DuplicatesPaneModel::sent(const std::optional<QUuid>& job)
{
    {
        m_busy = false;
        // With a job, the notice is only provisional: jobsMoved() replaces it when the outcome is
        // taken. Without one, the review's refusal is preferred to the general text.
        if (!job)
            setNotice(m_review.sendRefusal().value_or(tr("Nothing was moved: the marked copies changed since the scan.")));
        else
            setNotice(tr("Moving the marked copies to the Trash…"));
        Q_EMIT changed();
    }
}

void DuplicatesPaneModel::cancelMove()
{
    // Only the question is dropped. The marks are not touched, so the same move can be asked for
    // again.
    m_plan.reset();
    m_confirm.clear();
    Q_EMIT changed();
}

void DuplicatesPaneModel::dismissNotice() { setNotice(QString()); }

void DuplicatesPaneModel::jobsMoved()
{
    // The queue signals for any of its jobs, so calls with no pending job of the review end here.
    // This test also comes before pendingJob() is dereferenced below.
    if (!m_review.hasPendingJob())
        return;
    const QUuid id = *m_review.pendingJob();
    const OperationJob* job = m_queue.job(id);
    // Only a job that is found and not yet done is waited for. One the queue no longer finds goes
    // on to the harvest like a finished one.
    if (job && !isDone(job->state))
        return;
    m_review.harvest();
    // The outcome is taken, not just read. Failures are added after the freed size, separated by
    // spaces, in the same notice.
    if (const auto outcome = m_review.takeOutcome()) {
        QString text = tr("%1 freed.").arg(ByteFormat::string(outcome->reclaimed));
        if (!outcome->failures.isEmpty())
            text += QLatin1Char(' ') + outcome->failures.join(QLatin1Char(' '));
        setNotice(text);
    }
    Q_EMIT changed();
}

void DuplicatesPaneModel::setNotice(const QString& text)
{
    // An equal text emits nothing, so callers that also changed other state emit changed
    // themselves.
    if (m_notice == text)
        return;
    m_notice = text;
    Q_EMIT changed();
}

} // namespace qm
