#include "Core/Time/AgeEdges.h"

#include "Core/Time/DayIndex.h"

#include <algorithm>

namespace qm {

AgeEdges AgeEdges::at(const QDateTime& now, const QTimeZone& zone)
{
    AgeEdges edges;
    edges.today = DayIndex::index(now, zone);
    edges.weekStart = edges.today - DayIndex::floorMod(edges.today, 7);
    const int dayOfMonth = std::max(1, now.toTimeZone(zone.isValid() ? zone : QTimeZone::utc()).date().day());
    edges.monthStart = edges.today - (dayOfMonth - 1);
    return edges;
}

AgeBucket AgeEdges::bucket(qint64 day) const
{
    if (day >= today)
        return AgeBucket::today;
    if (day >= weekStart)
        return AgeBucket::earlierThisWeek;
    if (day >= monthStart)
        return AgeBucket::earlierThisMonth;
    const qint64 age = today - day;
    // Early in a month the week may have begun in it, leaving last week's days before both
    // edges; a file that is days old must not be labelled as months old.
    if (age < 30)
        return AgeBucket::earlierThisMonth;
    return coarseBucket(age);
}

AgeBucket AgeEdges::coarseBucket(qint64 ageDays)
{
    if (ageDays < 90)
        return AgeBucket::oneToThreeMonths;
    if (ageDays < 182)
        return AgeBucket::threeToSixMonths;
    if (ageDays < 365)
        return AgeBucket::sixToTwelveMonths;
    if (ageDays < 730)
        return AgeBucket::oneToTwoYears;
    if (ageDays < 1825)
        return AgeBucket::twoToFiveYears;
    return AgeBucket::older;
}

} // namespace qm
