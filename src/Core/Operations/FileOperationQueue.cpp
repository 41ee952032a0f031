/*
 * Runs file jobs one at a time, with the job state on the main thread and the file work on a
 * worker. A submit call turns paths into steps and enqueue lists the job; drain picks the first
 * waiting one, runStep hands a step to the worker, and the outcome returns through the mailbox to
 * recordOutcome before the next step goes. finishJob publishes the result and endRun queues
 * another drain. Trash steps travel in batches, and sizes are measured on a second thread. A pause
 * takes hold between steps; a cancellation does so too, or through the token given to the running
 * step.
 */
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/NativePath.h"

#include "Platform/Mailbox.h"
#include "Core/Operations/LastFolderRelocation.h"
#include "Core/Operations/StepActions.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/SerialQueue.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

#include <memory>

namespace qm {

namespace {

// Handed out by reference so that shared() can fill the slot and resetShared() empty it. There is
// no lock around that, so both belong on the main thread.
std::unique_ptr<FileOperationQueue>& sharedSlot()
{
    static std::unique_ptr<FileOperationQueue> queue;
    return queue;
}

QString nameOf(const QString& path)
{
    return NativePath::nameOf(path);
}

// A folder that already ends in a slash gets no second one: "/" and "a.txt" give "/a.txt", while
// "/c" and "a.txt" give "/c/a.txt".
QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

FileOperationQueue::Environment FileOperationQueue::Environment::standard()
{
    Environment env;
    // Reads the setting at each call, so a changed limit counts without making a new queue.
    // jobEnded stays unset here; setJobEndedHandler can supply it later.
    env.historyLimit = [] { return AppSettings::shared().operationHistoryLimit(); };
    env.now = [] { return QDateTime::currentDateTime(); };
    env.monotonic = [] { return std::chrono::steady_clock::now(); };
    env.perform = [](FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                     const std::function<void(std::int64_t)>& progress) {
        return StepActions::perform(kind, step, cancel, progress);
    };
    env.performTrash = [](const QList<OperationStep>& steps) { return StepActions::trashRun(steps); };
    env.measure = [](const QString& path) { return FileOperationQueue::size(path); };
    return env;
}

FileOperationQueue::FileOperationQueue(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_mailbox(std::make_unique<Mailbox>(this))
    , m_worker(std::make_unique<SerialQueue>(QStringLiteral("app.quillmoor.operations")))
    , m_measurer(std::make_unique<SerialQueue>(QStringLiteral("app.quillmoor.operations.measure")))
{
    // An environment filled in by hand may leave the two clocks out. They are called without a
    // check later, so they get their defaults here; measure is instead tested where it is used.
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTime(); };
    m_jobsTimer.setSingleShot(true);
    m_jobsTimer.setInterval(m_env.progressInterval);
    connect(&m_jobsTimer, &QTimer::timeout, this, &FileOperationQueue::jobsChanged);
    if (!m_env.monotonic)
        m_env.monotonic = [] { return std::chrono::steady_clock::now(); };
}

FileOperationQueue::~FileOperationQueue()
{
    // Late results must not reach a destroyed queue, and a long copy should stop rather than be
    // waited for.
    m_mailbox->close();
    for (const CancelToken& token : std::as_const(m_cancelTokens))
        token->cancel();
    for (const CancelToken& token : std::as_const(m_extractionStops))
        token->cancel();
    // Tasks on both threads post through m_mailbox, so the two queues go while the closed mailbox
    // still exists.
    m_worker.reset();
    m_measurer.reset();
}

FileOperationQueue& FileOperationQueue::shared()
{
    auto& slot = sharedSlot();
    if (!slot) {
        // The slot is filled before install runs, so a call to shared() from inside it would find
        // this queue and not make a second one.
        slot = std::make_unique<FileOperationQueue>();
        LastFolderRelocation::install(slot.get());
    }
    return *slot;
}

void FileOperationQueue::resetShared()
{
    sharedSlot().reset();
}

// ---- observable state

const OperationJob* FileOperationQueue::job(const QUuid& id) const
{
    const int i = indexOf(id);
    return i >= 0 ? &m_jobs[i] : nullptr;
}

int FileOperationQueue::indexOf(const QUuid& id) const
{
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs[i].id == id)
            return i;
    }
    return -1;
}

void FileOperationQueue::touchJobs()
{
    // A timer already running is left alone: changes at 0, 30 and 90 ms give one jobsChanged at
    // about 100 ms. Restarting it on each change would put the signal off for as long as changes
    // kept coming.
    if (!m_jobsTimer.isActive())
        m_jobsTimer.start();
}

void FileOperationQueue::setPaused(bool paused)
{
    if (!paused) {
        resume();
        return;
    }
    if (m_isPaused)
        return;
    // The running step is not interrupted. runStep reads m_isPaused before the next one, and the
    // worker reads m_pauseSeen between runs of Trash steps.
    m_isPaused = true;
    m_pauseSeen->store(true);
    Q_EMIT isPausedChanged();
}

void FileOperationQueue::setNotice(std::optional<OperationNotice> notice)
{
    // Two notices count as the same when id and expansion agree. The new one is stored in either
    // case; only the signal is held back.
    const bool same = (!m_notice && !notice) || (m_notice && notice && m_notice->id == notice->id
                                                 && m_notice->expanded == notice->expanded);
    m_notice = std::move(notice);
    if (!same)
        Q_EMIT noticeChanged();
}

void FileOperationQueue::expandNotice()
{
    if (!m_notice || !m_notice->canExpand())
        return;
    OperationNotice expanded = *m_notice;
    expanded.expanded = true;
    setNotice(expanded);
}

void FileOperationQueue::runNoticeRecovery()
{
    if (!m_notice || !m_notice->recovery)
        return;
    // The action is copied out because clearing the notice destroys it. It runs after the
    // clearing, so a notice the action itself sets stays up.
    const std::function<void()> action = m_notice->recovery->run;
    clearNotice();
    if (action)
        action();
}

QList<OperationJob> FileOperationQueue::active() const
{
    QList<OperationJob> out;
    for (const OperationJob& job : m_jobs) {
        if (!isDone(job.state))
            out.append(job);
    }
    return out;
}

bool FileOperationQueue::hasActive() const
{
    for (const OperationJob& job : m_jobs) {
        if (!isDone(job.state))
            return true;
    }
    return false;
}

std::optional<OperationJob> FileOperationQueue::running() const
{
    for (const OperationJob& job : m_jobs) {
        if (job.state == OperationState::running)
            return job;
    }
    return std::nullopt;
}

// ---- submission

std::optional<QUuid> FileOperationQueue::submit(FileOperationKind kind, const QStringList& paths,
                                                const std::optional<QString>& destinationFolder,
                                                const QSet<QString>& onlyIfEmpty,
                                                const QHash<QString, std::shared_ptr<const StepGuard>>& guards)
{
    // Paths with nothing there are left out silently, while refused ones are gathered for a single
    // notice. The remaining paths still make a job, so a caller can get both an id and a notice.
    QList<OperationStep> steps;
    QStringList refusals;
    for (const QString& path : paths) {
        if (!itemExists(path))
            continue;
        if (kind != FileOperationKind::trash && wouldRecurse(path, destinationFolder)) {
            refusals.append(OperationNotice::cannotPutInsideItself(nameOf(path)));
            continue;
        }
        OperationStep step;
        step.source = path;
        if (destinationFolder)
            step.destination = joined(*destinationFolder, nameOf(path));
        step.intoStandingFolder = destinationFolder && (kind == FileOperationKind::copy || kind == FileOperationKind::move);
        step.onlyIfEmpty = kind == FileOperationKind::trash && onlyIfEmpty.contains(path);
        if (kind == FileOperationKind::trash)
            step.guard = guards.value(path);
        steps.append(step);
    }
    if (!refusals.isEmpty())
        setNotice(OperationNotice::make(OperationNotice::someFilesNotChanged(), refusals));
    if (steps.isEmpty())
        return std::nullopt;
    // A move or Trash step takes its source away together with whatever lies beneath it, so a
    // listed child has to be dealt with before its parent. A copy leaves its sources in place and
    // keeps the given order.
    if (kind != FileOperationKind::copy)
        steps = childrenFirst(steps);
    OperationJob job;
    job.id = QUuid::createUuid();
    job.kind = kind;
    job.steps = steps;
    job.destinationFolder = destinationFolder;
    const QUuid id = enqueue(job);
    measure(id);
    return id;
}

std::optional<QUuid> FileOperationQueue::submitRename(const QList<RenameRequest>& renames)
{
    QList<OperationStep> steps;
    for (const RenameRequest& request : renames) {
        // White space around a typed name is never meant: it goes, and a blank name is no rename.
        const QString newName = request.newName.trimmed();
        // Requests that fail these checks are dropped without a notice; the others still go. If
        // none is left, no job is made.
        if (!itemExists(request.path) || newName.isEmpty() || newName == nameOf(request.path))
            continue;
        // A new name is one component; a "/" in it would move the item elsewhere, and the system
        // would cut a name at a NUL and give the item what comes before it.
        if (newName.contains(QLatin1Char('/')) || newName.contains(QChar(0)) || newName == QLatin1String(".")
            || newName == QLatin1String(".."))
            continue;
        OperationStep step;
        step.source = request.path;
        step.destination = joined(NativePath::folderOf(request.path), newName);
        steps.append(step);
    }
    if (steps.isEmpty())
        return std::nullopt;
    OperationJob job;
    job.id = QUuid::createUuid();
    job.kind = FileOperationKind::rename;
    job.steps = orderedForRename(childrenFirst(steps));
    const QUuid id = enqueue(job);
    measure(id);
    return id;
}

std::optional<QUuid> FileOperationQueue::submitExtraction(std::shared_ptr<const ExtractionWork> work)
{
    if (!work)
        return std::nullopt;
    struct stat st;
    // stat follows links, so a link whose target is gone counts as a missing archive.
    if (::stat(NativePath::encode(work->archive()).constData(), &st) != 0)
        return std::nullopt;
    OperationJob job;
    job.id = QUuid::createUuid();
    job.kind = FileOperationKind::extract;
    // The whole extraction is one step whose size comes from the work itself, which is why measure
    // is not called for it. The work is moved into the job last, after its final use here.
    job.steps = {OperationStep{work->archive(), work->destinationRoot(), work->uncompressedBytes()}};
    job.destinationFolder = work->container();
    job.extraction = std::move(work);
    return enqueue(job);
}

QUuid FileOperationQueue::enqueue(OperationJob job)
{
    // A pause over a queue with nothing waiting or running is lifted, as it would otherwise hold
    // the new job until someone resumed. The check comes before the append so that the new job
    // does not count as busy. A parked job is still in the running state and keeps the pause.
    if (m_isPaused) {
        bool busy = false;
        for (const OperationJob& other : std::as_const(m_jobs))
            busy = busy || other.state == OperationState::waiting || other.state == OperationState::running;
        if (!busy) {
            m_isPaused = false;
            Q_EMIT isPausedChanged();
        }
    }
    const QUuid id = job.id;
    m_jobs.append(std::move(job));
    Q_EMIT jobsChanged();
    start();
    return id;
}

void FileOperationQueue::measure(const QUuid& id)
{
    const int index = indexOf(id);
    if (index < 0 || !m_env.measure)
        return;
    QStringList sources;
    for (const OperationStep& step : std::as_const(m_jobs[index].steps))
        sources.append(step.source);
    // Sizes are taken on their own thread, so they can arrive while the job is already under way.
    // The task works on copies of the sources and of the measure function, never on m_jobs, which
    // belongs to the main thread.
    m_measurer->async([this, id, sources, sizeOf = m_env.measure] {
        QList<std::int64_t> sizes;
        sizes.reserve(sources.size());
        for (const QString& source : sources)
            sizes.append(sizeOf(source));
        m_mailbox->post([this, id, sizes] {
            const int i = indexOf(id);
            if (i < 0)
                return;
            OperationJob& job = m_jobs[i];
            // A step that succeeded before its size was known added 0 to bytesDone, so the size is
            // added now: 0 becoming 5000 raises the total by 5000. A step with an earlier nonzero
            // size was counted when it succeeded and is not added again. Steps still to come are
            // counted by recordOutcome.
            for (int p = 0; p < job.steps.size() && p < sizes.size(); ++p) {
                const std::int64_t old = job.steps[p].bytes;
                job.steps[p].bytes = sizes[p];
                if (old == 0 && job.succeededSources.contains(job.steps[p].source))
                    job.bytesDone = saturatingAdd(job.bytesDone, sizes[p]);
            }
            touchJobs();
        });
    });
}

// ---- engine

void FileOperationQueue::start()
{
    // m_pumping stays true from here through the whole run of jobs, so a submission during a run
    // starts no second drain and two jobs never run at once. Only drain clears it, when it finds
    // the queue paused or nothing waiting.
    if (m_pumping || m_isPaused)
        return;
    m_pumping = true;
    // The drain starts on the next turn, so that a submission returns while its job still waits.
    QMetaObject::invokeMethod(this, &FileOperationQueue::drain, Qt::QueuedConnection);
}

void FileOperationQueue::drain()
{
    for (;;) {
        if (m_isPaused) {
            m_pumping = false;
            return;
        }
        // The list is in submission order, so the first waiting job is the oldest one.
        int next = -1;
        for (int i = 0; i < m_jobs.size(); ++i) {
            if (m_jobs[i].state == OperationState::waiting) {
                next = i;
                break;
            }
        }
        if (next < 0) {
            m_pumping = false;
            return;
        }
        OperationJob& job = m_jobs[next];
        if (m_cancelledJobs.contains(job.id)) {
            job.state = OperationState::cancelled;
            job.finishedAt = m_env.now();
            // The job lives in m_jobs, which a slot on jobsChanged may change; record gets a copy
            // that stays valid.
            const OperationJob copy = job;
            Q_EMIT jobsChanged();
            record(copy);
            continue;
        }
        runJob(job.id);
        return; // the run calls drain again when it ends
    }
}

void FileOperationQueue::runJob(const QUuid& id)
{
    const int index = indexOf(id);
    OperationJob& job = m_jobs[index];
    job.state = OperationState::running;
    job.startedAt = m_env.now();
    m_runningJob = id;
    Q_EMIT jobsChanged();
    if (job.extraction) {
        runExtraction(id);
        return;
    }
    CancelToken token = makeCancelToken();
    // A slot on the jobsChanged emitted above may have cancelled the job before its token was
    // listed. The mark is carried over here, and runStep then ends the job before any file work.
    if (m_cancelledJobs.contains(id))
        token->cancel();
    m_cancelTokens.insert(id, token);
    runStep(id, 0);
}

void FileOperationQueue::runStep(const QUuid& id, int position)
{
    const int index = indexOf(id);
    if (index < 0) {
        m_parkedStep.reset();
        endRun(id);
        return;
    }
    OperationJob& job = m_jobs[index];
    // After the last step neither a pause nor a cancellation is looked at: the job ends normally.
    if (position >= job.steps.size()) {
        m_parkedStep.reset();
        finishJob(id);
        return;
    }
    // A cancelled job is not parked, or it would wait for a resume just to end. A parked job keeps
    // its running state and m_pumping stays true, so resume continues it through runStep and not
    // through drain.
    if (m_isPaused && !m_cancelledJobs.contains(id)) {
        m_parkedStep = qMakePair(id, position);
        return;
    }
    m_parkedStep.reset();
    if (m_cancelledJobs.contains(id)) {
        finishJob(id, true);
        return;
    }
    if (job.kind == FileOperationKind::trash) {
        runTrashSteps(id, position);
        return;
    }
    const OperationStep step = job.steps[position];
    job.currentName = nameOf(step.source);
    job.stepBytes = 0;
    touchJobs();

    const CancelToken token = m_cancelTokens.value(id);
    const FileOperationKind kind = job.kind;
    // The step, token and perform function are captured as copies, because the main thread may
    // change m_jobs and m_env while the worker is busy.
    m_worker->async([this, id, position, kind, step, token, perform = m_env.perform,
                     interval = m_env.progressInterval] {
        // Progress crosses to the main thread at most once per interval.
        auto last = std::chrono::steady_clock::now() - interval;
        // last starts one interval back, so the first report passes at once: with 100 ms, reports
        // at 0, 40 and 120 ms let through the first and the third. It is held by reference, so
        // perform must not keep this callback after it returns.
        const auto progress = [this, id, &last, interval](std::int64_t bytes) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < interval)
                return;
            last = now;
            m_mailbox->post([this, id, bytes] { applyStepBytes(id, bytes); });
        };
        const StepOutcome outcome = perform(kind, step, token, progress);
        m_mailbox->post([this, id, position, outcome] { applyOutcome(id, position, outcome); });
    });
}

void FileOperationQueue::applyStepBytes(const QUuid& id, std::int64_t bytes)
{
    const int index = indexOf(id);
    // A report can arrive after its job has ended or left the list; it is dropped then.
    if (index < 0 || m_jobs[index].state != OperationState::running)
        return;
    m_jobs[index].stepBytes = bytes;
    touchJobs();
}

void FileOperationQueue::runTrashSteps(const QUuid& id, int position)
{
    // Only an unpaused queue gets here; a pause from now on stops the run between two steps.
    m_pauseSeen->store(false);
    OperationJob& job = m_jobs[indexOf(id)];
    job.currentName = nameOf(job.steps[position].source);
    job.stepBytes = 0;
    touchJobs();
    // The steps are copied because measure writes sizes into the job's own list meanwhile. The
    // pause flag is shared, so the worker sees a pause made after this point.
    m_worker->async([this, id, position, steps = job.steps, token = m_cancelTokens.value(id), paused = m_pauseSeen,
                     perform = m_env.perform, performTrash = m_env.performTrash, interval = m_env.progressInterval] {
        const auto noProgress = [](std::int64_t) {};
        // Items go in runs that share one flush of their info files; a pause or a cancellation
        // is seen between two runs.
        constexpr qsizetype runLength = 128;
        QList<StepOutcome> batch;
        int first = position;
        auto flushed = std::chrono::steady_clock::now();
        int at = position;
        while (at < steps.size()) {
            // The main thread decides what a pause or a cancellation does next.
            if (paused->load() || isCancelled(token))
                break;
            // With performTrash, 300 steps go as runs of 128, 128 and 44. Without it each run is a
            // single step, so a pause is seen after each item.
            const QList<StepOutcome> run = performTrash
                ? performTrash(steps.mid(at, runLength))
                : QList<StepOutcome>{perform(FileOperationKind::trash, steps[at], token, noProgress)};
            if (run.isEmpty())
                break;
            batch.append(run);
            at += int(run.size());   // past a cancelled step too: the job resumes after it
            if (batch.constLast().kind == StepOutcome::Kind::cancelled)
                break;
            // Interim batches are sent only while steps remain; the last one goes out below with
            // the position to resume at.
            if (std::chrono::steady_clock::now() - flushed >= interval && at < steps.size()) {
                m_mailbox->post([this, id, first, batch] { applyOutcomes(id, first, batch, std::nullopt); });
                first = at;
                batch.clear();
                flushed = std::chrono::steady_clock::now();
            }
        }
        // Posted even when the batch is empty, since this message is what moves the job on. If a
        // pause is seen after two runs of 128, runStep gets position 256 and parks there; at the
        // end of the list it finishes the job.
        m_mailbox->post([this, id, first, batch, resumeAt = at] { applyOutcomes(id, first, batch, resumeAt); });
    });
}

void FileOperationQueue::applyOutcomes(const QUuid& id, int first, const QList<StepOutcome>& outcomes,
                                       std::optional<int> resumeAt)
{
    // A batch from a run that has already ended must not start the job again through runStep.
    if (m_runningJob != id)
        return;
    // Outcome i belongs to step first + i: with first at 128, the third outcome is that of step
    // 130. A false answer means the job has ended, and the rest of the batch is dropped.
    for (int i = 0; i < outcomes.size(); ++i)
        if (!recordOutcome(id, first + i, outcomes[i]))
            return;
    const int index = indexOf(id);
    if (index < 0)
        return;
    if (resumeAt) {
        runStep(id, *resumeAt);
        return;
    }
    // More outcomes are on their way: the item being moved is the one after the last reported.
    OperationJob& job = m_jobs[index];
    const int next = first + int(outcomes.size());
    if (next < job.steps.size())
        job.currentName = nameOf(job.steps[next].source);
}

void FileOperationQueue::applyOutcome(const QUuid& id, int position, const StepOutcome& outcome)
{
    if (recordOutcome(id, position, outcome))
        runStep(id, position + 1);
}

bool FileOperationQueue::recordOutcome(const QUuid& id, int position, const StepOutcome& outcome)
{
    const int index = indexOf(id);
    if (index < 0) {
        endRun(id);
        return false;
    }
    OperationJob& job = m_jobs[index];
    // The partial figure goes back to zero as the step ends; on success bytesDone takes the step's
    // full size instead, so its bytes are not held in both.
    job.stepBytes = 0;
    const OperationStep step = position < job.steps.size() ? job.steps[position] : OperationStep{};
    switch (outcome.kind) {
    case StepOutcome::Kind::success:
        job.completed += 1;
        job.bytesDone = saturatingAdd(job.bytesDone, step.bytes);
        job.succeededSources.insert(step.source);
        if (outcome.landed) {
            job.landed.append(LandedPair{step.source, *outcome.landed});
            // Only a move or a rename makes a stored path out of date, and only if the item landed
            // somewhere else. Those moves collect in m_pendingMoves.
            if ((job.kind == FileOperationKind::move || job.kind == FileOperationKind::rename)
                && *outcome.landed != step.source) {
                m_pendingMoves.append(PathMove{step.source, *outcome.landed});
                flushRelocations(false);
            }
        }
        break;
    case StepOutcome::Kind::failure:
        job.failures.append(nameOf(step.source) + QStringLiteral(": ") + outcome.reason);
        break;
    case StepOutcome::Kind::cancelled:
        // finishJob also ends the run, so the caller must not go on to another step; false tells
        // it so.
        finishJob(id, true);
        return false;
    }
    touchJobs();
    return true;
}

OperationJob* FileOperationQueue::endingJob(const QUuid& id)
{
    const int index = indexOf(id);
    if (index < 0) {
        endRun(id);
        return nullptr;
    }
    OperationJob& job = m_jobs[index];
    job.currentName.reset();
    job.stepBytes = 0;
    job.finishedAt = m_env.now();
    return &job;
}

OperationJob FileOperationQueue::publishEnded(const OperationJob& job)
{
    const OperationJob copy = job;   // recording may trim the list the job lives in
    Q_EMIT jobsChanged();
    record(copy);
    return copy;
}

void FileOperationQueue::finishJob(const QUuid& id, bool cancelled)
{
    OperationJob* job = endingJob(id);
    if (!job)
        return;
    // Failed means that there were failures and no step succeeded: two successes and one failure
    // end as finished, three failures as failed. A cancelled job shows no notice for the failures
    // it had.
    if (cancelled)
        job->state = OperationState::cancelled;
    else
        job->state = job->failures.isEmpty() || job->completed > 0 ? OperationState::finished : OperationState::failed;
    const OperationJob copy = publishEnded(*job);
    announceTrash(copy);
    if (!cancelled && !copy.failures.isEmpty())
        setNotice(OperationNotice::make(OperationNotice::someFilesNotChanged(), copy.failures));
    endRun(id);
}

void FileOperationQueue::endRun(const QUuid& id)
{
    m_cancelTokens.remove(id);
    if (m_runningJob == id)
        m_runningJob.reset();
    if (m_parkedStep && m_parkedStep->first == id)
        m_parkedStep.reset();
    // The drain goes on with the next job.
    QMetaObject::invokeMethod(this, &FileOperationQueue::drain, Qt::QueuedConnection);
}

void FileOperationQueue::resume()
{
    if (m_isPaused) {
        m_isPaused = false;
        m_pauseSeen->store(false);
        Q_EMIT isPausedChanged();
    }
    if (m_parkedStep) {
        // The pair is copied out before the reset destroys it, and the reset comes first because
        // runStep may park the job again.
        const auto [id, position] = *m_parkedStep;
        m_parkedStep.reset();
        runStep(id, position);
        return;
    }
    start();
}

void FileOperationQueue::cancel(const QUuid& id)
{
    // The mark outlives the token and is what runStep checks between steps. A running job is not
    // ended here: it ends when its step reports back. If its last step still succeeds, the job
    // ends as finished.
    m_cancelledJobs.insert(id);
    if (const CancelToken token = m_cancelTokens.value(id))
        token->cancel();
    if (const CancelToken stop = m_extractionStops.value(id))
        stop->cancel();
    const int index = indexOf(id);
    if (index < 0)
        return;
    if (m_parkedStep && m_parkedStep->first == id) {
        // Paused between steps: the wait ends and the job ends as cancelled.
        const int position = m_parkedStep->second;
        m_parkedStep.reset();
        // The queue may still be paused, but runStep lets a cancelled job through to finishJob.
        // The drain that follows then stops at the pause, so the other jobs go on waiting.
        runStep(id, position);
        return;
    }
    OperationJob& job = m_jobs[index];
    // Only a waiting job is ended on the spot, as no worker result will come for it. It is
    // recorded like any other ended job.
    if (job.state != OperationState::waiting)
        return;
    job.state = OperationState::cancelled;
    job.finishedAt = m_env.now();
    const OperationJob copy = job;
    Q_EMIT jobsChanged();
    record(copy);
}

} // namespace qm
