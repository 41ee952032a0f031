/*
 * Supplies the day count for stale files and the starting values of a dashboard not yet built,
 * plus the hash that lets cards be kept in a QSet.
 */
#include "Core/Dashboard/DashboardSnapshot.h"

#include "Core/Index/VolumeReader.h"

namespace qm {

size_t qHash(DashboardCard card, size_t seed)
{
    return ::qHash(int(card), seed);
}

qint64 staleAfterDays(const IntelligenceThresholds& thresholds)
{
    const qint64 years = thresholds.staleAfterYears;
    if (years < 2)
        return 365;
    if (years == 2)
        return 730;
    // Rounds up to the five-year edge: 3 years gives 1825 days, while 6 gives 6 * 365 = 2190.
    if (years <= 5)
        return 1825;
    return years * 365;
}

QList<AgeFigure> DashboardSnapshot::emptyAgeBuckets()
{
    QList<AgeFigure> list;
    for (AgeBucket bucket : AgeBuckets::all)
        list.append(AgeFigure{bucket, {}, 0, false});
    return list;
}

const DashboardSnapshot& DashboardSnapshot::empty()
{
    static const DashboardSnapshot snapshot = [] {
        DashboardSnapshot s;
        s.onDisk.name = VolumeReader::bootName();
        return s;
    }();
    return snapshot;
}

} // namespace qm
