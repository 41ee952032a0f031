#pragma once

// A volume's used space over a window of days: cleaned of one-day outliers, split into runs where
// recording resumed after a gap, with its growth, sources, sentence and a straight-line projection.

#include "Core/History/GrowthAnalysis.h"
#include "Core/History/StorageDay.h"
#include "Core/Settings/IntelligenceThresholds.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct Growth {
    StorageDay from;
    StorageDay to;
    qint64 bytes = 0;
    qint64 files = 0;
    qint64 days = 0;
    bool operator==(const Growth&) const = default;
};

struct StorageForecast {
    double bytesPerDay = 0;
    qint64 horizonDays = 0;
    qint64 readings = 0;
    bool operator==(const StorageForecast&) const = default;
};

struct StorageHistoryRules {
    qint64 gapDays = 3;
    double outlierFraction = 0.25;
    qint64 outlierReturnDays = 1;
    qint64 forecastMinimumReadings = 14;
    qint64 forecastHorizonDays = 30;

    static StorageHistoryRules from(const IntelligenceThresholds& thresholds);
    bool operator==(const StorageHistoryRules&) const = default;
};

struct StorageCurve {
    QString volume;
    qint64 window = 0;
    qint64 today = 0;
    QList<StorageDay> context;
    QList<StorageDay> series;
    QList<StorageDay> excluded;
    QSet<qint64> runStarts;
    std::optional<Growth> growth;
    std::optional<StorageDay> indexBaseline;
    QList<GrowthSource> sources;
    std::optional<GrowthInsight> insight;
    std::optional<StorageForecast> forecast;
    qint64 recordedDays = 0;
    qint64 span = 0;
    std::optional<StorageDay> latest;
    bool operator==(const StorageCurve&) const = default;
};

namespace StorageHistoryCleaning {

struct Gap {
    StorageDay from;
    StorageDay to;
    bool operator==(const Gap&) const = default;
};

struct Cleaned {
    QList<StorageDay> plotted;
    QList<StorageDay> excluded;
};

// Drops legacy rows that counted no files.
QList<StorageDay> complete(const QList<StorageDay>& days);
// Leaves out single readings far from both neighbours when the value comes straight back.
Cleaned clean(const QList<StorageDay>& days, const StorageHistoryRules& rules,
              const std::function<double(const StorageDay&)>& value = {});
QList<Gap> gaps(const QList<StorageDay>& days, qint64 gapDays);
QSet<qint64> runStarts(const QList<StorageDay>& days, qint64 gapDays);

} // namespace StorageHistoryCleaning

namespace StorageCurveBuilder {
StorageCurve build(const QList<StorageDay>& days, qint64 window, qint64 today, const QString& volume,
                   const StorageHistoryRules& rules, const SignedByteText& format);
} // namespace StorageCurveBuilder

} // namespace qm
