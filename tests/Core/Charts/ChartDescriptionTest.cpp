// The line chart's description for screen readers: the x range at least a unit wide, the y axis over
// the domain with the ticks, one series per run, and plain numbers without texts.

#include "Core/Charts/LineChartDescriptor.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Ids count from 0 and y is twice x, so an expected point follows from its x alone: 7 gives (7,
// 14).
QList<LineChartPoint> chartDescriptionPoints(std::initializer_list<double> xs)
{
    QList<LineChartPoint> out;
    qint64 id = 0;
    for (double x : xs)
        out.append({id++, x, x * 2, false});
    return out;
}

} // namespace

TEST(ChartDescription, RangesAndSeries)
{
    // Runs are half-open index ranges: {0, 3} and {3, 5} split five points into 3 and 2. With no
    // points the range is 0 to 1 and one empty series remains; a single point at 5 is widened to 5
    // to 6.
    struct Case {
        const char* name;
        QList<LineChartPoint> points;
        QList<IndexRange> runs;
        double low, high;
        QList<int> seriesSizes;
    } cases[] = {
        {"empty", {}, {}, 0, 1, {0}},
        {"one point at 5", chartDescriptionPoints({5}), {{0, 1}}, 5, 6, {1}},
        {"sparkline", chartDescriptionPoints({-29, -15, 0}), {{0, 3}}, -29, 0, {3}},
        {"two runs", chartDescriptionPoints({1, 2, 3, 9, 10}), {{0, 3}, {3, 5}}, 1, 10, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The y domain 0 to 100 and its ticks are passed in, not derived from the points. The last
        // argument, the texts, is absent here.
        LineChartDescriptor descriptor{c.points, c.runs, 0, 100, {0, 50, 100}, std::nullopt};
        const ChartDescription d = descriptor.make();
        EXPECT_EQ(d.x.low, c.low);
        EXPECT_EQ(d.x.high, c.high);
        // Only the y axis carries gridlines.
        EXPECT_TRUE(d.x.gridlines.isEmpty());
        EXPECT_EQ(d.y.gridlines, (QList<double>{0, 50, 100}));
        QList<int> sizes;
        for (const auto& s : d.series) {
            sizes.append(int(s.points.size()));
            EXPECT_TRUE(s.continuous);
        }
        EXPECT_EQ(sizes, c.seriesSizes);
        // Without texts: no title, no summary, empty axis titles, plain numbers.
        EXPECT_FALSE(d.title.has_value());
        EXPECT_FALSE(d.summary.has_value());
        EXPECT_TRUE(d.x.title.isEmpty());
        EXPECT_EQ(d.y.valueText(50), QStringLiteral("50"));
    }
}

TEST(ChartDescription, TextsNameEverySeriesAndReadAloud)
{
    LineChartAccessibility texts{QStringLiteral("Storage"), QStringLiteral("120 GB used"), QStringLiteral("Day"),
                                 QStringLiteral("Used"), [](double x) { return QStringLiteral("day %1").arg(x); },
                                 [](double y) { return QStringLiteral("%1 GB").arg(y); }};
    // The y domain is wider than the data, whose values run from 2 to 14, so the spoken text shows
    // which of the two is read out.
    const LineChartDescriptor descriptor{chartDescriptionPoints({1, 2, 7}), {{0, 2}, {2, 3}}, 0, 20, {0, 10, 20}, texts};
    const ChartDescription d = descriptor.make();
    ASSERT_EQ(d.series.size(), 2);
    EXPECT_EQ(d.series[0].name, QStringLiteral("Storage"));
    // Both runs belong to one line, so they share its title as their name.
    EXPECT_EQ(d.series[1].name, QStringLiteral("Storage"));
    EXPECT_EQ(d.series[1].points, (QList<QPointF>{{7, 14}}));
    // The x range is spoken from the first and last point, 1 and 7, but the y range from the
    // domain, 0 and 20. The formatters supply the units.
    EXPECT_EQ(d.spoken(), QStringLiteral("Storage. 120 GB used. Day day 1 – day 7; Used 0 GB – 20 GB. 3 points in 2 runs"));
}
