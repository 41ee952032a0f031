/*
 * Turns a volume's stored daily readings into the curve that is shown, with its figures. Rows pass
 * through complete, then clean, then gap detection; the surviving rows form the context, and those
 * inside the window form the series. Growth, sources and forecast are worked out from the series,
 * the insight from the whole context. The rows must arrive in ascending day order, since
 * neighbours are subtracted and first and last are taken as oldest and newest.
 */
#include "Core/History/StorageCurve.h"

#include <cmath>

namespace qm {

StorageHistoryRules StorageHistoryRules::from(const IntelligenceThresholds& t)
{
    // Filled by position, so the order must follow the field declarations; forecastMinimumDays
    // lands in forecastMinimumReadings, which build compares with a number of rows.
    return {t.historyGapDays, t.historyOutlierFraction, t.historyOutlierReturnDays, t.forecastMinimumDays,
            t.forecastHorizonDays};
}

namespace StorageHistoryCleaning {

QList<StorageDay> complete(const QList<StorageDay>& days)
{
    QList<StorageDay> kept;
    kept.reserve(days.size());
    for (const StorageDay& row : days) {
        if (!(row.reading == ReadingKind::legacy && row.indexedFiles == 0))
            kept.append(row);
    }
    return kept;
}

Cleaned clean(const QList<StorageDay>& days, const StorageHistoryRules& rules,
              const std::function<double(const StorageDay&)>& value)
{
    const auto v = [&](const StorageDay& row) { return value ? value(row) : double(row.volumeUsed); };
    Cleaned result;
    const qsizetype n = days.size();
    // With fewer than three rows none has a neighbour on both sides, so all are plotted.
    if (n < 3) {
        result.plotted = days;
        return result;
    }
    const double f = rules.outlierFraction;
    result.plotted.append(days.first());
    // Neighbours come from the input, not from the rows kept so far. The first and last rows are
    // not tested.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const StorageDay& p = days[i - 1];
        const StorageDay& c = days[i];
        const StorageDay& q = days[i + 1];
        const double vp = v(p), vc = v(c), vq = v(q);
        // With f = 0.25, the values 100, 140, 105 exclude 140: it is 40 from the first (over 25)
        // and 35 from the next (over 26.25), while the neighbours differ by just 5. Neighbours
        // below 1 give no usable base, and a reindex row is kept whatever its value.
        const bool outlier = vp >= 1 && vq >= 1 && c.reading != ReadingKind::reindex
                          && std::abs(vc - vp) > f * vp && std::abs(vc - vq) > f * vq
                          && q.dayIndex - c.dayIndex <= rules.outlierReturnDays
                          && std::abs(vq - vp) <= f * vp;
        (outlier ? result.excluded : result.plotted).append(c);
    }
    result.plotted.append(days.last());
    return result;
}

QList<Gap> gaps(const QList<StorageDay>& days, qint64 gapDays)
{
    QList<Gap> result;
    for (qsizetype i = 1; i < days.size(); ++i) {
        // Counts the days missing in between: days 10 and 14 miss three, which is no gap for
        // gapDays = 3; days 10 and 15 miss four and are one.
        if (days[i].dayIndex - days[i - 1].dayIndex - 1 > gapDays)
            result.append({days[i - 1], days[i]});
    }
    return result;
}

QSet<qint64> runStarts(const QList<StorageDay>& days, qint64 gapDays)
{
    QSet<qint64> starts;
    for (const Gap& gap : gaps(days, gapDays))
        starts.insert(gap.to.dayIndex);
    return starts;
}

} // namespace StorageHistoryCleaning

namespace StorageCurveBuilder {

StorageCurve build(const QList<StorageDay>& days, qint64 window, qint64 today, const QString& volume,
                   const StorageHistoryRules& rules, const SignedByteText& format)
{
    StorageCurve curve;
    curve.volume = volume;
    curve.window = window;
    curve.today = today;
    const QList<StorageDay> kept = StorageHistoryCleaning::complete(days);
    // Cleaning comes before the window is cut, so that a row at the window's edge is still judged
    // against the neighbour outside it.
    auto cleaned = StorageHistoryCleaning::clean(kept, rules);
    curve.context = std::move(cleaned.plotted);
    curve.excluded = std::move(cleaned.excluded);
    curve.runStarts = StorageHistoryCleaning::runStarts(curve.context, rules.gapDays);
    for (const StorageDay& row : curve.context) {
        // The lower bound is inclusive: today 100 and window 30 keep day 70 onwards.
        if (row.dayIndex >= today - window)
            curve.series.append(row);
    }

    if (!curve.series.isEmpty()) {
        const StorageDay& first = curve.series.first();
        const StorageDay& last = curve.series.last();
        if (first.dayIndex < last.dayIndex) {
            // File counts are compared only within one index version and when both ends counted
            // files; otherwise the file growth is 0 while the byte growth stands.
            const bool comparable = first.indexVersion == last.indexVersion && first.indexedFiles >= 1
                                 && last.indexedFiles > 0;
            curve.growth = Growth{first, last, last.volumeUsed - first.volumeUsed,
                                  comparable ? last.indexedFiles - first.indexedFiles : 0,
                                  last.dayIndex - first.dayIndex};
        }
    }
    for (auto it = curve.series.crbegin(); it != curve.series.crend(); ++it) {
        if (it->reading == ReadingKind::reindex) {
            curve.indexBaseline = *it;
            break;
        }
    }

    // Sources compare two rows with a breakdown by kind: the newest such row, and the latest
    // reindex or, failing that, the oldest such row. The pointers refer into the curve, so its
    // series and baseline must not change before they are used.
    const StorageDay* to = nullptr;
    for (auto it = curve.series.crbegin(); it != curve.series.crend() && to == nullptr; ++it) {
        if (!it->byKind.isEmpty())
            to = &*it;
    }
    const StorageDay* from = nullptr;
    if (curve.indexBaseline && !curve.indexBaseline->byKind.isEmpty()) {
        from = &*curve.indexBaseline;
    } else {
        for (const StorageDay& row : curve.series) {
            if (!row.byKind.isEmpty()) {
                from = &row;
                break;
            }
        }
    }
    if (to != nullptr && from != nullptr && from->dayIndex < to->dayIndex)
        curve.sources = GrowthAnalysis::sources(*from, *to);

    if (!curve.series.isEmpty()) {
        // The forecast uses the latest run alone. The set has no order, hence the search for the
        // maximum; a start before the window leaves the whole series in the tail.
        std::optional<qint64> m;
        for (qint64 start : curve.runStarts)
            m = m ? std::max(*m, start) : start;
        QList<StorageDay> tail;
        for (const StorageDay& row : curve.series) {
            if (!m || row.dayIndex >= *m)
                tail.append(row);
        }
        if (!tail.isEmpty() && tail.size() >= rules.forecastMinimumReadings) {
            const StorageDay& a = tail.first();
            const StorageDay& z = curve.series.last();
            if (a.dayIndex < z.dayIndex) {
                // A straight line through the two end readings: 40 bytes gained from day 10 to day
                // 30 give 2 bytes a day.
                curve.forecast = StorageForecast{double(z.volumeUsed - a.volumeUsed) / double(z.dayIndex - a.dayIndex),
                                                 rules.forecastHorizonDays, tail.size()};
            }
        }
    }

    curve.insight = GrowthAnalysis::insight(curve.context, today, window, format, curve.indexBaseline);
    // Counts the rows handed in, including those cleaning dropped.
    curve.recordedDays = days.size();
    if (!curve.context.isEmpty()) {
        // Both end days count: days 10 to 12 span 3.
        curve.span = curve.context.last().dayIndex - curve.context.first().dayIndex + 1;
        curve.latest = curve.context.last();
    }
    return curve;
}

} // namespace StorageCurveBuilder

} // namespace qm
