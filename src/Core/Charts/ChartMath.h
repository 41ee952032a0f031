#pragma once

// The geometry behind the line charts and their axes: monotone cubic curves that never overshoot
// their data (flat at peaks and troughs), paths and areas through points (whole, clipped to an x
// range, or around one point), the curve's y at an x, largest-triangle-three-buckets reduction,
// "nice" axis ticks, the nearest point to a pointer and the data-to-plot projection. Pure and
// synchronous; any thread. Nothing fails: degenerate input gives an empty result.

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

namespace qm {

// The data window that fills a plot. Interpolated field by field while a chart moves between windows.
struct LineViewport {
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    QPointF project(QPointF p, const QRectF& rect) const;
    static LineViewport lerp(const LineViewport& a, const LineViewport& b, double t);
    bool operator==(const LineViewport&) const = default;
};

// The (x, y) pairs of a line and their xs; shared by every copy of a layout, never changed.
struct LineData {
    explicit LineData(QList<QPointF> points);
    const QList<QPointF> points;
    const QList<double> xs;
};
using LineDataRef = std::shared_ptr<const LineData>;

namespace ChartMath {

struct Segment {
    QPointF start, control1, control2, end;
    QPointF at(double t) const;
    QPointF derivative(double t) const;
    bool operator==(const Segment&) const = default;
};

QList<double> monotoneTangents(const QList<QPointF>& points);
QList<Segment> monotoneSegments(const QList<QPointF>& points);
QPainterPath monotonePath(const QList<QPointF>& points);
QPainterPath monotoneArea(const QList<QPointF>& points, double baseline);
// The part of the curve with lo < x < hi, closed down to the baseline when one is given.
QPainterPath monotonePath(const QList<QPointF>& points, double lo, double hi, std::optional<double> areaBaseline);
// The curve from the point before `index` to the one after it.
QPainterPath monotonePathAround(const QList<Segment>& segments, const QList<QPointF>& points, int index);
std::optional<double> yOnCurve(const QList<Segment>& segments, double x);
// LTTB: exactly `target` points keeping both ends, or the input when target <= 2 or >= count.
QList<QPointF> downsample(const QList<QPointF>& points, int target);
// Steps of 1, 2, 2.5, 5 or 10 times a power of ten enclosing both bounds; at most 64 ticks; none for
// a non-finite bound or a count of 1 or less.
QList<double> niceTicks(double low, double high, int count);
// Index of the nearest of ascending xs; a tie goes to the earlier point.
std::optional<int> nearestIndex(const QList<double>& xs, double x);

} // namespace ChartMath

} // namespace qm
