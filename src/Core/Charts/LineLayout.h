#pragma once

// The laid-out form of a line chart's series: the points sorted by x, those inside the x window, the
// y domain and ticks, the viewport, the shared line data, the margins and the runs into which gaps
// break the line. A layout depends on four inputs only (points, window, scale tick count, variant),
// so layouts live in one process-wide cache keyed by them (at most 65 entries, emptied whole). The
// cache has one mutex, held only around the lookup and the store, never while a layout is built:
// lookups on the main thread and prewarm() on a pool thread may run at once. Non-finite points are
// dropped when a layout is built; nothing else is rejected and nothing fails.

#include "Core/Charts/ChartColors.h"
#include "Core/Charts/ChartMath.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct LineChartPoint {
    qint64 id = 0;
    double x = 0;
    double y = 0;
    bool breaksBefore = false;
    bool operator==(const LineChartPoint&) const = default;
};

// The value scale: how many ticks to ask for and how to label them.
struct LineChartScale {
    int tickCount = 3;
    std::function<QList<QString>(const QList<double>&)> labels;
    static LineChartScale bytes(); // 3 ticks labelled by ChartFormat::axisBytes
};

struct XWindow {
    double lower = 0, upper = 0;
    bool operator==(const XWindow&) const = default;
};

struct IndexRange {
    int start = 0, end = 0; // [start, end)
    bool contains(int i) const { return i >= start && i < end; }
    bool operator==(const IndexRange&) const = default;
};

struct LineLayout {
    QList<LineChartPoint> all;    // finite points, stable-sorted by x
    QList<LineChartPoint> sorted; // the points of `all` inside the window
    double domainLow = 0, domainHigh = 1;
    QList<double> ticks;
    LineViewport viewport;
    LineDataRef data;
    double gutter = 0, insetTop = 10, insetBottom = 4;
    QList<IndexRange> runs;       // over `all`
    QList<IndexRange> windowRuns; // over `sorted`
    QSet<int> runStarts;

    LineLayout(const QList<LineChartPoint>& points, std::optional<XWindow> window, std::optional<int> tickCount,
               ChartStyle::Variant variant);

    static LineLayout cached(const QList<LineChartPoint>& points, std::optional<XWindow> window,
                             std::optional<int> tickCount, ChartStyle::Variant variant);
    static QList<IndexRange> split(const QList<LineChartPoint>& points);
    QList<QPointF> pixels(const QRectF& rect) const;
    // `edge`: points kept free at both ends and at least as much above and below the curve (the dots
    // of the first and last readings, and of the lowest and highest, show whole).
    QRectF plotRect(const QSizeF& size, double edge = 0) const;

    // Fills the cache with the two forms the storage card shows per window: the byte scale at the
    // major size and no scale at the standard size. Any thread.
    static void prewarm(const QList<LineChartPoint>& points, const QList<std::optional<XWindow>>& windows);

    static constexpr int cacheLimit = 64;
    static int cacheSize(); // tests
    static void clearCache(); // tests
};

namespace DayDots {
// Indices of the days (day numbers, truncated) that begin a calendar month not seen earlier in the
// array. Non-finite days are skipped.
QSet<int> monthStarts(const QList<double>& days);
} // namespace DayDots

} // namespace qm
