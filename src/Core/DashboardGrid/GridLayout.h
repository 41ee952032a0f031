#pragma once

// Packs an ordered list of tiles into rows of a twelve-column grid at a given width: a minimum span
// by width, first-fit rows (a later small tile may move up into a gap), widening by allowed spans
// from the row's last tile back, else stretching the last tile, so every row spans twelve columns.
// Every tile of a row is as tall as its tallest; where every tile has a row of its own (under 640
// points) a tall tile takes the regular height. Pure, any thread; no width or no tiles packs nothing.

#include "Core/DashboardGrid/GridDesign.h"

#include <QRectF>

#include <array>

namespace qm {

struct GridPlacement {
    QString id;
    QRectF frame;
    int row = 0;
    int span = 0;
    int column = 0;
    bool stretched = false;
    bool operator==(const GridPlacement&) const = default;
};

class GridLayout {
public:
    using Heights = std::array<double, 3>; // compact, regular, tall
    static constexpr Heights mainHeights{250, 400, 660};
    static constexpr double gap = 16;

    static int minimumSpan(double width);
    static QList<GridPlacement> pack(const QList<GridTile>& tiles, double width, double gap = GridLayout::gap,
                                     const Heights& heights = mainHeights);
    static double height(const QList<GridPlacement>& placements);
};

} // namespace qm
