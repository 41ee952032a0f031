// Storage alerts: arming, the file list, repeat windows, the weekly summary, the memory, the looks.

#include "AlertsFixture.h"

#include "Core/Alerts/FileAlertsLooks.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <limits>

using namespace qm;
using namespace alertstest;

namespace {

// `evaluate` posts nothing unless both flags are set, as a later test shows. Other figures keep
// their defaults, so a test adds just the ones it is about.
DashboardSnapshot bootSnapshot()
{
    DashboardSnapshot s;
    s.isBuilt = true;
    s.volume.isBoot = true;
    return s;
}

// Gives seconds counted from `DayIndex::referenceEpochUnix` instead of 1970. Dividing as a double
// keeps the milliseconds.
double referenceOf(const QDateTime& t)
{
    return double(t.toMSecsSinceEpoch()) / 1000.0 - double(DayIndex::referenceEpochUnix);
}

// Both times are the same moment, in reference seconds, so a file made here is equally new by
// either of them.
FileEntry arrival(const QString& name, qint64 bytes, const QDateTime& at)
{
    FileEntry e;
    e.path = QStringLiteral("/home/me/Downloads/") + name;
    e.bytes = bytes;
    e.arrived = referenceOf(at);
    e.modified = e.arrived;
    return e;
}

} // namespace

TEST(FileAlerts, LargeFilesArmFirstThenOneNoticeForEveryArrival)
{
    FakeAlertWorld world;
    AppSettings::shared().setAlertLargeFile(true);
    AppSettings::shared().setAlertLargeFileMB(100);
    DashboardSnapshot s = bootSnapshot();
    // Forty larger files that arrived long ago sit above the new ones: they must not hide them.
    for (int i = 0; i < 40; ++i)
        s.sizableByBytes.append(arrival(QStringLiteral("old%1.iso").arg(i), 9'000'000'000 - i, world.now.addDays(-400)));
    // The first call only arms the alert: forty files of about 9 GB are far above the 100 MB
    // limit, yet it just stores `armed:large`.
    FileAlerts::evaluate(s, world.now);
    EXPECT_TRUE(world.shown.isEmpty());
    EXPECT_TRUE(FileAlerts::memory().contains(QStringLiteral("armed:large")));

    world.advance(3600);
    // These arrive 59 minutes after the arming. They are appended below the forty old files, so a
    // check that stopped after the first few rows would miss them.
    for (const char* name : {"a", "b", "c", "d", "e"})
        s.sizableByBytes.append(arrival(QString::fromLatin1(name), 200'000'000, world.now.addSecs(-60)));
    // Too small to count; otherwise the notice would end in "and 3 more".
    s.sizableByBytes.append(arrival(QStringLiteral("small"), 1'000, world.now));
    FileAlerts::evaluate(s, world.now);
    // Five arrivals share one notice: three are named and 5 - 3 = 2 are summed up.
    ASSERT_EQ(world.shown.size(), 1);
    EXPECT_EQ(world.shown[0].title, QStringLiteral("A large file arrived"));
    EXPECT_EQ(world.shown[0].body, QStringLiteral("a (200 MB), b (200 MB), c (200 MB) and 2 more"));
    // The snapshot is unchanged and still lists the five files, so the silence comes from what the
    // first notice left in memory.
    FileAlerts::evaluate(s, world.now.addSecs(60));
    EXPECT_EQ(world.shown.size(), 1);
}

TEST(FileAlerts, RepeatWindowsAndTheWeeklySummary)
{
    FakeAlertWorld world;
    AppSettings::shared().setAlertFastGrowth(true);
    AppSettings::shared().setAlertFastGrowthGB(1);
    DashboardSnapshot s = bootSnapshot();
    GrowingFastestFigure week;
    week.entries.append({QStringLiteral("/home/me/Videos"), QStringLiteral("Videos"), 1, 2'000'000'000});
    s.growingFastest.insert(DashRange::week, week);
    struct Step {
        qint64 afterDays;
        const char* top;
        int noticesSoFar;
    };
    // Days count from a `now` that stays put. Videos speaks on day 0 and is quiet on day 6, while
    // Music may speak on that same day. On day 8 Videos speaks again although Music did so two
    // days before, so a notice about one folder does not hold back another.
    for (const Step& step : {Step{0, "Videos", 1}, {6, "Videos", 1}, {6, "Music", 2}, {8, "Videos", 3}}) {
        SCOPED_TRACE(step.afterDays);
        // Only the path changes and the entry's name stays "Videos", so the path is what tells the
        // folders apart.
        s.growingFastest[DashRange::week].entries[0].path = QStringLiteral("/home/me/") + QString::fromLatin1(step.top);
        FileAlerts::evaluate(s, world.now.addDays(step.afterDays));
        EXPECT_EQ(world.shown.size(), step.noticesSoFar);
    }

    // Constructing a second world replaces the installed environment, reloads the memory and
    // resets the settings. From here on notices reach `weekly` and fast growth is off again.
    FakeAlertWorld weekly;
    AppSettings::shared().setAlertWeekly(true);
    DashboardSnapshot quiet = bootSnapshot();
    FileAlerts::evaluate(quiet, weekly.now);
    EXPECT_TRUE(weekly.shown.isEmpty());
    // A week with nothing to tell must not be stored as said. That is why the next call, at the
    // very same time, can still post the summary.
    EXPECT_FALSE(FileAlerts::memory().contains(QStringLiteral("said:weekly")));
    quiet.activity[DashRange::week].created = 12;
    FileAlerts::evaluate(quiet, weekly.now);
    ASSERT_EQ(weekly.shown.size(), 1);
    EXPECT_EQ(weekly.shown[0].body, QStringLiteral("12 new files"));
}

TEST(FileAlerts, BadMemoryEntriesAndHugeThresholdsCostNothingElse)
{
    FakeAlertWorld world;
    const double now = double(world.now.toMSecsSinceEpoch()) / 1000.0;
    // Two of the five entries survive. A text and a list are not usable times, and `said:weekly`
    // is dropped for its age of 90 days. `armed:large` is just as old but stays, since losing it
    // would arm the alert afresh and swallow the next arrivals.
    QVariantMap stored{{QStringLiteral("said:olddl"), now - 100},
                       {QStringLiteral("said:trash"), QStringLiteral("yesterday")},
                       {QStringLiteral("large:/x"), QVariantList{1, 2}},
                       {QStringLiteral("said:weekly"), now - 90 * 86400.0},
                       {QStringLiteral("armed:large"), now - 90 * 86400.0}};
    world.defaults->setValue(QString::fromLatin1(AlertMemory::storeKey), stored);
    // The fixture already loaded the memory when it was built, so values written to the defaults
    // afterwards are seen only after a reload.
    FileAlerts::reload();
    EXPECT_EQ(FileAlerts::memory().entries().keys().size(), 2);
    EXPECT_TRUE(FileAlerts::memory().contains(QStringLiteral("said:olddl")));
    EXPECT_TRUE(FileAlerts::memory().contains(QStringLiteral("armed:large")));

    // 2^62 times 10^9 does not fit in 64 bits, so the result stops at the largest value instead of
    // wrapping round. A setting of 0 counts as one unit, because a threshold of zero bytes would
    // always be met.
    EXPECT_EQ(FileAlerts::thresholdBytes(qint64(1) << 62, 1'000'000'000), std::numeric_limits<qint64>::max());
    EXPECT_EQ(FileAlerts::thresholdBytes(0, 1'000'000), 1'000'000);
    AppSettings::shared().setAlertOldDownloads(true);
    // The largest int in GB is about 2.1e18 bytes, and the row below holds about 4.6e18, so the
    // alert is due. Multiplied as an int, the threshold would overflow.
    AppSettings::shared().setAlertOldDownloadsGB(std::numeric_limits<int>::max());
    DashboardSnapshot s = bootSnapshot();
    ReclaimRow row = ReclaimRow::plain(ReclaimCategory::oldDownloads, ReclaimStatus::measured);
    row.stat = {1, std::numeric_limits<qint64>::max() / 2};
    s.reclaimable.rows = {row};
    // `said:olddl` was stored 100 seconds before `now`, so the call is made 20 days on, when that
    // entry no longer holds the notice back.
    FileAlerts::evaluate(s, world.now.addDays(20));
    ASSERT_EQ(world.shown.size(), 1);
    EXPECT_EQ(world.shown[0].title, QStringLiteral("Old downloads are piling up"));

    // Another volume, or a build that did not finish, never alerts.
    DashboardSnapshot other = s;
    other.volume.isBoot = false;
    FileAlerts::evaluate(other, world.now.addDays(40));
    // Copying `s` again restores `isBoot`, so each of the two snapshots differs from the alerting
    // one in a single flag.
    other = s;
    other.isBuilt = false;
    FileAlerts::evaluate(other, world.now.addDays(40));
    EXPECT_EQ(world.shown.size(), 1);
}

TEST(FileAlerts, DuplicatesGrewMeasuresFromTheLastScan)
{
    FakeAlertWorld world;
    AppSettings::shared().setAlertDupGrew(true);
    AppSettings::shared().setAlertDupGrewMB(500);
    // The first figure only sets the base. 1.4 GB is 400 MB more, which is under the limit, and
    // 0.9 GB is a drop that becomes the new base. The last step grows by exactly 500 MB, and
    // reaching the limit is enough. Measured from the first scan it would be 400 MB and stay
    // silent.
    for (auto [bytes, notices] : {std::pair<qint64, int>{1'000'000'000, 0}, {1'400'000'000, 0}, {900'000'000, 0},
                                  {1'400'000'000, 1}}) {
        SCOPED_TRACE(bytes);
        FileAlerts::duplicatesMeasured(bytes);
        EXPECT_EQ(world.shown.size(), notices);
    }
}

TEST(FileAlertsLooks, ScreenshotsAndClutterOnTheDesktop)
{
    FakeAlertWorld world;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(desktop + QStringLiteral("/Screenshot folder")));
    for (int i = 0; i < 200; ++i) {
        const QString name = i < 150 ? QStringLiteral("Screenshot %1.png").arg(i) : QStringLiteral("note %1.txt").arg(i);
        ASSERT_TRUE(qmtest::writeFile(desktop + QLatin1Char('/') + name, "x"));
    }
    ASSERT_TRUE(qmtest::writeFile(desktop + QStringLiteral("/.hidden"), "x"));
    ASSERT_TRUE(qmtest::writeFile(desktop + QStringLiteral("/screenshot lower.png"), "x"));
    // 200 numbered files and `screenshot lower.png` make 201. The folder and the hidden file are
    // not counted, and the lower-case name is a loose file but not a screenshot.
    EXPECT_EQ(FileAlertsLooks::desktopCounts(desktop), (FileAlertsLooks::DesktopCounts{201, 150}));

    AppSettings::shared().setAlertScreenshots(true);
    AppSettings::shared().setAlertDesktopClutter(true);
    // Taken before the call, because setting up the fixture and the settings may already have
    // written something.
    const int writes = world.defaults->writeCount();
    FileAlerts::evaluate(bootSnapshot(), world.now);
    // The listing runs in the background, so the notices appear some time after `evaluate`
    // returns. The checks below also rely on their order, screenshots first.
    ASSERT_TRUE(qmtest::waitUntil([&] { return world.shown.size() == 2; }));
    EXPECT_EQ(world.shown[0].body, QStringLiteral("150 screenshots on the Desktop."));
    EXPECT_EQ(world.shown[1].body, QStringLiteral("The Desktop has 201 loose files."));
    world.defaults->flush();
    // Remembering two notices costs one write, not one for each.
    EXPECT_EQ(world.defaults->writeCount(), writes + 1);

    // Five minutes on: no second listing; eleven minutes on: one more, which posts nothing new.
    FileAlerts::evaluate(bootSnapshot(), world.now.addSecs(300));
    // Two alerts are on, but they share one listing, so the count is 1 and not 2.
    EXPECT_EQ(FileAlertsLooks::looksStarted(), 1);
    world.advance(660);
    FileAlerts::evaluate(bootSnapshot(), world.now);
    EXPECT_EQ(FileAlertsLooks::looksStarted(), 2);
    // A notice that must not appear cannot be waited for. Without letting the pool finish first,
    // the size check could pass before the second listing had its say.
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(world.shown.size(), 2);
}

// The Trash look with automatic emptying set (the setting has no control yet): at 30 days it counts
// the items trashed more than 27 days ago and says so once within the three days ahead; with the
// emptying off it does not look at all.
TEST(FileAlertsLooks, TheTrashLookCountsWhatTheEmptyingTakesSoon)
{
    FakeAlertWorld world;
    const QString trash = Trash::homeTrash();
    // Writes the pair that the freedesktop.org Trash layout asks for: the file under `files` and
    // its record under `info`. `DeletionDate` is local time without a zone there, hence the
    // conversion from the UTC clock.
    const auto trashed = [&](const QString& name, qint64 daysAgo) {
        const QString stamp = world.now.toLocalTime().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
        return qmtest::writeFile(trash + QStringLiteral("/files/") + name, "x")
               && qmtest::writeFile(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"),
                                    "[Trash Info]\nPath=/home/someone/" + name.toUtf8() + "\nDeletionDate=" + stamp.toUtf8() + "\n");
    };
    // With emptying at 30 days, the first item has 2 days left and counts, while the second has 20
    // left and does not.
    ASSERT_TRUE(trashed(QStringLiteral("old.txt"), 28));
    ASSERT_TRUE(trashed(QStringLiteral("recent.txt"), 10));
    AppSettings::shared().setAlertTrashSoon(true);

    // 0 means that emptying is off. The alert itself is switched on, so the count of 0 looks comes
    // from this setting alone.
    AppSettings::shared().setTrashAutoEmptyDays(0);
    FileAlerts::evaluate(bootSnapshot(), world.now);
    EXPECT_EQ(FileAlertsLooks::looksStarted(), 0);

    AppSettings::shared().setTrashAutoEmptyDays(30);
    FileAlerts::evaluate(bootSnapshot(), world.now);
    EXPECT_EQ(FileAlertsLooks::looksStarted(), 1);
    ASSERT_TRUE(qmtest::waitUntil([&] { return world.shown.size() == 1; }));
    EXPECT_EQ(world.shown[0].title, QStringLiteral("The Trash will be emptied soon"));
    EXPECT_EQ(world.shown[0].body, QStringLiteral("1 item in the Trash will be emptied automatically in the next few days."));
    // This stored time is what keeps the second look below quiet, although the same item is still
    // due.
    EXPECT_TRUE(FileAlerts::memory().value(QStringLiteral("said:trashsoon")).has_value());

    // Two hours on the look runs again, but within the three days it says nothing new.
    world.advance(7200);
    FileAlerts::evaluate(bootSnapshot(), world.now);
    EXPECT_EQ(FileAlertsLooks::looksStarted(), 2);
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(world.shown.size(), 1);
    // The fixture resets the settings when it is built, not when it is destroyed, so the emptying
    // is switched off by hand here.
    AppSettings::shared().setTrashAutoEmptyDays(0);
}
