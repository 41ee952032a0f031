#include "Core/Time/DayIndex.h"
#include "Core/Time/LocalClock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using qm::DayIndex;
using qm::LocalClock;

namespace {

double ref(const char* isoUtc)
{
    return DayIndex::referenceSeconds(QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate));
}

const QTimeZone newYork("America/New_York");

} // namespace

TEST(LocalClock, ZoneWithoutDaylightSavingHasOneTransition)
{
    const LocalClock clock(QTimeZone::utc(), ref("2026-06-01T12:00:00Z"), 401, 172800);
    ASSERT_EQ(clock.transitions().size(), 1u);
    for (double t : {-1e9, 0.0, ref("2026-06-01T12:00:00Z"), 1e10})
        EXPECT_EQ(clock.offset(t), 0.0);
    const LocalClock fixed(QTimeZone(3600 * 5 + 1800), ref("2026-06-01T12:00:00Z"), 401, 172800);
    EXPECT_EQ(fixed.transitions().size(), 1u);
    EXPECT_EQ(fixed.offset(ref("2026-01-01T00:00:00Z")), 19800.0);
}

TEST(LocalClock, DaylightSavingTransitionsOverTheWindow)
{
    ASSERT_TRUE(newYork.isValid());
    const double now = ref("2026-06-01T12:00:00Z");
    const LocalClock clock = LocalClock::around(DayIndex::dateFromReference(now), newYork);
    EXPECT_EQ(clock.zoneIdentifier(), QStringLiteral("America/New_York"));
    const auto& tr = clock.transitions();
    ASSERT_EQ(tr.size(), 3u);
    EXPECT_EQ(tr[0].at, now - 401 * 86400.0);
    EXPECT_EQ(tr[0].offset, -4 * 3600.0);
    EXPECT_EQ(tr[1].at, ref("2025-11-02T06:00:00Z"));
    EXPECT_EQ(tr[1].offset, -5 * 3600.0);
    EXPECT_EQ(tr[2].at, ref("2026-03-08T07:00:00Z"));
    EXPECT_EQ(tr[2].offset, -4 * 3600.0);

    struct Case {
        const char* name;
        double at;
        double offset;
    };
    const Case cases[] = {
        {"before the window", tr[0].at - 86400 * 30, -4 * 3600.0},
        {"one second before fall-back", tr[1].at - 1, -4 * 3600.0},
        {"exactly at fall-back", tr[1].at, -5 * 3600.0},
        {"one second before spring-forward", tr[2].at - 1, -5 * 3600.0},
        {"exactly at spring-forward", tr[2].at, -4 * 3600.0},
        {"after the window", now + 86400 * 200, -4 * 3600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clock.offset(c.at), c.offset);
    }
}

TEST(LocalClock, AgreesWithDayIndexAcrossDaylightSavingChange)
{
    const LocalClock clock = LocalClock::around(QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate), newYork);
    // Hourly steps across the spring-forward night: the clock and the direct zone query agree.
    const double from = ref("2026-03-07T00:00:00Z");
    for (int h = 0; h < 72; ++h) {
        const double t = from + h * 3600.0;
        SCOPED_TRACE(h);
        EXPECT_EQ(clock.day(t), DayIndex::index(t, newYork));
        EXPECT_EQ(clock.localHour(t), DayIndex::hour(DayIndex::dateFromReference(t), newYork));
    }
    // 01:59:59 EST is followed by 03:00:00 EDT: hour 2 does not exist that night.
    EXPECT_EQ(clock.localHour(ref("2026-03-08T06:59:59Z")), 1);
    EXPECT_EQ(clock.localHour(ref("2026-03-08T07:00:00Z")), 3);
}

TEST(LocalClock, HourOfLocalInstant)
{
    const struct {
        double local;
        int hour;
    } cases[] = {{0, 0}, {3599, 0}, {3600, 1}, {-1, 23}, {86400, 0}, {86399.5, 23}, {-86400 * 3 + 7200, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        EXPECT_EQ(LocalClock::hour(c.local), c.hour);
    }
    const LocalClock utc(QTimeZone::utc(), 0.0, 1, 0);
    EXPECT_EQ(utc.day(-1), -1);
    EXPECT_EQ(utc.day(0), 0);
}

TEST(LocalClock, TransitionCountIsBounded)
{
    // A window of many years still holds at most 65 transitions.
    const LocalClock clock(newYork, ref("2026-06-01T12:00:00Z"), 365 * 60, 0);
    EXPECT_EQ(clock.transitions().size(), 65u);
    for (std::size_t i = 1; i < clock.transitions().size(); ++i)
        EXPECT_LT(clock.transitions()[i - 1].at, clock.transitions()[i].at);
}

TEST(LocalClock, ZonesAgreeByTheirRules)
{
    const QDateTime now = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);
    const struct {
        const char* stored;
        const char* current;
        bool agree;
    } cases[] = {
        {"", "Europe/Berlin", true},
        {"Europe/Berlin", "Europe/Berlin", true},
        {"US/Eastern", "America/New_York", true},
        {"Europe/Berlin", "Europe/Paris", true},
        {"Europe/Berlin", "America/New_York", false},
        {"Nowhere/Invented", "Europe/Berlin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " vs " + c.current);
        EXPECT_EQ(LocalClock::zonesAgree(QString::fromLatin1(c.stored), QString::fromLatin1(c.current), now),
                  c.agree);
    }
}

TEST(DayIndex, DayNumbersWeekdaysAndNoon)
{
    const QTimeZone utc = QTimeZone::utc();
    EXPECT_EQ(DayIndex::index(0.0, utc), 0);
    EXPECT_EQ(DayIndex::index(-1.0, utc), -1);
    EXPECT_EQ(DayIndex::weekday(0), 0);   // Monday 2001-01-01
    EXPECT_EQ(DayIndex::weekday(-1), 6);  // Sunday
    EXPECT_TRUE(DayIndex::isWeekend(5));
    EXPECT_FALSE(DayIndex::isWeekend(7));
    // Late evening in New York is already the next day in UTC.
    const double t = ref("2026-03-09T03:30:00Z");
    EXPECT_EQ(DayIndex::index(t, newYork) + 1, DayIndex::index(t, utc));
    // Noon of a day maps back to that day, on both sides of a change of offset.
    for (qint64 day : {DayIndex::index(ref("2026-03-08T12:00:00Z"), newYork),
                       DayIndex::index(ref("2025-11-02T12:00:00Z"), newYork), qint64(0), qint64(-400)}) {
        SCOPED_TRACE(day);
        const QDateTime noon = DayIndex::date(day, newYork);
        EXPECT_EQ(DayIndex::index(noon, newYork), day);
        EXPECT_EQ(DayIndex::hour(noon, newYork), 12);
    }
}

// The instant of a day's noon reads as that day's date wherever its zone is, also more than twelve
// hours from UTC (Kiritimati +14, Auckland's summer +13, Pago Pago -11): the activity card's first
// weekday, the month labels and the chart's dates read the date of that instant (noon at +14 is
// 22:00 UTC of the day before).
TEST(DayIndex, NoonReadsAsItsOwnDateInEveryZone)
{
    for (const char* name : {"Pacific/Kiritimati", "Pacific/Auckland", "America/St_Johns", "Pacific/Pago_Pago", "UTC"}) {
        SCOPED_TRACE(name);
        const QTimeZone zone(name);
        ASSERT_TRUE(zone.isValid());
        for (const QDate date : {QDate(2026, 1, 15), QDate(2026, 7, 1), QDate(2026, 12, 7)}) {
            SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
            const qint64 day = DayIndex::index(QDateTime(date, QTime(12, 0), zone), zone);
            EXPECT_EQ(DayIndex::date(day, zone).date(), date);
            EXPECT_EQ(DayIndex::date(day, zone).time(), QTime(12, 0));
        }
    }
}
