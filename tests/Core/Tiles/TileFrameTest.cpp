// The adaptive card frame's rules by variant and width, and the clearance rectangles it hands to its
// backdrop.

#include "Core/Tiles/TileFrame.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

TEST(TileFrame, LayoutByVariant)
{
    using L = TileFrame::Layout;
    // A side view changes the layout of the wide variant alone: small, medium, large and tall are
    // given one here and still keep their own layout.
    struct Case {
        TileVariant variant;
        bool hasSide;
        L layout;
        double inset, heading, spacing;
        bool subtitle;
    } cases[] = {
        {TileVariant::small, true, L::small, 16, 13, 6, false},
        {TileVariant::medium, true, L::column, 20, 15, 10, false},
        {TileVariant::large, true, L::column, 20, 17, 16, true},
        {TileVariant::tall, true, L::column, 20, 17, 16, true},
        {TileVariant::wide, false, L::column, 20, 17, 16, true},
        {TileVariant::wide, true, L::sideBySide, 20, 17, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.variant).toStdString() + (c.hasSide ? " with side" : ""));
        EXPECT_EQ(TileFrame::layout(c.variant, c.hasSide), c.layout);
        EXPECT_EQ(TileFrame::inset(c.variant), c.inset);
        EXPECT_EQ(TileFrame::headingSize(c.variant), c.heading);
        EXPECT_EQ(TileFrame::spacing(c.variant), c.spacing);
        EXPECT_EQ(TileFrame::showsSubtitle(c.variant), c.subtitle);
    }
}

TEST(TileFrame, TrailingViewMainAreaAndSideWidth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For large and tall tiles the limit is 520 points, inclusive: 519.9 hides the view and 520
    // shows it. Width 0 is an exception that shows it on a large tile, though not on a small one.
    struct Trailing {
        TileVariant variant;
        double width;
        bool shown;
    } trailing[] = {
        {TileVariant::large, 0, true},   // outside any tile
        {TileVariant::large, 500, false}, {TileVariant::large, 520, true},
        {TileVariant::wide, 900, true},   {TileVariant::tall, 519.9, false},
        {TileVariant::medium, 900, false}, {TileVariant::small, 0, false},
    };
    for (const Trailing& t : trailing) {
        SCOPED_TRACE(rawValue(t.variant).toStdString() + " " + std::to_string(t.width));
        EXPECT_EQ(TileFrame::showsTrailing(t.variant, t.width), t.shown);
    }
    // The mini form applies strictly below 60. NaN must choose it too, which a plain "less than
    // 60" test would not do.
    EXPECT_TRUE(TileFrame::mainShowsMini(59));
    EXPECT_FALSE(TileFrame::mainShowsMini(60));
    EXPECT_TRUE(TileFrame::mainShowsMini(nan));

    // The side takes 0.3 of the width left after an inset of 20 at both ends, held between 240 and
    // 360. For 1000 that is 0.3 × 960 = 288; 700 gives 198, raised to 240; 1300 gives 378, cut to
    // 360. NaN and negative widths get the minimum.
    const std::pair<double, double> sides[] = {{1000, 288}, {700, 240}, {1300, 360}, {nan, 240}, {-50, 240}};
    for (const auto& [width, side] : sides) {
        SCOPED_TRACE(width);
        EXPECT_DOUBLE_EQ(TileFrame::sideWidth(width, 20), side);
    }
}

TEST(TileClearance, GatherDropsSliversAndMovesByTheInset)
{
    const double inf = std::numeric_limits<double>::infinity();
    const QList<QRectF> measured = {
        {0, 0, 180, 40},   // the title block
        {190, 10, 1, 20},  // an empty accessory, 1 point wide
        {0, 50, 100, 0.5}, // a sliver
        {190, 10, 30, 20}, // an accessory
        {190, 10, 30, 20}, // the same frame marked twice stays twice
        {inf, 0, 10, 10},  // not a place
    };
    // Survivors keep their order and size, and only the origin moves by the inset on both axes:
    // (190, 10) becomes (210, 30).
    const QList<QRectF> expected = {{20, 20, 180, 40}, {210, 30, 30, 20}, {210, 30, 30, 20}};
    EXPECT_EQ(TileClearance::gather(measured, 20), expected);
    EXPECT_TRUE(TileClearance::gather({}, 20).isEmpty());
}
