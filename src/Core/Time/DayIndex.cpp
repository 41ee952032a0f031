/*
 * Converts between instants and local day numbers by adding the zone's offset to the reference
 * seconds and flooring by the day length. The overloads without a zone or with a QDateTime funnel
 * into the ones that do the arithmetic. The way back from a day needs an offset before the instant
 * is known, so it works in two steps.
 */
#include "Core/Time/DayIndex.h"

#include "Core/Time/LocalClock.h"

#include <cmath>

namespace qm {

double DayIndex::referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(referenceEpochUnix);
}

QDateTime DayIndex::dateFromReference(double referenceSeconds)
{
    // Adding a half and flooring rounds to the nearest millisecond on both sides of the epoch; a
    // bare cast would truncate toward zero.
    const double ms = std::floor((referenceSeconds + double(referenceEpochUnix)) * 1000.0 + 0.5);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc());
}

int DayIndex::offsetAt(double referenceSeconds, const QTimeZone& zone)
{
    // An invalid zone counts as UTC.
    if (!zone.isValid())
        return 0;
    return zone.offsetFromUtc(dateFromReference(referenceSeconds));
}

qint64 DayIndex::index(const QDateTime& date)
{
    return index(date, QTimeZone::systemTimeZone());
}

qint64 DayIndex::index(const QDateTime& date, const QTimeZone& zone)
{
    return index(referenceSeconds(date), zone);
}

qint64 DayIndex::index(double referenceSeconds, const QTimeZone& zone)
{
    const double local = referenceSeconds + offsetAt(referenceSeconds, zone);
    // Flooring keeps instants before 2001 in the right day: one second before the epoch in UTC is
    // day -1, where truncation would give day 0.
    return qint64(std::floor(local / double(secondsPerDay)));
}

QDateTime DayIndex::date(qint64 day)
{
    return date(day, QTimeZone::systemTimeZone());
}

QDateTime DayIndex::date(qint64 day, const QTimeZone& zone)
{
    const double x = double(day) * double(secondsPerDay) + 43200.0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Today's offset only serves to land near the wanted noon; the offset in force there then
    // gives the exact instant. With +2 now and +1 on the wanted day, the guess is 11:00 local, and
    // asking again there corrects it to 12:00.
    const double guess = x - (zone.isValid() ? zone.offsetFromUtc(now) : 0);
    // Given in the zone, so that its date() and time() are the day's own: noon at +14 is 22:00 UTC of
    // the day before.
    const QDateTime noon = dateFromReference(x - offsetAt(guess, zone));
    return zone.isValid() ? noon.toTimeZone(zone) : noon;
}

int DayIndex::hour(const QDateTime& date)
{
    return hour(date, QTimeZone::systemTimeZone());
}

int DayIndex::hour(const QDateTime& date, const QTimeZone& zone)
{
    const double t = referenceSeconds(date);
    return LocalClock::hour(t + offsetAt(t, zone));
}

qint64 DayIndex::floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division truncates toward zero, so an inexact quotient with differing signs is one too
    // high: -1 / 7 gives 0 and becomes -1. The divisor must not be 0.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 DayIndex::floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

int DayIndex::weekday(qint64 day)
{
    // Day -1 gives 6, a Sunday, where the plain % operator would give -1.
    return int(floorMod(day, 7));
}

} // namespace qm
