// FileOperationQueue: extraction jobs. The archive area's work runs on the queue's worker thread;
// its outcome becomes the job's end state, landed items and notice.

#include "Core/Operations/FileOperationQueue.h"

#include "Platform/Mailbox.h"
#include "Platform/SerialQueue.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qm {

namespace {

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// `id` must belong to a job in `m_jobs`, as the index is used unchecked. The worker gets copies of
// what it needs and never touches the job; its reports come back through the mailbox and find the
// job again by id.
void FileOperationQueue::runExtraction(const QUuid& id)
{
    const int index = indexOf(id);
    OperationJob& job = m_jobs[index];
    CancelToken stop = makeCancelToken();
    // A cancel that came before the start is carried into the token, so the extractor begins with
    // it already set.
    if (m_cancelledJobs.contains(id))
        stop->cancel();
    // Kept under the job's id while the work runs, so that the token can be reached from outside
    // the worker; `finishExtraction` removes it.
    m_extractionStops.insert(id, stop);
    job.currentName = fileNameOf(job.extraction->archive());
    Q_EMIT jobsChanged();
    m_worker->async([this, id, stop, work = job.extraction, interval = m_env.progressInterval] {
        // The extractor may report every entry; the main thread hears of it at most once per interval.
        auto last = std::chrono::steady_clock::now() - interval;
        // `last` starts one interval back, so the first report passes. Reports inside the interval
        // are dropped, not held: with 100 ms, of reports at 0, 40 and 110 ms the second is lost.
        // The final numbers come from the outcome instead.
        const ExtractionOutcome outcome = work->run(stop, [this, id, &last, interval](const ExtractionProgress& progress) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < interval)
                return;
            last = now;
            m_mailbox->post([this, id, progress] { applyExtractionProgress(id, progress); });
        });
        m_mailbox->post([this, id, outcome] { finishExtraction(id, outcome); });
    });
}

void FileOperationQueue::applyExtractionProgress(const QUuid& id, const ExtractionProgress& progress)
{
    const int index = indexOf(id);
    // A posted report can arrive after the job has ended or left the list; it is then ignored, so
    // that it can't overwrite the final counts.
    if (index < 0 || m_jobs[index].state != OperationState::running)
        return;
    OperationJob& job = m_jobs[index];
    job.completed = progress.files;
    job.bytesDone = progress.bytes;
    if (progress.currentName.isEmpty())
        job.currentName.reset();
    else
        job.currentName = fileNameOf(progress.currentName);
    touchJobs();
}

// Settles the job in one of two ways: a failure takes only the message, while any other outcome,
// cancelled or aborted included, also takes the counts and the landed items. Both publish the
// ended job first, then set a notice if one is due, and call `endRun` last.
void FileOperationQueue::finishExtraction(const QUuid& id, const ExtractionOutcome& outcome)
{
    // Removed before the job is looked up, so the token goes even when there is no job left to
    // end.
    m_extractionStops.remove(id);
    OperationJob* ending = endingJob(id);
    if (!ending)
        return;
    OperationJob& job = *ending;
    const QString archive = job.extraction->archive();
    const QString archiveName = fileNameOf(archive);
    const auto noticeFor = [](const QString& title, const QStringList& reasons,
                              const ExtractionOutcome::Error& error) {
        std::optional<NoticeRecovery> recovery;
        if (error.recover)
            recovery = NoticeRecovery{QCoreApplication::translate("FileOperations", "Choose Another Folder\u2026"),
                                      error.recover};
        return OperationNotice::make(title, reasons, error.details, recovery);
    };
    if (outcome.failed) {
        job.failures = {outcome.failed->message};
        job.state = OperationState::failed;
        publishEnded(job);
        setNotice(noticeFor(
            QCoreApplication::translate("FileOperations", "Couldn\u2019t extract \u201c%1\u201d").arg(archiveName),
            {outcome.failed->message}, *outcome.failed));
        endRun(id);
        return;
    }
    job.completed = outcome.filesWritten;
    job.bytesDone = outcome.bytesWritten;
    job.failures = outcome.skipped;
    // Each top-level item is paired with the archive it came from, such as /d/a.zip with /d/a.
    // Undoing an extraction trashes the second path of the pair and leaves the archive alone.
    job.landed.clear();
    for (const QString& item : outcome.createdTopLevel)
        job.landed.append(LandedPair{archive, item});
    job.state = outcome.cancelled ? OperationState::cancelled : OperationState::finished;
    // An aborted run keeps its landed items and is not marked failed; its message follows the
    // skipped items in the failures.
    if (outcome.aborted)
        job.failures.append(outcome.aborted->message);
    publishEnded(job);
    if (!outcome.aborted) {
        // Skipped items get a notice only when the run was neither cancelled nor aborted; an abort
        // has its own notice below.
        if (!outcome.cancelled && !outcome.skipped.isEmpty())
            setNotice(OperationNotice::make(
                QCoreApplication::translate("FileOperations", "Some items in \u201c%1\u201d were left out").arg(archiveName),
                outcome.skipped));
    } else {
        setNotice(noticeFor(
            QCoreApplication::translate("FileOperations", "Couldn\u2019t finish extracting \u201c%1\u201d").arg(archiveName),
            {outcome.aborted->message,
             QCoreApplication::translate("FileOperations",
                                         "What had already been extracted was kept. You can undo it with Ctrl+Z.")},
            *outcome.aborted));
    }
    endRun(id);
}

} // namespace qm
