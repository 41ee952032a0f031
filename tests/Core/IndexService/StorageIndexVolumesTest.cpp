#include "IndexServiceFixture.h"

#include "Core/Time/DayIndex.h"
#include "Platform/FileEvents.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<StorageIndex> scannedIndex(FakeWorld& world, const QString& tree,
                                           std::function<void(StorageIndex::Options&)> adjust = {})
{
    auto options = world.options(tree, makeTempDir() + "/storage-index.plist");
    options.timing.launchDelay = 1h;
    if (adjust)
        adjust(options);
    auto index = std::make_unique<StorageIndex>(std::move(options));
    // The reading taken at creation lands first: on a busy machine it could otherwise come back after
    // the scan and record a second row.
    EXPECT_TRUE(waitUntil([&] { return index->isLoaded() && !index->isVolumeReadInFlight(); }, 20s));
    bool finished = false;
    // Heard only while this frame lives: the index scans again after it returns.
    const auto heard = QObject::connect(index.get(), &StorageIndex::scanFinished, [&] { finished = true; });
    index->rescanEverything(true);
    EXPECT_TRUE(waitUntil([&] { return finished && !index->isScanning() && !index->isVolumeReadInFlight(); }, 30s));
    QObject::disconnect(heard);
    return index;
}

} // namespace

TEST(StorageIndexVolumes, OneReadingPerVolumeAndDayUnlessSomethingChanged)
{
    FakeWorld world;
    constexpr qint64 GB = 1000000000;
    world.setBootReading(500 * GB, 200 * GB);
    auto index = scannedIndex(world, makeTree());
    // The scan rebuilt the index: its reading is a reindex reading.
    ASSERT_EQ(world.rows.size(), 1);
    EXPECT_EQ(world.rows[0].reading.reading, ReadingKind::reindex);
    EXPECT_EQ(world.rows[0].reading.volume, QString());   // the boot volume's key, whatever its id
    EXPECT_EQ(world.rows[0].reading.volumeUsed, 300 * GB);
    EXPECT_EQ(world.rows[0].reading.indexedBytes, index->snapshot().totalBytes());
    EXPECT_EQ(world.rows[0].today, DayIndex::index(QDateTime::currentDateTime()));

    struct Step {
        const char* name;
        std::function<void()> change;
        ReadingKind kind;
        bool records;
    };
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    const Step steps[] = {
        {"same stamp, same day, row present", [] {}, ReadingKind::daily, false},
        {"a reindex reading always records", [] {}, ReadingKind::reindex, true},
        {"free moved less than the settle step", [&] { world.setBootReading(500 * GB, 200 * GB + 99999999); },
         ReadingKind::daily, false},
        {"free moved a whole step", [&] { world.setBootReading(500 * GB, 200 * GB + 100000000); },
         ReadingKind::daily, true},
        {"the history lost today's row", [&] { world.lastDay.insert(QString(), today - 1); }, ReadingKind::daily,
         true},
        {"the history was cleared", [&] { ++world.clearCount; }, ReadingKind::daily, true},
        {"an unsettled index records nothing", [&] { world.settled = false; }, ReadingKind::reindex, false},
        {"settled again: recorded at once", [&] { world.settled = true; }, ReadingKind::daily, true},
        {"a volume without capacity", [&] { world.setBootReading(0, 0); }, ReadingKind::reindex, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const qsizetype before = world.rows.size();
        const int reads = world.reads;
        index->refreshVolumes(step.kind);
        ASSERT_TRUE(waitUntil([&] { return world.reads > reads && !index->isVolumeReadInFlight(); }, 10s));
        EXPECT_EQ(world.rows.size(), before + (step.records ? 1 : 0));
    }
}

// "Clear history" while a capacity read is out: that reading was taken before the clear and is not
// recorded after it (the settings pane showed a day recorded straight after a clear on a busy
// machine); the next reading records the day again.
TEST(StorageIndexVolumes, AReadingOvertakenByAClearOfTheHistoryIsNotRecorded)
{
    FakeWorld world;
    world.setBootReading(500'000, 200'000);
    std::mutex gate;
    std::atomic<bool> gated{false};
    std::atomic<int> held{0};
    auto index = scannedIndex(world, makeTree(), [&](StorageIndex::Options& options) {
        options.timing.timer = 1h;   // no reading of its own meanwhile
        auto read = options.environment.readVolumes;
        options.environment.readVolumes = [&, read](const auto& targets, const auto& known) {
            if (gated) {
                ++held;
                std::lock_guard wait(gate);   // waits until the test lets it go
            }
            return read(targets, known);
        };
    });
    ASSERT_EQ(world.rows.size(), 1);

    gate.lock();
    gated = true;
    index->refreshVolumes(ReadingKind::daily);
    ASSERT_TRUE(waitUntil([&] { return held == 1; }, 10s));
    ++world.clearCount;   // the history forgets every day, today's too
    world.lastDay.clear();
    gated = false;
    gate.unlock();
    ASSERT_TRUE(waitUntil([&] { return !index->isVolumeReadInFlight(); }, 10s));
    EXPECT_EQ(world.rows.size(), 1) << "a reading from before the clear";

    const int reads = world.reads;
    index->refreshVolumes(ReadingKind::daily);
    ASSERT_TRUE(waitUntil([&] { return world.reads > reads && !index->isVolumeReadInFlight(); }, 10s));
    ASSERT_EQ(world.rows.size(), 2);
    EXPECT_EQ(world.rows[1].today, DayIndex::index(QDateTime::currentDateTime()));
}

TEST(StorageIndexVolumes, TheIndexClockStampsScansDaysAndDueness)
{
    FakeWorld world;
    world.setBootReading(1000, 400);
    const QDateTime start(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
    std::atomic<qint64> nowMs{start.toMSecsSinceEpoch()};
    auto index = scannedIndex(world, makeTree(), [&](StorageIndex::Options& options) {
        options.timing.timer = 1h;   // no due scan of its own while the clock is moved
        options.clock.read = [&nowMs] { return QDateTime::fromMSecsSinceEpoch(nowMs.load(), QTimeZone::utc()); };
    });
    const qint64 firstDay = DayIndex::index(start);
    EXPECT_EQ(index->snapshot().scannedAt, DayIndex::referenceSeconds(start));
    ASSERT_EQ(world.rows.size(), 1);
    EXPECT_EQ(world.rows[0].today, firstDay);
    EXPECT_FALSE(index->fullScanIsDue());
    EXPECT_EQ(index->lastIndexedLabel(), QStringLiteral("just now"));

    nowMs += std::chrono::duration_cast<std::chrono::milliseconds>(7h).count();
    EXPECT_TRUE(index->fullScanIsDue());
    EXPECT_EQ(index->lastIndexedLabel(), QStringLiteral("7 h ago"));

    // The same figures on the next day of the index's clock make that day's reading.
    nowMs += std::chrono::duration_cast<std::chrono::milliseconds>(24h).count();
    const int reads = world.reads;
    index->refreshVolumes(ReadingKind::daily);
    ASSERT_TRUE(waitUntil([&] { return world.reads > reads && !index->isVolumeReadInFlight(); }, 10s));
    ASSERT_EQ(world.rows.size(), 2);
    EXPECT_EQ(world.rows[1].today, DayIndex::index(start.addSecs(31 * 3600)));
    EXPECT_GT(world.rows[1].today, firstDay);

    // A clock put back (a day, or the year it ran ahead) leaves the last full scan in its future:
    // how old that scan is cannot be told, so a scan is due instead of waited for until the clock
    // has caught up. An hour back is within the interval and changes nothing.
    const struct {
        const char* name;
        std::chrono::hours back;
        bool due;
    } clocks[] = {{"an hour back", 1h, false}, {"a day back", 24h, true}, {"a year back", 365 * 24h, true}};
    for (const auto& clock : clocks) {
        SCOPED_TRACE(clock.name);
        nowMs = start.toMSecsSinceEpoch() - std::chrono::duration_cast<std::chrono::milliseconds>(clock.back).count();
        EXPECT_EQ(index->fullScanIsDue(), clock.due);
    }
}

TEST(StorageIndexVolumes, ReindexAskedDuringABootReadRunsOnceMore)
{
    FakeWorld world;
    world.setBootReading(1000, 500);
    std::mutex gate;
    gate.lock();
    auto options = world.options(makeTempDir(), makeTempDir() + "/storage-index.plist");
    options.timing.launchDelay = 1h;
    auto read = options.environment.readVolumes;
    std::atomic<int> kinds{0};
    options.environment.readVolumes = [&, read](const auto& targets, const auto& known) {
        std::lock_guard wait(gate);   // the first read waits until the test lets it go
        ++kinds;
        return read(targets, known);
    };
    StorageIndex index(std::move(options));   // creation starts one daily read
    index.refreshVolumes(ReadingKind::reindex);
    index.refreshVolumes(ReadingKind::reindex);
    index.refreshVolumes(ReadingKind::daily);
    gate.unlock();
    ASSERT_TRUE(waitUntil([&] { return kinds == 2 && !index.isVolumeReadInFlight(); }, 10s));
    ASSERT_TRUE(index.settleWork(10s));
    EXPECT_EQ(kinds, 2);
    EXPECT_EQ(index.volume().total, 1000);
}

TEST(StorageIndexVolumes, MountedVolumesBecomeRootsAndUnchangedRootsKeepTheirWatcher)
{
    FakeWorld world;
    const QString tree = makeTree();
    const QString disk = makeTempDir(QStringLiteral("disk"));
    writeFile(disk + "/movie.mp4", QByteArray(4000, 'v'));
    QList<VolumeReader::Mounted> mounted;
    std::mutex mountedLock;
    auto index = scannedIndex(world, tree, [&](StorageIndex::Options& o) {
        o.followsFileEvents = true;
        o.environment.mountedVolumes = [&] {
            std::lock_guard lock(mountedLock);
            return mounted;
        };
    });
    ASSERT_TRUE(index->watcher());
    const FileEvents* first = index->watcher();
    EXPECT_EQ(index->watchedPaths(), QStringList{tree});

    // Nothing new mounted: the watcher stays as it is.
    index->refreshRoots();
    ASSERT_TRUE(index->settleWork(10s));   // the mounted volumes read and compared
    EXPECT_EQ(index->watcher(), first);

    // A disk appears: it becomes a root and the watcher follows it.
    const VolumeIdentity stick{"stick-uuid", "Stick", disk, false, true};
    {
        std::lock_guard lock(mountedLock);
        mounted = {VolumeReader::Mounted{stick, VolumeInfo{"Stick", 8000, 4000}, 4000}};
    }
    index->refreshRoots();
    ASSERT_TRUE(waitUntil([&] { return index->roots().size() == 2; }, 10s));
    EXPECT_EQ(index->roots()[1].path, disk);
    EXPECT_EQ(index->watchedPaths(), (QStringList{tree, disk}));
    EXPECT_EQ(index->volumeInfos().value("stick-uuid").total, 8000);

    // Selecting it for the dashboard; unplugging it keeps it, remembered and not mounted.
    index->select(stick);
    EXPECT_EQ(index->selectedVolume().id, QStringLiteral("stick-uuid"));
    {
        std::lock_guard lock(mountedLock);
        mounted.clear();
    }
    index->refreshRoots();
    ASSERT_TRUE(waitUntil([&] { return index->watchedPaths() == QStringList{tree}; }, 10s));
    ASSERT_EQ(index->volumes().size(), 2);
    EXPECT_FALSE(index->volumes()[1].isMounted);
    EXPECT_EQ(index->roots().size(), 2);
    EXPECT_EQ(index->selectedVolume().id, QStringLiteral("boot-uuid"));   // no setting names the stick
}

// A drive plugged in again at another mount path is the same volume: its records under the old path
// go, its new path is measured, and it is listed once, at its new place.
TEST(StorageIndexVolumes, ADrivePluggedInAgainAtAnotherPathMovesItsRecords)
{
    FakeWorld world;
    const QString tree = makeTree();
    const QString first = makeTempDir(QStringLiteral("mount-a"));
    const QString second = makeTempDir(QStringLiteral("mount-b"));
    for (const QString& at : {first, second})
        writeFile(at + "/films/movie.mp4", QByteArray(4000, 'v'));
    QList<VolumeReader::Mounted> mounted;
    std::mutex mountedLock;
    const auto plug = [&](const QString& at) {
        std::lock_guard lock(mountedLock);
        mounted = {VolumeReader::Mounted{VolumeIdentity{"stick-uuid", "Stick", at, false, true},
                                         VolumeInfo{"Stick", 8000, 4000}, 4000}};
    };
    plug(first);
    auto index = scannedIndex(world, tree, [&](StorageIndex::Options& o) {
        o.environment.mountedVolumes = [&] {
            std::lock_guard lock(mountedLock);
            return mounted;
        };
    });
    index->refreshRoots();
    ASSERT_TRUE(waitUntil([&] { return folderBytes(index->snapshot(), first + "/films") == 4000; }, 20s));

    plug(second);
    index->refreshRoots();
    ASSERT_TRUE(waitUntil([&] { return folderBytes(index->snapshot(), second + "/films") == 4000; }, 20s));
    EXPECT_TRUE(waitUntil([&] { return folderBytes(index->snapshot(), first + "/films") == -1; }, 10s));
    for (auto it = index->snapshot().directories.cbegin(); it != index->snapshot().directories.cend(); ++it)
        EXPECT_FALSE(IndexScope::covers(first, it.key())) << it.key().toStdString();
    int sticks = 0;
    for (const VolumeIdentity& v : index->volumes())
        if (v.id == QLatin1String("stick-uuid")) {
            ++sticks;
            EXPECT_EQ(v.mountPoint, second);
            EXPECT_TRUE(v.isMounted);
        }
    EXPECT_EQ(sticks, 1);
    QStringList rootPaths;
    for (const IndexRoot& r : index->roots())
        rootPaths.append(r.path);
    EXPECT_TRUE(rootPaths.contains(second));
    EXPECT_FALSE(rootPaths.contains(first));
    EXPECT_EQ(index->snapshot().totals("stick-uuid").bytes(), 4000);
}
