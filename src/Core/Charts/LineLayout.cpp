/*
 * Prepares everything a line chart needs before drawing: cleaned and sorted points, runs, ticks,
 * the y domain and the viewport. Layouts asked for through cached() or prewarm() are kept in one
 * process-wide table behind a mutex, keyed by the complete input. DayDots separately picks the
 * first dot of each month.
 */
#include "Core/Charts/LineLayout.h"

#include "Core/Format/ChartFormat.h"
#include "Core/Time/DayIndex.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

struct LayoutKey {
    QList<LineChartPoint> points;
    std::optional<XWindow> window;
    std::optional<int> ticks;
    ChartStyle::Variant variant = ChartStyle::Variant::standard;
    bool operator==(const LayoutKey& o) const
    {
        return variant == o.variant && ticks == o.ticks && window == o.window && points == o.points;
    }
};

size_t hashDouble(double v, size_t seed)
{
    // Negative zero equals zero in the key comparison, so both must hash alike; this drops the
    // sign before the bits are read.
    if (v == 0.0)
        v = 0.0;
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return ::qHash(bits, seed);
}

size_t qHash(const LayoutKey& k, size_t seed = 0)
{
    size_t h = ::qHash(k.points.size(), seed);
    for (const LineChartPoint& p : k.points) {
        h = ::qHash(p.id, h);
        h = hashDouble(p.x, h);
        h = hashDouble(p.y, h);
        h = ::qHash(p.breaksBefore, h);
    }
    // The 1 or 0 mixed in first separates a missing window or tick count from a present one.
    if (k.window)
        h = hashDouble(k.window->upper, hashDouble(k.window->lower, ::qHash(1, h)));
    else
        h = ::qHash(0, h);
    h = k.ticks ? ::qHash(*k.ticks, ::qHash(1, h)) : ::qHash(0, h);
    return ::qHash(int(k.variant), h);
}

struct LayoutCache {
    QMutex lock;
    QHash<LayoutKey, LineLayout> store;
};

LayoutCache& layoutCache()
{
    static LayoutCache cache;
    return cache;
}

// Looks the key up and builds and stores it on a miss; the lock is never held while building.
LineLayout lookupOrBuild(LayoutKey key)
{
    LayoutCache& cache = layoutCache();
    {
        QMutexLocker locker(&cache.lock);
        const auto it = cache.store.constFind(key);
        if (it != cache.store.constEnd())
            return *it;
    }
    // Two threads missing the same key may both build it; the later insert replaces an equal
    // layout, so no harm is done beyond the repeated work.
    LineLayout layout(key.points, key.window, key.ticks, key.variant);
    QMutexLocker locker(&cache.lock);
    // The table is emptied as a whole once it has grown past the limit. Callers hold their own
    // copies, so their layouts stay valid.
    if (cache.store.size() > LineLayout::cacheLimit)
        cache.store.clear();
    cache.store.insert(std::move(key), layout);
    return layout;
}

} // namespace

LineChartScale LineChartScale::bytes() { return {3, &ChartFormat::axisBytes}; }

QList<IndexRange> LineLayout::split(const QList<LineChartPoint>& points)
{
    QList<IndexRange> runs;
    if (points.isEmpty())
        return runs;
    // Ends are exclusive: five points with a break before index 2 give {0, 2} and {2, 5}. A break
    // on the very first point starts nothing new.
    int start = 0;
    for (int i = 1; i < points.size(); ++i) {
        if (points[i].breaksBefore) {
            runs.append({start, i});
            start = i;
        }
    }
    runs.append({start, int(points.size())});
    return runs;
}

LineLayout::LineLayout(const QList<LineChartPoint>& points, std::optional<XWindow> window,
                       std::optional<int> tickCount, ChartStyle::Variant variant)
{
    all.reserve(points.size());
    // Non-finite points must go before sorting, because NaN breaks the ordering the sort requires.
    // The sort is stable, so points sharing an x keep their given order.
    for (const LineChartPoint& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            all.append(p);
    std::stable_sort(all.begin(), all.end(), [](const LineChartPoint& a, const LineChartPoint& b) { return a.x < b.x; });
    if (window) {
        for (const LineChartPoint& p : all)
            if (window->lower <= p.x && p.x <= window->upper)
                sorted.append(p);
    } else {
        sorted = all;
    }
    runs = split(all);
    windowRuns = split(sorted);
    // These indices refer to all, not to the windowed list.
    for (int i = 1; i < all.size(); ++i)
        if (all[i].breaksBefore)
            runStarts.insert(i);

    double lo = 0, hi = 1;
    if (!sorted.isEmpty()) {
        lo = hi = sorted.first().y;
        for (const LineChartPoint& p : sorted) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
    }
    if (tickCount) {
        ticks = ChartMath::niceTicks(lo, hi, *tickCount);
        // With ticks, the domain reaches from the first to the last one, so values of 0 ... 97
        // with four ticks asked for fill 0 ... 100. Without usable ticks it is at least one unit
        // high.
        if (!ticks.isEmpty()) {
            domainLow = ticks.first();
            domainHigh = ticks.last();
        } else {
            domainLow = lo;
            domainHigh = hi <= lo + 1 ? lo + 1 : hi;
        }
    } else {
        // Widens a nearly flat line evenly on both sides: 10 ... 10.4 has pad 1 and becomes 9.4
        // ... 11. A taller range has pad hi - lo and stays as it is.
        const double pad = std::max({hi - lo, 1.0, std::fabs(hi) * 0.0005});
        domainLow = hi - pad;
        domainHigh = lo + pad;
    }
    const double x0 = sorted.isEmpty() ? 0 : sorted.first().x;
    const double x1 = sorted.isEmpty() ? 0 : sorted.last().x;
    // A single x gets a window one unit wide around it, so x = 7 gives 6.5 ... 7.5 and the point
    // sits in the middle.
    viewport = x0 < x1 ? LineViewport{x0, x1, domainLow, domainHigh}
                       : LineViewport{x0 - 0.5, x0 + 0.5, domainLow, domainHigh};
    QList<QPointF> pts;
    pts.reserve(all.size());
    for (const LineChartPoint& p : all)
        pts.append({p.x, p.y});
    // Holds all finite points, including those outside the window, and is shared between copies of
    // the layout.
    data = std::make_shared<const LineData>(std::move(pts));
    gutter = tickCount ? 56 : 0;
    const bool small = variant == ChartStyle::Variant::sparkline;
    insetTop = small ? 2 : 10;
    insetBottom = small ? 2 : 4;
}

LineLayout LineLayout::cached(const QList<LineChartPoint>& points, std::optional<XWindow> window,
                              std::optional<int> tickCount, ChartStyle::Variant variant)
{
    return lookupOrBuild({points, window, tickCount, variant});
}

void LineLayout::prewarm(const QList<LineChartPoint>& points, const QList<std::optional<XWindow>>& windows)
{
    for (const auto& window : windows) {
        // A later cached() call finds these entries only if points, window, tick count and variant
        // all match.
        lookupOrBuild({points, window, LineChartScale::bytes().tickCount, ChartStyle::Variant::major});
        lookupOrBuild({points, window, std::nullopt, ChartStyle::Variant::standard});
    }
}

QList<QPointF> LineLayout::pixels(const QRectF& rect) const
{
    QList<QPointF> out;
    out.reserve(sorted.size());
    for (const LineChartPoint& p : sorted)
        out.append(viewport.project({p.x, p.y}, rect));
    return out;
}

QRectF LineLayout::plotRect(const QSizeF& size, double edge) const
{
    edge = std::isfinite(edge) ? std::max(edge, 0.0) : 0.0;
    const double top = std::max(insetTop, edge), bottom = std::max(insetBottom, edge);
    // The edge widens the insets only where it exceeds them, but always adds to the gutter: 300 x
    // 200 with gutter 56, insets 10 and 4 and edge 12 gives a plot at (68, 12) of 220 x 176. The
    // floor of 1 keeps a tiny chart from a negative size.
    return {gutter + edge, top, std::max(size.width() - gutter - 2 * edge, 1.0),
            std::max(size.height() - top - bottom, 1.0)};
}

int LineLayout::cacheSize()
{
    QMutexLocker locker(&layoutCache().lock);
    return int(layoutCache().store.size());
}

void LineLayout::clearCache()
{
    QMutexLocker locker(&layoutCache().lock);
    layoutCache().store.clear();
}

QSet<int> DayDots::monthStarts(const QList<double>& days)
{
    QSet<int> out;
    QSet<qint64> seen;
    for (int i = 0; i < days.size(); ++i) {
        const double d = days[i];
        // Keeps NaN and huge values away from the integer conversion below.
        if (!std::isfinite(d) || std::fabs(d) > 1e9)
            continue;
        const QDate date = DayIndex::date(qint64(std::trunc(d))).date();
        // Year and month share one number without clashes: December 2024 is 24300 and January 2025
        // is 24301. The first index in list order wins, so the days should ascend.
        const qint64 month = qint64(date.year()) * 12 + date.month();
        if (!seen.contains(month)) {
            seen.insert(month);
            out.insert(i);
        }
    }
    return out;
}

} // namespace qm
