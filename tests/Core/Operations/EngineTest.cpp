/*
 * The queue's own bookkeeping is tested here: when path relocations are sent out, how late sizes
 * are counted, in which order renames run, how extractions end, and where a Trash run stops. Most
 * tests start from the standard environment and may replace its clock, its step function or its
 * size measuring, so that timing and results are fixed by the test and not by the disk. Where a
 * test must act while a worker is busy, a promise holds the worker until the test releases it. The
 * last test calls the Trash step code directly, without a queue.
 */
#include "QueueFixture.h"

#include "Core/Operations/StepActions.h"
#include "Platform/Trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <future>

using namespace qm;
using qmtest::QueueFixture;

namespace {

// Steps that land every item at its destination without touching the disk.
FileOperationQueue::Environment landingEnv(std::function<std::chrono::steady_clock::time_point()> clock)
{
    auto env = QueueFixture::standardEnv();
    env.monotonic = std::move(clock);
    // Reports success at the planned destination while the source stays where it is. The
    // destination is dereferenced unchecked, so this environment suits only steps that have one,
    // such as moves.
    env.perform = [](FileOperationKind, const OperationStep& step, const CancelToken&,
                     const std::function<void(std::int64_t)>&) { return StepOutcome::success(*step.destination); };
    env.measure = {};
    return env;
}

// Sizes of the relocation batches a store is handed, counted over `paths`.
QList<int> batchesOfMoving(QueueFixture& f, const QStringList& paths)
{
    QObject context;
    QList<int> batches;
    // The store stands in as a listener: each call is one batch, and a path counts as part of it
    // when the relocation maps it to something else. `batches` is captured by reference, so the
    // job has to end before this function returns.
    PathRelocation::registerStore(RelocationStore::shelves, &context, [&](const PathRelocation& r) {
        int moved = 0;
        for (const QString& path : paths)
            moved += r.relocated(path) != path;
        batches << moved;
    });
    const auto id = f.queue->submit(FileOperationKind::move, paths, f.path("d"));
    // The ASSERT macros need a function returning void, so a helper with a result uses EXPECT.
    EXPECT_TRUE(f.finish(id));
    return batches;
}

} // namespace

// With a clock that stands still, only the count and the end of the job can trigger a batch. Of
// 100 moves the first goes out alone, the next 64 fill a batch, and the remaining 35 follow at the
// end.
TEST(QueueEngine, RelocationsGoOutAtOnceThenPer64AndAtTheEnd)
{
    const auto fixed = std::chrono::steady_clock::now();
    QueueFixture f(landingEnv([fixed] { return fixed; }));
    QStringList paths;
    for (int i = 0; i < 100; ++i) {
        paths << f.path(QStringLiteral("s/f%1").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(qmtest::writeFile(paths.last(), "x"));
    }
    EXPECT_EQ(batchesOfMoving(f, paths), (QList<int>{1, 64, 35}));
}

// Each reading of the clock moves it on by 300 ms, more than the quarter second, so no relocation
// waits for a second one and five moves give five batches of one.
TEST(QueueEngine, RelocationsGoOutWhenAQuarterSecondHasPassed)
{
    // Declared before the fixture because the clock function refers to it and the queue must not
    // outlive it.
    auto now = std::chrono::steady_clock::now();
    QueueFixture f(landingEnv([&now] { return now += std::chrono::milliseconds(300); }));
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths << f.path(QStringLiteral("s/f%1").arg(i));
        ASSERT_TRUE(qmtest::writeFile(paths.last(), "x"));
    }
    EXPECT_EQ(batchesOfMoving(f, paths), (QList<int>{1, 1, 1, 1, 1}));
}

TEST(QueueEngine, SizesArrivingAfterTheirStepStillCount)
{
    auto env = QueueFixture::standardEnv();
    // Sizes are measured only once the job has ended.
    auto gate = std::make_shared<std::promise<void>>();
    // A shared future can be copied, which std::function requires of what it holds, and can be
    // waited on by more than one call.
    std::shared_future<void> released = gate->get_future().share();
    env.measure = [released](const QString&) {
        released.wait();
        // The file holds a single byte, so a count of 4096 can only come from this function.
        return std::int64_t(4096);
    };
    QueueFixture f(env);
    ASSERT_TRUE(qmtest::writeFile(f.path("a"), "a"));
    QDir().mkpath(f.path("d"));
    const auto id = f.queue->submit(FileOperationKind::copy, {f.path("a")}, f.path("d"));
    ASSERT_TRUE(f.finish(id));
    // The job has ended while its size is still being measured, so no bytes are counted yet.
    EXPECT_EQ(f.job(id)->bytesDone, 0);
    gate->set_value();
    // The size arrives after the job's end, so the test polls for it. The finished step must then
    // be credited with it, which brings the fraction to 1.
    ASSERT_TRUE(qmtest::waitUntil([&] { return f.job(id)->steps.first().bytes == 4096; }));
    EXPECT_EQ(f.job(id)->bytesDone, 4096);
    EXPECT_EQ(f.job(id)->fraction(), 1.0);
}

// Two cases where source and destination look different but need care: a folder reached through a
// link, and names that differ only in case.
TEST(QueueEngine, MovesOntoThemselvesLandNothingAndCaseRenamesKeepTheOtherItem)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("d/item"), "x"));
    ASSERT_EQ(::symlink(QFile::encodeName(f.path("d")).constData(), QFile::encodeName(f.path("via")).constData()), 0);
    const auto same = f.queue->submit(FileOperationKind::move, {f.path("d/item")}, f.path("via"));
    ASSERT_TRUE(f.finish(same));
    // The step counts as completed, yet no landed pair is recorded because the item never changed
    // place. A wrong comparison by path text would have produced a second name such as "item 2".
    EXPECT_EQ(f.job(same)->completed, 1);
    EXPECT_TRUE(f.job(same)->landed.isEmpty());
    EXPECT_EQ(QueueFixture::names(f.path("d")), QStringList{"item"});

    // On a case-sensitive file system "report.txt" is another file: it stays, the rename takes a
    // free variant of its name.
    ASSERT_TRUE(qmtest::writeFile(f.path("c/Report.txt"), "upper"));
    ASSERT_TRUE(qmtest::writeFile(f.path("c/report.txt"), "lower"));
    ASSERT_TRUE(qmtest::writeFile(f.path("c/Notes.txt"), "notes"));
    // The first rename meets another file and gets a number, while the second has no rival and
    // takes exactly the name asked for.
    const auto renamed = f.queue->submitRename({{f.path("c/Report.txt"), "report.txt"}, {f.path("c/Notes.txt"), "notes.txt"}});
    ASSERT_TRUE(f.finish(renamed));
    EXPECT_EQ(QueueFixture::read(f.path("c/report.txt")), "lower");
    EXPECT_EQ(QueueFixture::read(f.path("c/report 2.txt")), "upper");
    EXPECT_EQ(QueueFixture::read(f.path("c/notes.txt")), "notes");
    EXPECT_FALSE(QueueFixture::exists(f.path("c/Notes.txt")));
}

// Every new name but the last is still held by the next item, so the chain has to run from its
// end: c to d, then b to c, then a to b. Each file contains its old name, which shows where it
// went.
TEST(QueueEngine, RenameChainsRunInDependencyOrder)
{
    QueueFixture f;
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(qmtest::writeFile(f.path(QLatin1String(name)), name));
    const auto id = f.queue->submitRename({{f.path("a"), "b"}, {f.path("b"), "c"}, {f.path("c"), "d"}});
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(QueueFixture::read(f.path("b")), "a");
    EXPECT_EQ(QueueFixture::read(f.path("c")), "b");
    EXPECT_EQ(QueueFixture::read(f.path("d")), "c");
    EXPECT_EQ(QueueFixture::names(f.root), (QStringList{"b", "c", "d"}));
    // An unchanged name, a missing source and an empty name each give no step, and with nothing
    // left to do no job is created.
    EXPECT_FALSE(f.queue->submitRename({{f.path("b"), "b"}, {f.path("gone"), "x"}, {f.path("c"), ""}}).has_value());
}

namespace {

// An extraction that writes one folder, or fails, as told.
class FakeExtraction : public ExtractionWork {
public:
    QString archivePath;
    QString root;
    ExtractionOutcome outcome;
    QString archive() const override { return archivePath; }
    QString destinationRoot() const override { return root; }
    QString container() const override { return QFileInfo(root).path(); }
    std::int64_t fileCount() const override { return 2; }
    std::int64_t uncompressedBytes() const override { return 0; }
    ExtractionOutcome run(const CancelToken& cancel, const std::function<void(const ExtractionProgress&)>& progress) const override
    {
        progress(ExtractionProgress{1, 10, QStringLiteral("x/y")});
        // The method is const and the object may be run again or copied for another case, so the
        // stored outcome is copied and only the copy is changed.
        ExtractionOutcome out = outcome;
        // A cancellation set in advance by the test is kept, and one made through the token is
        // added to it.
        out.cancelled = out.cancelled || cancel->isCancelled();
        // The folders are really created, so that an undo has something to remove.
        for (const QString& item : out.createdTopLevel)
            QDir().mkpath(item);
        return out;
    }
};

} // namespace

// Runs one extraction with a skipped item, one that fails with details and one that offers a
// recovery, then checks the job, the notice and the undo for the outcome each returned.
TEST(QueueEngine, ExtractionJobsEndByTheirOutcome)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("a.zip"), "zip"));
    auto work = std::make_shared<FakeExtraction>();
    work->archivePath = f.path("a.zip");
    work->root = f.path("out");
    work->outcome.filesWritten = 2;
    work->outcome.createdTopLevel = {f.path("out/A")};
    work->outcome.skipped = {QStringLiteral("“b” was left out.")};
    const auto id = f.queue->submitExtraction(work);
    EXPECT_EQ(f.job(id)->title(), QStringLiteral("a.zip"));
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(f.job(id)->state, OperationState::finished);
    // An extraction records the archive as the source and the top-level item it created as the
    // destination. The undo below removes that item.
    EXPECT_EQ(f.job(id)->landed, (QList<LandedPair>{{f.path("a.zip"), f.path("out/A")}}));
    ASSERT_TRUE(f.queue->notice().has_value());
    EXPECT_EQ(f.queue->notice()->title, QStringLiteral("Some items in \u201ca.zip\u201d were left out"));
    f.queue->undo(*id);
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(QueueFixture::exists(f.path("out/A")));

    // Copying the first work keeps its archive and root, so only the outcome has to be set again.
    auto broken = std::make_shared<FakeExtraction>(*work);
    broken->outcome = {};
    broken->outcome.failed = ExtractionOutcome::Error{QStringLiteral("The archive is damaged."), QStringLiteral("bad header"), {}};
    const auto failed = f.queue->submitExtraction(broken);
    ASSERT_TRUE(f.finish(failed));
    EXPECT_EQ(f.job(failed)->state, OperationState::failed);
    EXPECT_EQ(f.queue->notice()->title, QStringLiteral("Couldn\u2019t extract \u201ca.zip\u201d"));
    // The notice first shows the message alone. Its detail text makes it expandable, and expanding
    // adds that text after a blank line.
    EXPECT_TRUE(f.queue->noticeCanExpand());
    f.queue->expandNotice();
    EXPECT_EQ(f.queue->noticeBody(), QStringLiteral("The archive is damaged.\n\nbad header"));

    // A recovery clears the notice before it runs.
    bool recovered = false;
    auto denied = std::make_shared<FakeExtraction>(*work);
    denied->outcome = {};
    denied->outcome.failed = ExtractionOutcome::Error{QStringLiteral("No permission."), std::nullopt, [&] {
        // Runs inside the recovery itself, so it records whether the notice was already gone at
        // that moment.
        recovered = !f.queue->hasNotice();
    }};
    ASSERT_TRUE(f.finish(f.queue->submitExtraction(denied)));
    EXPECT_EQ(f.queue->noticeRecoveryTitle(), QStringLiteral("Choose Another Folder\u2026"));
    f.queue->runNoticeRecovery();
    EXPECT_TRUE(recovered);
    EXPECT_EQ(f.queue->history().first().failed, 1);

    // The same work was accepted while its archive existed. Without the file, no job is created.
    QFile::remove(f.path("a.zip"));
    EXPECT_FALSE(f.queue->submitExtraction(work).has_value());
}

// A Trash job runs its steps one after another on the worker: a pause or a cancellation made while
// a step runs stops the run after that step (the pause parks it, Resume finishes it; the cancel ends
// it with the rest left alone), and every step that ran is counted once.
TEST(QueueEngine, ATrashRunStopsAfterTheStepAtAPauseOrACancel)
{
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "pause" : "cancel");
        auto env = QueueFixture::standardEnv();
        auto entered = std::make_shared<std::atomic<bool>>(false);
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = gate->get_future().share();
        auto ran = std::make_shared<std::atomic<int>>(0);
        env.perform = [entered, released, ran](FileOperationKind, const OperationStep&, const CancelToken&,
                                               const std::function<void(std::int64_t)>&) {
            // fetch_add returns the earlier value, so 1 means the second call. The first step
            // passes freely, and later ones are not held either.
            if (ran->fetch_add(1) == 1) {   // the second step holds until the test has acted
                entered->store(true);
                released.wait();
            }
            return StepOutcome::success();
        };
        env.measure = {};
        env.performTrash = {};   // one step at a time, through the held `perform`
        QueueFixture f(env);
        QStringList paths;
        for (int i = 0; i < 5; ++i) {
            paths << f.path(QStringLiteral("t%1").arg(i));
            ASSERT_TRUE(qmtest::writeFile(paths.last(), "x"));
        }
        const auto id = f.queue->submit(FileOperationKind::trash, paths);
        ASSERT_TRUE(id);
        // The queue starts the job from its event loop: wait with the loop running.
        ASSERT_TRUE(qmtest::waitUntil([&] { return entered->load(); }, std::chrono::seconds(20)));
        if (pause)
            f.queue->setPaused(true);
        else
            f.queue->cancel(*id);
        // The worker is released only after the pause or cancellation has been made. Opening the
        // gate earlier could let the third step start first.
        gate->set_value();
        if (pause) {
            // A parked job does not end, so the test waits for the step count instead of the end
            // of the job.
            ASSERT_TRUE(qmtest::waitUntil([&] { return f.job(id)->completed == 2; }, std::chrono::seconds(20)));
            EXPECT_EQ(f.job(id)->state, OperationState::running) << "parked, not ended";
            EXPECT_EQ(ran->load(), 2);
            f.queue->setPaused(false);
            ASSERT_TRUE(f.finish(id));
            EXPECT_EQ(f.job(id)->state, OperationState::finished);
            EXPECT_EQ(f.job(id)->completed, 5);
            // Two steps before the pause and three after it make five calls, so resuming repeated
            // none of them.
            EXPECT_EQ(ran->load(), 5);
        } else {
            ASSERT_TRUE(f.finish(id));
            EXPECT_EQ(f.job(id)->state, OperationState::cancelled);
            // The second step was already running when the cancellation came. It still succeeds
            // and is counted, and the other three never start.
            EXPECT_EQ(f.job(id)->completed, 2);
            EXPECT_EQ(ran->load(), 2);
        }
    }
}

// A run of Trash steps shares one flush of its info files: each moved item lands with an info file
// naming where it came from, while a vanished item and an "only if still empty" file that grew stay
// where they are with no info file left behind; the outcomes come back in step order.
TEST(QueueEngine, ATrashRunLeavesOneExactInfoFilePerMovedItemAndNoneForTheOthers)
{
    QueueFixture f;
    struct Case {
        const char* name;
        bool create;
        QByteArray bytes;
        bool onlyIfEmpty;
        bool moves;
    };
    // The third value tells whether the file holds anything, the fourth asks for a move only if it
    // is empty, and the last is the expected result. Items that stay sit between items that move,
    // which shows that a failure does not stop the run or shift later outcomes.
    const Case cases[] = {
        {"plain.txt", true, "text", false, true},
        {"gone.txt", false, {}, false, false},
        {"grew.txt", true, "now full", true, false},
        {"still-empty.txt", true, {}, true, true},
        {"last.txt", true, "x", false, true},
    };
    QList<OperationStep> steps;
    for (const Case& c : cases) {
        OperationStep step;
        step.source = f.path(QString::fromLatin1(c.name));
        step.onlyIfEmpty = c.onlyIfEmpty;
        if (c.create) {
            ASSERT_TRUE(qmtest::writeFile(step.source, c.bytes));
        }
        steps.append(step);
    }
    const QString trash = Trash::homeTrash();
    const auto count = [&](const char* folder) { return QDir(trash + QLatin1Char('/') + QLatin1String(folder)).entryList(QDir::Files).size(); };
    // Counted beforehand because the trash may already hold items. The final checks use the
    // growth, which is 3 for these cases.
    const qsizetype infoBefore = count("info"), filesBefore = count("files");
    const QList<StepOutcome> outcomes = StepActions::trashRun(steps);
    // The loop pairs outcomes, steps and cases by index, so the sizes must agree before it starts.
    ASSERT_EQ(outcomes.size(), steps.size());
    int moved = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const auto info = Trash::readInfo(trash, name);
        if (!c.moves) {
            EXPECT_EQ(outcomes[i].kind, StepOutcome::Kind::failure);
            EXPECT_FALSE(outcomes[i].reason.isEmpty());
            EXPECT_FALSE(info.has_value()) << "no info file for an item that stayed";
            // The file that grew must still be there, while the missing one never existed, so
            // existence has to equal `create`.
            EXPECT_EQ(QFileInfo::exists(steps[i].source), c.create);
            continue;
        }
        ++moved;
        ASSERT_EQ(outcomes[i].kind, StepOutcome::Kind::success) << outcomes[i].reason.toStdString();
        // The item is expected under its own name, which holds only if the trash has no item of
        // that name yet. The info file is looked up by the same name.
        EXPECT_EQ(outcomes[i].landed.value_or(QString()), trash + QStringLiteral("/files/") + name);
        EXPECT_FALSE(QFileInfo::exists(steps[i].source));
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->path, steps[i].source);
        EXPECT_TRUE(info->deletionDate.isValid());
    }
    EXPECT_EQ(count("info") - infoBefore, moved);
    EXPECT_EQ(count("files") - filesBefore, moved);
}
