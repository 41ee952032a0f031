/*
 * Samples a zone's offsets once into a list sorted by instant, then answers day and hour questions
 * from that list alone. The constructor stores the offset at the window's start and walks the
 * zone's transitions up to its end. Lookups add the found offset and floor, as DayIndex does, so
 * the two agree for instants inside the window unless the transition limit cuts the list short.
 */
#include "Core/Time/LocalClock.h"

#include "Core/Time/DayIndex.h"

#include <algorithm>
#include <cmath>

namespace qm {

LocalClock::LocalClock(const QTimeZone& zone, const QDateTime& around, qint64 backDays,
                       double forwardSeconds)
    : LocalClock(zone, DayIndex::referenceSeconds(around), backDays, forwardSeconds)
{
}

LocalClock::LocalClock(const QTimeZone& zone, double aroundReference, qint64 backDays,
                       double forwardSeconds)
{
    m_zoneIdentifier = QString::fromUtf8(zone.id());
    const double start = aroundReference - double(backDays) * double(DayIndex::secondsPerDay);
    const double end = aroundReference + forwardSeconds;
    // The member starts with a default entry at 0, which would otherwise stand ahead of the real
    // ones and break the order.
    m_transitions.clear();
    // This entry keeps the list from being empty, which offset() relies on, and is the only one
    // for a zone without transitions.
    m_transitions.push_back({start, double(DayIndex::offsetAt(start, zone))});
    if (!zone.isValid() || !zone.hasTransitions())
        return;
    QDateTime previous = DayIndex::dateFromReference(start);
    for (int appended = 0; appended < maximumTransitions; ++appended) {
        const QTimeZone::OffsetData next = zone.nextTransition(previous);
        if (!next.atUtc.isValid())
            break;
        const double at = DayIndex::referenceSeconds(next.atUtc);
        // A zone that answers with the same instant again would never end the loop.
        if (at >= end || next.atUtc <= previous)
            break;
        m_transitions.push_back({at, double(zone.offsetFromUtc(next.atUtc))});
        previous = next.atUtc;
    }
}

LocalClock LocalClock::around(const QDateTime& now, const QTimeZone& zone)
{
    return LocalClock(zone, now, standardBackDays, standardForwardSeconds);
}

double LocalClock::offset(double referenceSeconds) const
{
    std::size_t low = 0;
    std::size_t high = m_transitions.size() - 1;
    while (low < high) {
        // Rounding the middle up is needed for the loop to end: with low 0 and high 1, rounding
        // down would pick 0 and leave low unchanged. Instants before the first entry take its
        // offset, those after the last keep the last one.
        const std::size_t middle = (low + high + 1) / 2;
        if (referenceSeconds >= m_transitions[middle].at)
            low = middle;
        else
            high = middle - 1;
    }
    return m_transitions[low].offset;
}

int LocalClock::hour(double local)
{
    // Flooring makes negative times wrap into the day before: -3600 becomes 82800, hour 23.
    const double seconds = local - std::floor(local / 86400.0) * 86400.0;
    const int h = int(seconds / 3600.0);
    // A tiny negative time can round up to a full 86400 seconds, which would read as hour 24.
    return std::clamp(h, 0, 23);
}

qint64 LocalClock::day(double referenceSeconds) const
{
    return qint64(std::floor((referenceSeconds + offset(referenceSeconds)) / 86400.0));
}

int LocalClock::localHour(double referenceSeconds) const
{
    return hour(referenceSeconds + offset(referenceSeconds));
}

bool LocalClock::zonesAgree(const QString& stored, const QString& current, const QDateTime& now)
{
    if (stored.isEmpty() || stored == current)
        return true;
    const QTimeZone storedZone(stored.toUtf8());
    const QTimeZone currentZone(current.toUtf8());
    if (!storedZone.isValid() || !currentZone.isValid())
        return false;
    // The lists are compared rather than the clocks, whose equality includes the identifier. Both
    // use the same `now`, so their first entries start at the same instant and differ only by
    // offset.
    return around(now, storedZone).transitions() == around(now, currentZone).transitions();
}

} // namespace qm
