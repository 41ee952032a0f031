// The review's move of marked copies to the Trash (see DuplicateReview.h): plan, send, harvest,
// absorb, withdraw, and following the queue's later jobs (an undo brings copies back). The disk is read on the work pool; the model changes on the main thread.

#include "Core/Duplicates/DuplicateReview.h"

#include "Core/Duplicates/ContentMatcher.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Format/CountText.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cerrno>
#include <cmath>

#include <sys/stat.h>

namespace qm {

namespace {

QString couldNotMove(qint64 count)
{
    return countText(count, QCoreApplication::translate("DuplicateReview", "%n copy could not be moved."),
                     QCoreApplication::translate("DuplicateReview", "%n copies could not be moved."));
}

// True only when the path certainly does not exist. Any other lstat error, such as a refused
// permission, counts as still there, and a dangling link does too because lstat does not follow
// it.
bool isMissing(const QString& path)
{
    struct stat st {};
    return ::lstat(NativePath::encode(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

QString DuplicateReview::keeperChangedText()
{
    return QCoreApplication::translate("DuplicateReview",
        "It, or the copy meant to stay, changed after the move was asked for, so it was left where it is.");
}

// Given when checkSend() turns down the whole move; keeperChangedText() is a guard's answer for a
// single copy.
QString DuplicateReview::refusalText()
{
    return QCoreApplication::translate("DuplicateReview",
        "A copy that was meant to stay is no longer on the disk as it was, so nothing was moved. Scan again to "
        "compare the files as they are now.");
}

// Compares the file on disk with what the scan recorded, using metadata alone and no content. If
// now is given, it is filled as soon as the path proves to be a regular file, even if the answer
// is then changed; for a missing file it stays untouched.
DuplicateReview::DiskState DuplicateReview::stateOf(const ScannedFile& file, FileIdentity* now)
{
    struct stat st {};
    // An error that does not prove absence counts as changed, so a file that cannot be examined is
    // neither sent nor relied on as a keeper.
    if (::lstat(NativePath::encode(file.entry.path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DiskState::missing : DiskState::changed;
    if (!S_ISREG(st.st_mode))
        return DiskState::changed;
    const FileIdentity id = FileIdentity::from(st);
    if (now)
        *now = id;
    if (id.size != file.entry.bytes)
        return DiskState::changed;
    // Turns the Unix time into seconds since the app's reference date, the scale entry.modified
    // uses: a file written 100.5 s after that date gives 100.5.
    const double modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9 - double(DayIndex::referenceEpochUnix);
    // A difference of 0.9 s passes, 1.0 s does not. The negated form also makes a NaN time count
    // as changed.
    if (!(std::fabs(modified - file.entry.modified) < 1.0))
        return DiskState::changed;
    // Only compared when the scan recorded a valid identity; otherwise size and time decide alone.
    if (file.seen.valid && !id.unchangedAs(file.seen))
        return DiskState::changed;
    return DiskState::asScanned;
}

// Splits each row into copies that go and copies that stay, leaving out rows with nothing marked.
// If every copy of a row is marked, keepers is empty, and hasSoundKeeper() then answers false for
// it.
QList<DuplicateReview::MarkedGroup> DuplicateReview::markedGroups() const
{
    QList<MarkedGroup> out;
    for (const DuplicateRow& r : m_rows) {
        MarkedGroup group;
        for (const DuplicateCopy& c : r.copies)
            (m_marked.contains(c.entry.path) ? group.marked : group.keepers).append({c.entry, c.seen});
        if (!group.marked.isEmpty())
            out.append(std::move(group));
    }
    return out;
}

namespace {
// The first keeper still as scanned that is not the same file as one that goes.
bool hasSoundKeeper(const QList<ScannedFile>& keepers, const QList<FileIdentity>& going)
{
    for (const ScannedFile& keeper : keepers) {
        FileIdentity now;
        if (DuplicateReview::stateOf(keeper, &now) != DuplicateReview::DiskState::asScanned)
            continue;
        // One file can be reached by two paths, for instance through a hard link, so keepers are
        // told apart from the copies that go by identity, not by path.
        if (std::any_of(going.cbegin(), going.cend(), [&](const FileIdentity& g) { return g.sameFile(now); }))
            continue;
        return true;
    }
    return false;
}

// The Trash job's own check of one ready copy, on the queue's worker just before the copy goes: the
// copy is still as scanned and so is one of its group's keepers, which is not the copy itself.
class KeeperGuard final : public StepGuard {
public:
    // Holds its own copies of the files, so the check on the queue's worker reads nothing from the
    // review.
    KeeperGuard(ScannedFile copy, QList<ScannedFile> keepers) : m_copy(std::move(copy)), m_keepers(std::move(keepers)) {}

    std::optional<QString> refusal(const QString& source) const override
    {
        // stateOf() fills this for the copy itself, and it is then passed on as the one file that
        // goes. An empty optional as the answer lets the copy go.
        FileIdentity now;
        if (source != m_copy.entry.path || DuplicateReview::stateOf(m_copy, &now) != DuplicateReview::DiskState::asScanned
            || !hasSoundKeeper(m_keepers, {now}))
            return DuplicateReview::keeperChangedText();
        return std::nullopt;
    }

private:
    ScannedFile m_copy;
    QList<ScannedFile> m_keepers;
};
} // namespace

// Reads the disk, so it runs on the work pool. Each marked copy ends up in exactly one list: with
// A missing, B changed and C as scanned, A goes to missing, B to changed, and C to ready if the
// group has a sound keeper, otherwise to changed as well.
DuplicateReview::TrashPlan DuplicateReview::makePlan(const QList<MarkedGroup>& groups)
{
    TrashPlan plan;
    for (const MarkedGroup& group : groups) {
        QList<ScannedFile> sound;
        QList<FileIdentity> going;
        for (const ScannedFile& m : group.marked) {
            FileIdentity now;
            switch (stateOf(m, &now)) {
            case DiskState::missing: plan.missing.append(m); break;
            case DiskState::changed: plan.changed.append(m); break;
            case DiskState::asScanned:
                sound.append(m);
                going.append(now);
                break;
            }
        }
        // A group with nothing to send must not enter keepersByGroup: checkSend() demands a sound
        // keeper for every entry there and would refuse the whole move over it.
        if (sound.isEmpty())
            continue;
        if (hasSoundKeeper(group.keepers, going)) {
            plan.ready.append(sound);
            // groupOfReady runs parallel to ready and holds indexes into keepersByGroup, whose
            // size before the append below is the new group's index. A first group with two copies
            // and a second with one give 0, 0, 1.
            plan.groupOfReady.append(QList<qsizetype>(sound.size(), plan.keepersByGroup.size()));
            plan.keepersByGroup.append(group.keepers);
        } else {
            plan.changed.append(sound);
        }
    }
    return plan;
}

void DuplicateReview::plan(std::function<void(TrashPlan)> done)
{
    // The marked groups are collected here, on the main thread, while the closure is made; the
    // pool works on that snapshot and not on the model.
    Mailbox::runThenPost<TrashPlan>(workPool(), m_mailbox,
                                    [groups = markedGroups()] { return makePlan(groups); }, std::move(done));
}

DuplicateReview::SendCheck DuplicateReview::checkSend(const TrashPlan& plan)
{
    // Looks at the disk again, because time may have passed since the plan was made. A copy that
    // changed meanwhile is merely left out, but one group without a sound keeper refuses
    // everything.
    SendCheck check;
    QList<FileIdentity> going;
    for (qsizetype i = 0; i < plan.ready.size(); ++i) {
        const ScannedFile& file = plan.ready.at(i);
        FileIdentity now;
        if (stateOf(file, &now) != DiskState::asScanned)
            continue;
        check.paths.append(file.entry.path);
        // Gathered over all groups, where makePlan() compares within one group, so no keeper may
        // be the same file as any copy being sent.
        going.append(now);
        // A copy whose group is unknown has no keeper to rely on: its guard lets nothing go.
        const qsizetype group = plan.groupOfReady.value(i, -1);
        check.guards.insert(file.entry.path, std::make_shared<KeeperGuard>(file, plan.keepersByGroup.value(group)));
    }
    // Covers every group of the plan, even one whose copies were all left out above. With two
    // groups and three paths, a lost keeper in the second leaves no path to send for the first
    // either.
    for (const QList<ScannedFile>& keepers : plan.keepersByGroup) {
        if (!hasSoundKeeper(keepers, going)) {
            check.refused = true;
            check.paths.clear();
            check.guards.clear();
            return check;
        }
    }
    return check;
}

void DuplicateReview::send(const TrashPlan& plan, std::function<void(std::optional<QUuid>)> done)
{
    // The refusal of an earlier attempt must not stay on show beside the new one.
    if (m_sendRefusal) {
        m_sendRefusal.reset();
        Q_EMIT outcomeChanged();
    }
    // Here done is called before send() returns; otherwise it is called later, from submit().
    if (plan.ready.isEmpty()) {
        done(std::nullopt);
        return;
    }
    Mailbox::runThenPost<SendCheck>(workPool(), m_mailbox, [plan] { return checkSend(plan); },
                                    [this, done = std::move(done)](SendCheck check) { submit(check, done); });
}

void DuplicateReview::submit(const SendCheck& check, const std::function<void(std::optional<QUuid>)>& done)
{
    if (check.refused) {
        m_sendRefusal = refusalText();
        Q_EMIT outcomeChanged();
        done(std::nullopt);
        return;
    }
    // Past this point the previous outcome is gone; a refused move, which returns above, leaves it
    // standing.
    m_lastFailures.clear();
    m_reclaimed = 0;
    std::optional<QUuid> job;
    // If every copy changed since the plan, there is nothing to submit: done gets no job, and no
    // refusal is set.
    if (!check.paths.isEmpty())
        job = m_env.queue().submit(FileOperationKind::trash, check.paths, std::nullopt, {}, check.guards);
    // Remembered so that followHistory() skips the job, whose outcome harvest() takes in.
    if (job)
        m_ownJobs.insert(*job);
    // Kept for harvest(), which checks these paths on the disk if the job can no longer be found.
    // Set before setPendingJob() so that its signal finds both in step.
    m_pendingPaths = job ? check.paths : QStringList();
    setPendingJob(job);
    Q_EMIT outcomeChanged();
    done(job);
}

void DuplicateReview::setPendingJob(std::optional<QUuid> job)
{
    if (m_pendingJob == job)
        return;
    m_pendingJob = job;
    Q_EMIT outcomeChanged();
}

// Takes in the pending job's outcome and returns true once it has done so; false means no job is
// pending or it still runs. It looks among the queue's jobs, then in its history, and last on the
// disk.
bool DuplicateReview::harvest()
{
    if (!m_pendingJob)
        return false;
    const QUuid id = *m_pendingJob;
    const FileOperationQueue& queue = m_env.queue();
    for (const OperationJob& job : queue.jobs()) {
        if (job.id != id)
            continue;
        if (!isDone(job.state))
            return false;
        // Cleared before absorb(), so a listener that calls harvest() again on the signal gets
        // false and the outcome is not counted twice.
        setPendingJob(std::nullopt);
        QStringList landed;
        for (const LandedPair& pair : job.landed)
            landed.append(pair.from);
        absorb(landed, job.failures);
        return true;
    }
    for (const OperationRecord& record : queue.history()) {
        if (record.id != id)
            continue;
        setPendingJob(std::nullopt);
        QStringList landed;
        for (const LandedPair& pair : record.landed)
            landed.append(pair.from);
        // The failure count becomes a single counted sentence here, where a job still in the queue
        // supplies its own failure texts.
        absorb(landed, record.failed < 1 ? QStringList() : QStringList{couldNotMove(record.failed)});
        return true;
    }
    // The job left the queue and its history (the history keeps only so many): what it did is
    // still on the disk. A copy that is no longer at its path went; one still there was not moved.
    setPendingJob(std::nullopt);
    QStringList landed;
    qint64 stayed = 0;
    // Of three paths, two missing and one still present give two landed copies and one failure
    // sentence for the third.
    for (const QString& path : std::exchange(m_pendingPaths, {})) {
        if (isMissing(path))
            landed.append(path);
        else
            ++stayed;
    }
    absorb(landed, stayed < 1 ? QStringList() : QStringList{couldNotMove(stayed)});
    return true;
}

// The common end of all of harvest()'s routes: books the freed bytes, stores the outcome for
// takeOutcome() and takes the copies out of the review.
void DuplicateReview::absorb(const QStringList& landed, const QStringList& failures)
{
    // A path reported twice must add its bytes only once.
    const QSet<QString> distinct(landed.cbegin(), landed.cend());
    const QDateTime on = m_env.now();
    qint64 freed = 0;
    for (const QString& path : distinct) {
        // A path without a known size counts as 0: it is withdrawn all the same but frees nothing
        // and gets no entry in m_freed.
        const qint64 bytes = m_byPath.value(path, 0);
        freed += bytes;
        // Size and moment are kept so that followHistory() can later take back exactly this amount
        // for exactly this moment.
        if (bytes > 0)
            m_freed.insert(path, Freed{bytes, on});
    }
    m_reclaimed = freed;
    if (m_reclaimed > 0 && onFreed)
        onFreed(m_reclaimed, on);
    m_lastFailures = failures;
    m_outcomeUnread = true;
    Q_EMIT outcomeChanged();
    // Comes last, because the sizes above are read from m_byPath before the rows are rebuilt.
    withdraw(distinct);
}

void DuplicateReview::withdraw(const QSet<QString>& paths)
{
    if (paths.isEmpty())
        return;
    // The scanner's groups stay as they are; a path is only noted as withdrawn. That lets
    // scanned() still find the copy and takeBack() restore it by removing the note.
    m_withdrawn.unite(paths);
    setMarked(m_marked - paths);
    rebuild(scanner().groups());
    if (onWithdraw)
        onWithdraw();
}

// Searches the scanner's groups and not the review's rows, so it finds withdrawn copies too. The
// second value is the group's id, which returnedAs() compares with the content digest.
std::optional<QPair<ScannedFile, QString>> DuplicateReview::scanned(const QString& path) const
{
    for (const DuplicateGroup& group : scanner().groups())
        for (qsizetype i = 0; i < group.entries.size(); ++i)
            if (group.entries.at(i).path == path)
                return QPair<ScannedFile, QString>{ScannedFile{group.entries.at(i), group.seenAt(i)}, group.id};
    return std::nullopt;
}

// Applies jobs that reached the queue's history since the last call, such as an undo, to the freed
// figures and to the rows. Copies that left are withdrawn at once; those that came back are first
// verified on the work pool.
void DuplicateReview::followHistory()
{
    const QList<OperationRecord>& history = m_env.queue().history();
    qsizetype fresh = 0;
    // The history has its newest record first, so this counts the records ahead of the last one
    // seen. With D, C, B, A and B seen last, fresh is 2, and C is handled before D. If the seen
    // record is no longer in the list, everything counts as new.
    while (fresh < history.size() && (!m_historySeen || history.at(fresh).id != *m_historySeen))
        ++fresh;
    if (fresh == 0)
        return;
    m_historySeen = history.first().id;
    QSet<QString> gone;
    QHash<QString, QPair<ScannedFile, QString>> back;
    // Freed bytes in use again (a copy put back) and freed again (taken away once more), per moment.
    QMap<QDateTime, qint64> givenBack, freedAgain;
    for (qsizetype i = fresh - 1; i >= 0; --i) {   // the oldest first
        const OperationRecord& record = history.at(i);
        if (m_ownJobs.contains(record.id))
            continue;   // harvested as the review's own outcome
        // Only these kinds are taken to empty the source path; for any other kind, just the place
        // a file landed matters.
        const bool takesAway = record.kind == FileOperationKind::trash || record.kind == FileOperationKind::move
                               || record.kind == FileOperationKind::rename;
        for (const LandedPair& pair : record.landed) {
            // An entry moves between m_freed and m_givenBack, so its bytes are counted once per
            // change. A 500-byte copy freed at moment T and put back adds 500 to givenBack under
            // T; taken away again, it adds 500 to freedAgain, still under T and not the later
            // time.
            if (const auto freed = m_freed.constFind(pair.to); freed != m_freed.constEnd()) {
                givenBack[freed->on] += freed->bytes;
                m_givenBack.insert(pair.to, m_freed.take(pair.to));
            } else if (const auto kept = m_givenBack.constFind(pair.from); takesAway && kept != m_givenBack.constEnd()) {
                freedAgain[kept->on] += kept->bytes;
                m_freed.insert(pair.from, m_givenBack.take(pair.from));
            }
            // Also covers a copy that an earlier record of this batch brought back: the later
            // record wins, so it leaves back again.
            if (takesAway && (m_byPath.contains(pair.from) || back.contains(pair.from))) {
                gone.insert(pair.from);
                back.remove(pair.from);
            }
            if (m_withdrawn.contains(pair.to))
                if (const auto file = scanned(pair.to)) {
                    gone.remove(pair.to);
                    back.insert(pair.to, *file);
                }
        }
    }
    // One call per moment, with the bytes of all copies that share it added up.
    for (auto it = givenBack.cbegin(); it != givenBack.cend() && onGivenBack; ++it)
        onGivenBack(it.value(), it.key());
    for (auto it = freedAgain.cbegin(); it != freedAgain.cend() && onFreed; ++it)
        onFreed(it.value(), it.key());
    withdraw(gone);
    if (back.isEmpty())
        return;
    // Remembered because hashing takes time; takeBack() uses it to notice that another result
    // arrived in between.
    const std::optional<Instant> builtAt = m_builtFrom ? m_builtFrom->finishedAt : std::nullopt;
    Mailbox::runThenPost<QList<ScannedFile>>(
        workPool(), m_mailbox,
        [files = back.values()] {
            QList<ScannedFile> returned;
            for (auto [file, content] : files)
                if (const std::optional<FileIdentity> now = returnedAs(file, content)) {
                    // The file on disk now may have another identity than at the scan, so later
                    // checks need the one just read.
                    file.seen = *now;
                    returned.append(file);
                }
            return returned;
        },
        [this, builtAt](QList<ScannedFile> returned) { takeBack(returned, builtAt); });
}

// Judges a returned file by its content: the digest must equal the group's id and the size must
// match. Unlike stateOf(), it does not ask for the modification time or identity seen at the scan.
std::optional<FileIdentity> DuplicateReview::returnedAs(const ScannedFile& file, const QString& content)
{
    FileIdentity now;
    if (ContentMatcher::digest(file.entry.path, &now) != content || now.size != file.entry.bytes)
        return std::nullopt;
    return now;
}

void DuplicateReview::takeBack(const QList<ScannedFile>& returned, std::optional<Instant> builtAt)
{
    // A newer scan result replaced the one the copies were moved from: it saw the disk as it is.
    const std::optional<Instant> now = m_builtFrom ? m_builtFrom->finishedAt : std::nullopt;
    if (now != builtAt)
        return;
    bool any = false;
    // A path that is no longer withdrawn is passed over, so a second delivery for the same copy
    // changes nothing; without any real return there is no rebuild and no signal.
    for (const ScannedFile& file : returned)
        if (m_withdrawn.remove(file.entry.path)) {
            m_reseen.insert(file.entry.path, file.seen);
            any = true;
        }
    if (!any)
        return;
    rebuild(scanner().groups());
    if (onWithdraw)
        onWithdraw();
    Q_EMIT copiesReturned();
}

// Hands out each outcome once: after the first call it answers empty until absorb() stores the
// next one.
std::optional<DuplicateReview::Outcome> DuplicateReview::takeOutcome()
{
    if (!m_outcomeUnread)
        return std::nullopt;
    m_outcomeUnread = false;
    return Outcome{m_reclaimed, m_lastFailures};
}

} // namespace qm
