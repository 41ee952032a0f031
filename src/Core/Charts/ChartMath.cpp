/*
 * Turns points ordered by x into monotone cubic curves, with helpers for axis ticks, point
 * reduction and projection. Slopes from monotoneTangents() become Bézier pieces in
 * monotoneSegments(); the whole and clipped paths are drawn from those, while monotonePathAround()
 * and yOnCurve() take a segment list built beforehand. A segment's control points sit at thirds of
 * its x span, which makes x linear in t, and the clipping relies on that. No state is kept between
 * calls.
 */
#include "Core/Charts/ChartMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

QList<double> xsOf(const QList<QPointF>& points)
{
    QList<double> xs;
    xs.reserve(points.size());
    for (const QPointF& p : points)
        xs.append(p.x());
    return xs;
}

// First index whose value is not below x; the last index when all are below.
template <typename Below>
int lowerBound(int count, Below below)
{
    // Below must be true for a leading stretch of indices and false after it. A count of 0 also
    // returns 0, so callers rule out an empty list first.
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (below(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

QPointF LineViewport::project(QPointF p, const QRectF& rect) const
{
    const double spanX = xHigh - xLow;
    // A window of no width puts the point in the middle instead of dividing by zero.
    const double fx = spanX > 0 ? (p.x() - xLow) / spanX : 0.5;
    double dy = yHigh - yLow;
    // The negated test also catches a NaN span, and the floor keeps the division below away from
    // zero. The y axis is flipped: yLow lands on the rect's bottom.
    if (!(dy > std::numeric_limits<double>::min()))
        dy = std::numeric_limits<double>::min();
    return {rect.left() + fx * rect.width(), rect.bottom() - (p.y() - yLow) / dy * rect.height()};
}

LineViewport LineViewport::lerp(const LineViewport& a, const LineViewport& b, double t)
{
    auto mix = [t](double u, double v) { return u + (v - u) * t; };
    return {mix(a.xLow, b.xLow), mix(a.xHigh, b.xHigh), mix(a.yLow, b.yLow), mix(a.yHigh, b.yHigh)};
}

// xs is computed from the member, not from the moved-from parameter, so points must stay declared
// before xs in LineData.
LineData::LineData(QList<QPointF> pts) : points(std::move(pts)), xs(xsOf(points)) {}

namespace ChartMath {

QPointF Segment::at(double t) const
{
    const double u = 1 - t;
    return u * u * u * start + 3 * u * u * t * control1 + 3 * u * t * t * control2 + t * t * t * end;
}

QPointF Segment::derivative(double t) const
{
    const double u = 1 - t;
    return 3 * u * u * (control1 - start) + 6 * u * t * (control2 - control1) + 3 * t * t * (end - control2);
}

QList<double> monotoneTangents(const QList<QPointF>& p)
{
    const qsizetype n = p.size();
    if (n == 0)
        return {};
    if (n == 1)
        return {0.0};
    QList<double> d(n - 1);
    for (qsizetype k = 0; k + 1 < n; ++k) {
        // Two points sharing an x get slope 0, which later flattens the tangents on both sides.
        const double dx = p[k + 1].x() - p[k].x();
        d[k] = dx == 0 ? 0.0 : (p[k + 1].y() - p[k].y()) / dx;
    }
    QList<double> m(n);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (qsizetype k = 1; k + 1 < n; ++k) {
        // Equal signs mean the data keeps rising or falling through the point, so it gets a
        // weighted harmonic mean of both slopes: unit spacing with slopes 1 and 3 gives 6 / (3/1 +
        // 3/3) = 1.5. A peak, a trough or a flat side gets 0.
        if (d[k - 1] * d[k] > 0) {
            const double h0 = p[k].x() - p[k - 1].x();
            const double h1 = p[k + 1].x() - p[k].x();
            const double w1 = 2 * h1 + h0;
            const double w2 = h1 + 2 * h0;
            m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
        } else {
            m[k] = 0;
        }
    }
    // Limits the tangents so that no piece leaves the range of its two end values. A flat piece
    // needs 0 at both ends; elsewhere the tangents, as ratios to the slope, are pulled back into a
    // circle of radius 3. Each step only shrinks tangents, so an interval handled earlier stays
    // within its limit.
    for (qsizetype k = 0; k + 1 < n; ++k) {
        if (d[k] == 0) {
            m[k] = 0;
            m[k + 1] = 0;
            continue;
        }
        const double a = m[k] / d[k];
        const double b = m[k + 1] / d[k];
        const double r = std::hypot(a, b);
        if (r > 3) {
            m[k] = 3 * a * d[k] / r;
            m[k + 1] = 3 * b * d[k] / r;
        }
    }
    return m;
}

QList<Segment> monotoneSegments(const QList<QPointF>& p)
{
    if (p.size() < 2)
        return {};
    const QList<double> m = monotoneTangents(p);
    QList<Segment> out;
    out.reserve(p.size() - 1);
    for (qsizetype k = 0; k + 1 < p.size(); ++k) {
        // A third of the x span turns a Hermite tangent into a Bézier control point.
        const double h = (p[k + 1].x() - p[k].x()) / 3;
        out.append({p[k], {p[k].x() + h, p[k].y() + m[k] * h}, {p[k + 1].x() - h, p[k + 1].y() - m[k + 1] * h},
                    p[k + 1]});
    }
    return out;
}

QPainterPath monotonePath(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (const Segment& s : monotoneSegments(points))
        path.cubicTo(s.control1, s.control2, s.end);
    return path;
}

QPainterPath monotoneArea(const QList<QPointF>& points, double baseline)
{
    QPainterPath path = monotonePath(points);
    if (!points.isEmpty()) {
        // Runs down to the baseline under the last point and back under the first, so the baseline
        // must be in the points' own coordinates.
        path.lineTo(points.last().x(), baseline);
        path.lineTo(points.first().x(), baseline);
        path.closeSubpath();
    }
    return path;
}

QPainterPath monotonePath(const QList<QPointF>& points, double lo, double hi, std::optional<double> areaBaseline)
{
    QPainterPath path;
    bool drawn = false;
    QPointF first, last;
    for (const Segment& s : monotoneSegments(points)) {
        const double x0 = s.start.x();
        const double x1 = s.end.x();
        // Skips pieces of no width, which would divide by zero below, and pieces that only touch
        // lo or hi.
        if (!(x0 < x1 && x1 > lo && x0 < hi))
            continue;
        // x is linear in t, so the cut parameters need no search: a piece from 0 to 10 cut to 2.5
        // ... 7.5 gives t0 = 0.25 and t1 = 0.75.
        const double t0 = std::max(0.0, (lo - x0) / (x1 - x0));
        const double t1 = (hi - x0) / (x1 - x0);
        Segment piece = s;
        if (t1 < 1 || t0 > 0) {
            const double b = std::min(t1, 1.0);
            const QPointF p0 = s.at(t0);
            const QPointF p1 = s.at(b);
            // Cuts out t0 ... b exactly: the new control points lie a third of the parameter
            // length along the derivative at each cut, here 0.5 / 3.
            piece = {p0, p0 + (b - t0) / 3 * s.derivative(t0), p1 - (b - t0) / 3 * s.derivative(b), p1};
        }
        if (!drawn) {
            path.moveTo(piece.start);
            first = piece.start;
            drawn = true;
        }
        path.cubicTo(piece.control1, piece.control2, piece.end);
        last = piece.end;
    }
    if (drawn && areaBaseline) {
        path.lineTo(last.x(), *areaBaseline);
        path.lineTo(first.x(), *areaBaseline);
        path.closeSubpath();
    }
    return path;
}

QPainterPath monotonePathAround(const QList<Segment>& segments, const QList<QPointF>& points, int i)
{
    QPainterPath path;
    if (segments.isEmpty() || i < 0 || i >= points.size())
        return path;
    // Point i joins segments i - 1 and i; the first and last points have just one. The segments
    // must come from these same points.
    const int from = i == 0 ? 0 : i - 1;
    if (from >= segments.size())
        return path;
    const int to = std::min<int>(i, int(segments.size()) - 1);
    path.moveTo(segments[from].start);
    for (int k = from; k <= to; ++k)
        path.cubicTo(segments[k].control1, segments[k].control2, segments[k].end);
    return path;
}

std::optional<double> yOnCurve(const QList<Segment>& segments, double x)
{
    if (segments.isEmpty())
        return std::nullopt;
    // Left or right of the curve the end value holds, with no extrapolation.
    if (x <= segments.first().start.x())
        return segments.first().start.y();
    if (x >= segments.last().end.x())
        return segments.last().end.y();
    const int i = lowerBound(int(segments.size()), [&](int mid) { return segments[mid].end.x() < x; });
    const Segment& s = segments[i];
    // Reached with a NaN x or with segments out of order, where no y can be given.
    if (!(x >= s.start.x() && x <= s.end.x()))
        return std::nullopt;
    if (s.start.x() == s.end.x())
        return s.start.y();
    double lo = 0, hi = 1;
    // x grows with t inside a segment, so halving finds t; 40 rounds narrow it to about 1e-12.
    for (int k = 0; k < 40; ++k) {
        const double mid = (lo + hi) / 2;
        if (s.at(mid).x() < x)
            lo = mid;
        else
            hi = mid;
    }
    return s.at((lo + hi) / 2).y();
}

QList<QPointF> downsample(const QList<QPointF>& p, int target)
{
    const qsizetype count = p.size();
    if (target <= 2 || target >= count)
        return p;
    // The inner points are shared among target - 2 buckets, and the two ends are kept as they are.
    // With 10 points and target 4, a bucket is 4 wide: indices 1 to 4, then 5 to 8.
    const double every = double(count - 2) / double(target - 2);
    QList<QPointF> out;
    out.reserve(target);
    out.append(p.first());
    qsizetype a = 0;
    for (int i = 0; i <= target - 3; ++i) {
        // s ... e is the next bucket, whose mean is the third corner of the triangle. For the
        // final bucket it shrinks to the last point alone.
        const qsizetype s = qsizetype(std::floor((i + 1) * every)) + 1;
        const qsizetype e = std::min<qsizetype>(qsizetype(std::floor((i + 2) * every)) + 1, count);
        double ax = 0, ay = 0;
        for (qsizetype k = s; k < std::max(e, s + 1) && k < count; ++k) {
            ax += p[k].x();
            ay += p[k].y();
        }
        const double n = double(std::max<qsizetype>(e - s, 1));
        ax /= n;
        ay /= n;
        const qsizetype c0 = qsizetype(std::floor(i * every)) + 1;
        const qsizetype c1 = std::max(std::min(s, count), c0 + 1);
        qsizetype chosen = c0;
        double best = -1;
        const QPointF pa = p[a];
        for (qsizetype c = c0; c < c1 && c < count; ++c) {
            // Keeps the candidate spanning the largest triangle with the point chosen before it
            // and the next bucket's mean, so spikes survive the reduction.
            const double area = std::fabs((pa.x() - ax) * (p[c].y() - pa.y()) - (pa.x() - p[c].x()) * (ay - pa.y())) / 2;
            if (area > best) { // NaN never replaces: c0 stays
                best = area;
                chosen = c;
            }
        }
        out.append(p[chosen]);
        a = chosen;
    }
    out.append(p.last());
    return out;
}

QList<double> niceTicks(double low, double high, int count)
{
    if (!std::isfinite(low) || !std::isfinite(high) || count <= 1)
        return {};
    double hi = std::max(low, high);
    double lo = std::min(low, high);
    // Equal bounds are widened so that a step exists: 5 and 5 become 4 and 6.
    if (hi == lo) {
        const double pad = std::max(std::fabs(hi) * 0.0005, 1.0);
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / double(count - 1);
    if (!std::isfinite(raw) || raw <= 0)
        return {};
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    // Rounds the raw step up to a nice one: 0 ... 97 with count 4 gives 32.3, so f = 3.23 and the
    // step is 50. The ticks are 0, 50 and 100, so count is a guide and not a promise.
    const double factor = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
    const double step = factor * magnitude;
    const double start = step * std::floor(lo / step);
    // The extra thousandth of a step keeps the last tick when repeated addition drifts slightly
    // past it.
    const double end = step * std::ceil(hi / step) + 0.001 * step;
    if (!(start <= end) || !std::isfinite(start) || !std::isfinite(end))
        return {};
    QList<double> ticks;
    double v = start;
    while (v <= end && ticks.size() < 64) {
        ticks.append(v);
        v += step;
    }
    return ticks;
}

std::optional<int> nearestIndex(const QList<double>& xs, double x)
{
    if (xs.isEmpty())
        return std::nullopt;
    if (xs.size() == 1)
        return 0;
    const int i = lowerBound(int(xs.size()), [&](int mid) { return xs[mid] < x; });
    // The search gives the first x not below the pointer, so only its left neighbour can be as
    // near; <= hands a tie to that one.
    if (i > 0 && std::fabs(xs[i - 1] - x) <= std::fabs(xs[i] - x))
        return i - 1;
    return i;
}

} // namespace ChartMath

} // namespace qm
