// The day axis's labels at the zoom levels that matter, and its day marks following the locale and
// the time zone.
#include "Core/Growth/ZoomAxis.h"
#include "Core/Time/DayIndex.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <ctime>

using namespace qm;

namespace {

const qint64 kAxisToday = DayIndex::index(QDateTime::currentDateTime());

class ZoomAxisLabels : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// The first day at or before `from` for which `test` holds.
template <typename Test>
qint64 zoomAxisFind(qint64 from, Test test)
{
    for (qint64 d = from; d > from - 800; --d)
        if (test(d))
            return d;
    return from;
}

} // namespace

TEST_F(ZoomAxisLabels, WeightsAndThinningFollowTheRoomPerDay)
{
    const double low = double(kAxisToday - 364);
    struct Case {
        const char* name;
        double width, span;
        int minCount, maxCount;
        QList<int> priorities;   // the only priorities allowed
        double minOpacity, maxOpacity;
    };
    const Case cases[] = {
        {"a year on 600: month names only, full", 600, 364, 12, 13, {2}, 1.0, 1.0},
        {"a year on 292: faint month names", 292, 365, 12, 13, {2}, 0.16, 0.175},
        {"two weeks on 600: every day", 600, 13, 14, 14, {0, 1, 2}, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<AxisTick> ticks = ZoomAxis::ticks(c.width, low, low + c.span);
        EXPECT_GE(ticks.size(), c.minCount);
        EXPECT_LE(ticks.size(), c.maxCount);
        for (const AxisTick& t : ticks) {
            EXPECT_TRUE(c.priorities.contains(t.priority)) << t.day;
            EXPECT_GE(t.opacity, c.minOpacity - 1e-9);
            EXPECT_LE(t.opacity, c.maxOpacity + 1e-9);
        }
    }
    // A month at about 20.7 pt per day: month and week starts only.
    for (const AxisTick& t : ZoomAxis::ticks(600, low, low + 29))
        EXPECT_GE(t.priority, 1);
    EXPECT_TRUE(ZoomAxis::ticks(0, low, low + 30).isEmpty());
    EXPECT_TRUE(ZoomAxis::ticks(-5, low, low + 30).isEmpty());
    // Narrower than a day: the span counts as one day.
    const QList<AxisTick> narrow = ZoomAxis::ticks(100, low, low + 0.5);
    ASSERT_EQ(narrow.size(), 1);
    EXPECT_EQ(narrow[0].x, 0);

    // At 10 pt per day a week start the day after a month start gives way to the month's name.
    const qint64 month = zoomAxisFind(kAxisToday, [](qint64 d) {
        return DayMarks::mark(d).isMonthStart && DayMarks::mark(d + 1).isWeekStart;
    });
    const QList<AxisTick> tight = ZoomAxis::ticks(600, double(month - 20), double(month + 40));
    bool named = false;
    for (const AxisTick& t : tight) {
        EXPECT_NE(t.day, month + 1);
        named = named || (t.day == month && t.opacity == 1.0);
    }
    EXPECT_TRUE(named);
}

TEST_F(ZoomAxisLabels, StripPinsTheFirstMonthAndLightsTheLast)
{
    const qint64 first = zoomAxisFind(kAxisToday, [](qint64 d) { return DayMarks::mark(d).isMonthStart; });
    const QList<AxisSegment> strip = ZoomAxis::strip(600, double(first + 10), double(first + 70));
    ASSERT_GE(strip.size(), 2);
    EXPECT_EQ(strip.first().x, 0);   // the month started before the window
    EXPECT_TRUE(strip.last().last);
    EXPECT_FALSE(strip.first().last);
    EXPECT_EQ(ZoomAxis::monthStarts(double(first + 3), double(first + 5)), QList<double>{double(first)});
    EXPECT_TRUE(ZoomAxis::strip(0, 0, 30).isEmpty());
    // A pan replaces the axis at once, a zoom fades it, without motion never.
    EXPECT_FALSE(ZoomAxis::fades(0, 30, 10, 40, true));
    EXPECT_TRUE(ZoomAxis::fades(0, 30, 0, 90, true));
    EXPECT_FALSE(ZoomAxis::fades(0, 30, 0, 90, false));
    EXPECT_TRUE(ZoomAxis::fades(0, 0.5, 0, 1, true));
}

// German: Monday starts the week and the month names are German; switching back drops them.
TEST_F(ZoomAxisLabels, MarksFollowTheLocale)
{
    const qint64 october = zoomAxisFind(kAxisToday, [](qint64 d) {
        const QDate date = DayIndex::date(d).toLocalTime().date();
        return date.month() == 10 && date.day() == 1;
    });
    DayMarks::follow();
    EXPECT_EQ(DayMarks::mark(october).month, QStringLiteral("Oct"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    DayMarks::follow();
    EXPECT_TRUE(DayMarks::mark(october).month.startsWith(QStringLiteral("Okt"))) << DayMarks::mark(october).month.toStdString();
    for (qint64 d = kAxisToday - 6; d <= kAxisToday; ++d)
        EXPECT_EQ(DayMarks::mark(d).isWeekStart, DayIndex::weekday(d) == 0) << d;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DayMarks::follow();
    for (qint64 d = kAxisToday - 6; d <= kAxisToday; ++d)
        EXPECT_EQ(DayMarks::mark(d).isWeekStart, DayIndex::weekday(d) == 6) << d;
}

// A month name is written in the zone of the moment it is asked: on the last day of a month, a
// formatter left in a zone 25 hours ahead would name the next month.
TEST_F(ZoomAxisLabels, MarksFollowTheTimeZone)
{
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Pacific/Kiritimati");
    tzset();
    const qint64 last = zoomAxisFind(kAxisToday, [](qint64 d) {
        return DayIndex::date(d + 1).toLocalTime().date().day() == 1;
    });
    DayMarks::follow();
    DayMarks::mark(last - 40); // the month-name formatter is made in this zone
    qputenv("TZ", "Pacific/Pago_Pago");
    tzset();
    DayMarks::follow();
    const QDate date = DayIndex::date(last).toLocalTime().date();
    EXPECT_EQ(DayMarks::mark(last).month, QLocale().monthName(date.month(), QLocale::ShortFormat));
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
    DayMarks::follow();
}
