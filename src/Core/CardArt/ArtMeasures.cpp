/*
 * Turns sizes, counts and canvas dimensions into the positions, lengths and strengths that the
 * card art is drawn with. The functions keep no state and work only from their arguments, so they
 * can be called in any order. Empty or unusable input mostly gives zero or an empty plan, and many
 * results are held within fixed limits.
 */
#include "ArtMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::ArtMeasures {

double unit(double v)
{
    // Only NaN differs from itself. It is caught first because clamp would pass it through.
    if (!(v == v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

double freshShare(const QList<QPair<AgeBucket, qint64>>& buckets, qint64 total)
{
    if (total < 1)
        return 0;
    // Added up as doubles, so large byte counts cannot overflow. With 30 bytes today, 20 earlier
    // this week and a total of 200 the share is 0.25.
    double sum = 0;
    for (const auto& [bucket, bytes] : buckets)
        if (bucket == AgeBucket::today || bucket == AgeBucket::earlierThisWeek)
            sum += double(bytes);
    const double share = sum / double(total);
    return share < 0 ? 0 : std::min(share, 1.0);
}

QList<AgeBeam> ageBeams(const QList<double>& bytes)
{
    QList<AgeBeam> beams;
    if (bytes.isEmpty())
        return beams;
    double largest = 0;
    for (double b : bytes)
        if (std::isfinite(b))
            largest = std::max(largest, b);
    if (!(largest > 0))
        return beams;
    // Counts the skipped entries too, so each beam keeps the slot of its index. For 100, 0, 25 the
    // beams have indexes 0 and 2, at 0.51 and 0.87; the last has r = 0.5 and so 0.29 and 0.675.
    const double n = double(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        const double b = bytes[i];
        if (!(b > 0) || !std::isfinite(b))
            continue;
        const double r = std::sqrt(b / largest);
        beams.append({i, 0.42 + 0.54 * (i + 0.5) / n, 0.12 + 0.34 * r, 0.35 + 0.65 * r});
    }
    return beams;
}

QRectF beamLabelPill(double canvasWidth, double centreX, double top, const QSizeF& textSize)
{
    const double pw = textSize.width() + 16;
    const double ph = textSize.height() + 8;
    // The right limit is applied last and wins on a narrow canvas; it leaves 4 units beside the
    // pill. On a canvas 300 wide, text 60 wide centred at 290 gives x = 220 and a right edge at
    // 296.
    const double px = std::min(canvasWidth - textSize.width() - 20, std::max(centreX - pw / 2, 4.0));
    const double py = std::max(top - 30 - textSize.height(), 2.0);
    return {px, py, pw, ph};
}

GridPlan cornerGrid(double width, double reach)
{
    GridPlan plan;
    if (!std::isfinite(width) || !std::isfinite(reach) || reach <= 0)
        return plan;
    plan.span = reach + 4;
    // Lines run 13 apart from the right edge leftwards and from the top down; the cap of 512
    // bounds the lists for a huge reach. Width 100 and reach 30 give columns 100, 87, 74 and rows
    // 0, 13, 26, with dots at the four crossings of every second line.
    for (double x = width; x > width - plan.span && plan.columns.size() < 512; x -= 13)
        plan.columns.append(x);
    for (double y = 0; y < plan.span && plan.rows.size() < 512; y += 13)
        plan.rows.append(y);
    for (int i = 0; i < plan.columns.size(); i += 2)
        for (int j = 0; j < plan.rows.size(); j += 2)
            plan.dots.append({plan.columns[i], plan.rows[j]});
    return plan;
}

int discSegments(double litShare)
{
    if (!(litShare > 0))
        return 0;
    const double q = std::min(litShare, 1.0);
    const double sweep = 360.0 * q;
    // One segment per 6 degrees, but at least 6 for any lit share: 0.5 gives 30, 1 gives 60 and
    // 0.01 gives 6.
    return std::max(int(std::floor(sweep / 6)), 6);
}

double orbPitch(int count, double diameter, double width)
{
    if (count < 2)
        return diameter;
    // Spreads the orbs over the width, within 0.6 to 1.45 diameters. For diameter 40 and width
    // 200, 5 orbs are 40 apart; 11 would need 16 but get 24, so they overlap and the row runs past
    // the width.
    return std::min(std::max(0.6 * diameter, (width - diameter) / (count - 1)), 1.45 * diameter);
}

double orbStrength(int index, int count, double strength)
{
    const double s = unit(strength);
    if (count <= 1)
        return s;
    // Rises evenly from 35% at the first orb to full strength at the last; the middle one of five
    // gets 67.5%.
    return s * (0.35 + 0.65 * double(index) / double(count - 1));
}

double horizonHeightAt(double x, double width, double horizonY, double radius)
{
    if (!std::isfinite(radius))
        return horizonY;
    const double cx = width / 2;
    const double cy = horizonY + radius;
    // The upper edge of a circle whose top is at the middle of the width. Width 200, horizon 50
    // and radius 100 put the centre at (100, 150), so x = 40 gives 70. Beyond the circle the root
    // is held at 0 and the height stays at the centre's.
    return cy - std::sqrt(std::max(radius * radius - (x - cx) * (x - cx), 0.0));
}

QList<QPointF> horizonRim(double width, double horizonY, double radius)
{
    QList<QPointF> rim;
    rim.reserve(65);
    for (int i = 0; i <= 64; ++i) {
        // The 65 points run from -2 to width + 2, so the rim's ends lie just outside the canvas.
        const double x = (width + 4) * i / 64.0 - 2;
        rim.append({x, horizonHeightAt(x, width, horizonY, radius)});
    }
    return rim;
}

QList<TimelineDay> timeline(const QList<QPair<qint64, qint64>>& days, int window, double width)
{
    QList<TimelineDay> out;
    const int n = int(days.size());
    if (n == 0)
        return out;
    const double step = width / n;
    qint64 maxFiles = std::numeric_limits<qint64>::min();
    qint64 maxBytes = std::numeric_limits<qint64>::min();
    for (const auto& [files, bytes] : days) {
        maxFiles = std::max(maxFiles, files);
        maxBytes = std::max(maxBytes, bytes);
    }
    const int highlighted = std::max(window, 1);
    for (int i = 0; i < n; ++i) {
        const auto [files, bytes] = days[i];
        TimelineDay day;
        day.x = step * (i + 0.5);
        // The window covers the last days of the list: with 30 days and a window of 7, indexes 23
        // to 29.
        day.inWindow = i >= n - highlighted;
        // At least one file here also means maxFiles is at least 1, so the division is sound. Bars
        // reach 22 for the busiest day and 13 for a quarter of its files; days without files keep
        // the defaults.
        if (files >= 1) {
            day.barHeight = 4 + 18 * std::sqrt(double(files) / double(maxFiles));
            double r = 0;
            if (maxBytes >= 1) {
                r = double(bytes) / double(maxBytes);
                day.brightness = r < 0 ? 0.3 : 0.3 + 0.7 * std::min(r, 1.0);
            } else {
                day.brightness = 0.3;
            }
            // The test on bytes keeps a negative ratio out of the square root. Beads range from 4
            // to 9.
            day.beadRadius = bytes >= 1 && maxBytes >= 1 ? 4 + 5 * std::sqrt(r) : 4;
        }
        out.append(day);
    }
    return out;
}

} // namespace qm::ArtMeasures
