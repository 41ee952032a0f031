#include "IndexServiceFixture.h"

#include "Platform/FileEvents.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

namespace {

struct Changes {
    FakeWorld world;
    QString tree = makeTree();
    std::unique_ptr<StorageIndex> index;
    int scans = 0;
    int refreshesStarted = 0;

    explicit Changes(std::function<void(StorageIndex::Options&)> adjust = {})
    {
        writeFile(tree + "/web/package.json", "{}");
        writeFile(tree + "/web/node_modules/x/index.js", QByteArray(100, 'j'));
        auto options = world.options(tree, makeTempDir() + "/storage-index.plist");
        options.timing.launchDelay = 1h;
        options.timing.settle = 150ms;
        options.timing.refreshSpacing = 600ms;
        options.timing.lostFirst = 50ms;
        options.timing.collapsedQuiet = 200ms;
        options.timing.collapsedShortest = 50ms;
        options.followsFileEvents = true;   // lost events count only where the index watches
        if (adjust)
            adjust(options);
        index = std::make_unique<StorageIndex>(std::move(options));
        QObject::connect(index.get(), &StorageIndex::scanFinished, [this] { ++scans; });
        QObject::connect(index.get(), &StorageIndex::pendingDirectoriesChanged, [this] {
            if (index->pendingDirectories().isEmpty() && !index->isScanning())
                ++refreshesStarted;
        });
        EXPECT_TRUE(waitUntil([&] { return index->isLoaded(); }, 20s));
        index->rescanEverything(true);
        EXPECT_TRUE(waitUntil([&] { return scans == 1 && !index->isScanning(); }, 30s));
    }
};

} // namespace

TEST(StorageIndexChanges, BatchesSettleIntoOneRefreshAndOutsidePathsAreDropped)
{
    Changes c;
    auto& index = *c.index;
    writeFile(c.tree + "/photos/three.gif", QByteArray(1000, 'g'));
    writeFile(c.tree + "/music/two.mp3", QByteArray(500, 'm'));
    index.enqueue({"/somewhere/else", "/tmp"});
    EXPECT_TRUE(index.pendingDirectories().isEmpty());
    EXPECT_FALSE(index.isRefreshPending());

    index.enqueue({c.tree + "/photos"});
    EXPECT_TRUE(index.isRefreshPending());   // settling: a second batch joins the same refresh
    index.enqueue({c.tree + "/music/"});
    EXPECT_EQ(index.pendingDirectories(), (QSet<QString>{c.tree + "/photos", c.tree + "/music"}));
    ASSERT_TRUE(waitUntil([&] { return folderBytes(index.snapshot(), c.tree + "/music") == 9500; }, 10s));
    EXPECT_EQ(folderBytes(index.snapshot(), c.tree + "/photos"), 6000);
    EXPECT_EQ(c.refreshesStarted, 1);
    EXPECT_EQ(c.scans, 1);

    // Indexing switched off: batches are dropped.
    c.world.indexing = false;
    index.enqueue({c.tree + "/photos"});
    EXPECT_TRUE(index.pendingDirectories().isEmpty());
}

TEST(StorageIndexChanges, ChangesInsideABlockWaitForQuietThenRemeasureIt)
{
    Changes c;
    auto& index = *c.index;
    const QString block = c.tree + "/web/node_modules";
    ASSERT_EQ(folderBytes(index.snapshot(), block), 100);
    writeFile(block + "/y/index.js", QByteArray(50, 'j'));
    index.enqueue({block + "/y"});
    EXPECT_TRUE(index.pendingDirectories().isEmpty());   // not a folder refresh
    EXPECT_TRUE(index.collapsedQuiet().contains(CollapsedRoot{block, CollapsedRoot::Kind::build}));
    ASSERT_TRUE(waitUntil([&] { return folderBytes(index.snapshot(), block) == 150; }, 10s));
    EXPECT_TRUE(index.collapsedQuiet().isEmpty());
    EXPECT_EQ(c.scans, 1);
}

TEST(StorageIndexChanges, LostEventsRescanTheirRootAtMostOncePerSpacing)
{
    Changes c;
    auto& index = *c.index;
    writeFile(c.tree + "/photos/late.jpg", QByteArray(400, 'l'));
    index.noteLostEvents({c.tree + "/photos"});
    ASSERT_TRUE(waitUntil([&] { return c.scans == 2 && !index.isScanning(); }, 20s));
    EXPECT_EQ(index.rootRescanCount(), 1);
    EXPECT_EQ(folderBytes(index.snapshot(), c.tree + "/photos"), 5400);

    // A second burst soon after waits for the spacing; a path no root owns marks every root. Once the
    // burst has been looked at, the root still waits, its rescan put off to the end of the spacing.
    index.noteLostEvents({"/not/a/root"});
    EXPECT_EQ(index.rootsToRescan(), QSet<QString>{c.tree});
    ASSERT_TRUE(waitUntil([&] { return index.rootRescanDueIn() > 1min; }, 10s));   // 10 min spacing
    EXPECT_EQ(index.rootRescanCount(), 1);
    EXPECT_EQ(c.scans, 2);
    EXPECT_EQ(index.rootsToRescan(), QSet<QString>{c.tree});

    c.world.indexing = false;   // switched off: lost events are ignored
    const auto before = index.rootsToRescan();
    index.noteLostEvents({c.tree});
    EXPECT_EQ(index.rootsToRescan(), before);
}

TEST(StorageIndexChanges, HeldResultsWaitWhileTheDashboardIsHidden)
{
    Changes c([](StorageIndex::Options& o) { o.timing.holdRelease = 1h; });
    auto& index = *c.index;
    index.setDashboardOnScreen(false);
    bool applied = false;
    index.fold({{c.tree + "/photos", std::nullopt}}, [&](bool ok) { applied = ok; });
    ASSERT_TRUE(waitUntil([&] { return applied; }, 10s));
    EXPECT_TRUE(index.isHeld());
    EXPECT_TRUE(index.snapshot().directories.contains(c.tree + "/photos"));
    EXPECT_FALSE(index.working().directories.contains(c.tree + "/photos"));
    index.setDashboardOnScreen(true);   // shown: published at once
    EXPECT_FALSE(index.isHeld());
    EXPECT_FALSE(index.snapshot().directories.contains(c.tree + "/photos"));
}

// On a first start the file watches come from the first index's own walk. A file added to a folder
// the walk has already listed, while the walk still runs, lands in the index once the walk ends:
// the watch added as the walk opened the folder reports it.
TEST(StorageIndexChanges, AChangeMadeWhileTheFirstWalkRunsLandsAfterIt)
{
    FakeWorld world;
    const QString tree = makeTree();
    auto options = world.options(tree, makeTempDir() + "/storage-index.plist");
    options.followsFileEvents = true;
    options.timing.settle = 50ms;
    StorageIndex index(std::move(options));
    // The walk stops once it has listed the photos, until the test has changed them.
    std::mutex lock;
    std::condition_variable turn;
    bool paused = false;
    bool changed = false;
    const QString photos = tree + "/photos";
    index.setWalkObserver([&](const QList<IndexRoot>&) {
        return [&, photos](const QString& folder, const std::vector<ListedName>&) {
            if (folder != photos)
                return;
            std::unique_lock guard(lock);
            paused = true;
            turn.notify_all();
            turn.wait(guard, [&] { return changed; });
        };
    });
    const auto release = [&] {
        std::lock_guard guard(lock);
        changed = true;
        turn.notify_all();
    };
    const std::shared_ptr<void> releasedOnExit(nullptr, [&](void*) { release(); });
    int scans = 0;
    QObject::connect(&index, &StorageIndex::scanFinished, [&] { ++scans; });
    ASSERT_TRUE(waitUntil([&] { std::lock_guard guard(lock); return paused; }, 30s));
    ASSERT_TRUE(writeFile(photos + "/three.gif", QByteArray(1000, 'g')));
    release();
    ASSERT_TRUE(waitUntil([&] { return scans == 1 && !index.isScanning(); }, 30s));
    EXPECT_TRUE(waitUntil([&] { return folderBytes(index.snapshot(), photos) == 6000; }, 30s))
        << "the photos hold " << folderBytes(index.snapshot(), photos) << " bytes";
    ASSERT_TRUE(index.watcher());
    EXPECT_TRUE(waitUntil([&] { return index.watcher()->isReady(); }, 20s));
}
