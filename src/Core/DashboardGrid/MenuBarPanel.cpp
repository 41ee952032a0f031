/*
 * Sets the panel's tile sizes and order, and turns a drag into a new order. The tiles from
 * gridTiles go to pack, whose placements carryOver searches; the list it returns leaves out the
 * hero and can go back to gridTiles as `order`.
 */
#include "Core/DashboardGrid/MenuBarPanel.h"

#include <algorithm>

namespace qm::MenuBarPanel {

QList<GridTile> gridTiles(const QStringList& layout, const QSet<QString>& visible, const QStringList& order,
                          const QSet<QString>& opened, bool arranging)
{
    QList<GridTile> designed = GridDesign::tiles(layout, visible);
    QList<GridTile> out;
    QList<GridTile> cards;
    for (const GridTile& tile : designed) {
        // The hero is tested first, so its id in `opened` has no effect; while arranging, opened
        // cards are compact too.
        if (tile.id == GridDesign::heroKey)
            out.append({tile.id, {12, TileHeight::regular}, {12}});
        else if (opened.contains(tile.id) && !arranging)
            cards.append({tile.id, {12, TileHeight::tall}, {12}});
        else
            cards.append({tile.id, {4, TileHeight::compact}, {4}});
    }
    if (!order.isEmpty()) {
        // An id listed twice counts at its first place; unlisted ids follow, in layout order.
        const auto rank = [&](const GridTile& t) {
            const qsizetype at = order.indexOf(t.id);
            return at < 0 ? order.size() : at;
        };
        std::stable_sort(cards.begin(), cards.end(), [&](const GridTile& a, const GridTile& b) { return rank(a) < rank(b); });
    }
    out.append(cards);
    return out;
}

QList<GridPlacement> pack(const QList<GridTile>& tiles)
{
    return GridLayout::pack(tiles, gridWidth, gap, heights);
}

double drawnWidth(const GridPlacement& placement, bool wide)
{
    return wide ? placement.frame.width() : std::min(placement.frame.width(), compactWidth);
}

std::optional<QStringList> carryOver(const QList<GridPlacement>& placements, const QString& id, QPointF point)
{
    const auto hit = std::find_if(placements.begin(), placements.end(), [&](const GridPlacement& p) {
        // The carried tile's own slot is no target, so a pointer still over it changes nothing.
        return p.id != id && p.id != GridDesign::heroKey && p.frame.contains(point);
    });
    if (hit == placements.end())
        return std::nullopt;
    QStringList order;
    for (const GridPlacement& p : placements)
        if (p.id != GridDesign::heroKey)
            order.append(p.id);
    const qsizetype j = order.indexOf(id), k = order.indexOf(hit->id);
    if (j < 0 || j == k)
        return std::nullopt;
    // Moving shifts the tiles between: a, b, c, d with a carried over c becomes b, c, a, d.
    order.move(j, k);
    return order;
}

double edgeSpeed(double y, double height)
{
    // The step grows evenly towards the edge and stops at 14 beyond it: y = 45 gives -14 * 45 / 90
    // = -7.
    if (y < edgeZone)
        return -edgeTopSpeed * std::min((edgeZone - y) / edgeZone, 1.0);
    if (y > height - edgeZone)
        return edgeTopSpeed * std::min((y - (height - edgeZone)) / edgeZone, 1.0);
    return 0;
}

} // namespace qm::MenuBarPanel
