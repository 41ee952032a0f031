/*
 * Fills rows from a shrinking pending list and turns each finished row into placements. Each pass
 * of pack's outer loop picks the tiles, uses up the free columns, then takes the row's height and
 * writes the frames; the order matters because the frames need the final spans.
 */
#include "Core/DashboardGrid/GridLayout.h"

#include <algorithm>

namespace qm {

int GridLayout::minimumSpan(double width)
{
    if (width < 640)
        return 12;
    if (width < 900)
        return 6;
    if (width < 1180)
        return 4;
    return 3;
}

QList<GridPlacement> GridLayout::pack(const QList<GridTile>& tiles, double width, double gap, const Heights& heights)
{
    // The negated test also turns away a NaN width.
    if (!(width > 0) || tiles.isEmpty())
        return {};
    struct Working {
        const GridTile* tile;
        int span;
        bool stretched = false;
    };
    const int least = minimumSpan(width);
    QList<Working> pending;
    for (const GridTile& tile : tiles)
        pending.append(Working{&tile, std::min(std::max(tile.size.span, least), 12)});

    QList<GridPlacement> out;
    const double pitch = gap + (width - 11 * gap) / 12;
    double y = 0;
    int rowIndex = 0;
    while (!pending.isEmpty()) {
        QList<Working> row;
        int free = 12;
        // No span exceeds 12, so the first pending tile fits an empty row: each pass removes at
        // least one tile, and row.last() below has a tile to stretch.
        for (auto it = pending.begin(); it != pending.end() && free > 0;) {
            if (it->span <= free) {
                free -= it->span;
                row.append(*it);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        // Each pass widens one tile to the first listed span that fits, then starts again from the
        // last tile. Spans 4 and 4 leave 4 free; a last tile allowing 4, 6 and 8 goes to 6, then
        // 8, and the row is full.
        while (free > 0) {
            bool widened = false;
            for (int k = int(row.size()) - 1; k >= 0 && !widened; --k) {
                for (const int allowed : row[k].tile->allowedSpans) {
                    if (allowed > row[k].span && allowed - row[k].span <= free) {
                        free -= allowed - row[k].span;
                        row[k].span = allowed;
                        widened = true;
                        break;
                    }
                }
            }
            if (!widened) {
                row.last().span += free;
                row.last().stretched = true;
                free = 0;
            }
        }
        // A tall tile is tall to hold its content in a narrow column; where every tile has the whole
        // width to itself its content lies side by side, and the tall height only left an empty area
        // under it.
        const int tallest = least == 12 ? 1 : 2;
        double rowHeight = 0;
        for (const Working& w : row)
            rowHeight = std::max(rowHeight, heights[std::clamp(int(w.tile->size.height), 0, tallest)]);
        int column = 0;
        for (int k = 0; k < row.size(); ++k) {
            const Working& w = row.at(k);
            const double x = pitch * column;
            // The last frame ends at the width itself, so rounding in the pitch leaves no sliver
            // at the right edge.
            const double end = k == row.size() - 1 ? width : pitch * (column + w.span) - gap;
            out.append(GridPlacement{w.tile->id, QRectF(x, y, end - x, rowHeight), rowIndex, w.span, column, w.stretched});
            column += w.span;
        }
        y += rowHeight + gap;
        ++rowIndex;
    }
    return out;
}

double GridLayout::height(const QList<GridPlacement>& placements)
{
    double bottom = 0;
    for (const GridPlacement& placement : placements)
        bottom = std::max(bottom, placement.frame.bottom());
    return bottom;
}

} // namespace qm
