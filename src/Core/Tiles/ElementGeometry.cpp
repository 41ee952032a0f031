/*
 * Computes the numbers behind the tile drawings: cache key values, crescent, beam and stripe
 * shapes, the plate grid, and small display rules. The functions keep no state, so equal input
 * gives equal output. Two pairs belong together: stripes() builds its path from stripeStarts(),
 * and layout() turns the plan chosen by plan() into rectangles. Odd input such as NaN or an empty
 * list is mostly turned into a harmless value near the top of each function, before it can reach a
 * loop or an integer cast.
 */
#include "Core/Tiles/ElementGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qm {

namespace ElementKey {

// Rounds to thousandths so that tiny differences do not make a new key: 1.2341 and 1.2344 both
// become 1.234. Non-finite values become 0, because a NaN would make a key unequal even to itself.
QList<double> q(const QList<double>& values)
{
    QList<double> out;
    out.reserve(values.size());
    for (double v : values)
        out.append(std::isfinite(v) ? std::round(v * 1000) / 1000 : 0.0);
    return out;
}

QList<double> qRects(const QList<QRectF>& rects)
{
    QList<double> flat;
    for (const QRectF& r : rects)
        flat << r.x() << r.y() << r.width() << r.height();
    return q(flat);
}

} // namespace ElementKey

namespace ElementGeometry {

// FNV-1a over the UTF-8 bytes. It takes no seed, unlike qHash, so a text hashes the same in every
// run.
quint64 stableHash(const QString& text)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (char byte : text.toUtf8()) {
        // Through quint8 first, otherwise a byte above 0x7F could be sign-extended and flip the
        // upper bits too.
        h ^= quint64(quint8(byte));
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Distance between the centres of two circles of radius r at which the share s of one stays
// uncovered by the other. That share grows with the distance, so halving the interval 0 to 2r
// finds it; 24 halvings leave 2r / 2^24. For s = 0.5 and r = 10 the first middle, 10, leaves about
// 0.61 lit, so the upper end moves down, and the result is about 8.08.
double crescentOffset(double s, double r)
{
    if (std::isnan(s) || s <= 0)
        return 0;
    if (s >= 1)
        return 2 * r;
    double lo = 0, hi = 2 * r;
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        // Without a positive radius the area formula would divide by zero or mean nothing, so the
        // search just runs to its upper end.
        if (!(r > 0)) {
            lo = mid;
            continue;
        }
        const double x = std::clamp(mid, 0.0, 2 * r);
        // Area of the lens shared by two equal circles whose centres are x apart.
        const double covered = 2 * r * r * std::acos(x / (2 * r)) - (x / 2) * std::sqrt(std::max(4 * r * r - x * x, 0.0));
        const double lit = 1 - covered / (std::numbers::pi * r * r);
        if (lit < s)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// Heights run from 0.22 to 0.90 relative to the largest value: 1, 2, 4 give 0.39, 0.56, 0.90. NaN,
// zero and negative values get 0.22, and so does the whole list when its maximum is infinite or
// not positive.
QList<double> beamHeights(const QList<double>& growth)
{
    QList<double> out;
    if (growth.isEmpty())
        return out;
    double m = -std::numeric_limits<double>::infinity();
    for (double v : growth)
        if (!std::isnan(v))
            m = std::max(m, v);
    for (double v : growth) {
        const double share = m > 0 && std::isfinite(m) && v > 0 ? std::min(v, m) / m : 0.0;
        out.append(0.22 + 0.68 * share);
    }
    return out;
}

// Left x of each stripe on the bottom edge, 2w apart so that gaps are as wide as stripes. A 100 by
// 20 rectangle at x = 0 with w = 10 and 45 degrees starts at -40 and ends at 100, eight starts.
QList<double> stripeStarts(const QRectF& rect, double w, double angle)
{
    QList<double> out;
    if (!(w > 0) || !(rect.width() > 0) || !(rect.height() > 0) || !rect.isValid())
        return out;
    const double t = std::tan(angle * std::numbers::pi / 180);
    // A tangent of (nearly) zero puts the first start at minus infinity; none is drawn.
    if (!std::isfinite(t) || std::fabs(t) < 1e-9)
        return out;
    const double h = rect.height();
    const double x0 = rect.left() - h / t - 2 * w;
    const double end = rect.right() + w;
    if (!std::isfinite(x0) || !std::isfinite(end))
        return out;
    for (int i = 0; i < maxStripes; ++i) {
        const double x = x0 + 2 * w * i;
        if (!(x < end) || (i > 0 && x == x0)) // a width too small to advance stops too
            break;
        out.append(x);
    }
    return out;
}

QPainterPath stripes(const QRectF& rect, double w, double angle)
{
    QPainterPath path;
    const QList<double> starts = stripeStarts(rect, w, angle);
    if (starts.isEmpty())
        return path;
    // Finite here, since stripeStarts() returns nothing for a tangent near zero. The
    // parallelograms reach beyond the rectangle, so clipping is left to the caller.
    const double shift = rect.height() / std::tan(angle * std::numbers::pi / 180);
    for (double x : starts) {
        path.moveTo(x + shift, rect.top());
        path.lineTo(x + shift + w, rect.top());
        path.lineTo(x + w, rect.bottom());
        path.lineTo(x, rect.bottom());
        path.closeSubpath();
    }
    return path;
}

} // namespace ElementGeometry

namespace TilePlateGrid {

namespace {

// A bound (W + s) / (s + min), cut toward zero, at least 1; clamped before it becomes an integer.
int tilePlateGridBound(double span, double spacing, double minimum)
{
    // n plates need n - 1 gaps, hence the extra spacing in the numerator: 320 wide, spacing 10,
    // minimum 100 gives 330 / 110 = 3. The negated comparisons below also catch NaN.
    const double denominator = spacing + minimum;
    if (!(denominator > 0))
        return 1;
    const double v = (span + spacing) / denominator;
    if (!(v >= 1))
        return 1;
    return int(std::min(v, 100000.0));
}

} // namespace

// Scores every column count and keeps the best; on a tie the fewer columns stay. Five plates in
// 320 by 210, spacing 10, minimum and maximum height 100, minimum width 100, aspect 1: three
// columns show all five and score 5000 + 100 - 40 = 5060, two columns show four and score about
// 4087.
TilePlan plan(int count, double W, double H, double minWidth, double minHeight, double maxHeight, double s, double aspect)
{
    if (count < 0)
        return {1, 1, 0, 0};
    const int columnBound = tilePlateGridBound(W, s, minWidth);
    const int rowBound = tilePlateGridBound(H, s, minHeight);
    TilePlan best{1, 1, std::min(count, 1), std::min(H, maxHeight)};
    double bestScore = -std::numeric_limits<double>::infinity();
    const int last = count < 1 ? 1 : std::min(columnBound, count);
    for (int c = 1; c <= last; ++c) {
        // Count divided by columns, rounded up, then cut to the rows that fit; plates beyond that
        // are not shown.
        const int rows = std::min(rowBound, (std::max(count, 0) + c - 1) / c);
        const int shown = std::min(c * rows, count);
        const double gaps = s * (rows - 1);
        const double plateHeight = std::min((H - gaps) / std::max(rows, 1), maxHeight);
        const double plateWidth = (W - s * (c - 1)) / c;
        const double used = gaps + plateHeight * rows;
        const double fill = H < 1 ? used : used / H;
        double score = 1000.0 * shown + 100 * fill - 30 * std::fabs(std::log(plateWidth / std::max(plateHeight, 1.0) / aspect));
        // An incomplete last row costs 40, less than one more shown plate earns.
        if (c > 0 && shown % c != 0)
            score -= 40;
        if (score > bestScore) { // NaN never wins
            bestScore = score;
            best = {c, rows, shown, plateHeight};
        }
    }
    return best;
}

QList<QRectF> layout(const TilePlan& p, double W, double s)
{
    QList<QRectF> out;
    if (p.columns < 1 || p.rows < 1 || p.shown < 1)
        return out;
    double y = 0;
    for (int r = 0; r < p.rows; ++r) {
        const int first = r * p.columns;
        const int k = std::min(first + p.columns, p.shown) - first;
        if (k <= 0)
            break;
        // A short last row is stretched to the full width. For five plates in three columns, W =
        // 320 and s = 10, the first row has widths of 100 and the second two of 155.
        const double w = (W - s * (k - 1)) / k;
        for (int i = 0; i < k; ++i)
            out.append(QRectF(i * (w + s), y, w, p.height));
        y += p.height + s;
    }
    return out;
}

} // namespace TilePlateGrid

namespace TileKitRules {

double clampFraction(double f)
{
    return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
}

// Snaps to steps of 0.005, so 0.3333 becomes 0.335 and smaller changes often give the same value.
double stripedFraction(double f)
{
    return std::round(clampFraction(f) * 200) / 200;
}

bool stripedCaptionShows(double f)
{
    return !std::isnan(f) && std::min(f, 1.0) > 0.25;
}

// Pads the finite extremes by 6 percent on both sides: 10 to 20 becomes 9.4 to 20.6.
Range miniLineRange(const QList<double>& values)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : values)
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (!std::isfinite(lo))
        lo = hi = 0;
    // A flat line would give an empty range, so it is widened first: a lone 5 gives 3.88 to 6.12,
    // and no finite value gives -1.12 to 1.12.
    if (hi - lo < 1e-9) {
        lo -= 1;
        hi += 1;
    }
    const double pad = 0.06 * (hi - lo);
    return {lo - pad, hi + pad};
}

// Pads to at least two digits: 7 gives 07, 123 stays whole.
QString rowNumber(int number)
{
    return QString::asprintf("%02d", number);
}

} // namespace TileKitRules

} // namespace qm
