// Moving marked copies to the Trash on real files (the test's own XDG_DATA_HOME Trash): the plan's
// re-checks, the refusal at send, hostile swaps between plan and send, and the outcome of a job the
// queue no longer knows.

#include "Core/Duplicates/ContentMatcher.h"
#include "DuplicatesFixture.h"
#include "ReviewFixture.h"
#include "Platform/WorkPool.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <unistd.h>

using namespace qm;
using namespace qmtest;
using Plan = DuplicateReview::TrashPlan;

namespace {

bool present(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A folder with the pair "keep.txt" (kept) and "keep copy.txt" (marked), scanned by the real matcher.
struct Pair {
    ReviewFixture f;
    QString dir = makeTempDir(QStringLiteral("pair"));
    QString keeper = dir + QStringLiteral("/keep.txt");
    QString copy = dir + QStringLiteral("/keep copy.txt");
    QByteArray bytes = pattern(200000, 9);

    Pair()
    {
        makeFile(keeper, bytes, 1700000000);
        makeFile(copy, bytes, 1700000100);
    }
    // Scans; `shift` moves the index's recorded modification date of the copy by that many seconds.
    bool scanAndMark(double shift = 0)
    {
        QList<DuplicateGroup> groups = ContentMatcher::resolve({entryOf(keeper), entryOf(copy)}, {}, makeCancelToken());
        if (groups.size() != 1)
            return false;
        for (FileEntry& e : groups.first().entries) {
            if (e.path == copy)
                e.modified += shift;
        }
        if (!f.scan(groups))
            return false;
        const DuplicateRow* row = f.review->row(groups.first().id);
        return row && row->keeper == keeper && f.review->toggle(copy, *row);
    }
    Plan plan()
    {
        std::optional<Plan> result;
        f.review->plan([&](Plan p) { result = std::move(p); });
        waitUntil([&] { return result.has_value(); });
        return result.value_or(Plan{});
    }
    // `holdJob`: the queue is paused as soon as the job is submitted, before its first turn (a queue
    // paused while empty takes a new job at once, so pausing beforehand would not hold it).
    std::optional<QUuid> send(const Plan& p, bool holdJob = false)
    {
        bool done = false;
        std::optional<QUuid> job;
        f.review->send(p, [&](std::optional<QUuid> id) {
            if (holdJob && id)
                f.queue->setPaused(true);
            job = id;
            done = true;
        });
        waitUntil([&] { return done; });
        return job;
    }
    bool finish(const std::optional<QUuid>& job)
    {
        return job && waitUntil([&] { const auto* j = f.queue->job(*job); return j && isDone(j->state); });
    }
};

QStringList paths(const QList<ScannedFile>& files)
{
    QStringList out;
    for (const ScannedFile& f : files)
        out.append(f.entry.path.section(QLatin1Char('/'), -1));
    return out;
}

// Changes to the pair between two checks, shared by the send's and the job's tables.
void trashMoveKeeperToLinkOfCopy(Pair& p)
{
    QFile::remove(p.keeper);
    QFile::link(p.copy, p.keeper);
}

void trashMoveKeeperToHardLinkOfCopy(Pair& p)
{
    QFile::remove(p.keeper);
    ::link(QFile::encodeName(p.copy).constData(), QFile::encodeName(p.keeper).constData());
}

void trashMoveCopyRewrittenDatePutBack(Pair& p)
{
    const double when = modifiedUnix(p.copy);
    writeFile(p.copy, pattern(200000, 4));
    setModified(p.copy, when);
}

} // namespace

TEST(DuplicateTrashMove, PlanChecksEveryMarkedCopyAndItsKeeper)
{
    struct Case {
        const char* name;
        double shift;                       // the index's date of the marked copy, off by this much
        std::function<void(Pair&)> before;  // done to the disk after the scan, before the plan
        QStringList ready, missing, changed;
    };
    const Case cases[] = {
        {"both unchanged", 0, {}, {"keep copy.txt"}, {}, {}},
        {"recorded date 0.5 s off", 0.5, {}, {"keep copy.txt"}, {}, {}},
        {"recorded date 1.0 s off", 1.0, {}, {}, {}, {"keep copy.txt"}},
        {"the marked copy deleted", 0, [](Pair& p) { QFile::remove(p.copy); }, {}, {"keep copy.txt"}, {}},
        {"the keeper rewritten", 0, [](Pair& p) { writeFile(p.keeper, pattern(200001, 1)); }, {}, {}, {"keep copy.txt"}},
        {"the marked copy rewritten, its date put back", 0,
         [](Pair& p) {
             const double when = modifiedUnix(p.copy);
             writeFile(p.copy, pattern(200000, 2));
             setModified(p.copy, when);
         },
         {}, {}, {"keep copy.txt"}},
        {"the keeper replaced by a link to the copy", 0,
         [](Pair& p) {
             QFile::remove(p.keeper);
             QFile::link(p.copy, p.keeper);
         },
         {}, {}, {"keep copy.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        ASSERT_TRUE(p.scanAndMark(c.shift));
        if (c.before)
            c.before(p);
        const Plan plan = p.plan();
        EXPECT_EQ(paths(plan.ready), c.ready);
        EXPECT_EQ(paths(plan.missing), c.missing);
        EXPECT_EQ(paths(plan.changed), c.changed);
        EXPECT_EQ(plan.keepersByGroup.size(), c.ready.isEmpty() ? 0 : 1);
    }
}

// Every copy of a group marked: that group moves nothing.
TEST(DuplicateTrashMove, GroupWithEveryCopyMarkedMovesNothing)
{
    Pair p;
    ASSERT_TRUE(p.scanAndMark());
    DuplicateReview::MarkedGroup all;
    for (const DuplicateCopy& c : p.f.review->rows().first().copies)
        all.marked.append({c.entry, c.seen});
    const Plan plan = DuplicateReview::makePlan({all});
    EXPECT_TRUE(plan.ready.isEmpty());
    EXPECT_EQ(plan.changed.size(), 2);
}

// The whole road: plan, send, the queue's Trash job, the harvest; the outcome is taken once.
TEST(DuplicateTrashMove, ReadyCopyGoesToTheTrashAndItsBytesAreFreed)
{
    Pair p;
    ASSERT_TRUE(p.scanAndMark());
    const std::optional<QUuid> job = p.send(p.plan());
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(p.f.review->pendingJob(), job);
    ASSERT_TRUE(p.finish(job));
    EXPECT_TRUE(p.f.review->harvest());
    EXPECT_FALSE(present(p.copy));
    EXPECT_TRUE(present(p.keeper));
    const OperationJob* ended = p.f.queue->job(*job);
    ASSERT_TRUE(ended && ended->landed.size() == 1);
    EXPECT_TRUE(ended->landed.first().to.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/"));
    EXPECT_TRUE(present(ended->landed.first().to));
    EXPECT_EQ(p.f.review->reclaimed(), 200000);
    EXPECT_EQ(p.f.freed, QList<qint64>{200000});
    EXPECT_TRUE(p.f.review->rows().isEmpty());
    const auto outcome = p.f.review->takeOutcome();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->reclaimed, 200000);
    EXPECT_FALSE(p.f.review->takeOutcome().has_value());
}

// Changed between the plan and the send: the keeper (refused, nothing submitted) or the copy itself.
TEST(DuplicateTrashMove, SendMovesNothingWhenTheDiskChangedAfterThePlan)
{
    struct Case {
        const char* name;
        std::function<void(Pair&)> between;
        bool refused;
    };
    const Case cases[] = {
        {"the keeper rewritten", [](Pair& p) { writeFile(p.keeper, pattern(200000, 3)); }, true},
        {"the keeper swapped for a link to the copy",
         &trashMoveKeeperToLinkOfCopy,
         true},
        {"the keeper swapped for a hard link of the copy",
         &trashMoveKeeperToHardLinkOfCopy,
         true},
        {"the copy rewritten, its date put back",
         &trashMoveCopyRewrittenDatePutBack,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        ASSERT_TRUE(p.scanAndMark());
        const Plan plan = p.plan();
        ASSERT_EQ(plan.ready.size(), 1);
        c.between(p);
        EXPECT_FALSE(p.send(plan).has_value());
        EXPECT_TRUE(p.f.queue->jobs().isEmpty());
        EXPECT_TRUE(present(p.copy));
        EXPECT_EQ(p.f.review->sendRefusal().has_value(), c.refused);
        if (c.refused) {
            EXPECT_EQ(*p.f.review->sendRefusal(), DuplicateReview::refusalText());
        }
    }
}

// Changed after the send, while the job waits in the queue: the job checks the keeper (and the copy)
// again when it runs, and the copy stays.
TEST(DuplicateTrashMove, JobLeavesTheCopyWhenTheDiskChangedWhileItWaited)
{
    struct Case {
        const char* name;
        std::function<void(Pair&)> meanwhile;
        bool goes;
    };
    const Case cases[] = {
        {"nothing changed", [](Pair&) {}, true},
        {"the keeper removed", [](Pair& p) { QFile::remove(p.keeper); }, false},
        {"the keeper rewritten", [](Pair& p) { writeFile(p.keeper, pattern(200000, 5)); }, false},
        {"the keeper replaced by another file of its size and date",
         [](Pair& p) {
             const double when = modifiedUnix(p.keeper);
             QFile::remove(p.keeper);
             writeFile(p.keeper, pattern(200000, 6));
             setModified(p.keeper, when);
         },
         false},
        {"the keeper swapped for a link to the copy",
         &trashMoveKeeperToLinkOfCopy,
         false},
        {"the keeper swapped for a hard link of the copy",
         &trashMoveKeeperToHardLinkOfCopy,
         false},
        {"the copy rewritten, its date put back",
         &trashMoveCopyRewrittenDatePutBack,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        ASSERT_TRUE(p.scanAndMark());
        const std::optional<QUuid> job = p.send(p.plan(), true);   // the job waits in the queue
        ASSERT_TRUE(p.f.queue->isPaused());
        ASSERT_TRUE(job.has_value());
        c.meanwhile(p);
        p.f.queue->setPaused(false);
        ASSERT_TRUE(p.finish(job));
        EXPECT_EQ(present(p.copy), !c.goes);
        const OperationJob* ended = p.f.queue->job(*job);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->landed.size(), c.goes ? 1 : 0);
        EXPECT_EQ(ended->failures.size(), c.goes ? 0 : 1);
        EXPECT_TRUE(p.f.review->harvest());
        EXPECT_EQ(p.f.review->reclaimed(), c.goes ? 200000 : 0);
    }
}

// The queue dropped the job from its list and its history before the review looked: what the job
// did is read from the disk.
TEST(DuplicateTrashMove, JobTheQueueForgotStillYieldsItsOutcome)
{
    Pair p;
    ASSERT_TRUE(p.scanAndMark());
    const std::optional<QUuid> job = p.send(p.plan());
    ASSERT_TRUE(p.finish(job));
    p.f.queue = std::make_unique<FileOperationQueue>();   // a queue that never heard of the job
    EXPECT_TRUE(p.f.review->harvest());
    EXPECT_FALSE(p.f.review->pendingJob().has_value());
    EXPECT_EQ(p.f.review->reclaimed(), 200000);
    EXPECT_TRUE(p.f.review->lastFailures().isEmpty());
    EXPECT_TRUE(p.f.review->rows().isEmpty());
}

// A copy sharing its data with another file (a reflink) frees nothing when it goes.
TEST(DuplicateTrashMove, SharedDataCountsAsNothingFreed)
{
    ReviewFixture f;
    DuplicateGroup g = makeGroup("g", 100, {"/u/a.txt", "/u/a copy.txt", "/u/a copy 2.txt"});
    FileIdentity shared;
    shared.valid = true;
    shared.sharesData = true;
    g.seen = {FileIdentity{}, shared, FileIdentity{}};
    ASSERT_TRUE(f.scan({g}));
    EXPECT_EQ(f.review->reclaimable(), 100);
    f.review->markDuplicates(*f.review->row("g"));
    EXPECT_EQ(f.review->markedBytes(), 100);
}

// After the review's move, the queue's later jobs: an undo puts the copy back in its group once its
// content is still the group's (and it can be marked and moved again); a copy changed in the Trash
// stays out; a redo, or another job that takes a shown copy away, takes it out of the results. The
// bytes the move freed are given back by the undo and freed again by the redo.
TEST(DuplicateTrashMove, TheReviewFollowsAnUndoOfItsMoveAndLaterJobs)
{
    struct Case {
        const char* name;
        std::function<void(Pair&, const QString& trashed)> beforeUndo;
        bool comesBack;
    };
    const Case cases[] = {
        {"undone", {}, true},
        {"rewritten in the Trash, its size and date kept",
         [](Pair&, const QString& trashed) {
             const double when = modifiedUnix(trashed);
             writeFile(trashed, pattern(200000, 5));
             setModified(trashed, when);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        ASSERT_TRUE(p.scanAndMark());
        const std::optional<QUuid> job = p.send(p.plan());
        ASSERT_TRUE(p.finish(job));
        ASSERT_TRUE(p.f.review->harvest());
        ASSERT_TRUE(p.f.review->rows().isEmpty());
        const QString trashed = p.f.queue->job(*job)->landed.value(0).to;
        if (c.beforeUndo)
            c.beforeUndo(p, trashed);
        int returned = 0;
        QObject::connect(p.f.review.get(), &DuplicateReview::copiesReturned, [&] { ++returned; });

        p.f.queue->undo(*job);
        ASSERT_TRUE(waitUntil([&] { return !p.f.queue->history().isEmpty() && p.f.queue->history().first().reverses == job; }));
        ASSERT_TRUE(present(p.copy));
        // The content is read on the pool; its answer is posted back.
        ASSERT_TRUE(waitUntil([&] {
            qm::workPool().waitForDone();
            QCoreApplication::sendPostedEvents();
            return returned > 0 || !c.comesBack;
        }));
        EXPECT_EQ(returned, c.comesBack ? 1 : 0);
        // The copy is back at its path, whatever its content: the space it freed is in use again,
        // given back on the day it was freed.
        ASSERT_EQ(p.f.ledger.size(), 2);
        EXPECT_EQ(p.f.ledger.at(0).first, 200000);
        EXPECT_EQ(p.f.ledger.at(1), qMakePair(qint64(-200000), p.f.ledger.at(0).second)) << "the undo kept the freed bytes";
        if (!c.comesBack) {
            EXPECT_TRUE(p.f.review->rows().isEmpty());
            continue;
        }
        ASSERT_EQ(p.f.review->rows().size(), 1);
        const DuplicateRow row = p.f.review->rows().first();
        ASSERT_EQ(row.copies.size(), 2);
        EXPECT_EQ(row.keeper, p.keeper);

        // Back as it is now: marked again, it passes the checks and goes again.
        ASSERT_TRUE(p.f.review->toggle(p.copy, row));
        EXPECT_EQ(paths(p.plan().ready), QStringList{"keep copy.txt"});
        p.f.review->clearMarks();

        // The redo takes it away again.
        const QUuid undo = p.f.queue->history().first().id;
        p.f.queue->undo(undo);
        ASSERT_TRUE(waitUntil([&] { return !present(p.copy) && p.f.review->rows().isEmpty(); }));
        // ... and frees its bytes again, on the day they were first freed.
        ASSERT_EQ(p.f.ledger.size(), 3);
        EXPECT_EQ(p.f.ledger.at(2), p.f.ledger.at(0));
    }
}
