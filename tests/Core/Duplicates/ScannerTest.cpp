// The scan engine with its matcher replaced: which run's progress and result are published, the
// scan thread's name and priority, the floor and the immediate finish.

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Index/IndexFile.h"
#include "Core/IndexService/StorageIndex.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <semaphore>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qm;
using namespace qmtest;

namespace {

DuplicateGroup group(const QString& id, qint64 bytes, int copies)
{
    DuplicateGroup g;
    g.id = id;
    g.bytes = bytes;
    for (int i = 0; i < copies; ++i)
        g.entries.append({QStringLiteral("/d/%1-%2").arg(id).arg(i), bytes});
    return g;
}

// A scanner whose matcher is a script per run; counts what the scanner tells its neighbours.
struct Harness {
    struct Run {
        std::binary_semaphore release{0};
        std::function<QList<DuplicateGroup>(const ContentMatcher::Report&, const CancelToken&)> body;
    };
    std::mutex lock;
    QList<std::shared_ptr<Run>> runs;
    int started = 0;
    int syncs = 0, changes = 0;
    QList<QPair<qint64, qint64>> ended;
    QString threadName;
    int niceness = -100;
    qint64 floor = 0;
    std::unique_ptr<DuplicateScanner> scanner;

    Harness()
    {
        DuplicateScanner::Environment env;
        env.floor = [this] { return floor; };
        env.now = [] { static double t = 1000; return t += 1; };
        env.resolve = [this](const QList<FileEntry>&, const ContentMatcher::Report& report, const CancelToken& cancel) {
            std::shared_ptr<Run> run;
            {
                std::lock_guard guard(lock);
                run = runs.at(started++);
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                threadName = QString::fromLatin1(name);
                errno = 0;
                niceness = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
            }
            run->release.acquire();
            return run->body(report, cancel);
        };
        env.syncReview = [this] { ++syncs; };
        env.resultsChanged = [this] { ++changes; };
        env.scanEnded = [this](qint64 g, qint64 r) { ended.append({g, r}); };
        scanner = std::make_unique<DuplicateScanner>(env);
    }
    std::shared_ptr<Run> script(std::function<QList<DuplicateGroup>(const ContentMatcher::Report&, const CancelToken&)> body)
    {
        auto run = std::make_shared<Run>();
        run->body = std::move(body);
        std::lock_guard guard(lock);
        runs.append(run);
        return run;
    }
    int startedRuns()
    {
        std::lock_guard guard(lock);
        return started;
    }
};

QList<FileEntry> pairOfSize(qint64 bytes) { return {{"/d/a", bytes}, {"/d/b", bytes}, {"/d/c", bytes + 1}}; }

bool threadsEnd() { return waitUntil([] { return DuplicateScanner::threadsAlive() == 0; }, std::chrono::seconds(10)); }

} // namespace

// A run stopped and replaced while its thread still works: what that thread reports and finds later
// never reaches the scanner; the new run's does.
TEST(DuplicateScanner, PublishesOnlyTheCurrentRun)
{
    Harness h;
    DuplicateProgress stale;
    stale.stage = DuplicateProgress::Stage::hashing;
    stale.groupsFound = 99;
    auto first = h.script([&](const ContentMatcher::Report& report, const CancelToken&) {
        report(stale);
        return QList<DuplicateGroup>{group("old", 10, 2)};
    });
    DuplicateProgress fresh;
    fresh.stage = DuplicateProgress::Stage::hashing;
    fresh.total = 2;
    fresh.bytesRead = 20;
    auto second = h.script([&](const ContentMatcher::Report& report, const CancelToken&) {
        report(fresh);
        return QList<DuplicateGroup>{group("new", 10, 2)};
    });

    h.scanner->scan(pairOfSize(10));
    ASSERT_TRUE(h.scanner->isRunning());
    EXPECT_EQ(h.scanner->totalCandidates(), 2);
    ASSERT_TRUE(waitUntil([&] { return h.startedRuns() == 1; }));
    EXPECT_EQ(h.threadName, QStringLiteral("qm-duplicates"));
    // Ten steps below the process, as every background thread: 10 in a test run as usual, 19 under
    // `nice -n 19` (Platform/BackgroundWork.h).
    EXPECT_EQ(h.niceness, std::min(::getpriority(PRIO_PROCESS, id_t(::getpid())) + 10, 19));

    h.scanner->cancel();
    EXPECT_FALSE(h.scanner->isRunning());
    h.scanner->scan(pairOfSize(10));
    ASSERT_TRUE(waitUntil([&] { return h.startedRuns() == 2; }));

    // The old thread ends with a report and a result; both are dropped.
    first->release.release();
    ASSERT_TRUE(waitUntil([] { return DuplicateScanner::threadsAlive() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.scanner->groups().isEmpty());
    EXPECT_NE(h.scanner->progress().groupsFound, 99);
    EXPECT_TRUE(h.ended.isEmpty());

    second->release.release();
    ASSERT_TRUE(waitUntil([&] { return !h.scanner->isRunning(); }));
    ASSERT_EQ(h.scanner->groups().size(), 1);
    EXPECT_EQ(h.scanner->groups().first().id, QStringLiteral("new"));
    EXPECT_EQ(h.scanner->progress().done, h.scanner->progress().total);
    EXPECT_EQ(h.scanner->progress().bytesRead, 20);
    EXPECT_EQ(h.scanner->progress().groupsFound, 1);
    EXPECT_TRUE(h.scanner->finishedAt().has_value());
    EXPECT_EQ(h.ended, (QList<QPair<qint64, qint64>>{{1, 10}}));
    EXPECT_EQ(h.syncs, 1);
    EXPECT_TRUE(threadsEnd());
}

// A run stopped in the middle (its matcher gives back nothing once stopped) publishes nothing.
TEST(DuplicateScanner, StoppedRunPublishesNothing)
{
    Harness h;
    auto run = h.script([](const ContentMatcher::Report& report, const CancelToken& cancel) {
        DuplicateProgress p;
        p.stage = DuplicateProgress::Stage::hashing;
        p.groupsFound = 5;
        report(p);
        return cancel->isCancelled() ? QList<DuplicateGroup>{} : QList<DuplicateGroup>{group("x", 5, 2)};
    });
    h.scanner->scan(pairOfSize(5));
    ASSERT_TRUE(waitUntil([&] { return h.startedRuns() == 1; }));
    h.scanner->cancel();
    run->release.release();
    ASSERT_TRUE(threadsEnd());
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.scanner->isRunning());
    EXPECT_FALSE(h.scanner->finishedAt().has_value());
    EXPECT_TRUE(h.scanner->groups().isEmpty());
    EXPECT_EQ(h.scanner->progress(), DuplicateProgress{});
    EXPECT_TRUE(h.ended.isEmpty());
    EXPECT_EQ(h.syncs, 0);
}

// The largest reclaimable group first; the notice gets the count and the bytes.
TEST(DuplicateScanner, FinishedGroupsComeLargestSavingFirst)
{
    Harness h;
    auto run = h.script([](const ContentMatcher::Report&, const CancelToken&) {
        return QList<DuplicateGroup>{group("small", 10, 3), group("large", 40, 2)};
    });
    h.scanner->scan(pairOfSize(10));
    h.scanner->scan(pairOfSize(10));   // ignored while the first runs
    run->release.release();
    ASSERT_TRUE(waitUntil([&] { return !h.scanner->isRunning(); }));
    EXPECT_EQ(h.startedRuns(), 1);
    ASSERT_EQ(h.scanner->groups().size(), 2);
    EXPECT_EQ(h.scanner->groups().first().id, QStringLiteral("large"));
    EXPECT_EQ(h.ended, (QList<QPair<qint64, qint64>>{{2, 60}}));
    EXPECT_TRUE(threadsEnd());
}

// Nothing shares a size (or what does lies below the floor this run records): finished at once,
// no thread, no notice, the review and the coordinator told.
TEST(DuplicateScanner, NothingToCompareFinishesAtOnce)
{
    struct Case {
        const char* name;
        qint64 floor;
        QList<FileEntry> files;
    };
    const Case cases[] = {
        {"no candidates", 0, {}},
        {"no shared size", 0, {{"/d/a", 10}, {"/d/b", 11}}},
        {"shared size below the floor", 100, {{"/d/a", 50}, {"/d/b", 50}, {"/d/c", 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.floor = c.floor;
        h.scanner->scan(c.files);
        EXPECT_FALSE(h.scanner->isRunning());
        EXPECT_TRUE(h.scanner->finishedAt().has_value());
        EXPECT_EQ(h.scanner->lastDuration(), 0);
        EXPECT_EQ(h.scanner->totalCandidates(), 0);
        EXPECT_EQ(h.scanner->scannedFloor(), c.floor);
        EXPECT_EQ(h.scanner->progress().stage, DuplicateProgress::Stage::sampling);
        EXPECT_EQ(h.scanner->progress().total, 0);
        EXPECT_EQ(h.syncs, 1);
        EXPECT_EQ(h.changes, 1);
        EXPECT_TRUE(h.ended.isEmpty());
        EXPECT_EQ(h.startedRuns(), 0);
    }
}

// Starting a scan from the program's index: every folder record's large files reach the engine,
// except packages; a second start while one runs is refused and leaves the announcement alone.
TEST(DuplicateScanner, StartScanTakesTheIndexsLargeFilesButNotPackages)
{
    const QString home = QDir::homePath();
    StorageSnapshot snapshot;
    snapshot.complete = true;
    snapshot.version = StorageSnapshot::currentVersion;
    DirectoryAggregate docs, apps;
    docs.sizable = FileList({{home + "/Docs/a.bin", 5'000'000}, {home + "/Docs/b.bin", 6'000'000}});
    FileEntry bundle{home + "/Apps/Thing.app", 5'000'000};
    bundle.isPackage = true;
    apps.sizable = FileList({bundle, {home + "/Apps/c.bin", 7'000'000}});
    snapshot.directories.insert(home + "/Docs", docs);
    snapshot.directories.insert(home + "/Apps", apps);
    const QString store = makeTempDir("index") + "/storage-index.plist";
    ASSERT_TRUE(writeFile(store, IndexFile::encode(snapshot)));
    StorageIndex::Options options;
    options.storeFile = store;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.home = home;
    StorageIndex& index = StorageIndex::resetShared(options);
    ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, std::chrono::seconds(20)));

    EXPECT_TRUE(DuplicateReview::startScan(false));
    // The files are not on the disk: the run ends with nothing, but it was handed the three.
    EXPECT_EQ(DuplicateScanner::shared().scannedFiles(), 3);
    EXPECT_TRUE(threadsEnd());
    EXPECT_TRUE(waitUntil([] { return !DuplicateScanner::shared().isRunning(); }));
    EXPECT_FALSE(DuplicateReview::shared().takeScanAnnouncement());

    DuplicateScanner::resetShared();
    DuplicateReview::resetShared();
    StorageIndex::dropShared();
}
