#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <QtGlobal>

namespace qm {

// Local day numbers and hours. Day 0 is Monday 1 January 2001 (local), so `weekday(day)` is 0 for
// Monday through 6 for Sunday. Instants are seconds since 2001-01-01 00:00:00 UTC ("reference
// seconds") or QDateTime; every call without a zone uses the system's current time zone.
class DayIndex {
public:
    // 2001-01-01 00:00:00 UTC in Unix seconds.
    static constexpr qint64 referenceEpochUnix = 978307200;
    static constexpr qint64 secondsPerDay = 86400;

    static double referenceSeconds(const QDateTime& date);
    static QDateTime dateFromReference(double referenceSeconds);

    // floor((reference seconds + the zone's offset at that instant) / 86,400).
    static qint64 index(const QDateTime& date);
    static qint64 index(const QDateTime& date, const QTimeZone& zone);
    static qint64 index(double referenceSeconds, const QTimeZone& zone);

    // The instant of local noon of `day`, given in the zone (its date() is the day's).
    static QDateTime date(qint64 day);
    static QDateTime date(qint64 day, const QTimeZone& zone);

    // The local hour 0...23 of an instant.
    static int hour(const QDateTime& date);
    static int hour(const QDateTime& date, const QTimeZone& zone);

    // 0 = Monday ... 6 = Sunday, also for negative day numbers.
    static int weekday(qint64 day);
    static bool isWeekend(qint64 day) { return weekday(day) >= 5; }

    // Floor division for day and slot arithmetic on negative numbers.
    static qint64 floorDiv(qint64 a, qint64 b);
    static qint64 floorMod(qint64 a, qint64 b);

    static int offsetAt(double referenceSeconds, const QTimeZone& zone);
};

} // namespace qm
