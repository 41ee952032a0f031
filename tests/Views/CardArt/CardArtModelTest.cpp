// The model turns a snapshot into the cards' figures: the plates' arts and titles, the fresh share,
// the projects' ages and the last thirty days.

#include "CardArtModel.h"
#include "Core/Dashboard/DashboardSnapshot.h"

#include <gtest/gtest.h>


using namespace qm;

// Fills one snapshot by hand, hands it to the model in a single take and reads the results back
// through the getters, so the expectations share one fixture. The sizes of the plates, projects
// and day files are asserted before their elements are read, because indexing past a list's end is
// undefined.
TEST(CardArtWiring, ModelTakesTheSnapshotsFigures)
{
    // Days are placed relative to today: 1000 lands in the last of the thirty slots, 29, and 995
    // in 29 - 5 = 24, while 900 lies 100 days back, outside the window. Bytes in age buckets 0 and
    // 1 count as fresh against the sum of the buckets, not the indexed total: (300 + 200) / 1000 =
    // 0.5. The project's age is 1000 - 990 = 10.
    DashboardSnapshot snapshot;
    snapshot.today = 1000;
    HealthPlate zero;
    zero.reading = HealthReading::zeroByte;
    zero.stat = CategoryStat{100, 0};
    HealthPlate huge;
    huge.reading = HealthReading::hugeFiles;
    huge.stat = CategoryStat{2, 5'000'000'000};
    snapshot.health.plates = {huge, zero};
    snapshot.indexed = {10, 10'000'000'000};
    snapshot.ageBuckets[0].stat = {1, 300};
    snapshot.ageBuckets[1].stat = {1, 200};
    snapshot.ageBuckets[8].stat = {1, 500};
    DetectedProject project;
    project.path = QStringLiteral("/home/me/atlas");
    project.name = QStringLiteral("atlas");
    project.bytes = 4096;
    project.lastActivityDay = 990;
    snapshot.projects = {project};
    RangeActivity month;
    month.days = {{1000, 4, 100}, {995, 2, 50}, {900, 9, 9}};
    snapshot.activity.insert(DashRange::month, month);

    CardArtModel model;
    model.take(snapshot);
    const QVariantList plates = model.healthPlates();
    ASSERT_EQ(plates.size(), 2);
    EXPECT_EQ(plates[0].toMap().value("mini").toString(), "disc");
    EXPECT_DOUBLE_EQ(plates[0].toMap().value("payload").toDouble(), 1); // half the indexed bytes: sunk
    EXPECT_EQ(plates[1].toMap().value("mini").toString(), "ring");
    EXPECT_DOUBLE_EQ(plates[1].toMap().value("strength").toDouble(), 0.5);
    EXPECT_FALSE(plates[1].toMap().value("title").toString().isEmpty());
    EXPECT_DOUBLE_EQ(model.fresh(), 0.5);
    ASSERT_EQ(model.projects().size(), 1);
    EXPECT_DOUBLE_EQ(model.projects()[0].toMap().value("ageDays").toDouble(), 10);
    ASSERT_EQ(model.dayFiles().size(), 30);
    EXPECT_DOUBLE_EQ(model.dayFiles()[29], 4);
    EXPECT_DOUBLE_EQ(model.dayFiles()[24], 2);
    EXPECT_DOUBLE_EQ(model.dayBytes()[29], 100);
}
