/*
 * Totals the hourly event counts, picks the busiest hour and compares weekdays with weekends in
 * that hour alone. hourly asks daypart only when the peak holds at least one event, so an empty
 * history has neither an hour nor a daypart.
 */
#include "Core/History/ActivityFigures.h"

#include <algorithm>

namespace qm {

QString HourlyFigure::rawValue(Daypart daypart)
{
    return daypart == Daypart::weekdays ? QStringLiteral("weekdays") : QStringLiteral("weekends");
}

std::optional<HourlyFigure::Daypart> HourlyFigure::daypartFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("weekdays"))
        return Daypart::weekdays;
    if (raw == QLatin1String("weekends"))
        return Daypart::weekends;
    return std::nullopt;
}

namespace ActivityFigures {

std::optional<HourlyFigure::Daypart> daypart(qint64 weekday, qint64 weekend, const IntelligenceThresholds& t)
{
    if (weekday + weekend < t.hourlyDaypartMinimumEvents)
        return std::nullopt;
    // Compares average days, since there are five weekdays to two weekend days. Counts of 50 and
    // 10 give 10 and 5, a share of 0.67; with a difference of 0.2 that exceeds 0.6 and reads as
    // weekdays. A share on or between the limits gives nothing.
    const double perWeekday = double(weekday) / 5.0;
    const double perWeekendDay = double(weekend) / 2.0;
    const double sum = perWeekday + perWeekendDay;
    if (sum <= 0)
        return std::nullopt;
    const double share = perWeekday / sum;
    const double d = t.hourlyDaypartDifference;
    if (share > 0.5 + d / 2)
        return HourlyFigure::Daypart::weekdays;
    if (share < 0.5 - d / 2)
        return HourlyFigure::Daypart::weekends;
    return std::nullopt;
}

HourlyFigure hourly(const QList<qint64>& all, const QList<qint64>& weekday, const QList<qint64>& weekend,
                    const IntelligenceThresholds& t, const QString& timeZone)
{
    HourlyFigure figure;
    figure.all = all;
    figure.weekday = weekday;
    figure.weekend = weekend;
    figure.timeZone = timeZone;
    for (qint64 count : all)
        figure.total += count;
    if (!all.isEmpty()) {
        const auto top = std::max_element(all.cbegin(), all.cend());   // first of equal maxima
        if (*top >= 1) {
            const int hour = int(top - all.cbegin());
            figure.busiestHour = hour;
            // A list too short for this hour counts as 0.
            figure.daypart = daypart(weekday.value(hour, 0), weekend.value(hour, 0), t);
        }
    }
    figure.minimumEvents = t.hourlyMinimumEvents;
    figure.hasEnough = figure.total >= t.hourlyMinimumEvents;
    return figure;
}

} // namespace ActivityFigures

} // namespace qm
