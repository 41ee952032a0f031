#include "DashboardFixture.h"

#include "Core/Dashboard/DashboardPublication.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace dashtest;

TEST(DashboardPublication, RecordCarriesTheFiguresTheIndexReads)
{
    DashboardBuildInputs inputs;
    inputs.snapshot = twoVolumeIndex();
    inputs.volume = boot();
    inputs.home = QStringLiteral("/home/me");
    inputs.now = fixedNow();
    inputs.volumeInfo = VolumeInfo{QStringLiteral("System"), 2'000'000, 1'000'000};
    const IndexDerived d = DashboardPublication::build(inputs, makeCancelToken());
    EXPECT_TRUE(d.isBuilt);
    EXPECT_EQ(d.volume, boot());
    EXPECT_EQ(d.today, fixedToday());
    EXPECT_EQ(d.onDiskTotal, 2'000'000);
    EXPECT_EQ(d.absentCards, QSet<QString>{"versions"});
    ASSERT_EQ(d.yearActivity.size(), 365);
    EXPECT_EQ(d.yearActivity.last().day, fixedToday());
    EXPECT_EQ(d.activityWindows.keys().size(), 3);
    const DashboardSnapshot& s = DashboardPublication::snapshotOf(d);
    EXPECT_TRUE(s.isBuilt);
    EXPECT_EQ(s.indexed, (CategoryStat{46, 112444}));

    // A stopped build publishes the empty record.
    CancelToken stop = makeCancelToken();
    stop->cancel();
    const IndexDerived stopped = DashboardPublication::build(inputs, stop);
    EXPECT_FALSE(stopped.isBuilt);
    EXPECT_TRUE(stopped.insights.isEmpty());
    EXPECT_FALSE(DashboardPublication::snapshotOf(stopped).isBuilt);
    EXPECT_FALSE(DashboardPublication::snapshotOf(IndexDerived::empty()).isBuilt);
}
