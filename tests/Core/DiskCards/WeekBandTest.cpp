#include "Core/DiskCards/WeekBand.h"

#include "Core/Time/DayIndex.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(WeekBand, ThePointerFindsTheDayUnderIt)
{
    // Side 10, spacing 3: a pitch of 13, squares from x 20 and y 17. The first day is a Wednesday.
    const int leading = 2, count = 10;
    struct Case {
        double x, y;
        int day; // -1: none
    };
    const Case cases[] = {
        {25, 17 + 2 * 13 + 1, 0},      // first column, Wednesday row
        {25, 17 + 1, -1},               // an empty leading cell (Monday)
        {25, 17 + 13 + 12.9, -1},       // the gap after Tuesday's empty cell counts as that cell
        {20 + 13 + 1, 17 + 1, 5},       // second column, Monday
        {20 + 12.5, 17 + 2 * 13 + 1, 0}, // the gap after a square counts as that square
        {10, 17 + 30, -1},              // the weekday column
        {25, 10, -1},                   // the month row
        {20 + 13 + 1, 17 + 4 * 13 + 1, 9},     // second column, Friday: the last day
        {20 + 13 + 1, 17 + 5 * 13 + 1, -1},    // past the last day
        {20 + 2 * 13 + 1, 17 + 1, -1},         // a column after the last
        {25, 17 + 7 * 13 + 1, -1},      // below the seventh row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.x).arg(c.y).toStdString());
        const auto day = WeekBand::dayAt(c.x, c.y, 10, 3, leading, count);
        EXPECT_EQ(day.value_or(-1), c.day);
    }
    EXPECT_EQ(WeekBand::cell(0, leading, 10, 3), QPointF(20, 17 + 26));
    EXPECT_EQ(WeekBand::columns(leading, count), 2);
    EXPECT_EQ(WeekBand::columns(0, 0), 1);
    EXPECT_DOUBLE_EQ(WeekBand::height(18, 3), 7 * 18 + 17 + 18);
}

TEST(WeekBand, MonthLabelsKeepTheirDistance)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const qint64 first = DayIndex::index(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    QList<qint64> days;
    for (int i = 0; i < 120; ++i)
        days.append(first + i);
    const int leading = DayIndex::date(first).date().dayOfWeek() - 1; // Thursday: 3
    // Side 18: at least 2 columns apart, every month named at its first column.
    const QList<WeekBand::MonthMark> wide = WeekBand::monthMarks(days, leading, 18, 3, english);
    ASSERT_EQ(wide.size(), 4);
    EXPECT_EQ(wide[0], (WeekBand::MonthMark{0, "Jan"}));
    EXPECT_EQ(wide[1].label, "Feb");
    for (int i = 1; i < wide.size(); ++i)
        EXPECT_GE(wide[i].column - wide[i - 1].column, 2);
    // Side 4: 5 columns apart (30 / 7 rounds up), so a month starting within that gap goes unnamed.
    const QList<WeekBand::MonthMark> narrow = WeekBand::monthMarks(days, leading, 4, 3, english);
    for (int i = 1; i < narrow.size(); ++i)
        EXPECT_GE(narrow[i].column - narrow[i - 1].column, 5);
    // A band of one week: one label, its first column's month.
    EXPECT_EQ(WeekBand::monthMarks(days.mid(0, 7), leading, 18, 3, english), (QList<WeekBand::MonthMark>{{0, "Jan"}}));
    EXPECT_TRUE(WeekBand::monthMarks({}, 0, 18, 3, english).isEmpty());
}

TEST(WeekBand, WeekdayInitialsAndMonthNamesFollowTheLocale)
{
    struct Case {
        QLocale locale;
        QStringList weekdays;
        QString january;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), {"M", "", "W", "", "F", "", "S"}, "Jan"},
        {QLocale(QLocale::German, QLocale::Germany), {"M", "", "M", "", "F", "", "S"}, "Jan."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(WeekBand::weekdayLabels(c.locale), c.weekdays);
        const qint64 day = DayIndex::index(QDateTime(QDate(2026, 1, 5), QTime(12, 0)));
        EXPECT_EQ(WeekBand::monthMarks({day}, 0, 18, 3, c.locale).value(0).label, c.january);
    }
    const std::pair<double, double> sizes[] = {{10, 7}, {13, 8.5}, {20, 8.5}, {8, 6}, {4, 6}};
    for (const auto& [side, size] : sizes) {
        SCOPED_TRACE(side);
        EXPECT_DOUBLE_EQ(WeekBand::weekdayFontSize(side), size);
    }
}
