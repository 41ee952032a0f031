// The scan picture's layout (derived sizes, determinism, the hole's switch at 400 points, the cache's
// half-point tolerance), its band, the confirmation clock and the badge of a confirmed group.
#include "Core/DuplicateCard/ScanFieldLayout.h"

#include <gtest/gtest.h>

#include <cmath>

// Inside the layout's namespace rather than opening it: in a unity batch a using-directive would
// reach the files after this one.
namespace qm::ScanField {

namespace {

TEST(ScanFieldLayoutTest, DerivedSizes)
{
    const Layout small = build({300, 200});
    EXPECT_EQ(small.inner, QRectF(42, 38, 216, 142));
    EXPECT_EQ(small.groups.size(), 6);
    EXPECT_EQ(small.hole, 110);
    EXPECT_EQ(small.base, 15);
    EXPECT_EQ(build({400, 300}).hole, 170);
    EXPECT_EQ(build({399.9, 300}).hole, 110);
    EXPECT_EQ(build({1200, 700}).groups.size(), 22);

    // Group members follow the loose tiles, in group order; groups 1, 4, 7 ... are rejected.
    const Layout big = build({1200, 700});
    int index = 0;
    while (big.tiles[index].group < 0)
        ++index;
    for (int g = 0; g < big.groups.size(); ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(big.groups[g].passes, g % 3 != 1);
        for (int m : big.groups[g].members)
            EXPECT_EQ(m, index++);
        EXPECT_GE(big.groups[g].sampleAt, 0.12);
        EXPECT_LE(big.groups[g].sampleAt, 0.88);
    }
    EXPECT_EQ(index, big.tiles.size());
    // No tile in the corner kept for the text.
    for (const Tile& t : big.tiles)
        if (t.group < 0) {
            EXPECT_GE(std::hypot(t.home.x(), t.home.y()), 0.8 * 170);
        }
}

TEST(ScanFieldLayoutTest, SameSizeSameLayoutAndTheCacheTolerance)
{
    EXPECT_EQ(build({500, 300}), build({500, 300}));
    bool built = false;
    layout({500, 300}, &built);
    layout({500.3, 300}, &built);
    EXPECT_FALSE(built);
    layout({500.5, 300}, &built);
    EXPECT_TRUE(built);
}

TEST(ScanFieldLayoutTest, PassingGroupsShareTheCompareStage)
{
    const Layout l = build({300, 200}); // six groups: four pass
    QList<double> starts;
    for (const Group& g : l.groups)
        if (g.passes) {
            starts.append(g.start);
            EXPECT_NEAR(g.end - g.start, 0.34, 1e-12);
        }
    ASSERT_EQ(starts.size(), 4);
    EXPECT_NEAR(starts[1], 0.19333, 1e-4);
    EXPECT_NEAR(starts[3], 0.58, 1e-12);
}

TEST(ScanFieldLayoutTest, BandRunsFromFourToNinetySixPercentAndBack)
{
    struct Case {
        double age, want;
    };
    // At 2.55 s the band is half a cycle and a quarter on: going down at the middle, not parked at the top.
    const Case cases[] = {{0, 0.04}, {1.7, 0.96}, {3.4, 0.04}, {0.85, 0.5}, {2.55, 0.5}, {5.1, 0.96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_NEAR(bandFraction(c.age), c.want, 1e-9);
    }
}

TEST(ScanFieldLayoutTest, ConfirmationClock)
{
    Confirmations clock;
    EXPECT_EQ(clock.seconds(0, 10, 0.09), 30);
    EXPECT_EQ(clock.seconds(0, 12, 0.5), 32);
    EXPECT_EQ(clock.seconds(1, 10, 0.05), 0);
    EXPECT_EQ(clock.seconds(1, 9, 0.05), 0) << "an earlier now never gives a negative age";
    clock.clear();
    EXPECT_EQ(clock.seconds(0, 20, 0.01), 0);
}

TEST(ScanFieldLayoutTest, BadgeSettlesAtItsBaseRadius)
{
    EXPECT_EQ(badgeRadius(30, 0.1), 0);
    EXPECT_NEAR(badgeRadius(30, 2), badgeBaseRadius(30), 1e-12);
    EXPECT_NEAR(badgeBaseRadius(30), 7.2, 1e-12);
    EXPECT_EQ(badgeBaseRadius(10), 6.5);
    EXPECT_EQ(badgeBaseRadius(100), 10.5);
    EXPECT_GT(badgeRadius(30, 0.45), badgeBaseRadius(30)) << "it overshoots on the way";
}

} // namespace

} // namespace qm::ScanField
