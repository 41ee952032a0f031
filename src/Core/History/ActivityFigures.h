#pragma once

// The hours of the day when files are touched: the busiest hour and whether weekdays or weekends
// are busier at that hour.

#include "Core/Settings/IntelligenceThresholds.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

struct HourlyFigure {
    enum class Daypart { weekdays, weekends };
    static QString rawValue(Daypart daypart);
    static std::optional<Daypart> daypartFromRawValue(const QString& raw);

    QList<qint64> all = QList<qint64>(24, 0);
    QList<qint64> weekday = QList<qint64>(24, 0);
    QList<qint64> weekend = QList<qint64>(24, 0);
    std::optional<int> busiestHour;
    qint64 total = 0;
    bool hasEnough = false;
    qint64 minimumEvents = 200;
    std::optional<Daypart> daypart;
    QString timeZone;

    static HourlyFigure empty() { return {}; }
    bool operator==(const HourlyFigure&) const = default;
};

namespace ActivityFigures {
HourlyFigure hourly(const QList<qint64>& all, const QList<qint64>& weekday, const QList<qint64>& weekend,
                    const IntelligenceThresholds& thresholds, const QString& timeZone);
std::optional<HourlyFigure::Daypart> daypart(qint64 weekday, qint64 weekend,
                                             const IntelligenceThresholds& thresholds);
} // namespace ActivityFigures

} // namespace qm
