#pragma once

#include "Core/Time/AgeBucket.h"

#include <QDateTime>
#include <QTimeZone>

#include <QtGlobal>

namespace qm {

// The local day numbers that cut files into age buckets for one dashboard build.
struct AgeEdges {
    qint64 today = 0;
    qint64 weekStart = 0;   // the Monday of the current week
    qint64 monthStart = 0;  // the first day of the current month

    // Edges for the local calendar day of `now` (weeks start on Monday whatever the locale).
    static AgeEdges at(const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

    AgeBucket bucket(qint64 day) const;
    // For ages beyond the per-day window; never one of the three calendar buckets.
    static AgeBucket coarseBucket(qint64 ageDays);

    bool operator==(const AgeEdges&) const = default;
};

} // namespace qm
