/*
 * Runs a real queue on a temporary folder and checks what it leaves behind: files on disk, the
 * job's state and landed paths, the history, the notice and the broadcasts. A test submits work,
 * waits with finish or settle because steps run on a worker thread, and only then looks at the
 * results. Where timing matters, the environment's perform function is wrapped so that a pause, a
 * cancel or a competing file arrives at a chosen point of a step. Names that are not UTF-8 are
 * created and checked through their raw bytes.
 */
#include "QueueFixture.h"

#include "Core/Operations/StepActions.h"
#include "Platform/NativePath.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

using namespace qm;
using qmtest::QueueFixture;

TEST(QueueJobs, MoveIntoAFolderHoldingTheNameLandsUnderName2AndKeepsBoth)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("src/Report.pdf"), "moved bytes"));
    ASSERT_TRUE(qmtest::writeFile(f.path("dst/Report.pdf"), "original bytes"));
    const auto id = f.queue->submit(FileOperationKind::move, {f.path("src/Report.pdf")}, f.path("dst"));
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(f.job(id)->state, OperationState::finished);
    EXPECT_EQ(QueueFixture::read(f.path("dst/Report.pdf")), "original bytes");
    EXPECT_EQ(QueueFixture::read(f.path("dst/Report 2.pdf")), "moved bytes");
    EXPECT_FALSE(QueueFixture::exists(f.path("src/Report.pdf")));
    // The landed pair carries the name the item really got, not the one it would have had in an
    // empty folder. Anything that follows the item later, such as undo, depends on that.
    EXPECT_EQ(f.job(id)->landed, (QList<LandedPair>{{f.path("src/Report.pdf"), f.path("dst/Report 2.pdf")}}));
}

namespace {

// Wraps the real step work; `onProgress` runs on the worker thread the first time a step reports
// copied bytes, with the step and its token.
FileOperationQueue::Environment hookedEnv(std::function<void(const OperationStep&, const CancelToken&)> onProgress)
{
    // The callback is captured by value because the returned environment outlives this call. A
    // zero interval is set so that progress reports are not spaced out in time.
    auto env = QueueFixture::standardEnv();
    env.progressInterval = std::chrono::milliseconds(0);
    env.perform = [onProgress](FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                               const std::function<void(std::int64_t)>& progress) {
        // The flag belongs to a single perform call, so the hook fires once for each step that
        // reports bytes and not once for the whole job. A step that reports none never triggers
        // it.
        bool first = true;
        return StepActions::perform(kind, step, cancel, [&](std::int64_t bytes) {
            if (first) {
                first = false;
                // The hook runs before the report is passed on, so what it does is in place before
                // the queue hears of the first bytes. The copy itself waits until the hook
                // returns.
                onProgress(step, cancel);
            }
            progress(bytes);
        });
    };
    return env;
}

// The bytes are reproducible and differ from block to block. As 131 * 4096 is a multiple of 256,
// the first term alone would repeat every 4096 bytes; i / 4096 shifts each block by one, so byte 0
// is 0 and byte 4096 is 1. Swapped or repeated neighbouring blocks then fail the comparison.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4096) & 0xff);
    return bytes;
}

} // namespace

TEST(QueueJobs, ANameTakenWhileTheCopyRunsIsNotOverwritten)
{
    // Another program creates the destination name after the copy chose it.
    QString intruderAt;
    // intruderAt is declared before the fixture because the hook writes to it from the worker
    // thread by reference. Locals are destroyed in reverse order, so it outlives the queue.
    QueueFixture f(hookedEnv([&](const OperationStep& step, const CancelToken&) {
        intruderAt = *step.destination;
        qmtest::writeFile(intruderAt, "intruder");
    }));
    ASSERT_TRUE(qmtest::writeFile(f.path("src/big.bin"), pattern(3 << 20)));
    QDir().mkpath(f.path("dst"));
    const auto id = f.queue->submit(FileOperationKind::copy, {f.path("src/big.bin")}, f.path("dst"));
    ASSERT_TRUE(f.finish(id));
    // This confirms that the hook ran and that the copy had first chosen the plain name. Without
    // it the test could pass with no collision at all.
    EXPECT_EQ(intruderAt, f.path("dst/big.bin"));
    EXPECT_EQ(QueueFixture::read(f.path("dst/big.bin")), "intruder");
    // The finished copy has to settle for the next free name, complete and with the other
    // program's file untouched.
    EXPECT_EQ(QueueFixture::read(f.path("dst/big 2.bin")), pattern(3 << 20));
    EXPECT_EQ(QueueFixture::names(f.path("dst")), (QStringList{"big 2.bin", "big.bin"})) << "no temporary left";
}

TEST(QueueJobs, CancellingACopyLeavesNothingPartialAndKeepsEarlierItems)
{
    // The cancel is tied to the folder's step, so first.bin has been copied in full by then and
    // must survive.
    QueueFixture f(hookedEnv([](const OperationStep& step, const CancelToken& cancel) {
        if (step.source.endsWith(QStringLiteral("tree")))
            cancel->cancel(); // the user cancels while the folder copies
    }));
    ASSERT_TRUE(qmtest::writeFile(f.path("src/first.bin"), pattern(1000)));
    // Four files of 12 MiB give the folder 48 MiB, so that it is still being copied when the
    // cancel arrives with the first progress report.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(qmtest::writeFile(f.path(QStringLiteral("src/tree/f%1.bin").arg(i)), pattern(12 << 20)));
    QDir().mkpath(f.path("dst"));
    const auto id = f.queue->submit(FileOperationKind::copy, {f.path("src/first.bin"), f.path("src/tree")}, f.path("dst"));
    ASSERT_TRUE(f.finish(id));
    const OperationJob* job = f.job(id);
    EXPECT_EQ(job->state, OperationState::cancelled);
    EXPECT_EQ(job->completed, 1);
    // The half-copied folder must be gone as a whole, including files inside it that were already
    // complete, since the step is the unit that is kept or dropped.
    EXPECT_EQ(QueueFixture::names(f.path("dst")), QStringList{"first.bin"});
    ASSERT_FALSE(f.queue->history().isEmpty());
    EXPECT_EQ(f.queue->history().first().landed.size(), 1) << "what was done stays undoable";
    EXPECT_TRUE(f.queue->history().first().cancelled);
    EXPECT_EQ(f.queue->history().first().summary(), QStringLiteral("Cancelled \u00b7 1 item kept in dst"))
        << "not a success line";
    EXPECT_FALSE(f.queue->notice().has_value());
}

TEST(QueueJobs, AFolderIntoItselfIsRefusedAndTheOtherItemsGo)
{
    QueueFixture f;
    QDir().mkpath(f.path("Photos/sub"));
    ASSERT_TRUE(qmtest::writeFile(f.path("loose.txt"), "x"));
    // submit sorts the three sources before anything runs: Photos is refused with a reason, the
    // missing path is left out without one, and only loose.txt becomes a step. The notice can
    // therefore be read before the job has ended.
    const auto id = f.queue->submit(FileOperationKind::move, {f.path("Photos"), f.path("loose.txt"), f.path("missing")},
                                    f.path("Photos/sub"));
    ASSERT_TRUE(f.queue->notice().has_value());
    EXPECT_EQ(f.queue->notice()->title, QStringLiteral("Some files were not changed"));
    EXPECT_EQ(f.queue->notice()->reasons, QStringList{QStringLiteral("\u201cPhotos\u201d cannot be put inside itself.")});
    ASSERT_TRUE(f.finish(id));
    EXPECT_TRUE(QueueFixture::exists(f.path("Photos/sub/loose.txt")));

    // The notice stays until it is cleared, so each check below starts by removing the one before.
    // Otherwise an old notice would satisfy the next assertion.
    f.queue->clearNotice();
    EXPECT_FALSE(f.queue->submit(FileOperationKind::copy, {f.path("Photos")}, f.path("Photos")).has_value());
    EXPECT_TRUE(f.queue->notice().has_value()) << "the notice comes even when no step is left";
    f.queue->clearNotice();
    // A source that does not exist leaves no step and so no job, and unlike a refused folder it
    // raises no notice.
    EXPECT_FALSE(f.queue->submit(FileOperationKind::copy, {f.path("gone")}, f.path("Photos")).has_value());
    EXPECT_FALSE(f.queue->notice().has_value());
}

TEST(QueueJobs, CopiesKeepModesTimesAndLinks)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("src/tree/tool"), "#!/bin/sh\n"));
    const QByteArray tool = QFile::encodeName(f.path("src/tree/tool"));
    // The mode is 0755 plus the setuid and setgid bits, so the check on the copy can tell kept
    // permissions from dropped special bits.
    ASSERT_EQ(::chmod(tool.constData(), 06755), 0);
    // The first entry is the access time and the second the modification time. The 500 nanoseconds
    // show whether the copy keeps the fraction of a second. They are set after the content is
    // written, because writing would update them.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tool.constData(), times, 0), 0);
    ASSERT_EQ(::symlink("tool", QFile::encodeName(f.path("src/tree/link")).constData()), 0);
    ASSERT_EQ(::symlink("/nowhere", QFile::encodeName(f.path("src/tree/dangling")).constData()), 0);
    // A name that is not UTF-8 is copied byte for byte.
    const QByteArray oddName = QFile::encodeName(f.path("src/tree/")) + QByteArray("caf\xe9.txt");
    const int odd = ::open(oddName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(odd, 0);
    ASSERT_EQ(::write(odd, "latin", 5), 5);
    ::close(odd);
    // 0750 differs from the mode a new folder commonly gets, so a copy that merely created the
    // folder would not match.
    ASSERT_EQ(::chmod(QFile::encodeName(f.path("src/tree")).constData(), 0750), 0);
    QDir().mkpath(f.path("dst"));
    const auto id = f.queue->submit(FileOperationKind::copy, {f.path("src/tree")}, f.path("dst"));
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(f.job(id)->state, OperationState::finished);

    struct stat st;
    // lstat looks at the entry itself, so a link that had been replaced by a copy of its target
    // would show up in the checks below.
    ASSERT_EQ(::lstat(QFile::encodeName(f.path("dst/tree/tool")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "setuid and setgid are dropped";
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500);
    ASSERT_EQ(::lstat(QFile::encodeName(f.path("dst/tree/link")).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The link holds the relative text "tool", which resolves next to wherever the link lies. A
    // copy that rewrote it to an absolute path would still point into src.
    EXPECT_EQ(QFile::symLinkTarget(f.path("dst/tree/link")), f.path("dst/tree/tool"));
    EXPECT_EQ(QFile::symLinkTarget(f.path("dst/tree/dangling")), QStringLiteral("/nowhere"));
    ASSERT_EQ(::lstat(QFile::encodeName(f.path("dst/tree")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    const QByteArray oddCopy = QFile::encodeName(f.path("dst/tree/")) + QByteArray("caf\xe9.txt");
    ASSERT_EQ(::lstat(oddCopy.constData(), &st), 0);
    EXPECT_EQ(st.st_size, 5);
    // Qt cannot name these files to remove them with the sandbox.
    ::unlink(oddCopy.constData());
    ::unlink(oddName.constData());
}

TEST(QueueJobs, FailedStepsGoOnAndRaiseTheNotice)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("a"), "a"));
    ASSERT_TRUE(qmtest::writeFile(f.path("c"), "c"));
    // The middle item vanishes after submission.
    ASSERT_TRUE(qmtest::writeFile(f.path("b"), "b"));
    // The pause is set while the queue is idle. The submit below has to lift it, or the job would
    // never start and finish would time out.
    f.queue->setPaused(true);
    QDir().mkpath(f.path("dst"));
    const auto id = f.queue->submit(FileOperationKind::move, {f.path("a"), f.path("b"), f.path("c")}, f.path("dst"));
    EXPECT_FALSE(f.queue->isPaused()) << "work submitted to an idle paused queue runs";
    // The file goes only after submit has accepted it, so the step itself fails when it runs.
    // Removed earlier, it would have been left out at submission and no failure would be recorded.
    QFile::remove(f.path("b"));
    ASSERT_TRUE(f.finish(id));
    const OperationJob* job = f.job(id);
    // A job with at least one success ends as finished and lists its failures beside it: two
    // moved, one failed. The single-item job further down has no success at all and ends as
    // failed.
    EXPECT_EQ(job->state, OperationState::finished);
    EXPECT_EQ(job->completed, 2);
    ASSERT_EQ(job->failures.size(), 1);
    EXPECT_TRUE(job->failures.first().startsWith(QStringLiteral("b: "))) << job->failures.first().toStdString();
    ASSERT_TRUE(f.queue->notice().has_value());
    EXPECT_EQ(f.queue->notice()->reasons, job->failures);

    // The same loss with only one item, to reach the state where nothing succeeded.
    ASSERT_TRUE(qmtest::writeFile(f.path("d"), "d"));
    const auto lone = f.queue->submit(FileOperationKind::move, {f.path("d")}, f.path("dst"));
    QFile::remove(f.path("d"));
    ASSERT_TRUE(f.finish(lone));
    EXPECT_EQ(f.job(lone)->state, OperationState::failed);
}

TEST(QueueJobs, JobsRunInOrderAndPauseHoldsBetweenSteps)
{
    // The user pauses while the first step of the first job works.
    FileOperationQueue* queue = nullptr;
    auto env = QueueFixture::standardEnv();
    // The counter is raised on the worker thread and read on the test's thread, so it has to be
    // atomic.
    std::atomic<int> performed{0};
    env.perform = [&queue, &performed](FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                                       const std::function<void(std::int64_t)>& progress) {
        ++performed;
        // The blocking call holds the worker until the queue's own thread has set the pause, so
        // the pause is certain to be in force before the first step ends. It works only because
        // perform runs on another thread; from the queue's thread the call would deadlock.
        if (step.source.endsWith(QStringLiteral("f0")))
            QMetaObject::invokeMethod(queue, [&queue] { queue->setPaused(true); }, Qt::BlockingQueuedConnection);
        return StepActions::perform(kind, step, cancel, progress);
    };
    QueueFixture f(env);
    // The environment has to exist before the queue it is given to, so the hook holds a reference
    // to this pointer and it is filled in here. This must happen before the first submit, when
    // perform can first be called.
    queue = f.queue.get();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(qmtest::writeFile(f.path(QStringLiteral("s/f%1").arg(i)), "x"));
    QDir().mkpath(f.path("d"));
    const auto first = f.queue->submit(FileOperationKind::copy, {f.path("s/f0"), f.path("s/f1")}, f.path("d"));
    const auto second = f.queue->submit(FileOperationKind::copy, {f.path("s/f2")}, f.path("d"));
    // submit only puts the job in line; even the first job has not started when the call returns.
    EXPECT_EQ(f.job(first)->state, OperationState::waiting);
    // The step under way finishes and the next one is held, never handed to the worker.
    ASSERT_TRUE(qmtest::waitUntil([&] { return f.job(first)->completed == 1 && f.queue->holdsAStep(); }));
    // One call means that f1 never reached perform. A completed count of 1 alone could not tell a
    // held step from one already under way.
    EXPECT_EQ(performed.load(), 1);
    EXPECT_EQ(f.job(first)->state, OperationState::running) << "a paused job keeps the running state";
    EXPECT_EQ(f.job(first)->completed, 1) << "the step under way finished, the next did not start";
    EXPECT_EQ(f.job(second)->state, OperationState::waiting);
    f.queue->resume();
    ASSERT_TRUE(f.finish(second));
    EXPECT_EQ(f.job(first)->completed, 2);
    // The first job must have ended before the second started, so two jobs never overlap even
    // after a pause.
    EXPECT_LE(*f.job(first)->finishedAt, *f.job(second)->startedAt);
}

TEST(QueueJobs, CancellingAPausedJobEndsItBeforeItsNextStep)
{
    FileOperationQueue* queue = nullptr;
    auto env = QueueFixture::standardEnv();
    env.perform = [&queue](FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                           const std::function<void(std::int64_t)>& progress) {
        // As in the test above, the pause is set from inside the first step, so the job is left
        // holding f1 when f0 has moved.
        if (step.source.endsWith(QStringLiteral("f0")))
            QMetaObject::invokeMethod(queue, [&queue] { queue->setPaused(true); }, Qt::BlockingQueuedConnection);
        return StepActions::perform(kind, step, cancel, progress);
    };
    QueueFixture f(env);
    queue = f.queue.get();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(qmtest::writeFile(f.path(QStringLiteral("s/f%1").arg(i)), "x"));
    QDir().mkpath(f.path("d"));
    const auto id = f.queue->submit(FileOperationKind::move, {f.path("s/f0"), f.path("s/f1")}, f.path("d"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return f.job(id)->completed == 1; }));
    f.queue->cancel(*id);
    // There is no wait between cancel and this check: with no step under way, the job ends within
    // the call. Had a step been running, the end would have to wait for it.
    EXPECT_EQ(f.job(id)->state, OperationState::cancelled);
    EXPECT_TRUE(QueueFixture::exists(f.path("s/f1")));
    // The item moved before the cancel stays in the history, so it can still be undone.
    EXPECT_EQ(f.queue->history().first().landed.size(), 1);
}

TEST(QueueBroadcastOrder, AMovePostsItsRelocationBeforeItsChangedPaths)
{
    QueueFixture f;
    // The log must be observing before the first submit, or the early broadcasts would be missed.
    qmtest::BroadcastLog log;
    ASSERT_TRUE(qmtest::writeFile(f.path("s/item"), "x"));
    QDir().mkpath(f.path("d"));
    const auto id = f.queue->submit(FileOperationKind::move, {f.path("s/item")}, f.path("d"));
    ASSERT_TRUE(f.finish(id));
    // Stores have to learn the new path first. A listener that reacts to the changed paths would
    // otherwise look up an item under its old place.
    EXPECT_EQ(log.order, (QStringList{"pathsRelocated", "fileOperationsChangedPaths"}));
    const auto relocation = PathRelocation::fromUserInfo(log.infos.first());
    ASSERT_TRUE(relocation.has_value());
    EXPECT_EQ(relocation->relocated(f.path("s/item")), f.path("d/item"));
    const QStringList paths = log.infos.last().value(QStringLiteral("paths")).toStringList();
    // The list begins with the source and its folder, then the destination and its folder. Only
    // these four are compared, so further entries may follow.
    EXPECT_EQ(paths.mid(0, 4), (QStringList{f.path("s/item"), f.path("s"), f.path("d/item"), f.path("d")}));

    log.order.clear();
    f.queue->setPaused(true);
    ASSERT_TRUE(qmtest::writeFile(f.path("s/busy"), "x"));
    ASSERT_TRUE(qmtest::writeFile(f.path("s/other"), "x"));
    // The queue is idle at this point, so this submit lifts the pause set above. It is set again
    // right after, which keeps the blocker from running while the second job is queued behind it
    // and cancelled.
    const auto blocker = f.queue->submit(FileOperationKind::move, {f.path("s/busy")}, f.path("d"));
    f.queue->setPaused(true);
    const auto waiting = f.queue->submit(FileOperationKind::move, {f.path("s/other")}, f.path("d"));
    f.queue->cancel(*waiting);
    EXPECT_EQ(f.job(waiting)->state, OperationState::cancelled);
    // A job cancelled while waiting never gets a start time. It did no work, so it has nothing to
    // announce either.
    EXPECT_FALSE(f.job(waiting)->startedAt.has_value());
    f.queue->resume();
    ASSERT_TRUE(f.finish(blocker));
    // finish only waits for the blocker's job; settle also waits until the queue has nothing
    // active left, so that a late broadcast is not missed by the comparison below.
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(qmtest::drainGlobalPool()); // every queued broadcast delivered
    EXPECT_EQ(log.order, (QStringList{"pathsRelocated", "fileOperationsChangedPaths"})) << "only the blocker posts";
    EXPECT_TRUE(QueueFixture::exists(f.path("s/other")));
    EXPECT_EQ(f.queue->history().first().id, *blocker);
}

TEST(QueueJobs, ACancelDuringTheLastMoveStepLetsTheJobEndNormally)
{
    FileOperationQueue* queue = nullptr;
    std::optional<QUuid> id;
    auto env = QueueFixture::standardEnv();
    // The wrapper refers to id before it has a value. The cancel runs on the queue's thread, which
    // is also the one that calls submit, so it can only be handled once submit has returned and id
    // is assigned.
    env.perform = [&](FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                      const std::function<void(std::int64_t)>& progress) {
        if (step.source.endsWith(QStringLiteral("last")))
            QMetaObject::invokeMethod(queue, [&] { queue->cancel(*id); }, Qt::BlockingQueuedConnection);
        return StepActions::perform(kind, step, cancel, progress);
    };
    QueueFixture f(env);
    queue = f.queue.get();
    ASSERT_TRUE(qmtest::writeFile(f.path("s/first"), "1"));
    ASSERT_TRUE(qmtest::writeFile(f.path("s/last"), "2"));
    QDir().mkpath(f.path("d"));
    id = f.queue->submit(FileOperationKind::move, {f.path("s/first"), f.path("s/last")}, f.path("d"));
    ASSERT_TRUE(f.finish(id));
    // The cancel arrives just before the last move is performed, and the move still completes.
    // With every step done there is nothing left to drop, so the job counts as finished and not as
    // cancelled.
    EXPECT_EQ(f.job(id)->state, OperationState::finished);
    EXPECT_EQ(f.job(id)->completed, 2);
    EXPECT_EQ(QueueFixture::names(f.path("d")), (QStringList{"first", "last"}));
}

TEST(QueueJobs, ItemsWhoseNamesAreNotUTF8AreMovedTrashedAndPutBack)
{
    QueueFixture f;
    QDir().mkpath(f.path("src"));
    QDir().mkpath(f.path("dst"));
    // A lone 0xe9 is not valid UTF-8. The path is put together in bytes and then decoded with
    // NativePath, whose result encodes back to the same bytes.
    const QByteArray bytes = NativePath::encode(f.path("src/")) + QByteArray("caf\xe9");
    ASSERT_EQ(::mkdir(bytes.constData(), 0755), 0);
    const QString odd = NativePath::decode(bytes);
    const QString oddInDst = NativePath::decode(NativePath::encode(f.path("dst/")) + QByteArray("caf\xe9"));

    const auto moved = f.queue->submit(FileOperationKind::move, {odd}, f.path("dst"));
    ASSERT_TRUE(f.finish(moved));
    EXPECT_EQ(f.job(moved)->state, OperationState::finished) << f.job(moved)->failures.join('\n').toStdString();
    // The check goes through the raw bytes. Asking Qt's file classes would look for a differently
    // encoded name and could miss the item.
    EXPECT_EQ(::access(NativePath::encode(oddInDst).constData(), F_OK), 0);

    const auto trashed = f.queue->submit(FileOperationKind::trash, {oddInDst});
    ASSERT_TRUE(f.finish(trashed));
    EXPECT_EQ(f.job(trashed)->state, OperationState::finished) << f.job(trashed)->failures.join('\n').toStdString();
    EXPECT_NE(::access(NativePath::encode(oddInDst).constData(), F_OK), 0);
    // Undo also works in the background. settle watches the list of running undos as well as the
    // active jobs, so the folder is back when it returns.
    f.queue->undo(*trashed);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(::access(NativePath::encode(oddInDst).constData(), F_OK), 0) << "put back under its own bytes";
    ::rmdir(NativePath::encode(oddInDst).constData());
}

namespace {

// Paths built from raw bytes under the fixture's root, as a listing hands them out.
struct OddNames {
    // Only a reference is held, so the fixture has to outlive this helper.
    const QueueFixture& f;
    QString at(const QString& folder, const QByteArray& name) const
    {
        // The parts are joined as bytes and decoded once at the end. Joining strings would first
        // need the odd name as text, which its bytes do not directly give.
        return NativePath::decode(NativePath::encode(f.path(folder)) + '/' + name);
    }
    static bool write(const QString& path, const QByteArray& bytes)
    {
        const int fd = ::open(NativePath::encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write counts as failure: the number of bytes written must equal the size asked
        // for. When open fails, write is not called.
        const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (fd >= 0)
            ::close(fd);
        return ok;
    }
    static QByteArray read(const QString& path)
    {
        const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_CLOEXEC);
        QByteArray out;
        char buffer[256];
        ssize_t n = 0;
        // The loop ends at end of file (0) or on an error (-1). A file that cannot be opened gives
        // an empty result, so comparing with expected content fails instead of crashing.
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        if (fd >= 0)
            ::close(fd);
        return out;
    }
    static bool exists(const QString& path)
    {
        struct stat st;
        // lstat does not follow links, so a link with a missing target still counts as existing.
        return ::lstat(NativePath::encode(path).constData(), &st) == 0;
    }
};

} // namespace

TEST(QueueJobs, FilesWhoseNamesAreNotUTF8AreCopiedMovedAndRenamedUnderTheirOwnBytes)
{
    QueueFixture f;
    const OddNames odd{f};
    ASSERT_TRUE(QDir().mkpath(f.path("src")));
    ASSERT_TRUE(QDir().mkpath(f.path("dst")));
    const QString file = odd.at("src", "r\xe9sum\xe9.txt");
    ASSERT_TRUE(OddNames::write(file, "file bytes"));
    const QString folder = odd.at("src", "fold\xff");
    ASSERT_EQ(::mkdir(NativePath::encode(folder).constData(), 0755), 0);
    // The inner name is odd as well, so the bytes have to survive both in the path leading to the
    // item and in the names found while copying the folder.
    const QString inner = NativePath::decode(NativePath::encode(folder) + "/in\xfe");
    ASSERT_TRUE(OddNames::write(inner, "inner bytes"));

    struct Case {
        const char* what;
        FileOperationKind kind;
        QString source;
        QString folder;
        QString landsAt;        // where the item lies afterwards
        QString checkFile;      // a file whose bytes are checked there
        QByteArray bytes;
        bool sourceStays;
    };
    const QString dstFile = odd.at("dst", "r\xe9sum\xe9.txt");
    // The cases run in order on one fixture. The first leaves a copy in dst under the file's own
    // name, which is why the move in the third finds it taken and lands under the number 2. Moving
    // or removing a case changes what the later ones expect.
    const std::vector<Case> cases = {
        {"copy a file", FileOperationKind::copy, file, f.path("dst"), dstFile, dstFile, "file bytes", true},
        {"copy a folder holding an odd name", FileOperationKind::copy, folder, f.path("dst"), odd.at("dst", "fold\xff"),
         NativePath::decode(NativePath::encode(odd.at("dst", "fold\xff")) + "/in\xfe"), "inner bytes", true},
        {"move a file onto its own name: the numbered copy", FileOperationKind::move, file, f.path("dst"),
         odd.at("dst", "r\xe9sum\xe9 2.txt"), odd.at("dst", "r\xe9sum\xe9 2.txt"), "file bytes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto id = f.queue->submit(c.kind, {c.source}, c.folder);
        ASSERT_TRUE(f.finish(id));
        EXPECT_EQ(f.job(id)->state, OperationState::finished) << f.job(id)->failures.join('\n').toStdString();
        EXPECT_TRUE(OddNames::exists(c.landsAt));
        EXPECT_EQ(OddNames::read(c.checkFile), c.bytes);
        EXPECT_EQ(OddNames::exists(c.source), c.sourceStays);
        ASSERT_EQ(f.job(id)->landed.size(), 1);
        // The recorded target must equal the decoded form of the true bytes, as the undo below has
        // to find the file again from a path like this.
        EXPECT_EQ(f.job(id)->landed.first().to, c.landsAt);
    }

    // Renaming the odd file to a plain name and back again by undo.
    const QString moved = odd.at("dst", "r\xe9sum\xe9 2.txt");
    // This continues from the third case, whose moved file is the one renamed here.
    const auto renamed = f.queue->submitRename({{moved, QStringLiteral("plain.txt")}});
    ASSERT_TRUE(f.finish(renamed));
    EXPECT_EQ(f.job(renamed)->state, OperationState::finished) << f.job(renamed)->failures.join('\n').toStdString();
    EXPECT_EQ(OddNames::read(f.path("dst/plain.txt")), "file bytes");
    f.queue->undo(*renamed);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(OddNames::read(moved), "file bytes");
    EXPECT_FALSE(OddNames::exists(f.path("dst/plain.txt")));
}

// A folder "d\xff" beside (or without) the name it becomes through Qt's encoding, "d\xef\xbf\xbd":
// copies, moves and renames into it or of it land in it by its own bytes, the sibling is left as it
// was, and nothing else appears (a copy once made the sibling, or failed where it was a file).
TEST(QueueJobs, AFolderNamedInBytesThatAreNotUtf8IsTheOneThatTakesTheItem)
{
    enum class Sibling { none, file, folder };
    enum class Action { copy, move, renameInside, renameItself };
    // Each of the 3 * 4 = 12 combinations gets its own fixture, so a folder or sibling left by one
    // cannot influence the next.
    for (const Sibling sibling : {Sibling::none, Sibling::file, Sibling::folder}) {
        for (const Action action : {Action::copy, Action::move, Action::renameInside, Action::renameItself}) {
            SCOPED_TRACE(testing::Message() << "sibling " << int(sibling) << ", action " << int(action));
            QueueFixture f;
            const QByteArray dst = NativePath::encode(f.path("dst"));
            const QByteArray odd = dst + "/d\xff";
            // These three bytes are the UTF-8 form of the replacement character U+FFFD, which text
            // conversion puts in place of a byte it cannot decode. Both names can exist side by
            // side, and mixing them up sends the item to the wrong one.
            const QByteArray siblingPath = dst + "/d\xef\xbf\xbd";
            ASSERT_TRUE(qmtest::writeNativeFile(NativePath::encode(f.path("src/a.txt")), "moved bytes"));
            ASSERT_TRUE(qmtest::writeNativeFile(odd + "/inside.txt", "inside"));
            if (sibling == Sibling::file) {
                ASSERT_TRUE(qmtest::writeNativeFile(siblingPath, "sibling"));
            }
            if (sibling == Sibling::folder) {
                ASSERT_TRUE(qmtest::writeNativeFile(siblingPath + "/other.txt", "other"));
            }

            std::optional<QUuid> id;
            QByteArray landed;        // a file that must hold `bytes` afterwards
            QByteArray bytes;
            QByteArray top = "d\xff"; // the odd folder's name in dst afterwards
            // The first two actions use the odd folder as the destination, the third renames an
            // item inside it, and the last renames the folder itself, so there the top name
            // changes too and landed lies below the new one.
            switch (action) {
            case Action::copy:
            case Action::move:
                id = f.queue->submit(action == Action::copy ? FileOperationKind::copy : FileOperationKind::move,
                                     {f.path("src/a.txt")}, NativePath::decode(odd));
                landed = odd + "/a.txt";
                bytes = "moved bytes";
                break;
            case Action::renameInside:
                id = f.queue->submitRename({{NativePath::decode(odd + "/inside.txt"), QStringLiteral("renamed.txt")}});
                landed = odd + "/renamed.txt";
                bytes = "inside";
                break;
            case Action::renameItself:
                id = f.queue->submitRename({{NativePath::decode(odd), NativePath::decode("e\xfe")}});
                top = "e\xfe";
                landed = dst + "/e\xfe/inside.txt";
                bytes = "inside";
                break;
            }
            ASSERT_TRUE(f.finish(id));
            EXPECT_EQ(f.job(id)->state, OperationState::finished) << f.job(id)->failures.join('\n').toStdString();
            EXPECT_EQ(OddNames::read(NativePath::decode(landed)), bytes);
            QList<QByteArray> expected{top};
            if (sibling != Sibling::none)
                expected.append("d\xef\xbf\xbd");
            // The lists are compared entry by entry, so the order matters. The sibling is appended
            // last but sorts first: after "d", 0xef is below 0xff, and "d" itself is below "e".
            std::sort(expected.begin(), expected.end());
            // Listing the whole folder also catches a stray item made under the replacement name
            // when no sibling was there to begin with.
            EXPECT_EQ(qmtest::nativeEntries(dst), expected) << "nothing made beside the folder";
            if (sibling == Sibling::file) {
                EXPECT_EQ(qmtest::readFileBytes(NativePath::decode(siblingPath)), "sibling");
            }
            if (sibling == Sibling::folder) {
                // The sibling folder must hold just its own file. An item that landed in it by
                // mistake would appear here.
                EXPECT_EQ(qmtest::nativeEntries(siblingPath), QList<QByteArray>{"other.txt"});
            }
        }
    }
}

TEST(QueueJobs, ARenameLandsTrimmedAndABlankNameIsRefused)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("notes.txt"), "notes"));
    struct Case {
        const char* what;
        QString newName;
        std::optional<QString> landsAs;   // none: refused, nothing submitted
    };
    // The cases build on each other: a rename that lands becomes the source of the next. The fifth
    // is refused because its trimmed name is the one the fourth case has just given the file, so
    // there is nothing to change.
    const QList<Case> cases = {
        {"only spaces", QStringLiteral("   "), std::nullopt},
        {"a tab and a line break", QStringLiteral("\t\n"), std::nullopt},
        {"surrounding spaces go", QStringLiteral(" renamed.txt "), QStringLiteral("renamed.txt")},
        {"inner spaces stay", QStringLiteral("\tmy notes.txt  "), QStringLiteral("my notes.txt")},
        {"the same name once trimmed", QStringLiteral(" my notes.txt "), std::nullopt},
        // The system reads a name up to a NUL: "x" would be taken while the job says it is done.
        {"a NUL in the name", QStringLiteral("x") + QChar(0) + QStringLiteral("y.txt"), std::nullopt},
    };
    QString current = f.path("notes.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto id = f.queue->submitRename({{current, c.newName}});
        // A refused name shows as no job id at all, not as a job that fails later.
        ASSERT_EQ(id.has_value(), c.landsAs.has_value());
        if (!id)
            continue;
        ASSERT_TRUE(f.finish(id));
        EXPECT_EQ(f.job(id)->state, OperationState::finished) << f.job(id)->failures.join('\n').toStdString();
        // The source is updated only after a rename that landed. Refused cases leave the file
        // where it was, and the next case still finds it.
        current = f.path(*c.landsAs);
        EXPECT_EQ(QueueFixture::read(current), "notes");
        // The root holds exactly one entry, so the old name is gone and no second file was made.
        EXPECT_EQ(QueueFixture::names(f.root), QStringList{*c.landsAs});
    }
}

TEST(QueueJobs, CopyingALongestNameBesideItselfShortensTheCopysStem)
{
    QueueFixture f;
    // Each letter is one byte, so the name fills the 255 bytes a file name may have. The " 2"
    // needs two of them, which leaves 253 for the stem.
    const QString name = QString(255, QLatin1Char('n'));
    ASSERT_TRUE(qmtest::writeFile(f.path("src/" + name), "longest"));
    ASSERT_TRUE(qmtest::writeFile(f.path("dst/" + name), "already there"));
    // The name is taken in dst, so the copy has to find another. This goes through a complete copy
    // and not just the choice of name, so the shortened name must also work when the file is
    // written.
    const auto id = f.queue->submit(FileOperationKind::copy, {f.path("src/" + name)}, f.path("dst"));
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(f.job(id)->state, OperationState::finished) << f.job(id)->failures.join('\n').toStdString();
    const QString copy = QString(253, QLatin1Char('n')) + QStringLiteral(" 2");
    EXPECT_EQ(QueueFixture::read(f.path("dst/" + copy)), "longest");
    EXPECT_EQ(QueueFixture::read(f.path("dst/" + name)), "already there");
}
