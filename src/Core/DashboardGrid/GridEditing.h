#pragma once

// The arithmetic of editing the grid in place, apart from any view so it can be checked alone:
// where a dragged corner snaps a tile's span and height, how fast the page scrolls when a carried
// tile nears an edge of the visible area (the top zone wins where the two overlap), where one
// scroll step lands, how the carried tile's speed and tilt follow the pointer per tick, and how a
// tile wobbles in edit mode. Pure.

#include "Core/DashboardGrid/GridDesign.h"

#include <QPointF>
#include <QString>

namespace qm {

class GridEditing {
public:
    static constexpr double edgeZone = 80;
    static constexpr double edgeStep = 14;
    static constexpr double tickSeconds = 0.016;
    static constexpr double reorderThrottle = 0.26;
    static constexpr double reorderDwell = 0.16;

    // The tile's size for a corner at `corner` when its frame's top-left was `origin`.
    static TileSize resized(const GridTile& tile, QPointF corner, QPointF origin, double width);
    // The signed step: negative scrolls up. `pointerY` is in the scroll view, `height` its height and
    // `topInset` the part a bar covers at its top.
    static double edgeSpeed(double pointerY, double height, double topInset);
    // The content position after a step, clamped to -topInset...max(content - view, 0); none when it
    // would move by 0.01 pt or less.
    static std::optional<double> scrolled(double contentY, double step, double contentHeight, double viewHeight,
                                          double topInset);

    struct Motion {
        double speed = 0;   // points per second, smoothed
        double tilt = 0;    // degrees
    };
    // One tick of `dt` seconds in which the pointer moved `dx` points; the tilt is written only when
    // it changes by more than 0.005 degree.
    static Motion tick(Motion m, double dx, double dt);

    // The wobble of a tile in edit mode: its own offset in the cycle, from its key (the same on every
    // run), and, for a phase 0 ... 1 of the cycle, the turn (degrees) and breathing scale about its
    // centre that move its corners about `corner` points whatever its size. A corner of 0 is still.
    struct Wobble {
        double degrees = 0;
        double scale = 1;
    };
    static double wobbleBeat(const QString& key);
    static Wobble wobble(double phase, double beat, double corner, double width, double height);
    static constexpr double wobbleCorner = 2.6;
    static constexpr int wobbleCycleMs = 300;
};

} // namespace qm
