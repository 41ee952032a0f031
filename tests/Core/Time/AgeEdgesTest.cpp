/*
 * Pins how an age in days is sorted into buckets, and the texts that go with each bucket. Edges
 * are built from a fixed instant, and days are whole numbers, so a test reaches a day of a given
 * age by subtracting from today. The calendar tests check the week and month edges first, then
 * feed days to bucket(); coarseBucket() gets a bare age and needs no edges. Most rows sit on
 * either side of a limit, so a limit moved by one day fails. The last test ties each bucket to its
 * raw value, label and phrase, and reads the raw value back.
 */
#include "Core/Time/AgeEdges.h"
#include "Core/Time/DayIndex.h"

#include <gtest/gtest.h>

using qm::AgeBucket;
using qm::AgeEdges;
using qm::DayIndex;
namespace AgeBuckets = qm::AgeBuckets;

namespace {
// Noon UTC read in the UTC zone keeps the day equal to the date passed in, whatever the clock and
// zone of the machine running the test.
AgeEdges edgesOn(const char* isoDate)
{
    return AgeEdges::at(QDateTime::fromString(QString::fromLatin1(isoDate) + "T12:00:00Z", Qt::ISODate),
                        QTimeZone::utc());
}
} // namespace

TEST(AgeEdges, EdgesStartWeeksOnMonday)
{
    // Wednesday 2026-07-01: the week began on Monday 29 June, the month today.
    const AgeEdges e = edgesOn("2026-07-01");
    // Weekdays count from Monday as 0, so Wednesday is 2 and today minus the weekday is the Monday
    // that starts the week.
    EXPECT_EQ(DayIndex::weekday(e.today), 2);
    EXPECT_EQ(e.weekStart, e.today - 2);
    EXPECT_EQ(e.monthStart, e.today);
    EXPECT_EQ(e.bucket(e.today - 1), AgeBucket::earlierThisWeek);  // Tuesday 30 June
    EXPECT_EQ(e.bucket(e.today - 2), AgeBucket::earlierThisWeek);  // Monday 29 June
    // This is 28 June, before both the week edge and the month edge. At 3 days old it still goes
    // to earlierThisMonth, not to a bucket of months.
    EXPECT_EQ(e.bucket(e.today - 3), AgeBucket::earlierThisMonth); // last Sunday, days old
}

TEST(AgeEdges, BucketsByDay)
{
    // Saturday 2026-08-15: week from Monday 10 August, month from the 1st.
    const AgeEdges e = edgesOn("2026-08-15");
    EXPECT_EQ(e.weekStart, e.today - 5);
    EXPECT_EQ(e.monthStart, e.today - 14);
    // A day in the future counts as today. After the week edge at 5 days, the month edge at 14
    // makes no break: earlierThisMonth runs on to 29. From there each limit belongs to the older
    // bucket, so 89 is still oneToThreeMonths and 90 is threeToSixMonths.
    const struct {
        qint64 age;
        AgeBucket bucket;
    } cases[] = {
        {-3, AgeBucket::today},        {0, AgeBucket::today},
        {1, AgeBucket::earlierThisWeek}, {5, AgeBucket::earlierThisWeek},
        {6, AgeBucket::earlierThisMonth}, {14, AgeBucket::earlierThisMonth},
        {15, AgeBucket::earlierThisMonth}, {29, AgeBucket::earlierThisMonth},
        {30, AgeBucket::oneToThreeMonths}, {89, AgeBucket::oneToThreeMonths},
        {90, AgeBucket::threeToSixMonths}, {181, AgeBucket::threeToSixMonths},
        {182, AgeBucket::sixToTwelveMonths}, {364, AgeBucket::sixToTwelveMonths},
        {365, AgeBucket::oneToTwoYears}, {729, AgeBucket::oneToTwoYears},
        {730, AgeBucket::twoToFiveYears}, {1824, AgeBucket::twoToFiveYears},
        {1825, AgeBucket::older},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_EQ(e.bucket(e.today - c.age), c.bucket);
    }
}

TEST(AgeEdges, DaysOldFileEarlyInMonthIsNeverMonthsOld)
{
    // Tuesday 2026-06-02: the week began on Monday the 1st, so last week lies before both edges.
    const AgeEdges e = edgesOn("2026-06-02");
    EXPECT_EQ(e.weekStart, e.today - 1);
    // Both edges fall on the same day here, so age 1 lies on them and every age from 2 up lies
    // before both.
    EXPECT_EQ(e.monthStart, e.today - 1);
    for (qint64 age = 1; age < 30; ++age) {
        SCOPED_TRACE(age);
        const AgeBucket b = e.bucket(e.today - age);
        EXPECT_NE(b, AgeBucket::oneToThreeMonths);
        // Either bucket is accepted because the loop crosses the week edge.
        EXPECT_TRUE(b == AgeBucket::earlierThisWeek || b == AgeBucket::earlierThisMonth);
    }
}

TEST(AgeEdges, CoarseBucketNeverCalendar)
{
    // A bare age says nothing about where a week or month began, so everything under 90 days, even
    // 0 and -10, falls into oneToThreeMonths. From 90 up the limits match those of bucket().
    const struct {
        qint64 age;
        AgeBucket bucket;
    } cases[] = {
        {-10, AgeBucket::oneToThreeMonths}, {0, AgeBucket::oneToThreeMonths},
        {89, AgeBucket::oneToThreeMonths},  {90, AgeBucket::threeToSixMonths},
        {182, AgeBucket::sixToTwelveMonths}, {365, AgeBucket::oneToTwoYears},
        {730, AgeBucket::twoToFiveYears},   {1825, AgeBucket::older},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_EQ(AgeEdges::coarseBucket(c.age), c.bucket);
    }
}

TEST(AgeBucket, RawValuesLabelsAndPhrases)
{
    const struct {
        AgeBucket bucket;
        // Not always the enumerator's name: oneToTwoYears has the raw value "twoYears" and
        // twoToFiveYears has "fiveYears".
        const char* raw;
        QString label;
        QString phrase;
    } cases[] = {
        {AgeBucket::today, "today", "Today", "today"},
        {AgeBucket::earlierThisWeek, "earlierThisWeek", "Earlier this week", "earlier this week"},
        {AgeBucket::earlierThisMonth, "earlierThisMonth", "Earlier this month", "earlier this month"},
        {AgeBucket::oneToThreeMonths, "oneToThreeMonths", QString::fromUtf8("1\u20133 months"),
         QString::fromUtf8("1\u20133 months ago")},
        {AgeBucket::threeToSixMonths, "threeToSixMonths", QString::fromUtf8("3\u20136 months"),
         QString::fromUtf8("3\u20136 months ago")},
        {AgeBucket::sixToTwelveMonths, "sixToTwelveMonths", QString::fromUtf8("6\u201312 months"),
         QString::fromUtf8("6\u201312 months ago")},
        {AgeBucket::oneToTwoYears, "twoYears", QString::fromUtf8("1\u20132 years"),
         QString::fromUtf8("1\u20132 years ago")},
        {AgeBucket::twoToFiveYears, "fiveYears", QString::fromUtf8("2\u20135 years"),
         QString::fromUtf8("2\u20135 years ago")},
        {AgeBucket::older, "older", "Older", "over 5 years ago"},
    };
    // Rows must stand in the order of AgeBuckets::all, one for each entry. The check is fatal
    // because the loop indexes both by the same i, and it makes a newly added bucket fail until it
    // has a row.
    ASSERT_EQ(std::size(cases), AgeBuckets::all.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(AgeBuckets::all[i], c.bucket);
        EXPECT_EQ(AgeBuckets::rawValue(c.bucket), QLatin1String(c.raw));
        EXPECT_EQ(AgeBuckets::fromRawValue(QLatin1String(c.raw)), c.bucket);
        EXPECT_EQ(AgeBuckets::label(c.bucket), c.label);
        EXPECT_EQ(AgeBuckets::phrase(c.bucket), c.phrase);
    }
    // The enumerator names of the two renamed buckets are refused, and so are an empty string and
    // a different case: "Today" is the label, "today" the raw value.
    for (const char* bad : {"oneToTwoYears", "twoToFiveYears", "", "Today"})
        EXPECT_FALSE(AgeBuckets::fromRawValue(QLatin1String(bad)).has_value()) << bad;
}
