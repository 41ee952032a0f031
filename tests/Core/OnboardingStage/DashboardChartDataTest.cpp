// The staged dashboard's chart file, the parts cut from each card's chart and the pictures read from
// a folder: strict decoding, the part rule, the pixel rectangles and the gaps a folder can have.
#include "Core/OnboardingStage/DashboardChartData.h"
#include "Core/OnboardingStage/DashboardLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

using namespace qm;
using Kind = DashboardChartPart::Kind;
using Role = DashboardChartPart::Role;

namespace {

// Wraps one chart as the sole card "c" of a file, so a test can write just the chart and still go
// through the whole decoder. The result is empty when the file is refused.
std::optional<DashboardChartData> chartOf(const char* json)
{
    const auto file = DashboardChartData::decodeFile(QByteArray("{\"c\":") + json + "}");
    if (!file)
        return std::nullopt;
    return file->at(QStringLiteral("c"));
}

// For tables whose charts are meant to be good. A refused chart is recorded as a failure with its
// text, and an empty chart is handed back so that the remaining rows still run.
DashboardChartData chartOrFail(const char* json)
{
    const auto chart = chartOf(json);
    EXPECT_TRUE(chart.has_value()) << json;
    return chart.value_or(DashboardChartData{});
}

} // namespace

TEST(DashboardChartData, DecodesEveryFieldAndLeavesNullsEmpty)
{
    const auto file = DashboardChartData::decodeFile(R"({
        "hero": {"W": 600, "H": 320, "bar": {"yc": 200, "x0": 20, "x1": 400, "th": 6}, "pill": null},
        "age": {"W": 300, "H": 320, "rows": [{"yc": 100, "end": 200}], "TH": 8, "TX0": 20, "TX1": 90,
                "spark": {"x0": 210, "x1": 280, "h": 5}, "donut": {"cx": 60, "cy": 60, "ri": 20, "ro": 30},
                "bars": [{"x0": 1, "x1": 2, "y0": 3, "y1": 4, "i": 7, "g": true}],
                "area": {"x0": 0, "y0": 1, "x1": 2, "y1": 3}, "tl": {"x0": 0, "y0": 4, "x1": 2, "y1": 5},
                "line": [[1, 2], [3, 4, 9]]},
        "not-a-card": {"W": 1, "H": 1}
    })");
    ASSERT_TRUE(file.has_value());
    // The decoder keeps card names it has no special knowledge of, so "not-a-card" counts as the
    // third entry.
    EXPECT_EQ(file->size(), 3u);
    const DashboardChartData& hero = file->at(QStringLiteral("hero"));
    EXPECT_EQ(hero.bar, (DashboardHBarSpec{200, 20, 400, 6}));
    // The file gives the pill as null and leaves the bars out altogether; both end up as an empty
    // optional.
    EXPECT_FALSE(hero.pill.has_value());
    EXPECT_FALSE(hero.bars.has_value());
    const DashboardChartData& age = file->at(QStringLiteral("age"));
    // The values run x0, x1, y0, y1 as in the file, not corner by corner as in DashboardRect.
    // Swapping the middle two would still compile.
    EXPECT_EQ(age.bars->at(0), (DashboardBarSpec{1, 2, 3, 4, 7, true}));
    EXPECT_EQ(age.donut, (DashboardDonutSpec{60, 60, 20, 30}));
    EXPECT_EQ(age.textX1, 90);
    EXPECT_EQ(age.timeline, (DashboardRect{0, 4, 2, 5}));
    // A point on the line may hold more than two numbers, and the extra one is kept, not cut off.
    EXPECT_EQ(age.line->at(1).size(), 3u);
}

// A single bad member costs the whole file, so whoever uses the charts never sees a half-decoded
// set.
TEST(DashboardChartData, MalformedFilesAreRejectedWhole)
{
    // Each body spoils one member of an otherwise good file.
    const char* bodies[] = {
        R"({"W": 100, "H": 80)",                                   // truncated
        R"([1, 2])",                                               // not an object
        R"({"W": 100})",                                           // no H
        R"({"W": 0, "H": 80})",                                    // no width: every scale divides by it
        R"({"W": 100, "H": -3})",
        R"({"W": 1e999, "H": 80})",                                // not finite
        R"({"W": "100", "H": 80})",
        R"({"W": 100, "H": 80, "bars": [{"x0": 1, "x1": 2, "y0": 3, "y1": 4, "g": true}]})",            // no i
        R"({"W": 100, "H": 80, "bars": [{"x0": 1, "x1": 2, "y0": 3, "y1": 4, "i": 1.5, "g": true}]})",  // i not whole
        R"({"W": 100, "H": 80, "bars": [{"x0": 1, "x1": 2, "y0": 3, "y1": 4, "i": 1, "g": 1}]})",       // g not a flag
        R"({"W": 100, "H": 80, "bars": {"x0": 1}})",
        R"({"W": 100, "H": 80, "area": {"x0": 0, "y0": 1, "x1": 2}})",
        R"({"W": 100, "H": 80, "line": [[1, "2"]]})",
        R"({"W": 100, "H": 80, "TH": true})",
        R"({"W": 100, "H": 80, "donut": [60, 60, 20, 30]})",
    };
    for (const char* body : bodies) {
        // The bad chart sits beside a good hero, and the result must still be empty. In the
        // truncated body the added brace closes the inner object, which leaves the outer one open.
        const QByteArray file = QByteArray(R"({"hero": {"W": 600, "H": 320}, "growth": )") + body + "}";
        EXPECT_FALSE(DashboardChartData::decodeFile(file).has_value()) << body;
    }
    EXPECT_FALSE(DashboardChartData::decodeFile("").has_value());
    EXPECT_FALSE(DashboardChartData::decodeFile("{\"hero\": {\"W\": 600, \"H\": 320}").has_value());
    // An empty object is a valid file with no cards, unlike the empty text above, which is not
    // JSON at all.
    EXPECT_TRUE(DashboardChartData::decodeFile("{}").has_value());
}

TEST(DashboardChartData, PartsFollowTheCardsCharts)
{
    struct Expect {
        Kind kind;
        Role role;
        DashboardRect rect;
        // Left out in the rows whose part starts at once, which then expect zero.
        double delay = 0;
    };
    struct Case {
        const char* card;
        const char* chart;
        std::vector<Expect> parts;
    };
    // The rectangles are wider than the drawn shapes. A bar ending at 80 is cut down to 94, or to
    // 92 when it glows. The ring reaches 120 from its centre, rounded outward: 100.5 - 120 = -19.5
    // becomes -20, and 220.5 becomes 221. A row from 200 to 300 at height 50 is cut from 194 to
    // 306 and from 42 to 58. An empty "bars" list still lets the pill through while an absent one
    // does not, and a timeline without an area gives nothing.
    const Case cases[] = {
        {"activity", R"({"W": 200, "H": 100, "bars": [{"x0": 10, "x1": 30, "y0": 40, "y1": 80, "i": 0, "g": false}]})",
         {{Kind::grow, Role::none, {10, 40, 30, 94}}}},
        {"hourly", R"({"W": 200, "H": 100, "bars": [{"x0": 10, "x1": 30, "y0": 40, "y1": 80, "i": 0, "g": true}]})",
         {{Kind::grow, Role::none, {10, 40, 30, 92}}}},
        {"growth", R"({"W": 200, "H": 100, "bars": [], "pill": {"x0": 1, "y0": 2, "x1": 3, "y1": 4}})",
         {{Kind::pill, Role::none, {1, 2, 3, 4}}}},
        {"growth", R"({"W": 200, "H": 100, "pill": {"x0": 1, "y0": 2, "x1": 3, "y1": 4}})", {}},
        {"growth", R"({"W": 200, "H": 100, "tl": {"x0": 1, "y0": 2, "x1": 3, "y1": 4}})", {}},
        {"growth",
         R"({"W": 200, "H": 100, "area": {"x0": 0, "y0": 1, "x1": 2, "y1": 3}, "tl": {"x0": 1, "y0": 2, "x1": 3, "y1": 4}})",
         {{Kind::wipe, Role::area, {0, 1, 2, 3}}, {Kind::pulse, Role::none, {0, 1, 2, 3}}, {Kind::wipe, Role::timeline, {1, 2, 3, 4}, 0.15}}},
        {"breakdown",
         R"({"W": 900, "H": 200, "donut": {"cx": 100.5, "cy": 100, "ri": 20, "ro": 30}, "rows": [{"yc": 50, "end": 300}, {"yc": 80, "end": 250}],
             "TH": 8, "TX0": 200, "spark": {"x0": 400, "x1": 480, "h": 5}})",
         {{Kind::donut, Role::none, {-20, -20, 221, 220}},
          {Kind::wipe, Role::bar, {194, 42, 306, 58}, 0.1},
          {Kind::wipe, Role::spark, {400, 45, 480, 55}, 0.3},
          {Kind::wipe, Role::bar, {194, 72, 256, 88}, 0.17},
          {Kind::wipe, Role::spark, {400, 75, 480, 85}, 0.36}}},
        // No sparkline: no ring and no rows, but the age card's rows still wipe in.
        {"age", R"({"W": 300, "H": 200, "donut": {"cx": 1, "cy": 1, "ri": 2, "ro": 3}, "rows": [{"yc": 50, "end": 100}], "TH": 8, "TX0": 20})",
         {{Kind::wipe, Role::bar, {16, 42, 106, 58}, 0.08}}},
        {"largest", R"({"W": 300, "H": 200, "bar": {"yc": 100, "x0": 10, "x1": 200, "th": 4}})",
         {{Kind::wipe, Role::bar, {6, 96, 206, 104}, 0.1}}},
        {"age", R"({"W": 300, "H": 200, "bar": {"yc": 100, "x0": 10, "x1": 200, "th": 4}})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.chart);
        const std::vector<DashboardChartPart> parts = DashboardChartPart::parts(QString::fromLatin1(c.card), chartOrFail(c.chart));
        // Stops the row when the counts differ, since the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(parts.size(), c.parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            // Ids count from zero in the order the parts are made. DashboardLibrary may later drop
            // a part, and the id then still tells which one is left.
            EXPECT_EQ(parts[i].id, int(i));
            EXPECT_EQ(parts[i].kind, c.parts[i].kind) << i;
            EXPECT_EQ(parts[i].role, c.parts[i].role) << i;
            EXPECT_EQ(parts[i].rect, c.parts[i].rect) << i;
            // Delays grow from row to row, as from 0.1 to 0.17 in the breakdown card, so they may
            // carry rounding error and are compared with a tolerance.
            EXPECT_NEAR(parts[i].delay, c.parts[i].delay, 1e-12) << i;
        }
    }
    // A bar's centre as a share of the width, its glow; the ring's fractions (a negative inner one
    // passed on as it is).
    const auto bars = DashboardChartPart::parts(QStringLiteral("hourly"), chartOrFail(cases[1].chart));
    // The bar runs from 10 to 30, so its centre is 20, and 20 of a width of 200 is 0.1.
    EXPECT_DOUBLE_EQ(bars[0].cx, 0.1);
    EXPECT_TRUE(bars[0].isGlow);
    // The list of rows is present but empty, so the ring is the only part to come out.
    const auto ring = DashboardChartPart::parts(
        QStringLiteral("breakdown"),
        chartOrFail(R"({"W": 900, "H": 200, "donut": {"cx": 0, "cy": 0, "ri": 20, "ro": 30}, "rows": [], "TH": 1, "TX0": 1, "spark": {"x0": 0, "x1": 1, "h": 1}})"));
    ASSERT_EQ(ring.size(), 1u);
    // The fractions are shares of the 120 units the ring's rectangle reaches from its centre: -20
    // / 120 for the inner edge and 60 / 120 for the outer.
    EXPECT_NEAR(ring[0].ringInner, -1.0 / 6, 1e-12);
    EXPECT_NEAR(ring[0].ringOuter, 0.5, 1e-12);
}

// A rectangle in chart units is scaled to the picture's pixels, widened to whole pixels and cut to
// the picture. If nothing remains, or the numbers cannot be used, there is no rectangle.
TEST(DashboardChartData, PixelRectanglesRoundOutwardAndStayInThePicture)
{
    struct Case {
        DashboardRect rect;
        // The chart's own size; the pair below it is the picture's size in pixels. The two axes
        // scale separately.
        double W, H;
        int pw, ph;
        std::optional<QRect> expect;
    };
    // In the first row x doubles, since 100 units cover 200 pixels, while y keeps its scale. In
    // the second, 10.2 to 19.1 widens to 10 to 20, and 10.6 to 20.2 widens to 10 to 21, hence a
    // height of 11. Converting a double beyond the range of int is undefined in C++, so the huge
    // values have to be clamped while they are still doubles.
    const Case cases[] = {
        {{10, 10, 20, 20}, 100, 100, 200, 100, QRect(20, 10, 20, 10)},
        {{10.2, 10.6, 19.1, 20.2}, 100, 100, 100, 100, QRect(10, 10, 10, 11)},
        {{-50, -50, 20, 20}, 100, 100, 100, 100, QRect(0, 0, 20, 20)},
        {{90, 90, 300, 300}, 100, 100, 100, 100, QRect(90, 90, 10, 10)},
        {{120, 0, 130, 10}, 100, 100, 100, 100, std::nullopt},   // wholly right of the picture
        {{10, 10, 10, 20}, 100, 100, 100, 100, std::nullopt},    // no width
        // Far beyond any int, clamped before it meets one.
        {{-1e300, -1e300, 1e300, 1e300}, 100, 100, 100, 100, QRect(0, 0, 100, 100)},
        {{1e300, 0, 2e300, 10}, 100, 100, 100, 100, std::nullopt},
        {{10, 10, 20, 20}, 1e-300, 100, 100, 100, std::nullopt},
        {{10, 10, 20, 20}, 0, 100, 100, 100, std::nullopt},
        {{NAN, 10, 20, 20}, 100, 100, 100, 100, std::nullopt},
        {{10, 10, 20, 20}, 100, 100, 0, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x0 << "," << c.rect.y0 << "," << c.rect.x1 << "," << c.rect.y1 << " W " << c.W);
        EXPECT_EQ(DashboardChartPart::cropRect(c.rect, c.W, c.H, c.pw, c.ph), c.expect);
    }
}

TEST(DashboardChartData, FolderGapsLeaveCardsStillOrOut)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("stagecards"));
    // A failed ASSERT returns from this lambda only, not from the test, so the test would run on
    // without the picture.
    const auto picture = [&](const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(dir + "/" + name));
    };
    // hero: both pictures and a bar, plus one part wholly outside the picture; growth: a base one pixel
    // narrower; largest: a chart but no base; activity: pictures, no chart entry; no top bar.
    picture(QStringLiteral("l-hero.png"), {300, 100}, Qt::red);
    picture(QStringLiteral("b-hero.png"), {300, 100}, Qt::blue);
    picture(QStringLiteral("l-growth.png"), {400, 100}, Qt::red);
    picture(QStringLiteral("b-growth.png"), {399, 100}, Qt::blue);
    picture(QStringLiteral("l-largest.png"), {300, 100}, Qt::red);
    picture(QStringLiteral("l-activity.png"), {300, 100}, Qt::red);
    picture(QStringLiteral("b-activity.png"), {300, 100}, Qt::blue);
    ASSERT_TRUE(qmtest::writeFile(dir + "/charts-data.json", R"({
        "hero": {"W": 600, "H": 200, "bars": [{"x0": 700, "x1": 800, "y0": 0, "y1": 10, "i": 0, "g": false},
                                              {"x0": 100, "x1": 200, "y0": 20, "y1": 150, "i": 1, "g": true}],
                 "bar": {"yc": 100, "x0": 100, "x1": 300, "th": 10}},
        "growth": {"W": 400, "H": 100, "area": {"x0": 0, "y0": 0, "x1": 400, "y1": 100}},
        "largest": {"W": 400, "H": 100, "bar": {"yc": 50, "x0": 0, "x1": 100, "th": 5}}})"));

    const DashboardLibrary lib = DashboardLibrary::decode(dir);
    // Every card with an l- picture is there, whatever else it lacks: hero, growth, largest and
    // activity.
    EXPECT_EQ(lib.cards.size(), 4u);
    EXPECT_TRUE(lib.topbar.isNull());
    // Gaps are reported by bare file name, without the folder.
    EXPECT_TRUE(lib.missing.contains(QStringLiteral("topbar.png")));
    EXPECT_TRUE(lib.missing.contains(QStringLiteral("l-insights.png")));

    const DashboardCardPictures& hero = lib.cards.at(QStringLiteral("hero"));
    EXPECT_EQ(hero.base.pixelColor(0, 0), QColor(Qt::blue));
    // The bar from 700 to 800 lies outside a chart 600 wide and leaves no pixels to cut. What
    // remains is the glowing bar and the horizontal one.
    ASSERT_EQ(hero.parts.size(), 2u);
    EXPECT_EQ(hero.parts[0].id, 1);   // the first bar was dropped; ids are not renumbered
    EXPECT_EQ(hero.parts[1].id, 2);
    // Parts, crops and crop frames run in parallel: the same index in each belongs to the same
    // part, so whoever drops a part must drop its entry in all three.
    ASSERT_EQ(hero.crops.size(), 2u);
    // The bar ends at 150 and glows, so its cut ends at 162. At half scale that is 10 to 81 down
    // and 50 to 100 across.
    EXPECT_EQ(hero.crops[0].size(), QSize(50, 71));   // (100..200) x (20..162) at half scale
    // The crop comes from the red l- picture and lies over the blue base, so the part that moves
    // is missing from what is beneath it.
    EXPECT_EQ(hero.crops[0].pixelColor(0, 0), QColor(Qt::red));
    // Frames are shares of the picture's size, not pixels, so they hold at whatever size the card
    // is shown.
    EXPECT_NEAR(hero.cropFrames[0].x(), 50.0 / 300, 1e-12);
    EXPECT_NEAR(hero.cropFrames[0].height(), 71.0 / 100, 1e-12);
    EXPECT_TRUE(hero.chart.has_value());

    // Three different gaps with one outcome: a base of another width, no base at all, and no chart
    // entry. Each card shows its complete l- picture and does not animate.
    for (const char* still : {"growth", "largest", "activity"}) {
        const DashboardCardPictures& card = lib.cards.at(QString::fromLatin1(still));
        EXPECT_EQ(card.base.pixelColor(0, 0), QColor(Qt::red)) << still;
        EXPECT_TRUE(card.parts.empty()) << still;
        EXPECT_TRUE(card.crops.empty()) << still;
        // The chart is withheld even for growth and largest, which do have valid entries in the
        // file, so a chart that is present means the card can animate.
        EXPECT_FALSE(card.chart.has_value()) << still;
    }

    // A spoilt chart file: the pictures still load, nothing animates.
    ASSERT_TRUE(qmtest::writeFile(dir + "/charts-data.json", R"({"hero": {"W": 0, "H": 200}})"));
    // Decoding again reads the folder afresh, with the same pictures but a chart file whose zero
    // width makes the decoder refuse it.
    const DashboardLibrary spoilt = DashboardLibrary::decode(dir);
    EXPECT_EQ(spoilt.cards.size(), 4u);
    EXPECT_TRUE(spoilt.cards.at(QStringLiteral("hero")).parts.empty());
    EXPECT_TRUE(spoilt.missing.contains(QStringLiteral("charts-data.json")));
    // A folder that does not exist gives an empty library, not an error.
    EXPECT_TRUE(DashboardLibrary::decode(dir + "/nothing-here").cards.empty());
}

TEST(DashboardChartData, PicturesAreReadNoLargerThanAskedAndTintedLinearly)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("stagepictures"));
    QImage wide(1000, 500, QImage::Format_ARGB32);
    wide.fill(QColor(138, 102, 255));
    ASSERT_TRUE(wide.save(dir + "/wide.png"));
    // The number caps the longer side and never enlarges: 1000 x 500 stays as it is under 2800,
    // and under 640 it becomes 640 x 320 with its proportions kept.
    EXPECT_EQ(DashboardLibrary::image(dir + "/wide.png", 2800).size(), QSize(1000, 500));
    EXPECT_EQ(DashboardLibrary::image(dir + "/wide.png", 640).size(), QSize(640, 320));
    ASSERT_TRUE(qmtest::writeFile(dir + "/broken.png", "not a picture"));
    // A file that is there but cannot be decoded gives a null image, so callers have to check for
    // one.
    EXPECT_TRUE(DashboardLibrary::image(dir + "/broken.png", 640).isNull());

    // Greys keep their tone under any turn; a turn of 120 degrees takes red toward green; no turn and
    // full saturation give the picture back.
    QImage probe(2, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setPixelColor(0, 0, QColor(128, 128, 128));
    probe.setPixelColor(1, 0, QColor(255, 0, 0));
    // The arguments are the turn in degrees and the saturation, where 1 keeps the colours and 0
    // removes them.
    const QImage turned = DashboardLibrary::tinted(probe, 120, 1);
    const QColor grey = turned.pixelColor(0, 0);
    // One step of tolerance leaves room for rounding on the way to linear light and back.
    EXPECT_NEAR(grey.red(), 128, 1);
    EXPECT_NEAR(grey.blue(), 128, 1);
    const QColor red = turned.pixelColor(1, 0);
    EXPECT_GT(red.green(), red.red());
    // This must be exact: with no turn and full saturation not a single pixel value may drift.
    EXPECT_EQ(DashboardLibrary::tinted(probe, 0, 1), probe);
    // Without saturation the pure red pixel turns grey, so its red and blue channels, 255 and 0
    // before, come out equal.
    EXPECT_EQ(DashboardLibrary::tinted(probe, 0, 0).pixelColor(1, 0).red(), DashboardLibrary::tinted(probe, 0, 0).pixelColor(1, 0).blue());
}
