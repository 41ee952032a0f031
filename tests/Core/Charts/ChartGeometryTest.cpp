/*
 * Checks the arithmetic behind the drawn charts without drawing anything: donut boundaries and
 * hits, meter blocks, tooltip placement and texts, the timing of glints and pulses, and the swap
 * between two line layouts. Most tests are tables of hand-computed results. In the donut and meter
 * tests boundaries are computed first and then passed on to the hit functions, which need them to
 * match the slices or segments. SwapMemory is the one with state: what it returns depends on the
 * calls made before.
 */
#include "Core/Charts/ChartGeometry.h"
#include "Core/Format/ByteFormat.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>
#include <numbers>

using namespace qm;

namespace {

// Ids are the positions as text and titles are S0, S1 and so on; hits are compared by id and
// spoken texts by title.
QList<DonutSlice> slices(std::initializer_list<double> values)
{
    QList<DonutSlice> out;
    int i = 0;
    for (double v : values) {
        out.append({QString::number(i), QStringLiteral("S%1").arg(i), v, {}, {0x336699, std::nullopt}});
        ++i;
    }
    return out;
}

void expectNear(const QList<double>& got, const QList<double>& want)
{
    // The assertion ends this helper when the sizes differ, so the loop cannot index past the
    // shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << "at " << i;
}

TEST(DonutGeometry, OffsetsRaiseSmallSlices)
{
    struct Case {
        const char* name;
        QList<DonutSlice> slices;
        QList<double> want;
    };
    // In 98/1/1 both small slices are raised to 2 % and the largest pays, going from 98 % to 96 %.
    // With all values zero the first slice pays but cannot go below nothing, so the boundaries
    // stop at 0.04 and not at a full turn. No slices still give the starting boundary 0.
    const Case cases[] = {
        {"98/1/1", slices({98, 1, 1}), {0, 0.96, 0.98, 1}},
        {"all zero", slices({0, 0, 0}), {0, 0, 0.02, 0.04}},
        {"none", {}, {0}},
        {"halves", slices({1, 1}), {0, 0.5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(DonutGeometry::offsets(c.slices), c.want);
    }
}

// Forty slices of which 39 are tiny: the largest cannot pay 39 × 2 % on its own, so every slice
// keeps its 2 % and the boundaries still end at one turn.
TEST(DonutGeometry, ManySmallSlicesEachKeepTheirMinimum)
{
    QList<DonutSlice> many = slices({1000});
    for (int i = 1; i < 40; ++i)
        many.append({QString::number(i), "tiny", 1, {}, {0x336699, std::nullopt}});
    const QList<double> b = DonutGeometry::offsets(many);
    // There is one boundary more than there are slices.
    ASSERT_EQ(b.size(), 41);
    for (qsizetype i = 0; i + 1 < b.size(); ++i)
        EXPECT_GE(b[i + 1] - b[i], 0.02 - 1e-12) << "slice " << i;
    EXPECT_NEAR(b.last(), 1.0, 1e-12);
    // More slices than fit at 2 %: equal shares.
    QList<DonutSlice> crowd;
    for (int i = 0; i < 60; ++i)
        crowd.append({QString::number(i), "s", 1.0 + i, {}, {0x336699, std::nullopt}});
    // Sixty slices at 2 % would need 120 % of the turn, so the values 1 to 60 no longer matter and
    // each slice gets 1/60.
    const QList<double> c = DonutGeometry::offsets(crowd);
    EXPECT_NEAR(c[1] - c[0], 1.0 / 60, 1e-12);
    EXPECT_NEAR(c.last(), 1.0, 1e-12);
}

TEST(DonutGeometry, BandsAndHitRing)
{
    // Each end of a slice is drawn in by 0.0025 of a turn. A narrow slice gives up less, here a
    // tenth of its width: 0.02 wide loses 0.002 at each end, so it does not vanish. A slice
    // without width has no band.
    const auto wide = *DonutGeometry::band(0.0, 0.3);
    EXPECT_DOUBLE_EQ(wide.start, 0.0025);
    EXPECT_DOUBLE_EQ(wide.end, 0.2975);
    const auto small = *DonutGeometry::band(0.5, 0.52);
    EXPECT_NEAR(small.start, 0.502, 1e-12);
    EXPECT_NEAR(small.end, 0.518, 1e-12);
    EXPECT_FALSE(DonutGeometry::band(0.1, 0.1));

    const auto s = slices({1, 1, 2});
    const auto b = DonutGeometry::offsets(s); // 0, .25, .5, 1
    const QPointF c(100, 100);
    const double r = 50;
    // Turns run clockwise from twelve o'clock, and y grows downwards on screen: hence sine for x
    // and minus cosine for y. A turn of 0.25 points right.
    auto at = [&](double distance, double turn) {
        const double a = turn * 2 * std::numbers::pi;
        return DonutGeometry::hit(c + QPointF(std::sin(a) * distance, -std::cos(a) * distance), c, r, b, s);
    };
    // The ring that answers starts between 0.6 and 0.62 of the radius and includes the outer
    // radius itself; half a unit further out there is no hit.
    EXPECT_FALSE(at(0.6 * r, 0.1));
    EXPECT_EQ(at(0.62 * r, 0.1), "0");
    EXPECT_EQ(at(r, 0.1), "0");
    EXPECT_FALSE(at(r + 0.5, 0.1));
    EXPECT_EQ(at(0.8 * r, 0.0), "0"); // twelve o'clock
    EXPECT_EQ(at(0.8 * r, 0.999), "2");
    EXPECT_EQ(at(0.8 * r, 0.3), "1");
}

TEST(DonutGeometry, CentreAndSpokenTexts)
{
    // Decimal and grouping signs follow the default locale, so it is fixed before texts are
    // compared.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A share that is present but below one percent must not read as zero; only a true zero gives
    // 0%.
    EXPECT_EQ(DonutGeometry::shareText(0.003), "<1%");
    EXPECT_EQ(DonutGeometry::shareText(0), "0%");
    EXPECT_EQ(DonutGeometry::shareText(0.42), "42%");
    EXPECT_EQ(DonutGeometry::spokenShares(slices({3, 1})), "S0 75.0%, S1 25.0%");
    // A total of zero gives 0.0% for each slice instead of a division by zero.
    EXPECT_EQ(DonutGeometry::spokenShares(slices({0, 0})), "S0 0.0%, S1 0.0%");
}

TEST(MeterGeometry, BlocksGapsAndReadout)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(MeterGeometry::gap(9), 1);
    EXPECT_EQ(MeterGeometry::gap(10), 2);
    const QList<MeterSegment> two{{{0x4FD1C5, std::nullopt}, 0.5, "Apps", 10}, {{0x8A66FF, std::nullopt}, 0.5, "Media", 20}};
    // The id joins the colour as a decimal number with the label: 0x4FD1C5 is 5231045.
    EXPECT_EQ(two[0].id(), "5231045-Apps");
    const QList<double> e = MeterGeometry::edges(two, 400, 0.5);
    // Half of 400 is filled, and the two equal fractions split those 200 into 100 each.
    EXPECT_EQ(e, (QList<double>{0, 100, 200}));
    struct Probe {
        double x;
        std::optional<QString> want;
    };
    // A boundary belongs to the block on its right: 99 is still Apps, 100 is already Media.
    // Positions outside the filled part give nothing.
    for (const Probe& p : {Probe{99, "5231045-Apps"}, Probe{100, "9070335-Media"}, Probe{201, std::nullopt},
                           Probe{-1, std::nullopt}}) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(MeterGeometry::block(p.x, e, two), p.want);
    }
    EXPECT_FALSE(MeterGeometry::block(10, {0, 100}, two)); // edges that do not match the segments
    // Clamped fractions: a full bar and an empty one.
    EXPECT_EQ(MeterGeometry::edges(two, 100, 1.3).last(), 100);
    EXPECT_EQ(MeterGeometry::edges(two, 100, -0.2).last(), 0);

    const MeterSegment s{{0x4FD1C5, std::nullopt}, 0.5, "Apps", 1'234'567};
    const ChartTooltipContent withTotal = MeterGeometry::readout(s, 10'000'000);
    EXPECT_EQ(withTotal.title, "Apps");
    EXPECT_EQ(withTotal.value, ByteFormat::string(1'234'567));
    // 1,234,567 of 10,000,000 is 12.3 %.
    EXPECT_EQ(withTotal.detail, "12.3% of the disk");
    ASSERT_EQ(withTotal.rows.size(), 1);
    EXPECT_EQ(withTotal.rows[0].label, "Exactly");
    EXPECT_EQ(withTotal.rows[0].value, "1,234,567 bytes");
    // Without a total there is no share to state, so the detail is left out.
    EXPECT_FALSE(MeterGeometry::readout(s, 0).detail);
}

TEST(ChartTooltip, PlacementAndSpokenText)
{
    using TooltipPlacement::Mode;
    // All rows use a 400 x 200 plot and a 100 x 50 card with a distance of 14. Beside: x is 200 +
    // 14 = 214, or 300 - 14 - 100 = 186 in the right half, and y is 100 - 25 = 75. Above: 100 - 14
    // - 50 = 36.
    const QSizeF plot(400, 200), card(100, 50);
    struct Case {
        const char* name;
        QPointF anchor;
        Mode mode;
        QPointF want;
    };
    const Case cases[] = {
        {"half width counts as left", {200, 100}, Mode::beside, {214, 75}},
        {"right half", {300, 100}, Mode::beside, {186, 75}},
        {"near the top slides down", {50, 5}, Mode::beside, {64, 0}},
        {"near the bottom slides up", {50, 199}, Mode::beside, {64, 150}},
        {"above", {200, 100}, Mode::above, {150, 36}},
        {"above, within headroom", {200, 10}, Mode::above, {150, -54}},
        {"above, beyond headroom drops below", {200, 5}, Mode::above, {150, 19}},
        {"above, clamped left", {10, 100}, Mode::above, {0, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The headroom of 56 lets the card rise above the plot. An anchor at y 10 puts it at -54,
        // which fits; y 5 would need -59, so the card goes below at 5 + 14 = 19.
        EXPECT_EQ(TooltipPlacement::place(c.anchor, plot, card, c.mode, 14, 56), c.want);
    }
    // The card is wider than this plot, so neither side fits and the left edge wins.
    EXPECT_EQ(TooltipPlacement::place({10, 10}, {50, 50}, card, Mode::beside, 14, 0).x(), 0);
    // 1 means the card lies right of the anchor, -1 left of it, and 0 that it has no side.
    EXPECT_EQ(TooltipPlacement::side({200, 0}, plot, Mode::beside), 1);
    EXPECT_EQ(TooltipPlacement::side({201, 0}, plot, Mode::beside), -1);
    EXPECT_EQ(TooltipPlacement::side({201, 0}, plot, Mode::above), 0);

    // Absent fields leave no gap or stray comma in the spoken text.
    ChartTooltipContent c{"T", "V", std::nullopt, "D", std::nullopt, std::nullopt, {{"L1", "V1", {}}, {"L2", "V2", {}}}};
    EXPECT_EQ(c.spoken(), "T, V, D, L1 V1, L2 V2");
    EXPECT_EQ((ChartTooltipContent{"T", "V", {}, {}, {}, {}, {}}.spoken()), "T, V");
}

TEST(RollingFigures, RollsWhenTheLettersStay)
{
    // Only changes in the digits roll. Another unit or a lost plural, as from "3 days" to "1 day",
    // changes the letters and so does not.
    struct Case {
        const char *from, *to;
        bool rolls;
    };
    for (const Case& c : {Case{"1.2 GB", "1.5 GB", true}, Case{"900 MB", "1.1 GB", false},
                          Case{"12 files", "13 files", true}, Case{"3 days", "1 day", false},
                          Case{"12%", "13%", true}, Case{"", "", true}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(RollingFigures::rolls(c.from, c.to), c.rolls);
    }
}

TEST(GlintTiming, SeedsReduceThroughTheirMagnitude)
{
    // The magnitude 7 gives 6.5 + 0.45 x (7 mod 6) = 6.95 and 0.55 x (7 mod 9) = 3.85.
    const GlintTiming minus7 = GlintTiming::forSeed(-7);
    EXPECT_DOUBLE_EQ(minus7.duration, 6.95);
    EXPECT_DOUBLE_EQ(minus7.delay, 3.85);
    EXPECT_EQ(GlintTiming::forSeed(0).duration, 6.5);
    EXPECT_EQ(GlintTiming::forSeed(0).delay, 0);
    // 2^63 mod 6 = 2, mod 9 = 8: no abs() of the smallest integer.
    const GlintTiming lowest = GlintTiming::forSeed(std::numeric_limits<qint64>::min());
    EXPECT_DOUBLE_EQ(lowest.duration, 6.5 + 0.45 * 2);
    EXPECT_DOUBLE_EQ(lowest.delay, 0.55 * 8);
    EXPECT_EQ(GlintTiming::seedForFraction(0.5), 488);
    // NaN falls back to seed 0.
    EXPECT_EQ(GlintTiming::seedForFraction(std::nan("")), 0);
}

TEST(GlintTiming, SweepPhaseCrossesTheBarEarlyInEachCycle)
{
    // The phase is the time after a start of 0.02 s and the delay, divided by the duration, with
    // whole cycles dropped: 1.25 cycles give 0.25. Before that moment it stays 0.
    const GlintTiming seven = GlintTiming::forSeed(7); // 6.95 s every cycle, 3.85 s delay
    struct Case {
        double seconds, phase;
        bool crossing;
    } cases[] = {
        {0, 0, false},                          // not started
        {0.02 + 3.85, 0, false},                // the delay just ended
        {0.02 + 3.85 + 6.95 * 0.2, 0.2, true},  // on the bar
        {0.02 + 3.85 + 6.95 * 0.5, 0.5, false}, // beyond the far edge
        {0.02 + 3.85 + 6.95 * 1.25, 0.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(seven.phaseAt(c.seconds), c.phase, 1e-9);
        EXPECT_EQ(GlintTiming::crossing(seven.phaseAt(c.seconds)), c.crossing);
    }
    EXPECT_EQ(seven.phaseAt(std::nan("")), 0);
    // The band: max(0.34 L, 16) wide, just outside the leading edge at phase 0, past the far edge at 1/2.6.
    EXPECT_EQ(GlintTiming::bandWidth(20), 16);
    // The band is 34 wide for a length of 100, so at phase 0 it starts at -34, wholly off the bar.
    EXPECT_DOUBLE_EQ(GlintTiming::bandOffset(100, 0), -34);
    EXPECT_NEAR(GlintTiming::bandOffset(100, 1 / 2.6), 100, 1e-9);
}

TEST(PulsePhases, DotsRunFromLeadingToTrailingAndTheBeadRests)
{
    // The first phase is 0.3 per second less 0.35 times the position across the width, wrapped
    // into 0 to 1. At 10 s and half way that is 3 - 0.175, which wraps to 0.825.
    struct Case {
        double seconds, x, width, first;
    } cases[] = {
        {0, 0, 400, 0},
        {1, 0, 400, 0.3},
        {0, 400, 400, 0.65},  // the trailing edge is 0.35 of a period behind
        {0, 0.5, 1, 0.825},   // a canvas 1 wide uses x itself: -0.175 wraps
        {10, 200, 400, 0.825},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds * 1000 + c.x);
        const auto phases = PulsePhases::dot(c.seconds, c.x, c.width);
        EXPECT_NEAR(phases[0], c.first, 1e-9);
        // The second dot runs half a period away from the first.
        EXPECT_NEAR(phases[1], PulsePhases::frac(c.first + 0.5), 1e-9);
    }
    // Without motion the beads rest at 0.3 and 0.7 whatever the time.
    EXPECT_EQ(PulsePhases::bead(12.3, false), (std::array<double, 2>{0.3, 0.7}));
    EXPECT_NEAR(PulsePhases::bead(1, true)[0], 0.75, 1e-12);
    EXPECT_NEAR(PulsePhases::bead(1, true)[1], 0.25, 1e-12);
}

// The points lie at x 0 to count - 1, so the extent is one less than the count.
QList<LineChartPoint> days(int count)
{
    QList<LineChartPoint> out;
    for (int i = 0; i < count; ++i)
        out.append({i, double(i), double(i), false});
    return out;
}

TEST(SwapMemory, LargeExtentChangesSwapSmallOnesGlide)
{
    const LineLayout d30(days(30), std::nullopt, 3, ChartStyle::Variant::major);   // extent 29
    const LineLayout d31(days(31), std::nullopt, 3, ChartStyle::Variant::major);   // extent 30
    const LineLayout d90(days(90), std::nullopt, 3, ChartStyle::Variant::major);   // extent 89
    const LineLayout d365(days(365), std::nullopt, 3, ChartStyle::Variant::major); // extent 364

    {
        SCOPED_TRACE("29 to 89 swaps: the old layout stays until settled");
        SwapMemory m;
        // The first layout is taken at once, as there is nothing to swap from.
        m.layoutFor(d30, std::nullopt, true);
        // The call for the larger extent still returns the old layout and marks a swap as pending.
        // Only settle() lets the next call return the new layout, together with its reference
        // value.
        EXPECT_EQ(m.layoutFor(d90, 5.0, true).layout->viewport, d30.viewport);
        EXPECT_TRUE(m.pending());
        m.settle();
        const auto now = m.layoutFor(d90, 5.0, true);
        EXPECT_EQ(now.layout->viewport, d90.viewport);
        EXPECT_EQ(now.reference, 5.0);
    }
    {
        SCOPED_TRACE("29 to 30 glides");
        SwapMemory m;
        m.layoutFor(d30, std::nullopt, true);
        EXPECT_EQ(m.layoutFor(d31, std::nullopt, true).layout->viewport, d31.viewport);
        EXPECT_FALSE(m.pending());
    }
    {
        SCOPED_TRACE("no swap without motion");
        SwapMemory m;
        m.layoutFor(d30, std::nullopt, false);
        // From 29 to 364 would be a swap, but with motion off the new layout is adopted directly.
        EXPECT_EQ(m.layoutFor(d365, std::nullopt, false).layout->viewport, d365.viewport);
        EXPECT_FALSE(m.pending());
    }
    {
        SCOPED_TRACE("two quick changes end on the newer");
        SwapMemory m;
        m.layoutFor(d30, std::nullopt, true);
        m.layoutFor(d90, std::nullopt, true);
        // beginSwap() returns a new generation number. Steps of a running animation can compare
        // theirs with generation() and stop when a newer swap has begun.
        const qint64 first = m.beginSwap();
        // While a swap is pending the shown layout stays the oldest, 30 days, even though the
        // target has changed again.
        EXPECT_EQ(m.layoutFor(d365, std::nullopt, true).layout->viewport, d30.viewport);
        const qint64 second = m.beginSwap();
        EXPECT_NE(first, second);
        EXPECT_EQ(m.generation(), second); // the first swap's steps are void
        m.settle();
        EXPECT_EQ(m.layoutFor(d365, std::nullopt, true).layout->viewport, d365.viewport);
    }
    // Extents of one unit or less compare by an absolute 0.3.
    EXPECT_TRUE(SwapMemory::swaps({0, 1, 0, 1}, {0, 1.31, 0, 1}));
    // Here only the x extent changes, from 1 to 1.29, which stays below the limit; 1.31 above
    // passes it.
    EXPECT_FALSE(SwapMemory::swaps({0, 1, 0, 1}, {0, 1.29, 0, 1}));
}

} // namespace
