#include "IndexServiceFixture.h"

#include "Core/Index/IndexFile.h"
#include "Core/Index/IndexJournal.h"
#include "Platform/FileEvents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <sys/stat.h>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

namespace {

struct Service {
    FakeWorld world;
    QString tree = makeTree();
    QString store = makeTempDir(QStringLiteral("support")) + "/storage-index.plist";
    std::unique_ptr<StorageIndex> index;
    int finished = 0;

    StorageIndex& start(std::function<void(StorageIndex::Options&)> adjust = {})
    {
        auto options = world.options(tree, store);
        if (adjust)
            adjust(options);
        index = std::make_unique<StorageIndex>(std::move(options));
        QObject::connect(index.get(), &StorageIndex::scanFinished, [this] { ++finished; });
        EXPECT_TRUE(waitUntil([&] { return index->isLoaded(); }, 20s));
        return *index;
    }
    bool scanned(int count = 1)
    {
        return waitUntil([&] { return finished >= count && !index->isScanning(); }, 30s);
    }
    // The support folder's index as it is on disk right now: the file and the journal beside it.
    std::optional<StorageSnapshot> onDisk() const
    {
        auto loaded = IndexJournal::load(store).file;
        if (!loaded.loaded)
            return std::nullopt;
        return loaded.snapshot;
    }
};

} // namespace

// The whole road: the first scan, the file written only after it, then a change deep in the tree
// brought in by the file events and an incremental refresh, without another scan.
TEST(StorageIndexService, ScansSavesAndFollowsADeepChange)
{
    Service s;
    bool fileBeforeScan = true;
    auto& index = s.start([&](StorageIndex::Options& o) {
        o.followsFileEvents = true;
        o.timing.launchDelay = 200ms;   // the rest keeps the real intervals
    });
    fileBeforeScan = QFileInfo::exists(s.store);
    QObject::connect(&index, &StorageIndex::scanFinished, [&] { fileBeforeScan = QFileInfo::exists(s.store); });
    ASSERT_TRUE(s.scanned());
    EXPECT_FALSE(fileBeforeScan);
    EXPECT_TRUE(index.snapshot().complete);
    EXPECT_EQ(index.lastIndexedLabel(), QStringLiteral("just now"));
    const QString deep = s.tree + "/work/a/b/deep";
    EXPECT_EQ(folderBytes(index.snapshot(), deep), 5700);
    ASSERT_TRUE(waitUntil([&] { return s.onDisk().has_value(); }, 20s));
    EXPECT_EQ(folderBytes(*s.onDisk(), deep), 5700);

    ASSERT_TRUE(index.watcher());
    ASSERT_TRUE(waitUntil([&] { return index.watcher()->isReady(); }, 20s));
    ASSERT_TRUE(writeFile(deep + "/more.txt", QByteArray(1000, 'x')));
    // Event latency 3 s (the first event goes out at once) plus the 2.5 s settle.
    EXPECT_TRUE(waitUntil([&] { return folderBytes(index.snapshot(), deep) == 6700; }, 30s));
    EXPECT_EQ(s.finished, 1);   // no second scan
    EXPECT_EQ(index.rootRescanCount(), 0);
    EXPECT_EQ(folderBytes(index.snapshot(), s.tree + "/photos"), 5000);
    // ... and the change reaches the file with the next save.
    EXPECT_TRUE(waitUntil([&] { auto d = s.onDisk(); return d && folderBytes(*d, deep) == 6700; }, 30s));
}

TEST(StorageIndexService, ClearingWhileASaveIsQueuedLeavesNoFile)
{
    Service s;
    auto& index = s.start([](StorageIndex::Options& o) { o.timing.saveDebounce = 300ms; });
    ASSERT_TRUE(s.scanned());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(s.store); }, 20s));

    // A change soon after the first write waits for the debounce.
    bool applied = false;
    index.fold({{s.tree + "/photos", std::nullopt}}, [&](bool ok) { applied = ok; });
    ASSERT_TRUE(waitUntil([&] { return applied; }, 10s));
    ASSERT_TRUE(index.isSavePending());

    index.clearIndex();
    EXPECT_FALSE(index.isSavePending());
    index.writerDrain();
    EXPECT_FALSE(QFileInfo::exists(s.store));
    // No save waits for its debounce and no work is left that could ask for one: nothing comes back.
    ASSERT_TRUE(index.settleWork(10s));
    EXPECT_FALSE(index.isSavePending());
    index.writerDrain();
    EXPECT_FALSE(QFileInfo::exists(s.store));
    EXPECT_EQ(index.lastIndexedLabel(), QStringLiteral("never"));
    EXPECT_TRUE(index.snapshot().directories.isEmpty());
}

TEST(StorageIndexService, RuleChangeDuringAScanAppliesAfterIt)
{
    Service s;
    auto& index = s.start([](StorageIndex::Options& o) { o.timing.launchDelay = 1h; });
    index.rescanEverything(true);
    ASSERT_TRUE(index.isScanning());
    const quint64 generation = index.snapshotGeneration();
    index.ruleConfigurationChanged();   // arrives while the scan runs
    // The scan is still published; then the change applies: a rebuild follows.
    ASSERT_TRUE(s.scanned(1));
    ASSERT_TRUE(s.scanned(2));
    EXPECT_GT(index.snapshotGeneration(), generation + 2);
    EXPECT_TRUE(index.snapshot().isFinished());
    EXPECT_FALSE(index.fullScanIsDue());
}

TEST(StorageIndexService, CancelledScanStopsItsWalkerBeforeItEnds)
{
    Service s;
    for (int i = 0; i < 300; ++i)
        writeFile(s.tree + QStringLiteral("/bulk/f%1/x.txt").arg(i), "x");
    auto& index = s.start([](StorageIndex::Options& o) { o.timing.launchDelay = 1h; });
    int walksWhenEnded = -1;
    QObject::connect(&index, &StorageIndex::isScanningChanged, [&] {
        if (!index.isScanning())
            walksWhenEnded = StorageScanner::activeWalks();
    });
    index.rescanEverything(true);
    ASSERT_TRUE(index.isScanning());
    index.cancelScan();
    ASSERT_TRUE(waitUntil([&] { return !index.isScanning(); }, 30s));
    EXPECT_EQ(walksWhenEnded, 0);
    EXPECT_EQ(s.finished, 0);   // nothing published
    EXPECT_TRUE(index.snapshot().directories.isEmpty());
    // A new scan runs alone and completes.
    index.rescanEverything(true);
    EXPECT_TRUE(s.scanned());
}

TEST(StorageIndexService, QuitFlushKeepsAGoodFile)
{
    Service s;
    {
        auto& index = s.start([](StorageIndex::Options& o) { o.timing.launchDelay = 1h; });
        index.rescanEverything(true);
        ASSERT_TRUE(s.scanned());
        index.flush();
        s.index.reset();
    }
    QFile file(s.store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    ASSERT_FALSE(good.isEmpty());
    const auto identity = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(s.store).constData(), &st);
        return st.st_ino;
    };
    const auto written = identity();

    struct Case {
        const char* name;
        bool waitForLoad;
    };
    for (const Case& c : {Case{"before the load finished", false}, Case{"after loading, unchanged", true}}) {
        SCOPED_TRACE(c.name);
        StorageIndex index(s.world.options(s.tree, s.store));
        if (c.waitForLoad) {
            ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
        }
        index.flush();
        QFile again(s.store);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), good);
        EXPECT_EQ(identity(), written);   // not even rewritten: the file already holds it
    }

    // A change still waiting for its debounced save is written by the flush.
    {
        auto options = s.world.options(s.tree, s.store);
        options.timing.saveDebounce = 1h;
        StorageIndex index(std::move(options));
        ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
        int folds = 0;
        index.fold({{s.tree + "/music", std::nullopt}}, [&](bool) { ++folds; });   // written at once
        index.fold({{s.tree + "/photos", std::nullopt}}, [&](bool) { ++folds; });  // waits an hour
        ASSERT_TRUE(waitUntil([&] { return folds == 2; }, 10s));
        ASSERT_TRUE(index.isSavePending());
        index.flush();
        const auto onDisk = s.onDisk();
        ASSERT_TRUE(onDisk);
        EXPECT_FALSE(onDisk->directories.contains(s.tree + "/photos"));
        EXPECT_TRUE(onDisk->directories.contains(s.tree + "/notes.txt") || onDisk->directories.contains(s.tree));
    }

    // An undecodable file is set aside, and quitting does not write an empty index in its place.
    ASSERT_TRUE(writeFile(s.store, "bplist00 garbage"));
    {
        StorageIndex index(s.world.options(s.tree, s.store));
        ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
        index.flush();
    }
    EXPECT_FALSE(QFileInfo::exists(s.store));
    const QStringList aside = QDir(QFileInfo(s.store).path()).entryList({"storage-index.unreadable-*.plist"});
    ASSERT_EQ(aside.size(), 1);
    // The journal of the file set aside goes aside with it: it has nothing left to apply to.
    EXPECT_EQ(QDir(QFileInfo(s.store).path()).entryList({"storage-index.unreadable-*.journal"}).size(), 1);

    // The quit handler never creates the index just to flush it.
    StorageIndex::dropShared();
    StorageIndex::flushIfCreated();
    EXPECT_EQ(StorageIndex::existing(), nullptr);
}

// A quit while a finished scan's save still waits for its debounce: the scan's folders are unknown to
// the journal, so the whole result is written, and after a restart the scan's records are there
// (not only its dates, which would keep the lost scan from being run again).
TEST(StorageIndexService, AQuitWhileAFinishedScanWaitsForItsSaveKeepsTheScan)
{
    Service s;
    const auto waiting = [](StorageIndex::Options& o) {
        o.timing.launchDelay = 1h;
        o.timing.saveDebounce = 1h;
        o.timing.saveImmediately = 1h;
    };
    auto& index = s.start(waiting);
    index.rescanEverything(true);
    ASSERT_TRUE(s.scanned(1));
    ASSERT_TRUE(waitUntil([&] { return s.onDisk().has_value(); }, 20s)) << "the first scan is written at once";
    ASSERT_TRUE(writeFile(s.tree + "/later/fresh.bin", QByteArray(4000, 'f')));
    index.rescanEverything(true);
    ASSERT_TRUE(s.scanned(2));
    ASSERT_EQ(folderBytes(index.snapshot(), s.tree + "/later"), 4000);
    ASSERT_TRUE(index.isSavePending());
    const double scannedAt = index.snapshot().fullyScannedAt;
    index.flush();
    s.index.reset();

    auto options = s.world.options(s.tree, s.store);
    waiting(options);
    StorageIndex again(std::move(options));
    ASSERT_TRUE(waitUntil([&] { return again.isLoaded(); }, 20s));
    EXPECT_EQ(folderBytes(again.snapshot(), s.tree + "/later"), 4000);
    EXPECT_DOUBLE_EQ(again.snapshot().fullyScannedAt, scannedAt);
}

TEST(StorageIndexService, FoldsRunInOrderAndNeverOverAScan)
{
    Service s;
    auto& index = s.start([](StorageIndex::Options& o) { o.timing.launchDelay = 1h; });
    index.rescanEverything(true);
    ASSERT_TRUE(s.scanned());
    const QString folder = s.tree + "/photos";
    const auto record = [](qint64 bytes) {
        DirectoryAggregate a;
        a.byKind.insert(QStringLiteral("image"), CategoryStat{1, bytes});
        return a;
    };

    // Three folds asked for at once run one after the other, each on the one before.
    QList<int> order;
    for (int i = 1; i <= 3; ++i) {
        IncrementalScanner::Measured m;
        m.insert(folder, record(i * 100));
        m.insert(s.tree + QStringLiteral("/fold%1").arg(i), record(1));
        index.fold(m, [&order, i](bool ok) { order.append(ok ? i : -i); });
    }
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }, 10s));
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
    EXPECT_EQ(folderBytes(index.snapshot(), folder), 300);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(index.snapshot().directories.contains(s.tree + QStringLiteral("/fold%1").arg(i)));

    // A refresh that started before another never folds its older measurement over the newer one.
    const quint64 older = index.nextRefreshSequence();
    const quint64 newer = index.nextRefreshSequence();
    bool done = false;
    index.fold({{folder, record(2000)}}, [&](bool) {}, newer);
    index.fold({{folder, record(1000)}, {s.tree + "/music", std::nullopt}}, [&](bool ok) { done = ok; }, older);
    ASSERT_TRUE(waitUntil([&] { return done; }, 10s));
    EXPECT_EQ(folderBytes(index.snapshot(), folder), 2000);
    EXPECT_FALSE(index.snapshot().directories.contains(s.tree + "/music"));   // its other folders still apply

    // A fold that meets a running scan is refused and changes nothing.
    index.rescanEverything(true);
    ASSERT_TRUE(index.isScanning());
    std::optional<bool> refused;
    index.fold({{folder, record(5)}}, [&](bool ok) { refused = ok; });
    ASSERT_TRUE(waitUntil([&] { return refused.has_value(); }, 10s));
    EXPECT_FALSE(*refused);
    ASSERT_TRUE(s.scanned(2));
    EXPECT_EQ(folderBytes(index.snapshot(), folder), 5000);
}

TEST(StorageIndexService, StoredIndexLoadsOffTheMainThreadAndIsRebuiltWhenItsDaysNoLongerAgree)
{
    const QString system = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    const QString other = system == QLatin1String("Pacific/Kiritimati") ? QStringLiteral("America/Adak")
                                                                        : QStringLiteral("Pacific/Kiritimati");
    struct Case {
        const char* name;
        QString zone;
        qint64 version;
        bool due;
    };
    const Case cases[] = {
        {"same zone", system, StorageSnapshot::currentVersion, false},
        {"no zone stored", QString(), StorageSnapshot::currentVersion, false},
        {"a zone that divides days differently", other, StorageSnapshot::currentVersion, true},
        {"another layout", system, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorld world;
        const QString tree = makeTree();
        const QString store = makeTempDir() + "/storage-index.plist";
        StorageSnapshot stored;
        stored.roots = {IndexRoot{tree, FakeWorld::boot(), false}};
        stored.directories.insert(tree, DirectoryAggregate{});
        stored.complete = true;
        stored.version = c.version;
        stored.scannedAt = stored.fullyScannedAt = StorageScanner::nowReference() - 60;
        stored.zoneIdentifier = c.zone;
        ASSERT_TRUE(IndexFile::save(store, stored));
        auto options = world.options(tree, store);
        options.selfStarting = false;
        options.followsFileEvents = false;
        StorageIndex index(std::move(options));
        EXPECT_FALSE(index.isLoaded());   // creating the index never waits for the file
        ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
        EXPECT_TRUE(index.snapshot().directories.contains(tree));
        EXPECT_EQ(index.fullScanIsDue(), c.due);
        EXPECT_EQ(index.lastIndexed().has_value(), c.version == StorageSnapshot::currentVersion);
    }
}

// The stored records are published as they were read (only what the rules no longer keep dropped,
// old keys put in normal form, their lists moved out of the heap), with their totals, and the
// dashboard build reads that very table.
TEST(StorageIndexService, AStoredIndexIsPublishedAsStoredAndTheDashboardBuildSharesIt)
{
    Service s;
    auto record = [](qint64 files, qint64 bytes, QStringList subfolders = {}) {
        DirectoryAggregate r;
        r.byKind["document"] = CategoryStat{files, bytes};
        r.subfolders = subfolders;
        return r;
    };
    StorageSnapshot stored;
    stored.roots = {IndexRoot{s.tree, FakeWorld::boot(), false}};
    stored.directories.insert(s.tree, record(2, 20, {"a", "b", "c"}));
    stored.directories.insert(s.tree + "//b/", record(3, 7));   // written before keys were kept in normal form
    stored.directories.insert(s.tree + "/c/.git", record(9, 9));
    stored.complete = true;
    stored.version = StorageSnapshot::currentVersion;
    stored.scannedAt = stored.fullyScannedAt = StorageScanner::nowReference() - 60;
    DirectoryAggregate withFiles = record(1, 5);
    withFiles.recent.append(FileEntry{s.tree + "/a/new.txt", 5, stored.scannedAt - 10, stored.scannedAt - 5,
                                      QStringLiteral("document"), false},
                            s.tree + "/a");
    stored.directories.insert(s.tree + "/a", withFiles);
    ASSERT_TRUE(IndexFile::save(s.store, stored));

    std::mutex mutex;
    std::optional<StorageSnapshot> built;
    StorageIndex& index = s.start([&](StorageIndex::Options& o) {
        o.selfStarting = false;
        o.followsFileEvents = false;
        o.environment.buildDashboard = [&](const DashboardBuildInputs& inputs, const CancelToken&) {
            std::lock_guard lock(mutex);
            built = inputs.snapshot;
            return IndexDerived::empty();
        };
    });
    QStringList keys = index.snapshot().directories.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{s.tree, s.tree + "/a", s.tree + "/b"}));
    EXPECT_EQ(index.snapshot().directories.value(s.tree + "/b"), record(3, 7));
    EXPECT_EQ(index.snapshot().totalsByRoot.value(s.tree).bytes(), 32);
    EXPECT_EQ(index.snapshot().totalFiles(), 6);
    // Its file lists out of the heap, mapped from a file beside the stored one, reading the same.
    const FileList recent = index.snapshot().directories.value(s.tree + "/a").recent;
    EXPECT_TRUE(recent.isMapped());
    EXPECT_EQ(recent, withFiles.recent);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return built.has_value();
    }, 20s));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(built->directories.isSharedWith(index.snapshot().directories));
}

// Only the first index, with no folder to show yet, walks without resting; a rescan of a stored index
// and a partial scan rest as the intensity says.
TEST(StorageIndexService, OnlyAFullScanOfAnEmptyIndexWalksAtFullSpeed)
{
    StorageSnapshot empty;
    StorageSnapshot stored;
    stored.directories.insert(QStringLiteral("/home/u"), DirectoryAggregate{});
    stored.complete = true;
    StorageSnapshot olderVersion = stored;
    olderVersion.version = StorageSnapshot::currentVersion - 1;
    struct Case {
        const char* name;
        const StorageSnapshot& base;
        bool partial;
        bool fullSpeed;
    };
    const Case cases[] = {
        {"first index", empty, false, true},
        {"new volume of an empty index", empty, true, false},
        {"rescan of a stored index", stored, false, false},
        {"rebuild of an index still shown", olderVersion, false, false},
        {"partial scan", stored, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StorageIndex::walksAtFullSpeed(c.base, c.partial), c.fullSpeed);
    }
}
