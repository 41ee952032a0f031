/*
 * Checks how dates become day, weekday, short and relative texts in American, British and German
 * wording. Most tests build a DateStamps object with a fixed locale and zone and hand it the
 * present moment, so the clock has no say in the result. The free functions such as dayStamp take
 * no present moment; they are compared with an object made from the process setup, or with texts
 * made beforehand. The last test calls them from several threads while the shared list style keeps
 * changing.
 */
#include "Core/Format/DateStamps.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <atomic>
#include <thread>
#include <vector>

using namespace qm;

#include "support/QtPrinters.h"

namespace {

// Every table reads its dates in one fixed zone against one fixed present moment.
const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kBerlin);
}

// The default cycle leaves the choice between a 12-hour and a 24-hour clock to the locale.
DateStamps::Setup setup(const char* locale, DateStamps::HourCycle cycle = DateStamps::HourCycle::locale)
{
    return {QString::fromLatin1(locale), QByteArrayLiteral("Europe/Berlin"), cycle};
}

// A Monday. It is built through at(), which reads kBerlin, so it must stay below kBerlin: objects
// in one source file are initialized in the order they are written.
const QDateTime kNow = at(2026, 6, 15, 14, 30);

struct AbsoluteCase {
    const char* locale;
    DateStamps::HourCycle cycle;
    QDateTime date;
    // Given per row, so that the turn of the year can be tested as well as kNow.
    QDateTime now;
    const char* day;
    const char* shortStamp;
    const char* weekday;
};

} // namespace

TEST(DateStamps, DayShortAndWeekdayFormsPerLocale)
{
    using HC = DateStamps::HourCycle;
    const std::vector<AbsoluteCase> cases = {
        // Earlier this year: no year; the time in the locale's clock; the full weekday.
        {"en_US", HC::locale, at(2026, 3, 5, 21, 7), kNow, "Mar 5", "Mar 5, 9:07\u202fPM", "Thursday, Mar 5"},
        {"de_DE", HC::locale, at(2026, 3, 5, 21, 7), kNow, "5. März", "5. März, 21:07", "Donnerstag, 5. März"},
        {"en_GB", HC::locale, at(2026, 3, 5, 21, 7), kNow, "5 Mar", "5 Mar, 21:07", "Thursday, 5 Mar"},
        // A 24-hour clock preference: hours 0 to 23 and no day period.
        {"en_US", HC::h23, at(2026, 3, 5, 0, 7), kNow, "Mar 5", "Mar 5, 00:07", "Thursday, Mar 5"},
        {"en_GB", HC::h12, at(2026, 3, 5, 21, 7), kNow, "5 Mar", "5 Mar, 9:07\u202fpm", "Thursday, 5 Mar"},
        // Any earlier year: day, month and year from all three, no time, no weekday.
        {"en_US", HC::locale, at(2025, 7, 1, 10, 0), kNow, "Jul 1, 2025", "Jul 1, 2025", "Jul 1, 2025"},
        {"de_DE", HC::locale, at(2025, 7, 1, 10, 0), kNow, "1. Juli 2025", "1. Juli 2025", "1. Juli 2025"},
        {"en_GB", HC::locale, at(2025, 7, 1, 10, 0), kNow, "1 Jul 2025", "1 Jul 2025", "1 Jul 2025"},
        // Yesterday across the turn of the year carries the year.
        {"en_US", HC::locale, at(2025, 12, 31, 23, 59), at(2026, 1, 1, 0, 1), "Dec 31, 2025", "Dec 31, 2025",
         "Dec 31, 2025"},
        // A few minutes ago has no "today" form; a date later this year is written like any other.
        {"en_GB", HC::locale, at(2026, 6, 15, 14, 25), kNow, "15 Jun", "15 Jun, 14:25", "Monday, 15 Jun"},
        {"de_DE", HC::locale, at(2026, 12, 24, 18, 0), kNow, "24. Dez.", "24. Dez., 18:00", "Donnerstag, 24. Dez."},
    };
    for (const AbsoluteCase& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.date.toString(Qt::ISODate).toStdString());
        DateStamps stamps(setup(c.locale, c.cycle));
        EXPECT_EQ(stamps.day(c.date, c.now), QString::fromUtf8(c.day));
        EXPECT_EQ(stamps.shortStamp(c.date, c.now), QString::fromUtf8(c.shortStamp));
        EXPECT_EQ(stamps.weekday(c.date, c.now), QString::fromUtf8(c.weekday));
    }
}

TEST(DateStamps, RelativeFormsPickTheLargestElapsedUnit)
{
    struct Case {
        const char* locale;
        QDateTime date;
        const char* full;
        const char* shortForm;
    };
    // Parts of a unit are dropped: 30 hours is one day, so "yesterday"; 20 days is two weeks,
    // though nearly three; 400 days is one year. A single day, week or year gets a word of its
    // own, and German has one for two days back as well, where English counts.
    const std::vector<Case> cases = {
        {"en_US", kNow, "now", "now"},
        {"en_US", kNow.addSecs(-40), "40 seconds ago", "40 sec. ago"},
        {"en_US", kNow.addSecs(-5 * 60), "5 minutes ago", "5 min. ago"},
        {"en_US", kNow.addSecs(-3 * 3600), "3 hours ago", "3 hr. ago"},
        {"en_US", kNow.addSecs(-30 * 3600), "yesterday", "yesterday"},
        {"en_US", kNow.addDays(-3), "3 days ago", "3 days ago"},
        {"en_US", kNow.addDays(-10), "last week", "last wk."},
        {"en_US", kNow.addDays(-20), "2 weeks ago", "2 wk. ago"},
        {"en_US", kNow.addMonths(-2), "2 months ago", "2 mo. ago"},
        {"en_US", kNow.addDays(-400), "last year", "last yr."},
        {"en_US", kNow.addYears(-3), "3 years ago", "3 yr. ago"},
        {"en_US", kNow.addDays(1), "tomorrow", "tomorrow"},
        {"en_US", kNow.addDays(2), "in 2 days", "in 2 days"},
        {"de_DE", kNow.addSecs(-3 * 3600), "vor 3 Stunden", "vor 3 Std."},
        {"de_DE", kNow.addSecs(-30 * 3600), "gestern", "gestern"},
        {"de_DE", kNow.addDays(-2), "vorgestern", "vorgestern"},
        {"en_GB", kNow.addSecs(-3 * 3600), "3 hours ago", "3 hr ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.date.toString(Qt::ISODate).toStdString());
        DateStamps stamps(setup(c.locale));
        EXPECT_EQ(stamps.relative(c.date, kNow), QString::fromUtf8(c.full));
        EXPECT_EQ(stamps.relativeShort(c.date, kNow), QString::fromUtf8(c.shortForm));
    }
}

TEST(DateStamps, ListStampFollowsTheStyle)
{
    DateStamps stamps(setup("en_GB"));
    // Three hours before kNow, which gives the relative text its number.
    const QDateTime date = at(2026, 6, 15, 11, 30);
    EXPECT_EQ(stamps.list(date, kNow, DateStyle::absolute), stamps.shortStamp(date, kNow));
    EXPECT_EQ(stamps.list(date, kNow, DateStyle::relative), QStringLiteral("3 hr ago"));
    EXPECT_EQ(stamps.list(at(2024, 2, 1, 8, 0), kNow, DateStyle::absolute), QStringLiteral("1 Feb 2024"));
}

TEST(DateStamps, InvalidDatesGiveEmptyTexts)
{
    DateStamps stamps(setup("en_US"));
    EXPECT_TRUE(stamps.day(QDateTime(), kNow).isEmpty());
    EXPECT_TRUE(stamps.shortStamp(QDateTime(), kNow).isEmpty());
    EXPECT_TRUE(stamps.weekday(QDateTime(), kNow).isEmpty());
    EXPECT_TRUE(stamps.relative(QDateTime(), kNow).isEmpty());
    // listStamp follows the process-wide style, but an invalid date must come out empty under
    // either one.
    EXPECT_TRUE(listStamp(QDateTime()).isEmpty());
}

TEST(DateStamps, ProcessStampsAgreeWithAnObjectOfTheProcessSetup)
{
    // Dates far enough from the present that no clock tick between the two calls changes the form.
    const QDateTime old(QDate(2001, 3, 4), QTime(5, 6), Qt::UTC);
    DateStamps stamps(DateStamps::processSetup());
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(dayStamp(old), stamps.day(old, now));
    EXPECT_EQ(shortStamp(old), stamps.shortStamp(old, now));
    EXPECT_EQ(weekdayStamp(old), stamps.weekday(old, now));
    EXPECT_EQ(relativeStamp(old), stamps.relative(old, now));
}

// Eight threads stamp at once while the main thread flips the list style; every text must be one of
// the two a single thread writes. Built with -fsanitize=thread this is the race check.
TEST(DateStamps, ManyThreadsStampAtOnce)
{
    const QDateTime old(QDate(2003, 8, 9), QTime(10, 11), Qt::UTC);
    // The reference texts are made before any thread starts, so they show what undisturbed calls
    // give.
    const DateStamps reference(DateStamps::processSetup());
    const QString absolute = reference.shortStamp(old, QDateTime::currentDateTime());
    const QString relative = reference.relativeShort(old, QDateTime::currentDateTime());
    const QString day = dayStamp(old);
    // The list style belongs to the whole process and is put back at the end for the tests that
    // follow.
    const DateStyle before = currentDateStyle();

    // Holds the threads back until all eight exist, so that their work overlaps instead of the
    // first finishing before the last begins.
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference, so the threads must be joined before these locals go away.
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            // Each thread also has an object of its own, German for odd t and British for even, so
            // that separate objects are used side by side with the shared functions.
            DateStamps own(setup(t % 2 ? "de_DE" : "en_GB"));
            for (int i = 0; i < 2000; ++i) {
                // Taken once and compared twice. A second call could fall on the other side of a
                // style change and give the other valid text.
                const QString list = listStamp(old);
                if (list != absolute && list != relative)
                    ++wrong;
                if (dayStamp(old) != day || weekdayStamp(old).isEmpty() || own.day(old, kNow).isEmpty())
                    ++wrong;
            }
        });
    }
    go = true;
    for (int i = 0; i < 2000; ++i)
        setCurrentDateStyle(i % 2 ? DateStyle::absolute : DateStyle::relative);
    // The joins come before wrong is read, so the count is final.
    for (std::thread& thread : threads)
        thread.join();
    setCurrentDateStyle(before);
    EXPECT_EQ(wrong.load(), 0);
}
