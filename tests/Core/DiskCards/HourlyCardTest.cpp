/*
 * Checks the hourly card's texts, weights and hit-testing, and the timed turn between its 24-hour
 * and 12-hour faces. The text helpers take the locale and the 12-hour flag as arguments, so the
 * results do not depend on the machine's settings. ClockTurn is the one object here that carries
 * state: it is handed the time instead of reading a clock, so the test steps through a turn
 * without waiting, and each change of face builds on the one before.
 */
#include "Core/DiskCards/HourlyCard.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

TEST(HourlyCard, ClockTexts)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        int hour;
        bool twelve;
        QString clock;
    };
    // The end of the range wraps at midnight: hour 23 ends at 00:00, or at 12:00 AM on the 12-hour
    // clock, not at 24:00.
    const Case cases[] = {
        {23, false, QString::fromUtf8("23:00\u201300:00")},
        {23, true, QString::fromUtf8("11:00 PM\u201312:00 AM")},
        {0, true, QString::fromUtf8("12:00 AM\u20131:00 AM")},
        {14, false, QString::fromUtf8("14:00\u201315:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(HourlyCard::clock(c.hour, c.twelve, english), c.clock);
    }
    EXPECT_EQ(HourlyCard::hourText(9, true, english), "9:00 AM");
    EXPECT_EQ(HourlyCard::hourText(9, false, english), "09:00");
    HourlyFigure figure;
    figure.busiestHour = 23;
    figure.daypart = HourlyFigure::Daypart::weekdays;
    EXPECT_EQ(HourlyCard::busiestText(figure, false, english), QString::fromUtf8("Busiest 23:00\u201300:00 · weekdays"));
}

TEST(HourlyCard, AgainstAverageAndWeights)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // The average is per hour of the day: 240 / 24 = 10, and 30 / 10 = 3.0. A total of 0 has no
    // average to divide by and gives a dash.
    EXPECT_EQ(HourlyCard::againstAverage(30, 240, english), QString::fromUtf8("3.0\u00D7"));
    EXPECT_EQ(HourlyCard::againstAverage(30, 240, german), QString::fromUtf8("3,0\u00D7"));
    EXPECT_EQ(HourlyCard::againstAverage(30, 0, english), QString::fromUtf8("\u2014"));
    // The weight grows with the square root of the share: 0.84 x sqrt(25 / 100) = 0.42.
    EXPECT_DOUBLE_EQ(HourlyCard::weight(25, 100), 0.42);
    EXPECT_EQ(HourlyCard::weight(0, 100), 0);
    EXPECT_EQ(HourlyCard::weight(5, 0), 0);
    QList<qint64> counts(24, 0);
    counts[9] = 7;
    counts[3] = 7;
    counts[20] = 9;
    counts[1] = 1;
    counts[2] = 1;
    // At most four hours come back, largest count first and the earlier hour first on a tie, so
    // hour 2 loses the last place to hour 1.
    EXPECT_EQ(HourlyCard::busiestHours(counts), (QList<int>{20, 3, 9, 1}));
    // The hours start at x 40 and share the remaining 480 evenly, 20 each, so 519 falls at 479 /
    // 20 = 23.95, in hour 23.
    EXPECT_EQ(HourlyCard::hourAt(39, 520), std::nullopt);
    EXPECT_EQ(HourlyCard::hourAt(40, 520), 0);
    EXPECT_EQ(HourlyCard::hourAt(519, 520), 23);
}

TEST(ClockTurn, MorphsHalfWayThenArrivesAndTurnsFromWhereItIs)
{
    ClockTurn turn(false);
    EXPECT_EQ(turn.morph(0), 0);
    turn.setTwelveHour(true, 10, true);
    // A turn lasts 1.1, so one begun at 10 is half done at 10.55.
    EXPECT_NEAR(turn.morph(10.55), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(turn.morph(11.1), 1);
    // A second change mid-turn starts from where the dial stands.
    const double at = turn.morph(10.3);
    turn.setTwelveHour(false, 10.3, true);
    EXPECT_DOUBLE_EQ(turn.morph(10.3), at);
    EXPECT_DOUBLE_EQ(turn.morph(11.4), 0);
    // The second turn runs from 10.3 to 11.4. Settling before its end must leave it running.
    turn.settleIfDone(11.3);
    EXPECT_TRUE(turn.turning());
    turn.settleIfDone(11.5);
    EXPECT_FALSE(turn.turning());
    EXPECT_EQ(turn.morph(99), 0);
    turn.setTwelveHour(true, 100, false);   // no animations: a jump
    EXPECT_EQ(turn.morph(100), 1);
}

// The dashed line stands at the weight of the rounded hourly average; the labels under the hours
// are two-digit 24-hour numbers every three hours.
TEST(HourlyCard, AverageLineAndHourLabels)
{
    struct Case {
        const char* name;
        qint64 total, largest;
        double weight;
    };
    const Case cases[] = {
        {"average equal to the largest reaches 0.84", 240, 10, 0.84},
        {"a quarter of the largest reaches half of that", 96, 16, 0.42},
        {"an average of 2.5 rounds up to 3", 60, 10, 0.84 * std::sqrt(0.3)},
        {"nothing", 0, 10, 0},
        {"no largest", 24, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(HourlyCard::averageWeight(c.total, c.largest), c.weight, 1e-9);
    }
    EXPECT_EQ(HourlyCard::hourLabels(), QStringList({"00", "03", "06", "09", "12", "15", "18", "21"}));
}
