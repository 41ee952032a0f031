#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <QtGlobal>
#include <vector>

namespace qm {

// The UTC offsets of one time zone over a window of dates, computed once so that background scans
// can turn many file dates into local days and hours with a binary search instead of a zone query
// per file. Immutable once built; holds no reference to the zone it came from.
class LocalClock {
public:
    struct Transition {
        double at = 0;      // reference seconds (since 2001-01-01 00:00:00 UTC) the offset holds from
        double offset = 0;  // seconds east of UTC
        bool operator==(const Transition&) const = default;
    };

    // The window every caller uses: 401 days back, 2 days forward.
    static constexpr qint64 standardBackDays = 401;
    static constexpr double standardForwardSeconds = 172800.0;
    static constexpr int maximumTransitions = 64;

    LocalClock() = default;
    LocalClock(const QTimeZone& zone, const QDateTime& around, qint64 backDays, double forwardSeconds);
    LocalClock(const QTimeZone& zone, double aroundReference, qint64 backDays, double forwardSeconds);

    // The standard window around `now` for `zone` (the system zone when none is given).
    static LocalClock around(const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

    const QString& zoneIdentifier() const { return m_zoneIdentifier; }
    const std::vector<Transition>& transitions() const { return m_transitions; }

    double offset(double referenceSeconds) const;
    // Hour 0...23 of a local instant (an instant plus its offset); depends on its argument only.
    static int hour(double local);

    // Local day number and hour of an instant, as the scanner dates files.
    qint64 day(double referenceSeconds) const;
    int localHour(double referenceSeconds) const;

    // Whether a stored zone identifier counts the same local days as the current one around `now`:
    // an empty or identical identifier agrees at once; an unknown one disagrees; otherwise the two
    // zones agree when their transition lists over the standard window are equal.
    static bool zonesAgree(const QString& stored, const QString& current, const QDateTime& now);

    bool operator==(const LocalClock& other) const = default;

private:
    QString m_zoneIdentifier;
    std::vector<Transition> m_transitions{Transition{}};
};

} // namespace qm
