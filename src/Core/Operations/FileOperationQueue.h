#pragma once

// The single queue through which the application changes files: copy, move, move to the Trash,
// rename and extraction, each submitted as one job of steps. Jobs run one at a time in submission
// order, each step on the queue's worker thread; progress comes back to the main thread at most
// about ten times a second. Every ended job leaves a record in the in-memory history from which it
// can be undone and redone; problems reach the user as the one `notice`; after each job the queue
// posts which paths changed, which Trash folders may have changed and which stored paths moved
// (see OperationBroadcasts and PathRelocation).
//
// Main thread only: every member is called and every signal emitted there. Nothing existing is
// ever replaced by a step (a taken name becomes "name 2"); a failed step never stops its job, it
// adds a failure line and the notice "Some files were not changed".

#include "Core/Operations/OperationModel.h"
#include "Core/Operations/OperationNotice.h"
#include "Core/Operations/OperationRecord.h"
#include "Core/Operations/PathRelocation.h"
#include "Platform/CancelToken.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Mailbox;
class SerialQueue;

class FileOperationQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool hasActive READ hasActive NOTIFY jobsChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeBody READ noticeBody NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeCanExpand READ noticeCanExpand NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeRecoveryTitle READ noticeRecoveryTitle NOTIFY noticeChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    // jobsChanged: a job appeared, started or ended at once; progress within a job at most about
    // ten times a second.

public:
    using Outcome = StepOutcome;

    // What the queue reads from outside; tests inject their own.
    struct Environment {
        // The history limit setting (the queue keeps at least 10 records whatever it says).
        std::function<int()> historyLimit;
        // Handed every ended job first thing when it is recorded (the job-ended alert).
        std::function<void(const OperationJob&)> jobEnded;
        std::function<QDateTime()> now;
        // Monotonic time, for the relocation batching.
        std::function<std::chrono::steady_clock::time_point()> monotonic;
        // The file work of one step, on the worker thread.
        std::function<StepOutcome(FileOperationKind, const OperationStep&, const CancelToken&,
                                  const std::function<void(std::int64_t)>&)>
            perform;
        // The file work of a run of Trash steps at once, on the worker thread (one outcome per
        // step); unset, Trash steps go through `perform` one by one.
        std::function<QList<StepOutcome>(const QList<OperationStep>&)> performTrash;
        // The size of an item, on the measuring thread.
        std::function<std::int64_t(const QString&)> measure;
        // Least time between two progress reports of a running step.
        std::chrono::milliseconds progressInterval{100};

        // The shared settings, the real clock and disk.
        static Environment standard();
    };

    explicit FileOperationQueue(Environment environment = Environment::standard(), QObject* parent = nullptr);
    ~FileOperationQueue() override;

    // The one queue, created on first use. Tests may drop it with resetShared().
    static FileOperationQueue& shared();
    static void resetShared();

    // --- observable state
    const QList<OperationJob>& jobs() const { return m_jobs; }
    const OperationJob* job(const QUuid& id) const;
    const QList<OperationRecord>& history() const { return m_history; }
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);
    // Whether a job's next step is held until the queue resumes (paused between two steps).
    bool holdsAStep() const { return m_parkedStep.has_value(); }
    const std::optional<OperationNotice>& notice() const { return m_notice; }
    bool hasNotice() const { return m_notice.has_value(); }
    void setNotice(std::optional<OperationNotice> notice);
    // The alert's parts for a view: title, message, whether "Show Details" applies, the recovery
    // button's title (empty: none).
    QString noticeTitle() const { return m_notice ? m_notice->title : QString(); }
    QString noticeBody() const { return m_notice ? m_notice->body() : QString(); }
    bool noticeCanExpand() const { return m_notice && m_notice->canExpand(); }
    QString noticeRecoveryTitle() const { return m_notice && m_notice->recovery ? m_notice->recovery->title : QString(); }
    Q_INVOKABLE void clearNotice() { setNotice(std::nullopt); }
    Q_INVOKABLE void expandNotice();
    // The recovery button: clears the notice, then runs its action.
    Q_INVOKABLE void runNoticeRecovery();
    const QSet<QUuid>& undoing() const { return m_undoing; }
    // Jobs not done, in submission order; the first running job.
    QList<OperationJob> active() const;
    bool hasActive() const;
    std::optional<OperationJob> running() const;

    // --- submission: each returns the new job's id, or none when there was nothing to do
    // `onlyIfEmpty` (Trash jobs): paths whose step goes only while the item is still empty.
    // `guards` (Trash jobs): the condition each path's step checks just before its item goes.
    std::optional<QUuid> submit(FileOperationKind kind, const QStringList& paths,
                                const std::optional<QString>& destinationFolder = std::nullopt,
                                const QSet<QString>& onlyIfEmpty = {},
                                const QHash<QString, std::shared_ptr<const StepGuard>>& guards = {});
    struct RenameRequest {
        QString path;
        QString newName;
    };
    // Each new name is trimmed of white space first; a blank name, the same name, ".", ".." or a
    // name holding "/" is left out.
    std::optional<QUuid> submitRename(const QList<RenameRequest>& renames);
    // An extraction job carrying `work` (the archive area's plan); none when the archive is gone.
    std::optional<QUuid> submitExtraction(std::shared_ptr<const ExtractionWork> work);

    // The job-ended alert: handed every ended job first thing when it is recorded (undo and redo
    // jobs included; the alert decides what to announce). Replaces the environment's handler.
    void setJobEndedHandler(std::function<void(const OperationJob&)> handler) { m_env.jobEnded = std::move(handler); }

    // --- engine controls
    void resume();
    void cancel(const QUuid& id);

    // --- history and undo
    void clearFinished();
    std::optional<OperationRecord> undoable() const;
    std::optional<OperationRecord> redoable() const;
    bool canUndo() const { return undoable().has_value(); }
    bool canRedo() const { return redoable().has_value(); }
    // Enqueues the job that reverses the record (undo, or redo of an undo record).
    void undo(const QUuid& recordId);
    static QList<OperationStep> undoSteps(const QList<LandedPair>& landed, bool removing);

    // --- path helpers (read the disk, never change it)
    // The path itself when nothing is there, else the first free "name 2" ... "name 999" beside it;
    // the stem gives way by whole characters so that the name stays within 255 bytes.
    static QString uniqueURL(const QString& path);
    // Bytes the item occupies (allocated size first); folders are walked for at most 20,000 entries.
    static std::int64_t size(const QString& path);
    static bool itemExists(const QString& path);
    static bool wouldRecurse(const QString& source, const std::optional<QString>& into);
    static QList<OperationStep> childrenFirst(const QList<OperationStep>& steps);
    static QList<OperationStep> orderedForRename(const QList<OperationStep>& steps);

    static constexpr int minimumHistory = 10;
    static constexpr int relocationBatch = 64;
    static constexpr std::chrono::milliseconds relocationInterval{250};
    static constexpr int sizeWalkLimit = 20000;

Q_SIGNALS:
    void jobsChanged();
    void historyChanged();
    void isPausedChanged();
    void noticeChanged();

private:
    QUuid enqueue(OperationJob job);
    // Progress within a job (a step done, bytes copied, a name) is announced at most once per
    // progress interval; jobs appearing, starting and ending are announced at once.
    void touchJobs();
    void measure(const QUuid& id);
    int indexOf(const QUuid& id) const;

    // engine
    void start();
    void drain();
    void runJob(const QUuid& id);
    void runStep(const QUuid& id, int position);
    void applyOutcome(const QUuid& id, int position, const StepOutcome& outcome);
    // A step's outcome in the job's figures; false when the job ended with it (or was gone).
    bool recordOutcome(const QUuid& id, int position, const StepOutcome& outcome);
    // A Trash job's steps from `position` on, one after another on the worker, which stops early at
    // a pause or a cancellation; their outcomes come back in batches (applyOutcomes), so one step
    // costs no round trip between the threads.
    void runTrashSteps(const QUuid& id, int position);
    void applyOutcomes(const QUuid& id, int first, const QList<StepOutcome>& outcomes, std::optional<int> resumeAt);
    // The job about to end, its current item cleared and its end time set; none (and the run
    // ended) when it is gone.
    OperationJob* endingJob(const QUuid& id);
    // Publishes an ended job and records it; answers the recorded copy.
    OperationJob publishEnded(const OperationJob& job);
    void finishJob(const QUuid& id, bool cancelled = false);
    void endRun(const QUuid& id);
    void runExtraction(const QUuid& id);
    void finishExtraction(const QUuid& id, const ExtractionOutcome& outcome);
    void applyStepBytes(const QUuid& id, std::int64_t bytes);
    void applyExtractionProgress(const QUuid& id, const ExtractionProgress& progress);

    // history
    void record(const OperationJob& job);

    // broadcasts
    void announceChangedPaths(const OperationJob& job);
    void announceTrash(const OperationJob& job);
    void flushRelocations(bool force);

    Environment m_env;
    QList<OperationJob> m_jobs;
    QList<OperationRecord> m_history;
    bool m_isPaused = false;
    // The pause as the worker reads it between the steps of a Trash run.
    std::shared_ptr<std::atomic<bool>> m_pauseSeen = std::make_shared<std::atomic<bool>>(false);
    QSet<QUuid> m_undoing;
    std::optional<OperationNotice> m_notice;
    bool m_pumping = false;              // a drain is under way (the pump)
    std::optional<QUuid> m_runningJob;   // the job whose steps are running
    // A running job that stopped before its next step because the queue is paused.
    std::optional<QPair<QUuid, int>> m_parkedStep;
    QSet<QUuid> m_cancelledJobs;
    QHash<QUuid, CancelToken> m_cancelTokens;
    QHash<QUuid, CancelToken> m_extractionStops;
    QList<PathMove> m_pendingMoves;
    std::optional<std::chrono::steady_clock::time_point> m_lastRelocationFlush;

    QTimer m_jobsTimer;
    std::unique_ptr<Mailbox> m_mailbox;
    std::unique_ptr<SerialQueue> m_worker;
    std::unique_ptr<SerialQueue> m_measurer;
};

} // namespace qm
