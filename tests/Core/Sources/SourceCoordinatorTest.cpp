/*
 * Checks when the coordinator re-reads Trash folders and last-used dates, and which late answers
 * it lets through. Time is virtual: an event sets a timer on the fake clock, and advancing the
 * clock fires it and starts a walk on a pool thread. The walks are fakes that note their path and
 * can be held at a gate, so the tests wait for a number of finished walks and then drain the pool
 * to show that no more follow. Last-used answers come from a fake source, at once or one step at a
 * time. The last two tests use real folders and a real file watcher.
 */
#include "Core/Sources/SourceCoordinator.h"
#include "Platform/Paths.h"
#include "Core/Trash/TrashFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSemaphore>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

using namespace qm;

namespace {

const QDateTime kStart(QDate(2026, 3, 1), QTime(9, 0, 0));

// Virtual time: timers fire only when the test advances the clock.
struct FakeClock {
    // Held both by the timer list and by the function that cancels it, so cancelling a timer that
    // has already fired is harmless.
    struct Pending {
        QDateTime at;
        std::function<void()> fire;
        bool cancelled = false;
    };
    QDateTime now = kStart;
    std::vector<std::shared_ptr<Pending>> timers;

    SourceCoordinator::Timer timer()
    {
        return [this](double seconds, std::function<void()> fire) -> std::function<void()> {
            // The due time counts from the clock's present moment, in whole milliseconds: 3.0 s
            // set at 9:00:00 fires at 9:00:03.
            auto p = std::make_shared<Pending>(Pending{now.addMSecs(qint64(seconds * 1000.0)), std::move(fire)});
            timers.push_back(p);
            return [p] { p->cancelled = true; };
        };
    }
    // Cancelled timers stay in the list and have to be left out; fired ones are already gone.
    int scheduled() const
    {
        return int(std::count_if(timers.begin(), timers.end(), [](const auto& p) { return !p->cancelled; }));
    }
    // Fires what falls due, earliest first, up to and including the target time. The list is
    // searched afresh after each one, because a callback may set or cancel timers, and a new one
    // that is due within the span fires in the same call.
    void advance(double seconds)
    {
        const QDateTime target = now.addMSecs(qint64(seconds * 1000.0));
        for (;;) {
            auto next = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it) {
                if (!(*it)->cancelled && (*it)->at <= target && (next == timers.end() || (*it)->at < (*next)->at))
                    next = it;
            }
            if (next == timers.end())
                break;
            auto p = *next;
            // Taken out before it fires: the callback may add timers, which would make the
            // iterator invalid. The shared pointer keeps the entry alive meanwhile.
            timers.erase(next);
            // The callback sees its own due time as the present, not the end of the span, so a
            // timer it sets is counted from there.
            now = p->at;
            p->fire();
        }
        now = target;
    }
};

// A last-used store whose answers come when the test says (manual) or at once.
struct FakeLastUsed : LastUsedSource {
    bool manual = false;
    Dates dates;
    int checked = 0;
    int knownCalls = 0;
    int refreshCalls = 0;
    // Answers not yet given, oldest first; filled only while manual is set.
    std::deque<std::function<void()>> pending;

    void run(std::function<void()> f)
    {
        if (manual)
            pending.push_back(std::move(f));
        else
            f();
    }
    void completeNext()
    {
        ASSERT_FALSE(pending.empty());
        // Copied and removed before the call, since an answer often leads to the next question,
        // which joins the end of this same queue.
        auto f = pending.front();
        pending.pop_front();
        f();
    }
    void knownDates(std::function<void(Dates)> done) override
    {
        ++knownCalls;
        // The dates are read when the answer is given, not when it was asked for, so a test can
        // change them in between.
        run([this, done] { done(dates); });
    }
    void refresh(const QList<LastUsedCandidate>&, bool, std::function<void()> done) override
    {
        ++refreshCalls;
        run(done);
    }
    void coverage(const QList<LastUsedCandidate>& c, std::function<void(int, int)> done) override
    {
        const int total = int(c.size());
        // The total is fixed when the question is asked, while checked is read at the time of the
        // answer.
        run([this, done, total] { done(checked, total); });
    }
    void clear(std::function<void()> done) override
    {
        run([this, done] {
            dates.clear();
            done();
        });
    }
};

class SourceCoordinatorTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeLastUsed lastUsed;
    bool indexing = true;
    int changes = 0;
    QString top = qmtest::makeTempDir(QStringLiteral("vol"));
    // The first volume has its Trash in the data folder, "/data/Trash", the second at its own top.
    // It is built from the folder above, which therefore has to be declared first.
    QList<VolumeIdentity> volumes{qmtest::mountedVolume("boot", "/", true), qmtest::mountedVolume("usb", top, false)};

    // Shared with the pool threads, so the walk function holds a pointer of its own to it and not
    // one to the fixture. An empty gate lets walks run freely.
    struct Walks {
        std::mutex mutex;
        QStringList paths;
        std::shared_ptr<QSemaphore> gate;
        int count()
        {
            std::lock_guard lock(mutex);
            return int(paths.size());
        }
    };
    std::shared_ptr<Walks> walks = std::make_shared<Walks>();
    std::unique_ptr<TrashReader> reader;
    // Destroyed before the reader, to which it has only a plain pointer.
    std::unique_ptr<SourceCoordinator> coordinator;

    void SetUp() override
    {
        auto w = walks;
        reader = std::make_unique<TrashReader>(
            [w](const QString& path) -> TrashMeasureResult {
                std::shared_ptr<QSemaphore> gate;
                {
                    std::lock_guard lock(w->mutex);
                    gate = w->gate;
                }
                // Waits without the lock, so that count() and release() still work while a walk is
                // held. The path is noted only after this, so the count is of finished walks, not
                // of started ones.
                if (gate)
                    gate->acquire();
                std::lock_guard lock(w->mutex);
                w->paths.append(path);
                // The file count rises with each walk, so each new reading differs from the one
                // before.
                return TrashMeasurement{CategoryStat{qint64(w->paths.size()), 1}, false};
            },
            [this] { return clock.now; }, 1000);
        // Timing holds the quiet time after the last event, 3 s, and the least distance between
        // re-reads, 30 s.
        coordinator = std::make_unique<SourceCoordinator>(reader.get(), &lastUsed, QStringLiteral("/data"),
                                                          SourceCoordinator::Timing{3.0, 30.0},
                                                          [this] { return clock.now; }, [this] { return indexing; },
                                                          clock.timer());
        coordinator->onChange = [this] { ++changes; };
        coordinator->disks = [this] { return volumes; };
    }

    // The user's own Trash at the top of the volume; the number is the user id handed to the
    // reader in SetUp().
    QString usbTrash() const { return top + QStringLiteral("/.Trash-1000"); }
    void settle(int expectedWalks) { ASSERT_TRUE(qmtest::waitUntil([&] { return walks->count() == expectedWalks; })); }
    void hold()
    {
        std::lock_guard lock(walks->mutex);
        walks->gate = std::make_shared<QSemaphore>(0);
    }
    // Gives far more permits than there are walks, then removes the gate. A held walk has its own
    // pointer to the semaphore and wakes; later ones find no gate.
    void release()
    {
        std::lock_guard lock(walks->mutex);
        walks->gate->release(1000);
        walks->gate.reset();
    }
    // The count alone is not enough: a walk is noted before its reading reaches the coordinator,
    // so this also waits for a reading per volume and for the pool to be idle.
    void refreshAndSettle(int expectedWalks)
    {
        coordinator->refreshTrash();
        settle(expectedWalks);
        ASSERT_TRUE(qmtest::waitUntil([&] { return coordinator->trashReadings().size() == volumes.size(); }));
        ASSERT_TRUE(qmtest::drainGlobalPool());
    }
};

} // namespace

TEST_F(SourceCoordinatorTest, EventsAreDebouncedAndSpaced)
{
    refreshAndSettle(2);
    // Two volumes were read, but they are reported as one change.
    EXPECT_EQ(changes, 1);

    // Ten events inside the Trash within two seconds: one re-read, 3 s after the last one.
    for (int i = 0; i < 10; ++i) {
        coordinator->noteEvents({usbTrash() + QStringLiteral("/files/f%1").arg(i)});
        clock.advance(0.2);
    }
    // The last event came at 1.8 s, so the re-read is due at 4.8 s. The clock stands at 2.0 s here
    // and stops at 4.7 s, just short of it.
    clock.advance(2.7);
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(walks->count(), 2);
    clock.advance(0.1);
    settle(3);
    EXPECT_EQ(walks->paths.last(), usbTrash());   // only the touched volume is walked again

    // An event 10 s after that re-read waits out the 30 s spacing: 20 s more.
    clock.advance(10);
    coordinator->noteEvents({usbTrash() + QStringLiteral("/info/x.trashinfo")});
    // The quiet time alone would have fired after 3 s, so still no walk at 19.9 s shows that the
    // spacing counts.
    clock.advance(19.9);
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(walks->count(), 3);
    clock.advance(0.1);
    settle(4);

    // The Trash notification marks every volume.
    clock.advance(60);
    coordinator->noteTrashChanged();
    // The last re-read is over 30 s old, so only the quiet time is left to wait. Both volumes are
    // walked, which takes the count from 4 to 6.
    clock.advance(3);
    settle(6);
}

TEST_F(SourceCoordinatorTest, RequestsDuringARefreshCauseExactlyOneMore)
{
    volumes = {qmtest::mountedVolume("boot", "/", true)};
    refreshAndSettle(1);
    // Makes the stored reading out of date, so that the refresh has to walk and does not answer
    // from the cache.
    reader->invalidateAll();
    hold();
    coordinator->refreshTrash();
    coordinator->refreshTrash();
    coordinator->refreshTrash();
    coordinator->refreshTrash();
    reader->invalidateAll();   // the running walk's reading is out of date: the follow-up walks again
    release();
    // One walk from the start, the held one, and a single follow-up for the three calls made
    // meanwhile. The wait ends as soon as there are three, so the pool is drained to catch a
    // fourth.
    settle(3);
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(walks->count(), 3);
}

TEST_F(SourceCoordinatorTest, EventsMarkOnlyTheVolumeWhoseTrashTheyTouch)
{
    struct Case {
        QString path;
        const char* volume;   // nullptr: nothing marked
    };
    // The doubled and trailing slashes must not hide a Trash path, and a folder merely named like
    // the user's Trash counts only at the top of a known volume.
    const Case cases[] = {
        {QStringLiteral("/data/Trash/files/a"), "boot"},
        {QStringLiteral("/data//Trash/"), "boot"},
        {usbTrash() + QStringLiteral("/info/a.trashinfo"), "usb"},
        {top + QStringLiteral("/.Trash"), "usb"},                  // the shared Trash folder itself
        {top + QStringLiteral("/.Trash/1001/files/x"), nullptr},   // another user's
        {top + QStringLiteral("/.Trash-1001/files"), nullptr},
        {QStringLiteral("/elsewhere/.Trash-1000/files/x"), nullptr},
        {QStringLiteral("/data/Documents/report.txt"), nullptr},
    };
    refreshAndSettle(2);
    int expected = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Gets past the 30 s spacing, so each case depends on the 3 s quiet time alone.
        clock.advance(100);
        coordinator->noteEvents({c.path});
        EXPECT_EQ(clock.scheduled(), c.volume ? 1 : 0);
        clock.advance(3);
        if (c.volume) {
            settle(++expected);
            EXPECT_EQ(walks->paths.last(), reader->cached().value(QString::fromUtf8(c.volume)).path);
        }
    }
}

TEST_F(SourceCoordinatorTest, NoReReadsWithIndexingOff)
{
    indexing = false;
    coordinator->noteEvents({usbTrash() + QStringLiteral("/files/a")});
    coordinator->noteTrashChanged();
    EXPECT_EQ(clock.scheduled(), 0);
    coordinator->refreshTrashIfActive();

    lastUsed.dates = {{QStringLiteral("/big.iso"), 100.0}};
    // Published twice on purpose: the second call must not load the stored dates again.
    coordinator->dashboardPublished(true, {LastUsedCandidate{QStringLiteral("/big.iso"), 1.0, QStringLiteral("boot")}}, true);
    coordinator->dashboardPublished(true, {LastUsedCandidate{QStringLiteral("/big.iso"), 1.0, QStringLiteral("boot")}}, true);
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(walks->count(), 0);
    EXPECT_EQ(lastUsed.refreshCalls, 0);
    EXPECT_EQ(lastUsed.knownCalls, 1);   // the stored dates are still loaded, once
    EXPECT_EQ(coordinator->lastUsedDates(), lastUsed.dates);
    EXPECT_EQ(changes, 1);
}

TEST_F(SourceCoordinatorTest, LateLastUsedAnswersAreDropped)
{
    const QList<LastUsedCandidate> candidates{LastUsedCandidate{QStringLiteral("/big.iso"), 1.0, QStringLiteral("boot")}};
    volumes.clear();   // keep the Trash side quiet
    lastUsed.manual = true;
    lastUsed.dates = {{QStringLiteral("/big.iso"), 100.0}};
    lastUsed.checked = 1;

    coordinator->dashboardPublished(true, candidates, false);
    // Clearing adds a third entry behind these two, and each completed step may add one more. The
    // calls below therefore depend on the queue's order: seed, refresh, clear, coverage, known
    // dates.
    ASSERT_EQ(lastUsed.pending.size(), 2u);   // the seed and the refresh
    coordinator->clearLastUsed();
    lastUsed.completeNext();                  // seed answer: from before the clear, dropped
    lastUsed.completeNext();                  // refresh done -> coverage
    lastUsed.completeNext();                  // clear done
    // The one change is the clear itself.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(coordinator->lastUsedDates().isEmpty());
    // Filled again after the clear, so that a late answer let through by mistake would bring a
    // date and be noticed.
    lastUsed.dates = {{QStringLiteral("/big.iso"), 100.0}};
    lastUsed.completeNext();                  // coverage -> known dates
    lastUsed.completeNext();                  // known dates: asked before the clear, dropped
    EXPECT_TRUE(lastUsed.pending.empty());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(coordinator->lastUsedDates().isEmpty());
    EXPECT_FALSE(coordinator->lastUsedChecked());

    // A fresh answer lands, and the first one calls onChange even with unchanged dates.
    lastUsed.manual = false;
    lastUsed.dates.clear();
    // With manual off the whole chain, from the refresh to the known dates, is done before this
    // call returns.
    coordinator->dashboardPublished(true, candidates, false);
    EXPECT_EQ(coordinator->lastUsedChecked(), 1);
    EXPECT_EQ(changes, 2);
    coordinator->dashboardPublished(true, candidates, false);
    EXPECT_EQ(changes, 2);

    // Another volume selected while a refresh runs: its answer is dropped too.
    lastUsed.manual = true;
    lastUsed.dates = {{QStringLiteral("/other"), 5.0}};
    coordinator->dashboardPublished(true, candidates, false);
    coordinator->noteDiskSelected();
    EXPECT_FALSE(coordinator->lastUsedChecked());
    // A loop, because a completed refresh queues the coverage, and that may queue the known dates.
    while (!lastUsed.pending.empty())
        lastUsed.completeNext();
    EXPECT_TRUE(coordinator->lastUsedDates().isEmpty());
    EXPECT_EQ(changes, 2);
}

TEST_F(SourceCoordinatorTest, ForgottenVolumesLeaveAtOnceAndStayGone)
{
    volumes = {qmtest::mountedVolume("usb", top, false), qmtest::mountedVolume("boot", "/", true)};
    refreshAndSettle(2);
    reader->invalidateAll();
    hold();
    coordinator->refreshTrash();   // walks the usb Trash first
    coordinator->forget({QStringLiteral("usb")});
    // The usb walk is still held at the gate, so the reading has to go at once and not when the
    // walk ends.
    EXPECT_FALSE(coordinator->trashReadings().contains(QStringLiteral("usb")));
    volumes.removeFirst();
    release();
    // Two walks from the start, the usb walk that was under way, and boot. The usb walk does
    // finish, but its result must enter neither the readings nor the reader's cache.
    settle(4);
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_FALSE(coordinator->trashReadings().contains(QStringLiteral("usb")));
    EXPECT_TRUE(coordinator->trashReadings().contains(QStringLiteral("boot")));
    EXPECT_FALSE(reader->cached().contains(QStringLiteral("usb")));
}

TEST_F(SourceCoordinatorTest, WatchesTrashFoldersThatOtherProgramsChange)
{
    const QString data = qmtest::makeTempDir(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Trash/files")));
    // A second coordinator on the same clock, with a real data folder and no last-used source.
    SourceCoordinator watching(reader.get(), nullptr, data, SourceCoordinator::Timing{3.0, 30.0},
                               [this] { return clock.now; }, [] { return true; }, clock.timer());
    watching.disks = [] { return QList<VolumeIdentity>{qmtest::mountedVolume("boot", "/", true)}; };
    watching.setWatchesTrashFolders(true);
    // There is no "info" folder yet, so only the two that exist are watched.
    EXPECT_EQ(watching.watchedTrashFolders(),
              (QStringList{data + QStringLiteral("/Trash"), data + QStringLiteral("/Trash/files")}));

    ASSERT_TRUE(qmtest::writeFile(data + QStringLiteral("/Trash/files/dropped.txt"), "x"));
    // The file event is real and may take a while, so the wait is in real time. The timer it sets
    // is on the fake clock, which stands still here, so it stays scheduled.
    ASSERT_TRUE(qmtest::waitUntil([&] { return clock.scheduled() == 1; }, std::chrono::seconds(10)));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Trash/info")));
    // A folder that appears later is added to the watch without a further call.
    EXPECT_TRUE(qmtest::waitUntil([&] { return watching.watchedTrashFolders().size() == 3; }, std::chrono::seconds(10)));
}

TEST(SourceCoordinatorForIndex, ReadsTheHomeTrashAndWatchesIt)
{
    ASSERT_TRUE(qmtest::writeFile(Paths::dataHome() + QStringLiteral("/Trash/files/a.txt"), "abc"));
    auto coordinator = SourceCoordinator::makeForIndex(nullptr);
    int changes = 0;
    coordinator->onChange = [&changes] { ++changes; };
    coordinator->disks = [] { return QList<VolumeIdentity>{qmtest::mountedVolume("boot", "/", true)}; };
    coordinator->refreshTrashIfActive();
    ASSERT_TRUE(qmtest::waitUntil([&] { return changes == 1; }));
    // One file of three bytes, the "abc" written above.
    EXPECT_EQ(coordinator->trashReadings().value(QStringLiteral("boot")).stat, (CategoryStat{1, 3}));
    EXPECT_TRUE(coordinator->watchedTrashFolders().contains(Paths::dataHome() + QStringLiteral("/Trash/files")));
    // The coordinator goes first, so that it is no longer there to use the shared reader when that
    // is reset.
    coordinator.reset();
    TrashReader::resetShared();
}
