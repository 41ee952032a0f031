/*
 * Turns daily storage readings into answers about growth: the change of one kind of file, the
 * kinds ranked by change, the recent rate against the time before it, and one sentence to show.
 * insight() first tries dominantKind(), which ranks kinds through sources(), and falls back on
 * rateComparison() when no kind stands out. Nothing is kept between calls. growthSources() and
 * kindChange() rely on the caller passing rows in ascending day order, while dominantKind() and
 * rateComparison() filter and sort a copy of their own. Too little data gives an empty result, not
 * a zero.
 */
#include "Core/History/GrowthAnalysis.h"

#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qm::GrowthAnalysis {

namespace {

// A kind without an entry counts as zero, so one found in only one of two readings shows as a full
// gain or loss.
qint64 kindValue(const QMap<QString, qint64>& map, FileKind kind)
{
    return map.value(kind.rawValue(), 0);
}

// The placeholders are filled in after the lookup, so a translation may put them in another order.
QString growthAnalysisText(const char* text)
{
    return QCoreApplication::translate("GrowthAnalysis", text);
}

// Latest row at or before `day`, if any.
const StorageDay* latestAtOrBefore(const QList<StorageDay>& rows, qint64 day)
{
    const StorageDay* found = nullptr;
    // Keeps the last match, not the highest day, so the order of the rows matters. The result
    // points into `rows` and lives only as long as that list.
    for (const StorageDay& row : rows) {
        if (row.dayIndex <= day)
            found = &row;
    }
    return found;
}

std::optional<GrowthInsight> dominantKind(const QList<StorageDay>& days, qint64 start,
                                          const SignedByteText& format,
                                          const std::optional<StorageDay>& indexBaseline)
{
    QList<StorageDay> rows;
    for (const StorageDay& row : days) {
        if (row.dayIndex >= start)
            rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StorageDay& a, const StorageDay& b) { return a.dayIndex < b.dayIndex; });
    if (rows.isEmpty() || rows.first().dayIndex >= rows.last().dayIndex)
        return std::nullopt;
    const StorageDay& first = rows.first();
    const StorageDay& last = rows.last();
    const qint64 total = last.volumeUsed - first.volumeUsed;
    // The overall total runs from `first`, while the split by kind starts at the baseline if one
    // is given and it is older than the last row.
    const StorageDay& base = (indexBaseline && indexBaseline->dayIndex < last.dayIndex) ? *indexBaseline : first;
    QList<GrowthSource> gains;
    qint64 sum = 0;
    for (const GrowthSource& source : sources(base, last)) {
        // Losses stay out of the sum: gains of 600 MB and 200 MB beside a loss of 100 MB give the
        // top kind 600 of 800, a share of 0.75.
        if (source.bytes >= 1) {
            gains.append(source);
            sum += source.bytes;
        }
    }
    // A sum above zero also means that `gains` has an entry, which first() and the division below
    // depend on.
    if (total <= insightFloorBytes || sum <= 0)
        return std::nullopt;
    const GrowthSource& top = gains.first();
    if (double(top.bytes) / double(sum) < 0.5 || top.bytes <= insightFloorBytes)
        return std::nullopt;
    const QLocale locale;
    GrowthInsight result;
    result.text = growthAnalysisText("%1 files account for most of the recent growth.").arg(top.kind.label());
    result.detail = growthAnalysisText("%1 of %2, %3 overall since %4")
                        .arg(format(top.bytes), locale.toLower(top.kind.label()), format(total),
                             dayStamp(first.dayIndex));
    return result;
}

} // namespace


QString dayStamp(qint64 day)
{
    const QDate date = DayIndex::date(day).toLocalTime().date();
    const QLocale locale;
    if (date.year() == QDate::currentDate().year())
        return locale.toString(date, QStringLiteral("d MMM"));
    return locale.toString(date, QStringLiteral("d MMM yyyy"));
}

QList<GrowthSource> sources(const StorageDay& from, const StorageDay& to)
{
    // An empty list can therefore mean that the two readings cannot be compared, not only that
    // nothing changed.
    if (from.byKind.isEmpty() || to.byKind.isEmpty() || from.indexVersion != to.indexVersion)
        return {};
    const bool counts = !from.kindCounts.isEmpty() && !to.kindCounts.isEmpty();
    QList<GrowthSource> result;
    for (FileKind kind : FileKind::allCases()) {
        const qint64 b0 = kindValue(from.byKind, kind);
        const qint64 b1 = kindValue(to.byKind, kind);
        const qint64 n = counts ? kindValue(to.kindCounts, kind) - kindValue(from.kindCounts, kind) : 0;
        // With counts on both sides, a kind whose bytes stayed equal is still listed when its
        // number of files changed.
        if (b0 == b1 && (!counts || n == 0))
            continue;
        result.append({kind, b1 - b0, counts ? std::optional<qint64>(n) : std::nullopt});
    }
    // Largest change first, whatever its sign, then the larger change in files. Gains stay in
    // descending order among themselves, so dominantKind() can take the first one as the top.
    std::stable_sort(result.begin(), result.end(), [](const GrowthSource& a, const GrowthSource& b) {
        const qint64 ab = std::abs(a.bytes);
        const qint64 bb = std::abs(b.bytes);
        if (ab != bb)
            return ab > bb;
        return std::abs(a.files.value_or(0)) > std::abs(b.files.value_or(0));
    });
    return result;
}

std::optional<GrowthSources> growthSources(const QList<StorageDay>& completeRows, qint64 window, qint64 today)
{
    if (completeRows.isEmpty())
        return std::nullopt;
    const StorageDay* from = latestAtOrBefore(completeRows, today - window);
    // When the history is shorter than the window, the comparison starts at the oldest row;
    // kindChange() gives no result in that case.
    if (from == nullptr)
        from = &completeRows.first();
    const StorageDay& to = completeRows.last();
    if (from->dayIndex >= to.dayIndex)
        return std::nullopt;
    return GrowthSources{*from, to, sources(*from, to)};
}

// Either end may miss its day by at most a week. With today 100 and a window of 30, the last row
// must be of day 93 or later and the starting row of days 63 to 70.
std::optional<KindChange> kindChange(const QList<StorageDay>& completeRows, FileKind kind, qint64 window,
                                     qint64 today)
{
    if (completeRows.isEmpty())
        return std::nullopt;
    const StorageDay& last = completeRows.last();
    if (last.dayIndex < today - 7)
        return std::nullopt;
    const qint64 start = today - window;
    const StorageDay* from = latestAtOrBefore(completeRows, start);
    if (from == nullptr || from->dayIndex < start - 7 || from->dayIndex >= last.dayIndex)
        return std::nullopt;
    return KindChange{kind, *from, last};
}

QList<KindPoint> kindSeries(const QList<StorageDay>& completeRows, FileKind kind)
{
    QList<KindPoint> points;
    points.reserve(completeRows.size());
    for (const StorageDay& row : completeRows) {
        KindPoint point{row.dayIndex, kindValue(row.byKind, kind), std::nullopt};
        // Unset means that the row holds no counts at all; a row with counts but none for this
        // kind gives 0.
        if (!row.kindCounts.isEmpty())
            point.files = kindValue(row.kindCounts, kind);
        points.append(point);
    }
    return points;
}

std::optional<RateComparison> rateComparison(const QList<StorageDay>& days, qint64 today, qint64 window)
{
    QList<StorageDay> rows;
    for (const StorageDay& row : days) {
        if (row.dayIndex >= today - window)
            rows.append(row);
    }
    if (rows.isEmpty())
        return std::nullopt;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StorageDay& a, const StorageDay& b) { return a.dayIndex < b.dayIndex; });
    const StorageDay& first = rows.first();
    const StorageDay& last = rows.last();
    // Splits the window at the latest row a week or more before the last one. With a last row of
    // day 100 and none of days 92 or 93, day 91 serves and the recent part spans 9 days; day 89
    // would make it 11, which is refused below.
    const StorageDay* weekAgo = latestAtOrBefore(rows, last.dayIndex - 7);
    if (weekAgo == nullptr)
        return std::nullopt;
    const qint64 usualDays = weekAgo->dayIndex - first.dayIndex;
    if (usualDays < 7)
        return std::nullopt;
    const qint64 recentDays = last.dayIndex - weekAgo->dayIndex;
    if (recentDays < 1 || recentDays > 10)
        return std::nullopt;
    RateComparison result;
    result.recentBytes = last.volumeUsed - weekAgo->volumeUsed;
    result.recentPerDay = double(result.recentBytes) / double(recentDays);
    result.usualPerDay = double(weekAgo->volumeUsed - first.volumeUsed) / double(usualDays);
    return result;
}

std::optional<GrowthInsight> insight(const QList<StorageDay>& days, qint64 today, qint64 window,
                                     const SignedByteText& format,
                                     const std::optional<StorageDay>& indexBaseline)
{
    if (auto dominant = dominantKind(days, today - window, format, indexBaseline))
        return dominant;

    const auto c = rateComparison(days, today, window);
    if (!c || std::abs(c->recentBytes) <= insightFloorBytes)
        return std::nullopt;
    const double recent = c->recentPerDay;
    const double usual = c->usualPerDay;
    QString text;
    // At a usual 100 MB a day, a recent 150 or more counts as faster and 50 or less as slower;
    // anything between gives no sentence. Shrinking that follows no growth leaves the text empty
    // too.
    if (recent > 0 && usual > 0) {
        if (recent >= 1.5 * usual)
            text = growthAnalysisText("Storage is growing faster than usual.");
        else if (recent <= 0.5 * usual)
            text = growthAnalysisText("Growth has slowed this week.");
    } else if (recent < 0 && usual > 0) {
        text = growthAnalysisText("Storage was freed this week after growing before it.");
    } else if (recent > 0 && usual <= 0) {
        text = growthAnalysisText("Storage started growing this week.");
    }
    if (text.isEmpty())
        return std::nullopt;
    // The recent part may be longer than a week, so both rates are scaled to seven days: 900 MB in
    // 9 days is shown as 700 MB.
    const qint64 recentWeek = qint64(std::llround(recent * 7));
    const qint64 usualWeek = qint64(std::llround(usual * 7));
    return GrowthInsight{text, growthAnalysisText("%1 this week, against %2 a week before it")
                                   .arg(format(recentWeek), format(usualWeek))};
}

} // namespace qm::GrowthAnalysis

namespace qm {

qint64 KindChange::bytes() const
{
    return to.byKind.value(kind.rawValue(), 0) - from.byKind.value(kind.rawValue(), 0);
}

std::optional<double> KindChange::percent() const
{
    // A start that is missing or zero has no ratio. The result is a fraction: going from 200 to
    // 250 bytes gives 0.25.
    const auto it = from.byKind.constFind(kind.rawValue());
    if (it == from.byKind.cend() || *it <= 0)
        return std::nullopt;
    return double(bytes()) / double(*it);
}

} // namespace qm
