// The tile kit's logic: the light palette, the quantised identity of drawings, the art's geometry,
// the plate grid's plans and the pieces' small rules, with the hostile inputs that once looped.

#include "Core/Tiles/DashboardLight.h"
#include "Core/Tiles/ElementGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qm;

namespace {
const double tileKitNaN = std::numeric_limits<double>::quiet_NaN();
const double tileKitInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(DashboardLight, StepsAndThePurplePalette)
{
    // A step covers 5 units of intensity, rounded to the nearest: 47 / 5 = 9.4 gives 9 and 48 / 5
    // = 9.6 gives 10. The result is held between 0 and 20.
    const std::pair<double, int> steps[] = {{-5, 0}, {47, 9}, {48, 10}, {52, 10}, {53, 11}, {250, 20}};
    for (const auto& [intensity, step] : steps) {
        SCOPED_TRACE(intensity);
        EXPECT_EQ(DashboardLight::stepOf(intensity), step);
    }
    const DashboardLight l = DashboardLight::resolve(AccentChoice::purple, 10, false);
    EXPECT_EQ(l.plate, 0x120F13u); // (18, 15, 19)
    EXPECT_EQ(l.deep, (LightTone{0x634CBB, 0.9}));
    EXPECT_EQ(l.ember, (LightTone{0x7055CF, 0.3}));
    EXPECT_EQ(l.atmosphere, (LightTone{0x9065E9, 0.22}));
    EXPECT_EQ(l.halo, (LightTone{0xB477EC, 0.55}));
    EXPECT_EQ(l.lit, (LightTone{0xD887EB, 1}));
    EXPECT_EQ(l.core, (LightTone{0xF6D2F9, 1})); // (246, 210, 249)
    // The edge has the same colour as the lit tone and differs in opacity alone.
    EXPECT_EQ(l.edge, (LightTone{0xD887EB, 0.7}));
    EXPECT_EQ(l.onLitHex, 0x1A1A1Eu);

    // Cached, and the solid flag changes nothing but itself.
    const int cached = DashboardLight::cacheSize();
    // The count was taken after the first resolve, so a repeat that added an entry would show up
    // in the next check. The solid variant is resolved after that check to keep it out of the
    // comparison.
    EXPECT_EQ(DashboardLight::resolve(AccentChoice::purple, 10, false), l);
    EXPECT_EQ(DashboardLight::cacheSize(), cached);
    DashboardLight solid = DashboardLight::resolve(AccentChoice::purple, 10, true);
    EXPECT_TRUE(solid.solid);
    // With the flag put back, whole-value equality compares all the remaining fields.
    solid.solid = false;
    EXPECT_EQ(solid, l);
}

TEST(DashboardLight, PaintAndGlow)
{
    const DashboardLight l = DashboardLight::resolve(AccentChoice::purple, 10, false);
    // The plate is (18, 15, 19), so moving each channel 9 % toward 255 gives 39.33, 36.6 and
    // 40.24, which round to 0x27, 0x25 and 0x28.
    const DashboardLight solid = DashboardLight::resolve(AccentChoice::purple, 10, true);
    // Solid: the plate moved 9 % toward white, opaque.
    EXPECT_EQ(solid.paint(solid.rim), QColor(0x27, 0x25, 0x28));
    EXPECT_EQ(solid.paint(solid.rim).alpha(), 255);
    // The tolerance leaves room for an alpha rounded to 8 bits: 0.09 × 255 = 22.95 becomes 23 /
    // 255, about 0.0902.
    EXPECT_NEAR(l.paint(l.rim).alphaF(), 0.09, 0.002);
    // Strength is held between 0 and 1: 2 acts as 1, and -1 leaves every stop fully transparent.
    EXPECT_EQ(l.glow(2), l.glow(1));
    for (const auto& stop : l.glow(-1))
        EXPECT_EQ(stop.second.alpha(), 0);
    // On a solid light the strength makes no difference.
    EXPECT_EQ(solid.glow(0), solid.glow(1));
}

TEST(ElementKey, QuantisesToThousandths)
{
    // Values are rounded to three decimals with halves away from zero: 1234.56 thousandths become
    // 1235, and -0.5 becomes -1. Infinity and NaN become 0, because a NaN in a key would never
    // equal itself.
    EXPECT_EQ(ElementKey::q({1.23456, -0.0005, tileKitInf, tileKitNaN}), (QList<double>{1.235, -0.001, 0, 0}));
    EXPECT_EQ(ElementKey::q({1.2341}), ElementKey::q({1.2344}));
    // Nearness does not decide equality; the rounding boundary does. 1.2344 rounds to 1.234 and
    // 1.2346 to 1.235.
    EXPECT_NE(ElementKey::q({1.2344}), ElementKey::q({1.2346}));
    EXPECT_EQ(ElementKey::qRects(QList<QRectF>{QRectF(1.00049, 2, 3, 4)}), (QList<double>{1.0, 2, 3, 4}));
    EXPECT_TRUE(ElementKey::qRects(QList<QRectF>{}).isEmpty());
}

TEST(ElementGeometry, HashCrescentAndBeams)
{
    // Literal values pin the algorithm itself, so a change is caught even if the new hash is
    // consistent within one run.
    EXPECT_EQ(ElementGeometry::stableHash(QString()), 0xcbf29ce484222325ULL);
    EXPECT_EQ(ElementGeometry::stableHash(QStringLiteral("a")), 0xaf63dc4c8601ec8cULL);
    // Two equal circles of radius r whose centres are 0.80795 r apart leave half of each
    // uncovered, and the offset scales with the radius. A fraction of 1 needs the full diameter,
    // here 20; fractions outside 0 to 1 are clamped, and NaN counts as 0.
    EXPECT_NEAR(ElementGeometry::crescentOffset(0.5, 10), 8.0795, 1e-3);
    EXPECT_NEAR(ElementGeometry::crescentOffset(0.5, 1), 0.80795, 1e-4);
    EXPECT_EQ(ElementGeometry::crescentOffset(-0.2, 10), 0);
    EXPECT_EQ(ElementGeometry::crescentOffset(1.3, 10), 20);
    EXPECT_EQ(ElementGeometry::crescentOffset(tileKitNaN, 10), 0);
    // Heights run from 0.22 to 0.9 in proportion to the peak: 5 of 10 gives 0.22 + 0.68 × 0.5 =
    // 0.56. Negative values rest on the minimum, as do all beams when no value is positive.
    EXPECT_EQ(ElementGeometry::beamHeights({0, 5, 10, -3}), (QList<double>{0.22, 0.56, 0.9, 0.22}));
    EXPECT_EQ(ElementGeometry::beamHeights({-1, -2}), (QList<double>{0.22, 0.22}));
    EXPECT_TRUE(ElementGeometry::beamHeights({}).isEmpty());
}

TEST(ElementGeometry, StripeStartsNeverLoop)
{
    // Stripes of width 6 repeat every 12 points. The starts run from -22, since a 45 degree stripe
    // shifts sideways by the rect's height, to 98; the next, 110, would lie past the right edge at
    // 100.
    const QList<double> eleven = ElementGeometry::stripeStarts(QRectF(0, 0, 100, 10), 6, 45);
    ASSERT_EQ(eleven.size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(eleven[i], -22 + 12 * i, 1e-9);
    struct Case {
        const char* name;
        QRectF rect;
        double width, angle;
    } hostile[] = {
        {"0 degrees", QRectF(0, 0, 100, 10), 6, 0},
        {"180 degrees", QRectF(0, 0, 100, 10), 6, 180},
        {"NaN angle", QRectF(0, 0, 100, 10), 6, tileKitNaN},
        {"NaN width", QRectF(0, 0, 100, 10), tileKitNaN, 45},
        {"zero width", QRectF(0, 0, 100, 10), 0, 45},
        {"tiny width", QRectF(0, 0, 100, 10), 1e-300, 45},
        {"no height", QRectF(0, 0, 100, 0), 6, 45},
        {"infinite rect", QRectF(0, 0, tileKitInf, 10), 6, 45},
    };
    // Adding a step of 1e-300 to an ordinary coordinate does not change it, so a loop that merely
    // waits for the right edge would never end. The cap on the count is what is checked here, not
    // the positions.
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(ElementGeometry::stripeStarts(c.rect, c.width, c.angle).size(), ElementGeometry::maxStripes);
    }
    EXPECT_TRUE(ElementGeometry::stripeStarts(QRectF(0, 0, 100, 10), 6, 0).isEmpty());
    // In floating point the sine of 180 degrees is about 1e-16 rather than 0, so a check for
    // exactly zero would miss this angle.
    EXPECT_TRUE(ElementGeometry::stripes(QRectF(0, 0, 100, 10), 6, 180).isEmpty());
}

TEST(TilePlateGrid, PlansOfTheCards)
{
    struct Case {
        int count;
        double w, h, minW, minH, maxH, aspect;
        TilePlan plan;
    } cases[] = {
        {5, 400, 200, 80, 50, 90, 1.6, {3, 2, 5, 90}},
        {6, 300, 180, 90, 60, 100, 1, {3, 2, 6, 86}},
        {12, 200, 130, 90, 60, 100, 1, {2, 2, 4, 61}},
        {0, 200, 130, 90, 60, 100, 1, {1, 0, 0, 100}},         // no rows: nothing drawn
        {-3, 200, 130, 90, 60, 100, 1, {1, 1, 0, 0}},       // a negative count shows none
        {4, 200, 130, -8, -8, 100, 1, {1, 1, 1, 100}},       // non-positive denominators: one by one
        {4, 200, 130, tileKitNaN, 1e300, 100, 1, {1, 1, 1, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The 8 is the gap between plates. For 12 plates in 200 × 130, (200 + 8) / (90 + 8) gives
        // 2 columns and (130 + 8) / (60 + 8) gives 2 rows, so 4 are shown, each (130 - 8) / 2 = 61
        // high. In the first case (200 - 8) / 2 = 96 is cut to the maximum of 90.
        const TilePlan p = TilePlateGrid::plan(c.count, c.w, c.h, c.minW, c.minH, c.maxH, 8, c.aspect);
        EXPECT_EQ(p.columns, c.plan.columns);
        EXPECT_EQ(p.rows, c.plan.rows);
        EXPECT_EQ(p.shown, c.plan.shown);
        EXPECT_NEAR(p.height, c.plan.height, 1e-9);
    }
    const QList<QRectF> five = TilePlateGrid::layout(TilePlateGrid::plan(5, 400, 200, 80, 50, 90, 8, 1.6), 400, 8);
    ASSERT_EQ(five.size(), 5);
    // Plates fill their row: three share (400 - 16) / 3 = 128 each, and the two left for the last
    // row get (400 - 8) / 2 = 196.
    EXPECT_NEAR(five[0].width(), 128, 1e-9);
    EXPECT_NEAR(five[3].width(), 196, 1e-9);
    EXPECT_TRUE(TilePlateGrid::layout(TilePlateGrid::plan(0, 400, 200, 80, 50, 90, 8, 1.6), 400, 8).isEmpty());
}

TEST(TileKitRules, PiecesClampRoundAndNumber)
{
    // Fractions snap to steps of 0.005, with halves going up: 0.0024 is 0.48 of a step and drops
    // to 0, while 0.0025 is exactly half and gives a full step.
    EXPECT_EQ(TileKitRules::stripedFraction(0.0024), 0);
    EXPECT_EQ(TileKitRules::stripedFraction(0.0025), 0.005);
    EXPECT_EQ(TileKitRules::stripedFraction(tileKitNaN), 0);
    EXPECT_TRUE(TileKitRules::stripedCaptionShows(0.26));
    // The limit of 0.25 is itself excluded.
    EXPECT_FALSE(TileKitRules::stripedCaptionShows(0.25));
    EXPECT_FALSE(TileKitRules::stripedCaptionShows(tileKitNaN));
    // NaN needs its own rule, since std::clamp would pass it through.
    const std::pair<double, double> pill[] = {{-0.5, 0}, {1.7, 1}, {tileKitNaN, 0}, {0.4, 0.4}};
    for (const auto& [in, out] : pill)
        EXPECT_EQ(TileKitRules::clampFraction(in), out);
    // Equal values span nothing, so the range is widened by 1.12 on both sides; a height of 2.24
    // can be divided by, zero could not.
    const auto flat = TileKitRules::miniLineRange({3, 3, 3});
    EXPECT_NEAR(flat.low, 3 - 1.12, 1e-12);
    EXPECT_NEAR(flat.high, 3 + 1.12, 1e-12);
    // Numbers are padded to at least two digits and longer ones are not cut.
    EXPECT_EQ(TileKitRules::rowNumber(7), QStringLiteral("07"));
    EXPECT_EQ(TileKitRules::rowNumber(12), QStringLiteral("12"));
    EXPECT_EQ(TileKitRules::rowNumber(123), QStringLiteral("123"));
}
