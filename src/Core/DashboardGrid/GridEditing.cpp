/*
 * Turns pointer positions and elapsed time into sizes, scroll steps and angles for tiles being
 * edited. No call keeps state: tick takes the previous Motion and returns the next, so the caller
 * must carry it between ticks. The step from edgeSpeed suits scrolled, which limits it to the
 * content.
 */
#include "Core/DashboardGrid/GridEditing.h"

#include "Core/DashboardGrid/GridLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

TileSize GridEditing::resized(const GridTile& tile, QPointF corner, QPointF origin, double width)
{
    TileSize size = tile.size;
    const QList<int>& allowed = tile.allowedSpans;
    if (allowed.isEmpty()) {
        size.span = 3;
    } else if (allowed.size() == 1) {
        size.span = allowed.first();
    } else {
        // Inverts the packing's width formula: n columns are n pitches less one gap, so adding a
        // gap and dividing by the pitch gives n. At width 1136 the pitch is 96, and a corner 368
        // right of the origin gives 384 / 96 = 4 columns.
        const double columns = (std::max(corner.x() - origin.x(), 0.0) + 16) / ((width - 176) / 12 + 16);
        int best = allowed.first();
        for (int span : allowed)
            if (std::abs(span - columns) < std::abs(best - columns))
                best = span;
        size.span = best;
    }
    const double h = std::max(corner.y() - origin.y(), 0.0);
    const auto& heights = GridLayout::mainHeights;
    // Ties keep the lower step: 325 is as far from 250 as from 400 and stays compact.
    TileHeight step = std::abs(heights[1] - h) < std::abs(heights[0] - h) ? TileHeight::regular : TileHeight::compact;
    if (std::abs(heights[2] - h) < std::abs(heights[int(step)] - h))
        step = TileHeight::tall;
    size.height = step;
    return size;
}

double GridEditing::edgeSpeed(double pointerY, double height, double topInset)
{
    const double d = pointerY - topInset;
    if (d < edgeZone)
        return -edgeStep * std::min((edgeZone - std::max(d, 0.0)) / edgeZone, 1.0);
    const double bottomStart = height - topInset - edgeZone;
    if (d > bottomStart)
        return edgeStep * std::min((d - bottomStart) / edgeZone, 1.0);
    return 0;
}

std::optional<double> GridEditing::scrolled(double contentY, double step, double contentHeight, double viewHeight,
                                            double topInset)
{
    const double limit = std::max(contentHeight - viewHeight, 0.0);
    const double target = std::min(std::max(contentY + step, -topInset), limit);
    if (std::abs(target - contentY) <= 0.01)
        return std::nullopt;
    return target;
}

GridEditing::Motion GridEditing::tick(Motion m, double dx, double dt)
{
    dt = std::max(dt, 0.001);
    // Both gains stop at 1, so a late tick lands on its target instead of overshooting it.
    m.speed += (dx / dt - m.speed) * std::min(9 * dt, 1.0);
    const double target = std::clamp(m.speed / 1400, -1.0, 1.0) * 2.6;
    const double next = m.tilt + std::min(12 * dt, 1.0) * (target - m.tilt);
    if (std::abs(next - m.tilt) > 0.005)
        m.tilt = next;
    return m;
}

double GridEditing::wobbleBeat(const QString& key)
{
    int h = 7;
    for (const char b : key.toUtf8())
        h = (h * 31 + int(static_cast<unsigned char>(b))) % 997;
    return double(h) / 997;
}

GridEditing::Wobble GridEditing::wobble(double phase, double beat, double corner, double width, double height)
{
    if (corner <= 0 || width <= 0 || height <= 0)
        return {};
    // The turn times half the diagonal is the distance a corner moves, so a larger tile turns
    // less: 2.6 points at 260 is 0.01 radian.
    double a = corner / std::max(std::hypot(width, height) / 2, 1.0); // radians
    if (beat >= 0.5)
        a = -a;
    const double t = phase + beat;
    return {std::sin(2 * std::numbers::pi * t) * a * 180 / std::numbers::pi, 1 + 0.004 * std::cos(4 * std::numbers::pi * t)};
}

} // namespace qm
