// Job notices, the poster's rules and the low-space warning.

#include "AlertsFixture.h"

#include "Core/Alerts/JobAlerts.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace alertstest;

namespace {

// Checks which ended jobs, posts and disk readings lead to a notice, with a FakeAlertWorld that
// records banners and sounds and supplies the time. Jobs built by this helper carry a start time
// set back from the world's clock, which gives their running time. The shared AppSettings are
// written before the calls they govern, since they decide the outcome together with the world's
// state. The low-space readings form one sequence: LowSpaceAlert remembers between calls whether
// it has warned, so their order matters.
OperationJob endedJob(FileOperationKind kind, OperationState state, const QDateTime& started)
{
    OperationJob job;
    job.kind = kind;
    job.state = state;
    job.startedAt = started;
    job.completed = 10;
    return job;
}

} // namespace

TEST(JobAlerts, WhichEndedJobsAreAnnounced)
{
    FakeAlertWorld world;
    AppSettings::shared().setNotifyJobsDone(true);
    struct Case {
        const char* name;
        OperationState state;
        qint64 ranMs;
        bool undo;
        bool announced;
    };
    // The limit includes its end: 9'900 ms is too short, 10'000 ms is announced. Of the jobs that
    // ran a minute, only the failed one is announced; a cancelled job and an undo stay quiet.
    const QList<Case> cases = {
        {"9.9 s", OperationState::finished, 9'900, false, false},
        {"10 s", OperationState::finished, 10'000, false, true},
        {"failed", OperationState::failed, 60'000, false, true},
        {"cancelled", OperationState::cancelled, 60'000, false, false},
        {"undo", OperationState::finished, 60'000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.shown.clear();
        OperationJob job = endedJob(FileOperationKind::copy, c.state, world.now.addMSecs(-c.ranMs));
        // A job that names another as the one it reverses counts as an undo; a random id is enough
        // for that.
        if (c.undo)
            job.reverses = QUuid::createUuid();
        JobAlerts::operationEnded(job);
        EXPECT_EQ(world.shown.size(), c.announced ? 1 : 0);
    }
    AppSettings::shared().setNotifyJobsDone(false);
    world.shown.clear();
    // A minute-long copy is over the limit, so only the setting can be what keeps it quiet.
    JobAlerts::operationEnded(endedJob(FileOperationKind::copy, OperationState::finished, world.now.addSecs(-60)));
    EXPECT_TRUE(world.shown.isEmpty());

    OperationJob trash = endedJob(FileOperationKind::trash, OperationState::finished, world.now);
    // The number in the text is the length of this list. A failed job with an empty list still
    // gets the full sentence, with 0.
    trash.failures = {"a", "b"};
    EXPECT_EQ(JobAlerts::operationTitle(trash.kind), QStringLiteral("Moving to the Trash finished"));
    EXPECT_EQ(JobAlerts::operationBody(trash), QStringLiteral("10 done, 2 could not be handled."));
    EXPECT_EQ(JobAlerts::operationBody(endedJob(FileOperationKind::move, OperationState::failed, world.now)),
              QStringLiteral("10 done, 0 could not be handled."));
    EXPECT_EQ(JobAlerts::duplicateScanBody(0, 0), QStringLiteral("No duplicates found."));
    EXPECT_EQ(JobAlerts::duplicateScanBody(3, 2'500'000), QStringLiteral("3 groups found \u2014 2.5 MB could be freed."));
}

TEST(JobAlerts, BannerOnlyWhenAServerAnswersInTheBackground)
{
    FakeAlertWorld world;
    struct Case {
        bool serverUp;
        bool active;
        bool sound;
        int banners;
        int sounds;
    };
    for (const Case& c : {Case{true, false, false, 1, 0}, {true, true, true, 0, 1}, {true, true, false, 0, 0},
                          {false, false, true, 0, 1}}) {
        // Packs the flags into digits: 110 in a failure message means server up, active, no sound.
        SCOPED_TRACE(c.serverUp * 100 + c.active * 10 + c.sound);
        world.shown.clear();
        world.sounds = 0;
        world.serverUp = c.serverUp;
        world.active = c.active;
        AppSettings::shared().setPlayDoneSound(c.sound);
        // A banner needs serverUp true and active false. The sound follows its own setting, so the
        // last row, without a server, shows nothing but still plays once.
        JobAlerts::post(QStringLiteral("T"), QStringLiteral("B"));
        EXPECT_EQ(world.shown.size(), c.banners);
        EXPECT_EQ(world.sounds, c.sounds);
    }
}

TEST(LowSpaceAlert, WarnsOnceAndRearmsAboveTheThresholdPlusTwoPoints)
{
    FakeAlertWorld world;
    world.active = true;   // the warning shows even while a window is in front
    AppSettings::shared().setLowSpacePercent(10);
    AppSettings::shared().setLowSpaceAlert(true);
    world.shown.clear();
    // The warned state may be left over from earlier calls, and with it the first low reading
    // would pass in silence.
    LowSpaceAlert::rearm();
    const qint64 total = 1'000'000'000'000;
    struct Step {
        double freeShare;
        int warningsSoFar;
    };
    // 0.115 lies within two points of the threshold: falling straight back to 0.09 from there is the
    // same low spell, not a new one.
    for (const Step& s : {Step{0.12, 0}, {0.09, 1}, {0.09, 1}, {0.10, 1}, {0.115, 1}, {0.09, 1}, {0.115, 1},
                          {0.125, 1}, {0.10, 2}}) {
        SCOPED_TRACE(s.freeShare);
        // 0.125 is past 10 % plus two points and rearms; the next reading, exactly 0.10, already
        // counts as low and brings the second warning.
        LowSpaceAlert::evaluate({QStringLiteral("System"), total, qint64(s.freeShare * double(total))});
        EXPECT_EQ(world.shown.size(), s.warningsSoFar);
    }
    ASSERT_FALSE(world.shown.isEmpty());
    EXPECT_EQ(world.shown.last().slot, QStringLiteral("low-space"));
    EXPECT_EQ(world.shown.last().title, QStringLiteral("Your disk is almost full"));
    EXPECT_TRUE(world.shown.last().withSound);
    // A total of 0 allows no share to be worked out. Such a volume adds no warning, and alerted is
    // false afterwards.
    LowSpaceAlert::evaluate({QStringLiteral("Empty"), 0, 0});
    EXPECT_FALSE(LowSpaceAlert::alerted());
    EXPECT_EQ(world.shown.size(), 2);
}
