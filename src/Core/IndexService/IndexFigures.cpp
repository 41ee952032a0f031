/*
 * Derives display values from a snapshot, a dashboard record or a volume's totals, keeping no
 * state between calls. Label texts go through one translation context, and the number is filled in
 * after translation. Activity is read from the record's daily list, with gaps filled by zero days;
 * the sum for a period falls back on that same list when the record has no ready window for it.
 */
#include "Core/IndexService/IndexFigures.h"

#include "Core/Index/StorageScanner.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace qm {

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("StorageIndex", text);
}

QString localized(const char* text, qint64 number)
{
    // The placeholder is replaced after the lookup, so a translation must keep %lld literally or
    // the number is lost.
    return QCoreApplication::translate("StorageIndex", text).replace(QLatin1String("%lld"), QString::number(number));
}

} // namespace

QString IndexFigures::lastIndexedLabel(std::optional<Instant> lastIndexed, bool isScanning, Instant now)
{
    if (!lastIndexed)
        return isScanning ? localized("indexing\u2026") : localized("never");
    const double elapsed = now - *lastIndexed;
    // A last-indexed time ahead of now, as after a clock change, counts as zero and reads "just
    // now". Fractions are cut: 7199 s gives 1 h.
    const qint64 s = elapsed <= 0 ? 0 : qint64(elapsed);
    if (s <= 9)
        return localized("just now");
    if (s <= 59)
        return localized("%lld sec ago", s);
    if (s <= 3599)
        return localized("%lld min ago", s / 60);
    if (s <= 86399)
        return localized("%lld h ago", s / 3600);
    const qint64 days = s / 86400;
    return days == 1 ? localized("%lld day ago", days) : localized("%lld days ago", days);
}

QStringList IndexFigures::blockedFolders(const StorageSnapshot& snapshot)
{
    QStringList out;
    for (const QString& folder : StorageScanner::protectedFolders()) {
        if (snapshot.inaccessible.contains(folder))
            out.append(folder);
    }
    return out;
}

QList<IndexFigures::DayFigure> IndexFigures::activityDays(const IndexDerived& derived, int days,
                                                         const std::function<qint64()>& today)
{
    QList<DayFigure> out;
    if (days <= 0)
        return out;
    const QList<ActivityDayFigure>& all = derived.yearActivity;
    if (all.size() >= days) {
        // Copies the tail as it stands, so the list must hold one entry per day, oldest first.
        for (qsizetype i = all.size() - days; i < all.size(); ++i)
            out.append({all[i].day, all[i].count, all[i].bytes});
        return out;
    }
    const qint64 last = derived.isBuilt ? derived.today : today();
    QHash<qint64, ActivityDayFigure> byDay;
    for (const ActivityDayFigure& day : all) {
        // The first entry wins when a day occurs twice.
        if (!byDay.contains(day.day))
            byDay.insert(day.day, day);
    }
    // Both ends count: last = 100 and days = 3 give 98, 99 and 100.
    for (qint64 d = last - days + 1; d <= last; ++d) {
        const auto it = byDay.constFind(d);
        out.append(it == byDay.cend() ? DayFigure{d, 0, 0} : DayFigure{d, it->count, it->bytes});
    }
    return out;
}

CategoryStat IndexFigures::modified(const IndexDerived& derived, int inLastDays, const std::function<qint64()>& today)
{
    const auto& windows = derived.activityWindows;
    const auto window = windows.constFind(inLastDays);
    if (window != windows.cend())
        return window.value();
    CategoryStat sum;
    for (const DayFigure& day : activityDays(derived, inLastDays, today))
        sum.add(day.count, day.bytes);
    return sum;
}

QList<QPair<QString, CategoryStat>> IndexFigures::categories(const RootTotals& totals)
{
    static const QStringList kinds = {QStringLiteral("audio"),   QStringLiteral("video"),
                                      QStringLiteral("image"),   QStringLiteral("document"),
                                      QStringLiteral("archive"), QStringLiteral("code"),
                                      QStringLiteral("other")};
    QList<QPair<QString, CategoryStat>> out;
    for (const QString& kind : kinds) {
        // A missing kind yields an empty stat and is dropped below; kinds outside the list never
        // appear.
        const CategoryStat stat = totals.byKind.value(kind);
        if (stat.count != 0)
            out.append({kind, stat});
    }
    // Stable, so kinds of equal size keep the order of the list above.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second.bytes > b.second.bytes; });
    return out;
}

} // namespace qm
