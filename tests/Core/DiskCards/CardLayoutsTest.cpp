/*
 * Checks how the insight, breakdown and age cards divide their area. Each table gives a size and a
 * number of items and compares the resulting plan: rows, row height, columns and the parts that
 * have room to show. The detail line takes such a plan as input, so its text depends on the flags
 * the layout sets. The sizes sit close to the limits where a plan changes, so a changed gap, cap
 * or threshold shows up as a different number.
 */
#include "Core/DiskCards/CardLayouts.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QString>
#include <QLocale>

#include <utility>

using namespace qm;
using CardLayouts::Variant;

// The shown value counts the rows of one column: five insights in two columns need three rows, in
// three columns two. With 8 points between rows, 250 high gives (250 - 16) / 3 = 78 and 100 high
// gives (100 - 8) / 2 = 46.
TEST(CardLayouts, InsightRows)
{
    struct Case {
        const char* name;
        Variant variant;
        int count;
        double w, h;
        int columns, shown;
        double rowHeight;
        bool wideRows, ghost;
    };
    // Wide rows depend on the width of a column, not of the card: 900 over two columns passes 420,
    // 1200 over three does not. A single row in 250 stops at 88 instead of filling the height, and
    // without insights four ghost rows stand in.
    const Case cases[] = {
        {"empty 300", Variant::medium, 0, 300, 300, 1, 4, 60.5, false, true},
        {"medium 150", Variant::medium, 5, 300, 150, 1, 2, 66, false, false},
        {"wide 900x250", Variant::wide, 5, 900, 250, 2, 3, 78, true, false},
        {"wide 1200x100", Variant::wide, 5, 1200, 100, 3, 2, 46, false, false},
        {"wide rows past 420", Variant::wide, 2, 900, 250, 2, 1, 88, true, false},
        {"tiny area still one row", Variant::small, 3, 100, 10, 1, 1, 52, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InsightsPlan plan = CardLayouts::insights(c.variant, c.count, c.w, c.h);
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.shown, c.shown);
        EXPECT_DOUBLE_EQ(plan.rowHeight, c.rowHeight);
        EXPECT_EQ(plan.wideRows, c.wideRows);
        EXPECT_EQ(plan.ghost, c.ghost);
    }
}

// Title lines follow the rows' width and height: wide rows keep to one line, tall narrow rows wrap
// onto three.
TEST(CardLayouts, InsightTitleLines)
{
    struct Case {
        const char* name;
        Variant variant;
        double w, h;
        int lines;
    };
    // Width decides before height: the wide rows are 78 high, more than the narrow 66 that get two
    // lines, yet they keep to one.
    const Case cases[] = {
        {"wide rows", Variant::wide, 900, 250, 1},
        {"narrow 66", Variant::medium, 300, 150, 2},
        {"tall rows of 100", Variant::tall, 300, 600, 3},
        {"large rows of 88", Variant::large, 400, 600, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardLayouts::insights(c.variant, 5, c.w, c.h).titleLines, c.lines);
    }
}

// The detail line: the confidence leads only on narrow rows and never for a measured figure; the
// evidence only where the rows have room for it; missing parts leave no stray separator.
TEST(CardLayouts, InsightDetailLine)
{
    struct Case {
        const char* name;
        bool exact, wideRows, evidence;
        const char* detail;
        const char* proof;
        const char* line;
    };
    // Parts are joined in the order label, detail, evidence, and empty ones are skipped before
    // joining. An estimated insight on wide rows omits the label just as a measured one does.
    const Case cases[] = {
        {"narrow, estimated", false, false, false, "12 folders", "seen twice", "Estimated \u00B7 12 folders"},
        {"narrow, measured", true, false, false, "12 folders", "seen twice", "12 folders"},
        {"wide rows leave the label to the tag", false, true, false, "12 folders", "seen twice", "12 folders"},
        {"evidence on tall rows", false, true, true, "12 folders", "seen twice", "12 folders \u00B7 seen twice"},
        {"everything", false, false, true, "12 folders", "seen twice", "Estimated \u00B7 12 folders \u00B7 seen twice"},
        {"label alone", false, false, true, "", "", "Estimated"},
        {"nothing", true, true, true, "", "", ""},
        {"evidence without detail", true, false, true, "", "seen twice", "seen twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the two flags the detail line is tested on are set; the rest of the plan keeps its
        // defaults.
        InsightsPlan plan;
        plan.wideRows = c.wideRows;
        plan.evidence = c.evidence;
        EXPECT_EQ(CardLayouts::insightDetail(QStringLiteral("Estimated"), c.exact, QString::fromUtf8(c.detail),
                                             QString::fromUtf8(c.proof), plan),
                  QString::fromUtf8(c.line));
    }
}

// The glow dot grows with the insight's weight from 6 to 12 points and 0.4 to full strength; an
// insight of no size or a weight out of range stays within those bounds.
TEST(CardLayouts, InsightDotByWeight)
{
    struct Case {
        double weight, diameter, strength;
    };
    // Both figures are linear in the weight held to 0..1: 0.5 gives 6 + 6 * 0.5 = 9 and 0.4 + 0.6
    // * 0.5 = 0.7. NaN needs its own case because every ordering comparison with it is false, so a
    // plain clamp could let it through; it counts as weight 0.
    const Case cases[] = {{0, 6, 0.4}, {0.5, 9, 0.7}, {1, 12, 1}, {-3, 6, 0.4}, {7, 12, 1}, {std::nan(""), 6, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        const CardLayouts::InsightDot dot = CardLayouts::insightDot(c.weight);
        EXPECT_DOUBLE_EQ(dot.diameter, c.diameter);
        EXPECT_DOUBLE_EQ(dot.strength, c.strength);
    }
}

TEST(CardLayouts, BreakdownDonutAndRows)
{
    struct Case {
        const char* name;
        int kinds;
        double w, h;
        bool stacked;
        double diameter;
        int rows;
        double rowHeight, listWidth;
    };
    // Stacked, the list gets the height left under the donut: 400 - 176 - 16 = 208, shared by
    // seven rows. Side by side it gets the width left: 700 - 196 - 24 = 480, with rows no higher
    // than 40. At 130 high the donut stays at 110 and leaves 4 points, yet one row of 24 remains.
    const Case cases[] = {
        {"300x400", 7, 300, 400, true, 176, 7, 208.0 / 7, 300},
        {"700x300", 4, 700, 300, false, 196, 4, 40, 480},
        {"no kinds", 0, 700, 300, false, 196, 1, 40, 480},
        {"short list keeps a row", 3, 300, 130, true, 110, 1, 24, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BreakdownPlan plan = CardLayouts::breakdown(c.kinds, c.w, c.h, true, true);
        EXPECT_EQ(plan.stacked, c.stacked);
        EXPECT_DOUBLE_EQ(plan.diameter, c.diameter);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_DOUBLE_EQ(plan.rowHeight, c.rowHeight);
        EXPECT_DOUBLE_EQ(plan.listWidth, c.listWidth);
    }
    // The list's flags follow its width: change from 470, trend from 520, count from 600.
    EXPECT_TRUE(CardLayouts::breakdown(4, 700, 300, true, true).showsChange);
    // The list is 480 wide here, past the limit for the change but short of the one for the trend.
    EXPECT_FALSE(CardLayouts::breakdown(4, 700, 300, true, true).showsTrend);
    EXPECT_FALSE(CardLayouts::breakdown(4, 700, 300, true, true).showsCount);
    // With the last two arguments false, the count already shows at this same width of 480.
    EXPECT_TRUE(CardLayouts::breakdown(4, 700, 300, false, false).showsCount);
}

TEST(CardLayouts, AgeRows)
{
    struct Case {
        double h;
        int rows;
        double rowHeight;
        bool notOpened;
    };
    // Rows stand 4 apart: 190 high gives (190 - 5 * 4) / 6. Past 190 the extra row appears and
    // takes 56 points, so one point more of height drops the rows from six to four, each (191 - 56
    // - 3 * 4) / 4 high.
    const Case cases[] = {
        {64, 2, 30, false}, {190, 6, 170.0 / 6, false}, {191, 4, 123.0 / 4, true},
        {300, 7, 220.0 / 7, true}, {400, 9, 312.0 / 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        const AgePlan plan = CardLayouts::age(9, 430, c.h, true);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_NEAR(plan.rowHeight, c.rowHeight, 1e-9);
        EXPECT_EQ(plan.notOpenedRow, c.notOpened);
        EXPECT_FALSE(plan.detailed);
    }
    // Three rows could be about 97 high in 300 points; they stop at 54.
    EXPECT_DOUBLE_EQ(CardLayouts::age(3, 431, 300, false).rowHeight, 54);
    // The detailed form starts just past a width of 430, the width at which the table above still
    // expects the plain one.
    EXPECT_TRUE(CardLayouts::age(3, 430.5, 300, false).detailed);
    // The number of ghost rows follows the height, but five rows of 44 do not stretch to fill 400.
    EXPECT_EQ(CardLayouts::ageGhosts(120), (AgePlan{2, 40, false, false}));
    EXPECT_EQ(CardLayouts::ageGhosts(400), (AgePlan{5, 44, false, false}));
}

// Age shares as whole percents; a range with a sliver of the bytes reads "<1%", never "0%".
TEST(CardLayouts, AgePercents)
{
    // Holds the current default locale, which is shared by the whole process and changed below.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Zero itself reads "0%", while anything above it and under half a percent reads "<1%". From
    // there the share is rounded, so 0.006 gives 1 and 0.283 gives 28.
    const std::pair<double, const char*> cases[] = {
        {0, "0%"}, {0.0001, "<1%"}, {0.0049, "<1%"}, {0.006, "1%"}, {0.283, "28%"}, {1, "100%"},
    };
    for (const auto& [share, text] : cases) {
        SCOPED_TRACE(share);
        EXPECT_EQ(CardLayouts::agePercent(share), QString::fromUtf8(text));
    }
    // Reached even when a case fails, since EXPECT does not leave the test; later tests get their
    // locale back.
    QLocale::setDefault(before);
}
