/*
 * Works out where chart parts go and when they move: tooltip cards, donut slices, meter blocks,
 * glints, pulses and the switch between two line layouts. Donut and meter code first turns values
 * into a list of boundaries one longer than the parts, and hit tests then search that same list,
 * so both must come from the same data. Timing functions take the elapsed seconds and store
 * nothing. Only SwapMemory keeps state: layoutFor may hold an old layout, and settle must be
 * called to release it.
 */
#include "Core/Charts/ChartGeometry.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qm {

QString ChartTooltipContent::spoken() const
{
    QStringList items{title, value};
    if (deltaText)
        items.append(*deltaText);
    if (detail)
        items.append(*detail);
    for (const ChartTooltipRow& row : rows)
        items.append(row.label + QLatin1Char(' ') + row.value);
    return items.join(QStringLiteral(", "));
}

namespace TooltipPlacement {

QPointF place(QPointF anchor, QSizeF plot, QSizeF card, Mode mode, double gap, double headroom)
{
    const double w = card.width(), h = card.height();
    // A card wider than the plot leaves no room to shift, so the limit becomes 0 and the card
    // starts at the left edge.
    const double maxX = std::max(plot.width() - w, 0.0);
    auto clampX = [maxX](double x) { return std::min(std::max(x, 0.0), maxX); };
    if (mode == Mode::above) {
        const double x = clampX(anchor.x() - w / 2);
        // The card may rise above the plot by the headroom before it flips below the anchor. With
        // the anchor at 20, height 30, gap 8 and headroom 10, the top would be -18, so the card
        // goes to 28 instead.
        const double up = anchor.y() - h - gap;
        return {x, up >= -headroom ? up : anchor.y() + gap};
    }
    const double x = clampX(anchor.x() <= plot.width() / 2 ? anchor.x() + gap : anchor.x() - gap - w);
    const double y = std::min(std::max(anchor.y() - h / 2, 0.0), std::max(plot.height() - h, 0.0));
    return {x, y};
}

// Reports where the card lies from the anchor: 1 to the right, -1 to the left, 0 for above mode.
// The half-width test must stay the same as in place, or the two disagree about the side.
int side(QPointF anchor, QSizeF plot, Mode mode)
{
    if (mode == Mode::above)
        return 0;
    return anchor.x() <= plot.width() / 2 ? 1 : -1;
}

} // namespace TooltipPlacement

namespace DonutGeometry {

QList<double> offsets(const QList<DonutSlice>& slices)
{
    const qsizetype n = slices.size();
    double total = 0;
    for (const DonutSlice& s : slices)
        total += std::isfinite(s.value) && s.value > 0 ? s.value : 0.0;
    QList<double> shares;
    for (const DonutSlice& s : slices)
        shares.append(total > 0 && std::isfinite(s.value) && s.value > 0 ? s.value / total : 0.0);
    double deficit = 0;
    for (double& s : shares) {
        if (s < minimumShare) {
            deficit += minimumShare - s;
            s = minimumShare;
        }
    }
    if (n > 0) {
        const auto largest = std::max_element(shares.begin(), shares.end());
        const double left = *largest - deficit;
        if (total > 0 && left < minimumShare) {
            // The largest slice cannot pay for the small ones: spread what is left above the
            // minimum over the slices by their excess, so every slice keeps its minimum.
            const double m = std::min(minimumShare, 1.0 / double(n));
            double excess = 0;
            for (double s : shares)
                excess += s - m;
            // The minimums take n * m of the circle and the room is the rest, so the shares again
            // add up to 1. When no slice exceeds the minimum, all become equal, which also avoids
            // dividing by zero.
            const double room = 1.0 - double(n) * m;
            for (double& s : shares)
                s = excess > 0 ? m + (s - m) * room / excess : 1.0 / double(n);
        } else {
            *largest = std::max(left, 0.0);
        }
    }
    QList<double> bounds{0.0};
    double sum = 0;
    for (double s : shares) {
        sum += s;
        bounds.append(std::min(sum, 1.0));
    }
    return bounds;
}

// Trims a slice so that neighbours show a gap: a fifth of its span, at most 0.005 of a turn, half
// at each end. A slice from 0 to 0.1 is drawn from 0.0025 to 0.0975. Very thin slices keep a
// length of 0.0008, and spans up to 0.0001 are not drawn.
std::optional<Band> band(double from, double to)
{
    const double span = to - from;
    if (!(span > 0.0001))
        return std::nullopt;
    const double half = std::min(0.2 * span, 0.005) / 2;
    const double start = from + half;
    return Band{start, std::max(start + 0.0008, to - half)};
}

std::optional<QString> hit(QPointF pointer, QPointF centre, double radius, const QList<double>& bounds,
                           const QList<DonutSlice>& slices)
{
    const double dx = pointer.x() - centre.x();
    const double dy = pointer.y() - centre.y();
    const double d = std::hypot(dx, dy);
    if (!(d >= 0.62 * radius && d <= radius))
        return std::nullopt;
    // Swapping the arguments and negating y puts zero at the top and runs clockwise on a y-down
    // screen. Straight right is a turn of 0.25; straight left gives -0.25, which wraps to 0.75.
    const double angle = std::atan2(dx, -dy);
    double turn = angle / (2 * std::numbers::pi);
    if (angle < 0)
        turn += 1;
    // Each range includes its start but not its end, so a shared boundary belongs to one slice and
    // an empty slice is never hit. The untrimmed bounds are used, so the gaps between bands
    // respond too.
    for (qsizetype i = 0; i < slices.size() && i + 1 < bounds.size(); ++i)
        if (bounds[i] <= turn && turn < bounds[i + 1])
            return slices[i].id;
    return std::nullopt;
}

// Without this case a small but real share would round to zero percent.
QString shareText(double share)
{
    if (share > 0 && share < 0.005)
        return QStringLiteral("<") + ChartFormat::wholePercent(0.01);
    return ChartFormat::wholePercent(share);
}

// Shares come from the values, not from the widened offsets, so a slice raised to the minimum is
// still read out with its own percentage.
QString spokenShares(const QList<DonutSlice>& slices)
{
    double total = 0;
    for (const DonutSlice& s : slices)
        total += s.value;
    QStringList parts;
    for (const DonutSlice& s : slices)
        parts.append(s.label + QLatin1Char(' ') + ChartFormat::percent(total > 0 ? s.value / total : 0.0));
    return parts.join(QStringLiteral(", "));
}

} // namespace DonutGeometry

// Built from colour and label, so two segments that agree in both share an id, and a change of
// tint changes it.
QString MeterSegment::id() const { return QString::number(tint.hex) + QLatin1Char('-') + label; }

namespace MeterGeometry {

double gap(double height) { return height >= 10 ? 2 : 1; }

QList<double> edges(const QList<MeterSegment>& segments, double width, double fraction)
{
    const double used = width * std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
    QList<double> out{0.0};
    double x = 0;
    for (const MeterSegment& s : segments) {
        x += used * std::clamp(std::isnan(s.fraction) ? 0.0 : s.fraction, 0.0, 1.0);
        out.append(x);
    }
    return out;
}

std::optional<QString> block(double x, const QList<double>& edges, const QList<MeterSegment>& segments)
{
    // Edges from a different segment list would be read out of range or name the wrong block, so a
    // length mismatch gives no hit.
    if (edges.size() != segments.size() + 1)
        return std::nullopt;
    for (qsizetype i = 0; i < segments.size(); ++i)
        if (edges[i] <= x && x < edges[i + 1])
            return segments[i].id();
    return std::nullopt;
}

ChartTooltipContent readout(const MeterSegment& segment, qint64 total)
{
    ChartTooltipContent c;
    c.title = segment.label;
    c.value = ByteFormat::string(segment.bytes);
    if (total >= 1)
        c.detail = QCoreApplication::translate("StorageMeter", "%1 of the disk")
                       .arg(ChartFormat::percent(double(segment.bytes) / double(total)));
    c.rows.append({QCoreApplication::translate("StorageMeter", "Exactly"), exactBytes(segment.bytes), std::nullopt});
    return c;
}

} // namespace MeterGeometry

QString exactBytes(qint64 bytes)
{
    return QCoreApplication::translate("ChartFormat", "%1 bytes").arg(QLocale().toString(bytes));
}

namespace RollingFigures {

// Only the letters are compared, so 1.2 GB to 3.4 GB rolls while 900 MB to 1 GB does not.
bool rolls(const QString& from, const QString& to)
{
    auto letters = [](const QString& s) {
        QString out;
        for (const QChar c : s)
            if (c.isLetter())
                out.append(c);
        return out;
    };
    return letters(from) == letters(to);
}

} // namespace RollingFigures

// Seed 10 gives 8.3 and 0.55. The first figure lies between 6.5 and 8.75, the second between 0 and
// 4.4, and the pairs repeat every 18 seeds; a seed and its negative share one pair.
GlintTiming GlintTiming::forSeed(qint64 seed)
{
    // The magnitude as unsigned: the smallest Int64 has no positive counterpart.
    const quint64 s = seed < 0 ? quint64(0) - quint64(seed) : quint64(seed);
    return {6.5 + 0.45 * double(s % 6), 0.55 * double(s % 9)};
}

qint64 GlintTiming::seedForFraction(double fraction)
{
    const double v = fraction * 977.0;
    if (!std::isfinite(v))
        return 0;
    // The limits lie inside the Int64 range, because converting a larger double would be
    // undefined.
    return qint64(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

double GlintTiming::phaseAt(double seconds) const
{
    const double e = seconds - startWait - delay;
    if (!(e > 0) || !(duration > 0))
        return 0;
    return std::fmod(e, duration) / duration;
}

// Seconds until the next crossing can be seen: the remaining wait before the first cycle, 0 during
// a crossing, otherwise the rest of the cycle. With a duration of 8 and 10 seconds elapsed since
// the first start, that rest is 6. Infinity means there is nothing to wait for.
double GlintTiming::untilCrossing(double seconds) const
{
    if (!(duration > 0) || !std::isfinite(seconds))
        return std::numeric_limits<double>::infinity();
    const double e = seconds - startWait - delay;
    if (!(e > 0))
        return -e;
    const double into = std::fmod(e, duration);
    return crossing(into / duration) ? 0 : duration - into;
}

qint64 GlintTiming::cycle(double seconds) const
{
    const double e = seconds - startWait - delay;
    if (!(e > 0) || !(duration > 0))
        return 0;
    return qint64(std::min(std::floor(e / duration), 9.0e18));
}

// Before the first cycle this is the first start, since cycle returns 0 there.
double GlintTiming::cycleStart(double seconds) const
{
    return startWait + delay + double(cycle(seconds)) * duration;
}

namespace PulsePhases {

// Wraps negative values upwards, so -0.25 becomes 0.75; dot needs this because its position lag
// can exceed the elapsed part.
double frac(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double f = v - std::trunc(v);
    return f < 0 ? f + 1 : f;
}

// Points further right lag by up to 0.35 of a cycle, which makes the pulse travel across the
// width. A cycle lasts 1 / 0.3, about 3.3 seconds, and the two phases stay half a cycle apart.
std::array<double, 2> dot(double seconds, double x, double width)
{
    const double b = 0.3 * seconds - 0.35 * (width > 1 ? x / width : x);
    return {frac(b), frac(b + 0.5)};
}

std::array<double, 2> bead(double seconds, bool motion)
{
    if (!motion)
        return {0.3, 0.7};
    return {frac(0.75 * seconds), frac(0.75 * seconds + 0.5)};
}

} // namespace PulsePhases

// Compares only the widths of the viewports, so panning never counts as a swap. A drawn width of
// 100 swaps at 140 but not at 125; for widths up to 1 the threshold is a fixed 0.3.
bool SwapMemory::swaps(const LineViewport& drawn, const LineViewport& next)
{
    const double d = drawn.xHigh - drawn.xLow;
    const double n = next.xHigh - next.xLow;
    return d <= 1 ? std::fabs(n - d) > 0.3 : std::fabs(n - d) > 0.3 * d;
}

// A large change of span freezes the drawn layout as the outgoing one, and every call returns it
// until settle. Targets arriving meanwhile only replace the latest, so intermediate ones are never
// drawn. With motion off no new swap starts, but one already under way still waits for settle.
SwapMemory::Drawn SwapMemory::layoutFor(const LineLayout& target, std::optional<double> reference, bool motion)
{
    m_latest = {target, reference};
    if (!m_outgoing.layout && motion && m_drawn.layout && swaps(m_drawn.layout->viewport, target.viewport))
        m_outgoing = m_drawn;
    if (!m_outgoing.layout) {
        m_drawn = m_latest;
        return m_drawn;
    }
    return m_outgoing;
}

// Jumps to the latest target, not the one that began the swap, and makes it the base for the next
// comparison.
void SwapMemory::settle()
{
    m_outgoing = {};
    m_drawn = m_latest;
}

} // namespace qm
