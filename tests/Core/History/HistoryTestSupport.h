/*
 * Makes storage-day rows for the history tests: day fills one from a day number and a byte count,
 * withKinds puts per-kind maps on a row it takes by value and returns.
 */
#pragma once

#include "Core/History/StorageDay.h"

#include <QMap>

namespace qmtest {

inline constexpr qint64 GB = 1'000'000'000;

inline qm::StorageDay day(qint64 dayIndex, qint64 used, qm::ReadingKind reading = qm::ReadingKind::daily,
                          const QString& volume = {})
{
    qm::StorageDay row;
    row.dayIndex = dayIndex;
    // Noon, half a day after the day's start: day 1 gives 129600.
    row.recordedAt = double(dayIndex) * 86400 + 43200;
    row.volumeUsed = used;
    row.indexedFiles = 100;
    row.indexVersion = 8;
    row.reading = reading;
    row.volume = volume;
    return row;
}

inline qm::StorageDay withKinds(qm::StorageDay row, QMap<QString, qint64> bytes, QMap<QString, qint64> counts = {})
{
    row.byKind = std::move(bytes);
    row.kindCounts = std::move(counts);
    return row;
}

} // namespace qmtest
