/*
 * Turns settings values into analysis thresholds and words the note on when a card appears.
 * Gigabytes and megabytes become bytes through saturatingMultiply, while day and year counts are
 * copied as given.
 */
#include "Core/Settings/IntelligenceThresholds.h"

#include <QCoreApplication>

#include <limits>

namespace qm {

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (!__builtin_mul_overflow(a, b, &result))
        return result;
    // Overflow implies both operands are nonzero, so their signs alone decide which end applies.
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

IntelligenceThresholds IntelligenceThresholds::fromSettings(qint64 largeFileGB, qint64 duplicateMinimumMB,
                                                            qint64 staleAfterYears, qint64 oldDownloadDays,
                                                            qint64 screenRecordingDays)
{
    IntelligenceThresholds t;
    // Decimal units: 5 gives 5'000'000'000 bytes. Fields not assigned here keep their defaults
    // from the struct.
    t.largeFileBytes = saturatingMultiply(largeFileGB, 1'000'000'000);
    t.duplicateFloor = saturatingMultiply(duplicateMinimumMB, 1'000'000);
    t.staleAfterYears = staleAfterYears;
    t.oldDownloadDays = oldDownloadDays;
    t.screenRecordingDays = screenRecordingDays;
    return t;
}

std::optional<QString> presenceNote(DashboardCard card, const IntelligenceThresholds& thresholds)
{
    if (card != DashboardCard::versions)
        return std::nullopt;
    // The number is filled in after translation, so the lookup uses the text with %1 intact.
    return QCoreApplication::translate("Settings", "Shown once at least %1 version families are found.")
        .arg(thresholds.versionFamiliesMinimum);
}

} // namespace qm
