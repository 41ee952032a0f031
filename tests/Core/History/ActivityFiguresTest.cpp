/*
 * Checks how event counts become a daypart, a busiest hour and a verdict on whether there is
 * enough data. The first test gives the daypart rule bare totals, the second passes 24 hourly
 * counts per list through the whole figure. Both use default thresholds, so changing those
 * defaults moves the expected results.
 */
#include "Core/History/ActivityFigures.h"

#include <gtest/gtest.h>

using qm::ActivityFigures::daypart;
using qm::ActivityFigures::hourly;
using Daypart = qm::HourlyFigure::Daypart;

TEST(ActivityFigures, DaypartShares)
{
    // Shares compare daily averages, weekdays over 5 and weekends over 2: for 10 and 2 that is 2 /
    // (2 + 1).
    const qm::IntelligenceThresholds t;
    const struct {
        qint64 weekday, weekend;
        std::optional<Daypart> expected;
    } cases[] = {
        {10, 1, std::nullopt},       // 11 events: too few
        {10, 2, Daypart::weekdays},  // share 2/3
        {5, 10, Daypart::weekends},  // share 1/6
        {26, 4, Daypart::weekdays},  // about 0.72
        {13, 4, std::nullopt},       // about 0.57
        {0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weekday << "/" << c.weekend);
        EXPECT_EQ(daypart(c.weekday, c.weekend, t), c.expected);
    }
}

TEST(ActivityFigures, BusiestHourAndEnough)
{
    const qm::IntelligenceThresholds t;
    QList<qint64> zeros(24, 0);
    const auto none = hourly(zeros, zeros, zeros, t, QStringLiteral("UTC"));
    EXPECT_FALSE(none.busiestHour.has_value());
    EXPECT_FALSE(none.daypart.has_value());
    EXPECT_FALSE(none.hasEnough);
    EXPECT_EQ(none.timeZone, QStringLiteral("UTC"));

    QList<qint64> all(24, 0), weekday(24, 0), weekend(24, 0);
    all[9] = 100;
    all[15] = 100;   // tie: the earlier hour wins
    weekday[9] = 10;
    // Twelve events are just enough for a daypart.
    weekend[9] = 2;
    const auto figure = hourly(all, weekday, weekend, t, QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(figure.busiestHour, 9);
    EXPECT_EQ(figure.daypart, Daypart::weekdays);
    // The total sums the first list alone.
    EXPECT_EQ(figure.total, 200);
    EXPECT_TRUE(figure.hasEnough);   // exactly the minimum
    EXPECT_EQ(figure.minimumEvents, 200);
    // One event fewer makes 199, below the minimum.
    all[15] = 99;
    EXPECT_FALSE(hourly(all, weekday, weekend, t, {}).hasEnough);
    EXPECT_EQ(qm::HourlyFigure::daypartFromRawValue("weekends"), Daypart::weekends);
    EXPECT_FALSE(qm::HourlyFigure::daypartFromRawValue("weekend").has_value());
}
