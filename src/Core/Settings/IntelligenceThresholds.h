#pragma once

// The analysis thresholds handed to the index's derived build, the history curves and the
// dashboard builders: five values that follow the settings and fixed constants.

#include "Core/Settings/SettingEnums.h"

#include <QString>

#include <optional>

namespace qm {

struct IntelligenceThresholds {
    qint64 largeFileBytes = 5'000'000'000;
    qint64 duplicateFloor = 4'000'000;
    qint64 staleAfterYears = 2;
    qint64 oldDownloadDays = 30;
    qint64 screenRecordingDays = 14;
    qint64 bulkEventFiles = 2000;
    double bulkEventWindow = 600.0;
    qint64 forecastMinimumDays = 14;
    qint64 historyGapDays = 3;
    double historyOutlierFraction = 0.25;
    qint64 historyOutlierReturnDays = 1;
    qint64 forecastHorizonDays = 30;
    qint64 hourlyMinimumEvents = 200;
    qint64 hourlyDaypartMinimumEvents = 12;
    double hourlyDaypartDifference = 0.3;
    qint64 versionFamiliesMinimum = 3;
    double duplicateStaleFraction = 0.05;
    double growingFastestShare = 0.5;
    qint64 growingFastestDepth = 4;
    double treemapMergeShare = 0.01;
    double treemapDescendShare = 0.8;
    qint64 lastUsedMinimumBytes = 100'000'000;
    qint64 imageInsightBytes = 1'000'000'000;
    double concentrationInsightShare = 0.05;
    qint64 concentrationInsightSample = 100;
    qint64 notOpenedAfterDays = 365;
    qint64 conversionMinimumBytes = 1'000'000'000;
    qint64 insightMinimumBytes = 1'000'000'000;
    qint64 insightMinimumCount = 10;
    qint64 insightMaximum = 5;

    // Builds the value from the five settings; the byte products saturate instead of wrapping.
    static IntelligenceThresholds fromSettings(qint64 largeFileGB, qint64 duplicateMinimumMB,
                                               qint64 staleAfterYears, qint64 oldDownloadDays,
                                               qint64 screenRecordingDays);

    bool operator==(const IntelligenceThresholds&) const = default;
};

// a * b in signed 64 bits, held at the nearest end of the range when it would not fit.
qint64 saturatingMultiply(qint64 a, qint64 b);

// When a card appears at all; only the version families card has such a note.
std::optional<QString> presenceNote(DashboardCard card, const IntelligenceThresholds& thresholds);

} // namespace qm
