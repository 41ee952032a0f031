#include "Core/DiskCards/ActivityCard.h"

#include "Core/Time/DayIndex.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

using namespace qm;

namespace {

QList<ActivityDay> activityCardDays(int n, qint64 first = 9000)
{
    QList<ActivityDay> days;
    for (int i = 0; i < n; ++i)
        days.append({first + i, qint64(i % 5), 1000});
    return days;
}

} // namespace

TEST(ActivityCard, MiniValuesBucketPast45Days)
{
    struct Case {
        int days;
        qsizetype values;
    };
    for (const Case& c : {Case{45, 45}, Case{46, 23}, Case{90, 45}, Case{365, 41}}) {
        SCOPED_TRACE(c.days);
        const auto values = ActivityCard::miniValues(activityCardDays(c.days));
        EXPECT_EQ(values.size(), c.values);
        double sum = 0;
        for (double v : values)
            sum += v;
        double expected = 0;
        for (const auto& d : activityCardDays(c.days))
            expected += double(d.count);
        EXPECT_EQ(sum, expected);   // nothing lost in the buckets
    }
}

TEST(ActivityCard, WeekGridBands)
{
    struct Case {
        const char* name;
        int offset, count;
        bool year;
        double w, h;
        int bands, columns, side;
    };
    const Case cases[] = {
        {"600x400 year", 3, 365, true, 600, 400, 2, 27, 18},
        {"900x250 year", 6, 365, true, 900, 250, 1, 53, 13},
        {"1000x600 year", 0, 365, true, 1000, 600, 2, 27, 26},
        {"no days", 0, 0, false, 300, 200, 1, 1, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WeekGrid grid = ActivityCard::weekGrid(c.offset, c.count, c.year, c.w, c.h);
        EXPECT_EQ(grid.bands, c.bands);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.side, c.side);
        int covered = 0;
        for (const auto& band : grid.slices)
            covered += band.end - band.first;
        EXPECT_EQ(covered, c.count);
    }
}

TEST(ActivityCard, WeekdayOffsetStartsOnMonday)
{
    EXPECT_EQ(ActivityCard::weekdayOffset({}), 0);
    for (int d = 0; d < 7; ++d) {
        const QDate date(2026, 12, 7 + d);   // Monday 7 December 2026
        SCOPED_TRACE(date.toString().toStdString());
        const qint64 day = DayIndex::index(QDateTime(date, QTime(12, 0)));
        EXPECT_EQ(ActivityCard::weekdayOffset({{day, 1, 0}}), d);
    }
}

TEST(ActivityCard, BusiestDaysAndPeak)
{
    const QList<ActivityDay> days{{1, 5, 0}, {2, 9, 0}, {3, 0, 0}, {4, 5, 0}, {5, 2, 0}, {6, 7, 0}, {7, 1, 0}};
    QList<qint64> order;
    for (const auto& d : ActivityCard::busiestList(days, 7))
        order.append(d.day);
    EXPECT_EQ(order, (QList<qint64>{7, 2, 6, 4}));   // the busiest day first, ties later day first
    EXPECT_DOUBLE_EQ(ActivityCard::peakPosition({{1, 3, 0}}, 1), 0.5);
    EXPECT_DOUBLE_EQ(ActivityCard::peakPosition(activityCardDays(100), 9000), 0.14);
    EXPECT_DOUBLE_EQ(ActivityCard::peakPosition(activityCardDays(100), 9099), 0.86);
    RangeActivity figure;
    figure.createdByDay = {{1, 8}, {2, 3}};
    const auto points = ActivityCard::curvePoints(days.mid(0, 2), &figure);
    EXPECT_EQ(points[0], (ActivityCurvePoint{1, 5, 0, 0}));   // made never above the day's count
    EXPECT_EQ(points[1], (ActivityCurvePoint{2, 3, 6, 0}));
}

TEST(ActivityCard, ScaleTopsAndLabels)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        qint64 highest, top;
        QStringList labels;
    };
    const Case cases[] = {
        {0, 1, {"1", "", "", "0"}},     {1, 1, {"1", "", "", "0"}},
        {2, 2, {"2", "1", "", "0"}},    {7, 8, {"8", "4", "1", "0"}},
        {10, 10, {"10", "4", "1", "0"}}, {11, 15, {"15", "7", "2", "0"}},
        {101, 150, {"150", "67", "17", "0"}}, {999, 1000, {"1,000", "440", "110", "0"}},
        {1000, 1000, {"1,000", "440", "110", "0"}}, {15000, 15000, {"15K", "6,700", "1,700", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        const ActivityScale scale(c.highest);
        EXPECT_EQ(scale.top, c.top);
        EXPECT_EQ(scale.labels(), c.labels);
    }
    QLocale::setDefault(QLocale::c());
}

// The pointed day's label pushes aside the resting labels its text would touch (4 points apart at
// least), its own column's included; labels clear of it stay. 30 columns of 18.6 points, stride 4.
TEST(ActivityCard, RestingDayLabelsStepAsideForThePointedDay)
{
    QList<ActivityCurvePoint> points;
    for (int i = 0; i < 30; ++i)
        points.append({i, i, 0, 0});
    const ActivityCurvesGeometry g(points, 600, 200);
    const QList<int> all{0, 4, 8, 12, 16, 20, 24, 28};
    const auto without = [&](std::initializer_list<int> gone) {
        QList<int> out = all;
        for (int i : gone)
            out.removeAll(i);
        return out;
    };
    struct Case {
        int focus;
        double width;
        QList<int> resting;
    };
    const Case cases[] = {
        {-1, 40, all},             // nothing pointed at
        {1, 40, without({0})},     // 18.6 from "0": the two texts would touch
        {6, 40, without({4, 8})},  // between two labels: both step aside
        {12, 40, without({12})},   // on a label: its own steps aside, 74.4 to the next is clear
        {29, 40, without({28})},
        {6, 10, all},              // short texts clear each other
        {30, 40, all},             // past the columns: nothing pointed at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(g.restingLabels([&](int) { return c.width; }, c.focus), c.resting);
    }
}

TEST(ActivityCard, CurvesGeometry)
{
    QList<ActivityCurvePoint> points;
    for (int i = 0; i < 30; ++i)
        points.append({i, i, 0, 0});
    const ActivityCurvesGeometry g(points, 600, 200);
    EXPECT_EQ(g.top, 30);
    EXPECT_DOUBLE_EQ(g.columnTop(30), ActivityCurvesGeometry::headroom);   // the top reaches the top rule
    EXPECT_DOUBLE_EQ(g.drawnHeight(0, 1), 3);
    EXPECT_DOUBLE_EQ(g.drawnHeight(30, 0), 3);
    EXPECT_EQ(g.labelStride(), 4);   // plot 558, 30 days
    EXPECT_EQ(g.columnAt(41), std::nullopt);
    EXPECT_EQ(g.columnAt(43), 0);
    EXPECT_EQ(g.columnAt(599.9), 29);
    EXPECT_EQ(g.columnAt(600.5), std::nullopt);
    const ActivityCurvesGeometry narrow({}, 20, 60);
    EXPECT_EQ(narrow.plotWidth, 1);
    EXPECT_EQ(narrow.columnWidth, 2);
    EXPECT_EQ(narrow.gap, 1.5);
    EXPECT_EQ(narrow.baseline, 44);
    EXPECT_EQ(narrow.columnAt(30), std::nullopt);
}

// The headline's row: the split text only with the side figures, both only on a tile that is not
// small and wide enough, and then the first row that fits the room.
TEST(ActivityCard, HeadlineFits)
{
    struct Case {
        const char* name;
        bool small;
        double tileWidth;
        bool hasSplit;
        double available;
        ActivityCard::HeadlineForm form;
    };
    // Widths: the number 120, the split text 200, the side figures 150. Number and side figures take
    // 120 + 24 + 8 + 24 + 150 + 22 = 348; with the split text 572.
    const Case cases[] = {
        {"room for everything", false, 800, true, 600, {true, true}},
        {"exactly the full row", false, 800, true, 572, {true, true}},
        {"one point short drops the split text", false, 800, true, 571, {false, true}},
        {"no split text", false, 800, false, 600, {false, true}},
        {"too narrow for the side figures", false, 800, true, 347, {false, false}},
        {"a tile under 500 keeps the number only", false, 499, true, 600, {false, false}},
        {"a tile of unknown width", false, 0, true, 600, {true, true}},
        {"a small tile never splits", true, 800, true, 600, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActivityCard::headlineForm(c.small, c.tileWidth, c.hasSplit, c.available, 120, 200, 150), c.form);
    }
}

TEST(ActivityCard, BulkLineAbbreviatesTheHome)
{
    BulkEvent event;
    event.directory = QStringLiteral("/home/me/Photos/Import");
    event.files = 1234;
    event.kind = BulkKind::unknown;
    const QString line = ActivityCard::bulkLine(3, event, QStringLiteral("/home/me"));
    EXPECT_TRUE(line.startsWith(QStringLiteral("Includes 3 bulk operations: ") + QLocale().toString(1234) + QStringLiteral(" files in ~/Photos/Import (")))
        << line.toStdString();
    // A folder that only starts like the home is written out whole.
    event.directory = QStringLiteral("/home/mel/x");
    EXPECT_TRUE(ActivityCard::bulkLine(1, event, QStringLiteral("/home/me")).contains(QStringLiteral(" in /home/mel/x (")));
}
