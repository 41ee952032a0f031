// The "Growing fastest" card's plan, rows, facts, texts and sliders, without a window.
#include "Core/Format/ByteFormat.h"
#include "Core/Growth/GrowingFastest.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace qm;

namespace {

// The name is the last section of the path, so "/h/Videos" gives "Videos". The byte total and the
// daily series are set independently and need not add up; without a series the entry has no daily
// values.
GrowingFastestEntry growingEntry(const QString& path, qint64 bytes, QList<qint64> daily = {})
{
    GrowingFastestEntry e;
    e.path = path;
    e.name = path.section(QLatin1Char('/'), -1);
    e.bytes = bytes;
    e.dailyBytes = std::move(daily);
    return e;
}

// Compares each component within 1e-9, because the expected values come from decimal fractions
// that floating point can't hold exactly.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

TEST(GrowingFastestPlan, VariantsFollowTheirTable)
{
    // Small 300 × 200: beams (138, 68 − 12, 162 − 16, 12 + 132), no figure, 3 beams, no panel.
    const GrowingFastestPlan small = GrowingFastest::plan(TileVariant::small, {300, 200}, true);
    // The right edge falls at 138 + 146 = 284, 16 short of the tile's 300, and the bottom at 56 +
    // 144 = 200, level with the tile's bottom.
    expectRect(small.beams, {138, 56, 146, 144});
    EXPECT_FALSE(small.figureHeight);
    EXPECT_EQ(small.beamCount, 3);
    EXPECT_EQ(small.panelLines, 0);
    EXPECT_EQ(small.panelHeight, 0);

    // A zero tile is laid out as large at 666 × 660.
    const QSizeF size = GrowingFastest::cardSize({0, 0});
    EXPECT_EQ(size, QSizeF(666, 660));
    EXPECT_EQ(resolveTileVariant({0, 0}), TileVariant::large);
    const GrowingFastestPlan large = GrowingFastest::plan(TileVariant::large, size, true);
    expectRect(large.beams, {346.32, 46, 273.68, 188});
    // The height is optional, and the next line dereferences it, so the test has to stop here if
    // it is empty.
    ASSERT_TRUE(large.figureHeight);
    EXPECT_NEAR(*large.figureHeight, 188.56, 1e-9);   // t = max(237.6, 46 + 188 × 1.12 + 6)
    // Here t is 46 + 210.56 + 6 = 262.56, the larger of the two candidates. The figure height is t
    // − 74 and the horizon t + 6.
    EXPECT_NEAR(large.horizon.height(), 268.56, 1e-9);
    EXPECT_EQ(large.beamCount, 8);
    EXPECT_EQ(large.panelLines, 3);
    EXPECT_EQ(large.panelHeight, 124);
    // The same tile without panel data gets no panel lines, so the flag decides this and not only
    // the variant.
    EXPECT_EQ(GrowingFastest::plan(TileVariant::large, size, false).panelLines, 0);

    // Wide: the horizon is h − 14 without panel data, h − 148 with.
    EXPECT_NEAR(GrowingFastest::plan(TileVariant::wide, {900, 300}, false).horizon.height(), 286, 1e-9);
    const GrowingFastestPlan wide = GrowingFastest::plan(TileVariant::wide, {900, 300}, true);
    EXPECT_NEAR(wide.horizon.height(), 152, 1e-9);
    // Comparing the optional with a plain number also fails when it is empty, so no separate check
    // is needed.
    EXPECT_EQ(wide.figureHeight, 64.0);
    EXPECT_EQ(wide.beamCount, 9);
    EXPECT_EQ(wide.panelLines, 3);

    // Panel columns by variant, with panel data.
    const struct { TileVariant variant; int lines; } panels[] = {
        {TileVariant::small, 0}, {TileVariant::medium, 0}, {TileVariant::large, 3}, {TileVariant::wide, 3}, {TileVariant::tall, 2}};
    // All five variants get the same 500 × 700 tile, so a difference in panel lines can come only
    // from the variant.
    for (const auto& c : panels) {
        SCOPED_TRACE(rawValue(c.variant).toStdString());
        EXPECT_EQ(GrowingFastest::plan(c.variant, {500, 700}, true).panelLines, c.lines);
    }
    // A narrow tile keeps its negative beams width; a NaN size reads as 0.
    EXPECT_LT(GrowingFastest::plan(TileVariant::medium, {60, 300}, false).beams.width(), 0);
    // NaN never compares equal, so an exact 60 also proves that the bad size did not leak into the
    // result.
    EXPECT_EQ(GrowingFastest::plan(TileVariant::tall, {std::nan(""), std::nan("")}, false).figureHeight, 60.0);
}

TEST(GrowingFastestPlan, PictureSitsOnTheBeamsRightEdgeAndTheFigureStopsBeforeIt)
{
    const GrowingFastestPlan large = GrowingFastest::plan(TileVariant::large, {666, 660}, false);
    // A picture with no width gives no rectangle, so callers must handle the empty optional.
    EXPECT_FALSE(GrowingFastest::pictureRect(large, TileVariant::large, {0, 100}));
    // A square picture: side = min(188, 273.68) = 188, grown to 210.56, moved right and up by 1.8 %.
    const auto square = GrowingFastest::pictureRect(large, TileVariant::large, {100, 100});
    ASSERT_TRUE(square);
    const double w = 1.12 * 188;
    // The shift is 0.018 × 210.56 ≈ 3.79, which puts the right edge near 623.79, past the beams'
    // 620, and the top near 42.21.
    expectRect(*square, {large.beams.right() - w + 0.018 * w, 46 - 0.018 * w, w, w});
    // The figure may run into the picture by 5 % of its width: 413.23 + 10.53 − 32 ≈ 391.76.
    EXPECT_NEAR(GrowingFastest::figureMaxWidth(large, TileVariant::large, square), square->left() + 0.05 * w - 32, 1e-9);
    // Small keeps the side and is not moved up.
    const GrowingFastestPlan small = GrowingFastest::plan(TileVariant::small, {300, 200}, false);
    const auto inSmall = GrowingFastest::pictureRect(small, TileVariant::small, {100, 100});
    ASSERT_TRUE(inSmall);
    // The side is min(144, 146) = 144 without the 1.12 growth, and the top stays on the beams' top
    // at 56.
    expectRect(*inSmall, {small.beams.right() - 144 + 0.018 * 144, 56, 144, 144});
    // Without a picture the beams' left edge bounds the figure; never below 80.
    EXPECT_EQ(GrowingFastest::figureMaxWidth(small, TileVariant::small, std::nullopt), 138 - 16 - 12);
    // Even a beams edge at the tile's full width would leave only 100 − 16 − 12 = 72, so the lower
    // bound of 80 applies.
    EXPECT_EQ(GrowingFastest::figureMaxWidth(GrowingFastest::plan(TileVariant::small, {100, 100}, false), TileVariant::small, std::nullopt), 80);

    EXPECT_TRUE(GrowingFastest::compactTag({299, 400}));
    EXPECT_FALSE(GrowingFastest::compactTag({300, 400}));
    // A zero tile is not compact, in line with the 666 width that cardSize gives it.
    EXPECT_FALSE(GrowingFastest::compactTag({0, 0}));
}

TEST(GrowingFastestRows, FitTheListHeight)
{
    // Rows are 50 to 62 high with gaps of 8, so n rows need 58n − 8, and the count is (height + 8)
    // / 58 rounded down, at least 1 and otherwise at most the number of entries.
    const struct { double height; int entries; int rows; double rowHeight; } cases[] = {
        {100, 5, 1, 62},   // (100 + 8) / 58 = 1.86; 100 capped
        {300, 5, 5, 53.6}, // (300 − 32) / 5
        {300, 2, 2, 62},   // 146 capped
        {40, 5, 1, 50},    // raised from 40
        {300, 0, 1, 62},   // no entries: one row
        {std::numeric_limits<double>::quiet_NaN(), 3, 1, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " high, " << c.entries << " entries");
        const GrowingRowsFit fit = GrowingFastest::fitRows(c.height, c.entries);
        EXPECT_EQ(fit.rows, c.rows);
        EXPECT_NEAR(fit.height, c.rowHeight, 1e-9);
    }
}

TEST(GrowingFastestTexts, FactsDetailAndBulkNote)
{
    // The expected texts contain grouped digits such as "1,200", which depend on the default
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    GrowingFastestFigure figure;
    figure.range = DashRange::month;
    figure.total = 4'000'000;
    const GrowingFastestEntry top = growingEntry("/h/Videos", 1'000'000);
    // The share is 1,000,000 / 4,000,000 = 25 %, and a month counts as 30 days: 1,000,000 / 30 ≈
    // 33,333.
    EXPECT_EQ(GrowingFastest::facts(top, figure),
              QStringList({"25% of all new data in this period", "About " + ByteFormat::string(33'333) + " a day"}));
    // With no total there is nothing to take a share of, so that line is dropped while the daily
    // rate stays.
    figure.total = 0;
    EXPECT_EQ(GrowingFastest::facts(top, figure), QStringList({"About " + ByteFormat::string(33'333) + " a day"}));
    figure.total = 4'000'000;
    EXPECT_TRUE(GrowingFastest::facts(growingEntry("/h/a", 0), figure).isEmpty());

    GrowingFastestEntry entry = growingEntry("/h/Downloads", 0);
    entry.newFiles = 1200;
    EXPECT_EQ(GrowingFastest::detail(entry, GrowingFastest::rangeLabel(DashRange::year)), QString("1,200 new files \u00B7 1 year"));
    EXPECT_TRUE(GrowingFastest::bulkNote(entry, "/h").isEmpty());
    BulkEvent a, b;
    a.directory = "/h/Downloads/unpacked";
    a.files = 40;
    // This path begins with the characters "/h" but is not inside that directory, so it must not
    // be shortened to "~".
    b.directory = "/hx/other";
    b.files = 9;
    entry.bulkEvents = {a, b};
    EXPECT_EQ(GrowingFastest::bulkNote(entry, "/h"), QString("Excludes 2 bulk operations: 40 files in ~/Downloads/unpacked, 9 files in /hx/other"));
    // The default locale is shared by the whole process, so it is set back to the system's for the
    // tests that follow.
    QLocale::setDefault(QLocale::system());
}

TEST(GrowingFastestFigures, EmptyRangePanelSliceAndRim)
{
    DashboardSnapshot snapshot;
    // An empty snapshot still yields a figure that carries the requested range.
    const GrowingFastestFigure none = GrowingFastest::figure(snapshot, DashRange::quarter);
    EXPECT_EQ(none.range, DashRange::quarter);
    EXPECT_TRUE(none.entries.isEmpty());
    EXPECT_EQ(none.confidence, Confidence::observed);

    GrowingFastestFigure figure;
    figure.entries = {growingEntry("/a", 9, {1}), growingEntry("/b", 8, {1, 2}), growingEntry("/c", 7, {3, 4, 5}),
                      growingEntry("/d", 6, {1, 1})};
    EXPECT_TRUE(GrowingFastest::hasPanelData(figure));
    // An entry needs at least two daily values for the panel. "/a" has one and is skipped, "/b"
    // and "/c" fill the two places in list order, and "/d" is left out by the limit.
    const auto slice = GrowingFastest::panelEntries(figure, 2);
    ASSERT_EQ(slice.size(), 2);
    EXPECT_EQ(slice[0].path, "/b");
    EXPECT_EQ(slice[1].path, "/c");
    EXPECT_FALSE(GrowingFastest::hasPanelData(GrowingFastestFigure{DashRange::week, 1, {growingEntry("/a", 1, {5})}}));
    // Growth uses the byte totals of all entries, including "/a", which the panel skips.
    EXPECT_EQ(GrowingFastest::growth(figure), QList<double>({9, 8, 7, 6}));

    // With a positive user size the rim is 50 times the share: 10 / 1000 gives 0.5, and 1 / 1000
    // gives 0.05, raised to 0.3. Without one, any growth gives 0.6 and none gives 0.3.
    const struct { qint64 total, user; double rim; } rims[] = {
        {20, 1000, 1}, {10, 1000, 0.5}, {1, 1000, 0.3}, {5, 0, 0.6}, {0, 0, 0.3}, {0, -4, 0.3}};
    for (const auto& c : rims) {
        SCOPED_TRACE(testing::Message() << c.total << " of " << c.user);
        EXPECT_NEAR(GrowingFastest::rim(c.total, c.user), c.rim, 1e-9);
    }
}

TEST(GrowthSlidersGeometry, TracksCapsulesAndPanel)
{
    // One value in an inner rectangle 200 wide: step 200, width 24 (112 capped), a capsule 22 wide.
    const QRectF strip(100, 20, 224, 300);
    const GrowthSlidersLayout one = GrowthSliders::geometry(strip, {500, 400}, {5});
    EXPECT_EQ(one.inner.width(), 200);
    EXPECT_EQ(one.step, 200);
    // The uncapped width is 0.56 × 200 = 112. The capsule is 2 narrower than its track.
    EXPECT_EQ(one.width, 24);
    ASSERT_EQ(one.capsules.size(), 1);
    EXPECT_EQ(one.capsules[0].width(), 22);
    EXPECT_NEAR(one.capsules[0].center().x(), one.inner.center().x(), 1e-9);

    // Relative heights 0.9, 0.56 and 0.22 of the inner height; never shorter than the track is wide.
    const GrowthSlidersLayout three = GrowthSliders::geometry(strip, {500, 400}, {10, 5, 0});
    ASSERT_EQ(three.capsules.size(), 3);
    const double innerHeight = three.inner.height();
    // The fraction is 0.22 + 0.68 × value / largest, so 5 of 10 gives 0.22 + 0.34 = 0.56.
    const double expected[] = {0.9, 0.56, 0.22};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(three.capsules[i].height(), std::max(innerHeight * expected[i], three.width), 1e-9);
        EXPECT_NEAR(three.capsules[i].bottom(), three.inner.bottom(), 1e-9);
    }
    // With no positive value, every capsule gets the lowest fraction. The capsule width plus 2 is
    // the track width, the minimum height.
    for (const QRectF& c : GrowthSliders::geometry(strip, {500, 400}, {0, -3}).capsules)
        EXPECT_NEAR(c.height(), std::max(0.22 * three.inner.height(), c.width() + 2), 1e-9);

    // 519 wide: the panel starts 14 below the strip; 520: 54 below.
    EXPECT_EQ(GrowthSliders::geometry(strip, {519, 400}, {1}).panel.top(), 34);
    // The tile's width sets the offset, which counts from the strip's top at 20: 20 + 14 = 34 and
    // 20 + 54 = 74.
    EXPECT_EQ(GrowthSliders::geometry(strip, {520, 400}, {1}).panel.top(), 74);
    // A panel whose bottom comes less than 40 below its top is made 40 tall.
    EXPECT_EQ(GrowthSliders::geometry(QRectF(0, 0, 200, 30), {300, 300}, {1}).panel.height(), 40);
    // A short inner rectangle: the capsule is as tall as the track is wide.
    const GrowthSlidersLayout flat = GrowthSliders::geometry(QRectF(0, 0, 200, 60), {300, 300}, {1});
    EXPECT_EQ(flat.capsules[0].height(), flat.width);

    // The limits are exclusive: a strip must be wider than 30 and taller than 40, and there must
    // be a value. Each refused case breaks just one of these conditions.
    EXPECT_FALSE(GrowthSliders::draws(QRectF(0, 0, 30, 200), {1}));
    EXPECT_FALSE(GrowthSliders::draws(QRectF(0, 0, 200, 40), {1}));
    EXPECT_FALSE(GrowthSliders::draws(QRectF(0, 0, 200, 200), {}));
    EXPECT_TRUE(GrowthSliders::draws(QRectF(0, 0, 31, 41), {1}));
}
