// A card's headline figure, title pill and mini bars: sizes by variant, how far a line shrinks, the
// pill's capsule, and the bars' frames and lit bar, with the inputs that give no number.

#include "Core/Tiles/TileFigureRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace qm;

namespace {
const double figureRulesNaN = std::numeric_limits<double>::quiet_NaN();
const double figureRulesInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(TileFigureRules, SizesByVariantAndShrinking)
{
    struct Case {
        TileVariant variant;
        double figure, caption;
    } cases[] = {
        {TileVariant::small, 30, 11},    {TileVariant::medium, 32, 12.5}, {TileVariant::large, 40, 12.5},
        {TileVariant::wide, 40, 12.5},   {TileVariant::tall, 40, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.variant).toStdString());
        EXPECT_EQ(TileFigureRules::figureSize(c.variant), c.figure);
        EXPECT_EQ(TileFigureRules::captionSize(c.variant), c.caption);
    }
    // The scale is available / natural held between 0.7 and 1: 100 in 80 gives 0.8, while 100 in
    // 50 would give 0.5 and is raised to 0.7. Room to spare never enlarges the line. A natural
    // width that is zero, NaN or infinite, or a NaN available width, leaves the scale at 1.
    const std::tuple<double, double, double> fits[] = {
        {100, 120, 1}, {100, 80, 0.8}, {100, 50, 0.7}, {100, -5, 0.7},
        {0, 10, 1},    {figureRulesNaN, 10, 1}, {100, figureRulesNaN, 1}, {figureRulesInf, 10, 1},
    };
    for (const auto& [natural, available, scale] : fits) {
        SCOPED_TRACE(testing::Message() << natural << " in " << available);
        EXPECT_DOUBLE_EQ(TileFigureRules::fitScale(natural, available), scale);
    }
    EXPECT_EQ(TileFigureRules::pillCapsule(true), (TileFigureRules::PillCapsule{0.14, 0}));
    EXPECT_EQ(TileFigureRules::pillCapsule(false), (TileFigureRules::PillCapsule{0.07, 0.08}));
}

TEST(TileFigureRules, MiniBarsLitBar)
{
    // Without a given index the first largest value is lit, so of the two 8s it is bar 1. A given
    // index is used as it is when it names a bar; outside the bars it lights nothing and does not
    // fall back to the largest.
    struct Case {
        const char* what;
        QList<double> values;
        std::optional<int> lit, shown;
    } cases[] = {
        {"first largest", {2, 8, 8, 3}, std::nullopt, 1},
        {"given", {2, 8, 8, 3}, 3, 3},
        {"past the bars", {2, 8, 8, 3}, 9, std::nullopt},
        {"negative index", {2, 8, 8, 3}, -1, std::nullopt},
        {"no values", {}, std::nullopt, std::nullopt},
        {"all zero", {0, 0, 0}, std::nullopt, 0},
        {"non-numbers skipped", {figureRulesNaN, 1, 4}, std::nullopt, 2},
        {"only non-numbers", {figureRulesNaN}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TileFigureRules::miniBarsLit(c.values, c.lit), c.shown);
    }
}

TEST(TileFigureRules, MiniBarFrames)
{
    // 4 bars in 100 × 40: slots of 25, bars 15.5 wide, heights sqrt(v / 16) × 40.
    const QList<QRectF> bars = TileFigureRules::miniBars({4, 16, 1, 0}, 100, 40);
    // Heights are relative to the peak, 16: sqrt(4 / 16) is 0.5, so 20 of the 40 points, and
    // sqrt(1 / 16) gives 10. The zero value would give 0 and is raised to the 2-point minimum.
    const double heights[] = {20, 40, 10, 2};
    // The loop below indexes four bars, so a wrong count must stop the test here.
    ASSERT_EQ(bars.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(bars[i].width(), 15.5);
        // Each bar sits in the middle of its slot, with the spare 9.5 points split evenly on both
        // sides.
        EXPECT_DOUBLE_EQ(bars[i].center().x(), 25 * i + 12.5);
        EXPECT_DOUBLE_EQ(bars[i].height(), heights[i]);
        // All bars stand on the area's lower edge and grow upward. QRectF's bottom is exactly y
        // plus height, without the one-off of the integer QRect.
        EXPECT_DOUBLE_EQ(bars[i].bottom(), 40);
    }

    // Inputs that give no height draw 2-point stubs; a slot narrower than 2 points keeps 2-point bars.
    struct Case {
        const char* what;
        QList<double> values;
        double width, height;
    } stubs[] = {
        {"all zero", {0, 0, 0}, 90, 40},
        {"negative and NaN beside zero", {-3, figureRulesNaN, 0}, 90, 40},
        {"an infinite peak", {figureRulesInf, 1}, 90, 40},
        {"no height", {1, 5}, 90, 0},
        {"a NaN area", {1, 5}, figureRulesNaN, figureRulesNaN},
        {"narrow slots", QList<double>(100, 0.0), 50, -10},
    };
    for (const Case& c : stubs) {
        SCOPED_TRACE(c.what);
        const QList<QRectF> rects = TileFigureRules::miniBars(c.values, c.width, c.height);
        // Bad values still get a rectangle, which keeps bar indexes in step with value indexes.
        ASSERT_EQ(rects.size(), c.values.size());
        for (const QRectF& r : rects) {
            EXPECT_EQ(r.height(), 2);
            // Comparisons with NaN are false, so this also proves that the NaN area yields a real
            // width. In the narrow case a slot is 50 / 100 = 0.5 points, and the bars are wider
            // than their slots.
            EXPECT_GE(r.width(), 2);
        }
    }
    EXPECT_TRUE(TileFigureRules::miniBars({}, 100, 40).isEmpty());
}
