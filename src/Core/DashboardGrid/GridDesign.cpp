/*
 * Defines the dashboard's pieces and turns stored layout texts into grid tiles and back. One table
 * gives each piece its place, size and symbol, and the lookups and defaults are read from it.
 * Tiles are kept as an ordered list; GridLayout decides where they land, so reorder must pack the
 * list to learn what lies under the hand. On the way back, store can retain earlier entries for
 * pieces that are not among the tiles.
 */
#include "Core/DashboardGrid/GridDesign.h"

#include "Core/DashboardGrid/GridLayout.h"
#include "Core/Settings/DashboardCardMigration.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

struct GridDesignEntry {
    const char* id;
    int span;
    TileHeight height;
    const char* symbol;
};

// Designed order; the symbols are the lists' (jump menu, palette).
constexpr GridDesignEntry kGridDesignTable[] = {
    {"reclaimable", 4, TileHeight::tall, "arrow.up.trash"},
    {"growth", 8, TileHeight::tall, "chart.xyaxis.line"},
    {"hero", 4, TileHeight::tall, "internaldrive"},
    {"largestFiles", 4, TileHeight::tall, "arrow.up.doc"},
    {"activity", 4, TileHeight::tall, "chart.bar"},
    {"breakdown", 12, TileHeight::regular, "chart.pie"},
    {"hourly", 4, TileHeight::compact, "clock.badge"},
    {"insights", 8, TileHeight::compact, "lightbulb"},
    {"treemap", 6, TileHeight::tall, "square.split.2x2"},
    {"age", 3, TileHeight::tall, "hourglass"},
    {"versions", 3, TileHeight::tall, "square.stack.3d.up"},
    {"health", 8, TileHeight::regular, "eye"},
    {"duplicates", 4, TileHeight::regular, "square.on.square"},
    {"growingFastest", 7, TileHeight::tall, "arrow.up.right.circle"},
    {"projects", 5, TileHeight::tall, "hammer"},
    {"fileTypes", 12, TileHeight::regular, "doc.text"},
};

GridTile gridDesignTile(const GridDesignEntry& entry)
{
    const QString id = QString::fromLatin1(entry.id);
    return GridTile{id, TileSize{entry.span, entry.height}, GridDesign::allowedSpans(id)};
}

QList<GridPlacement> gridDesignPackAt(const QList<GridTile>& tiles, double width, double gap)
{
    // The starting layout and every trial order in reorder are packed through this one call, so
    // their frames can be compared with the same point.
    return GridLayout::pack(tiles, width, gap);
}

} // namespace

const QString GridDesign::heroKey = QStringLiteral("hero");

QStringList GridDesign::designedKeys()
{
    QStringList keys;
    for (const auto& entry : kGridDesignTable)
        keys.append(QString::fromLatin1(entry.id));
    return keys;
}

QStringList GridDesign::designedOrder(const QStringList& keys)
{
    QStringList out;
    // Walks the table rather than the keys, so the result has the designed order, drops unknown
    // keys and lists a repeated key once.
    for (const auto& entry : kGridDesignTable)
        if (const QString key = QString::fromLatin1(entry.id); keys.contains(key))
            out.append(key);
    return out;
}

QString GridDesign::symbol(const QString& key)
{
    for (const auto& entry : kGridDesignTable)
        if (key == QLatin1String(entry.id))
            return QString::fromLatin1(entry.symbol);
    return {};
}

bool GridDesign::isPiece(const QString& key)
{
    return designedKeys().contains(key);
}

QList<int> GridDesign::allowedSpans(const QString& key)
{
    // The hero and "reclaimable" go no narrower than 4 columns and "growth" no narrower than 6.
    // The table's own spans need not be listed here: "growingFastest" starts at 7 and "projects"
    // at 5.
    if (key == QLatin1String("hero") || key == QLatin1String("reclaimable"))
        return {4, 6, 8, 12};
    if (key == QLatin1String("growth"))
        return {6, 8, 12};
    return {3, 4, 6, 8, 12};
}

QList<GridTile> GridDesign::defaultTiles(const QSet<QString>& visible)
{
    QList<GridTile> out;
    for (const auto& entry : kGridDesignTable)
        if (visible.contains(QString::fromLatin1(entry.id)))
            out.append(gridDesignTile(entry));
    return out;
}

QList<GridTile> GridDesign::tiles(const QStringList& stored, const QSet<QString>& visible)
{
    QSet<QString> seen;
    QList<GridTile> out;
    // The same parser the settings load uses: empty parts are kept, so "hero||6|1" has four parts.
    for (const QString& text : DashboardCardMigration::normaliseLayout(stored)) {
        const auto entry = DashboardCardMigration::parseLayoutEntry(text);
        // Skips unreadable, hidden and repeated entries; of two entries for one piece the first
        // wins. A skipped piece that is visible and not yet seen comes back below with its default
        // size.
        if (!entry || entry->id.isEmpty() || !visible.contains(entry->id) || seen.contains(entry->id))
            continue;
        seen.insert(entry->id);
        // Clamped while still 64 bits wide, so a huge stored number becomes 12 instead of being
        // cut by the cast. Spans inside the range but outside allowedSpans, such as 7, are kept.
        const int span = int(std::clamp<qint64>(entry->span, 3, 12));
        out.append(GridTile{entry->id, TileSize{span, TileHeight(entry->height)}, allowedSpans(entry->id)});
    }
    for (const GridTile& tile : defaultTiles(visible)) {
        if (seen.contains(tile.id))
            continue;
        // Visible pieces without a stored entry are added in designed order, except that
        // "reclaimable" goes to the front. Stored growth and hero with "reclaimable" and "age"
        // missing become reclaimable, growth, hero, age.
        if (tile.id == QLatin1String("reclaimable"))
            out.prepend(tile);
        else
            out.append(tile);
    }
    return out;
}

std::optional<GridReorder> GridDesign::reorder(const QList<GridTile>& tiles, const QString& moving, QPointF hand,
                                               double width, double gap, bool clampsToGrid)
{
    const auto found = std::find_if(tiles.begin(), tiles.end(), [&](const GridTile& t) { return t.id == moving; });
    if (found == tiles.end())
        return std::nullopt;
    const int i = int(found - tiles.begin());
    const QList<GridPlacement> placed = gridDesignPackAt(tiles, width, gap);
    QPointF p = hand;
    if (clampsToGrid) {
        // std::clamp needs its upper bound to be no less than the lower one, hence the guard
        // against a negative width.
        p.setX(std::clamp(p.x(), 0.0, std::max(width, 0.0)));
        p.setY(std::clamp(p.y(), 0.0, GridLayout::height(placed)));
    }
    QMap<int, QList<GridPlacement>> rows;
    // The carried tile is left out, so it can be neither the nearest row nor the anchor of its own
    // move. If it is the only tile there is nothing to reorder.
    for (const GridPlacement& placement : placed)
        if (placement.id != moving)
            rows[placement.row].append(placement);
    if (rows.isEmpty())
        return std::nullopt;

    int nearest = -1;
    double best = 0;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        double top = it->first().frame.top(), bottom = it->first().frame.bottom();
        for (const GridPlacement& placement : *it) {
            top = std::min(top, placement.frame.top());
            bottom = std::max(bottom, placement.frame.bottom());
        }
        // A point within a row's vertical extent has distance 0, otherwise the distance to the
        // closer edge counts. Rows are visited in ascending order and the comparison is strict, so
        // the earlier row wins a tie.
        const double distance = (p.y() >= top && p.y() <= bottom) ? 0 : std::min(std::abs(p.y() - top), std::abs(p.y() - bottom));
        if (nearest < 0 || distance < best) {
            nearest = it.key();
            best = distance;
        }
    }
    QList<GridPlacement> row = rows.value(nearest);
    std::sort(row.begin(), row.end(), [](const GridPlacement& a, const GridPlacement& b) { return a.column < b.column; });
    const GridPlacement* anchor = nullptr;
    bool before = true;
    // The anchor is the first tile whose centre lies right of the hand, and the carried tile goes
    // before it. With no such tile it goes after the row's last one. The pointer refers into the
    // local row, which must not change from here on.
    for (const GridPlacement& placement : row)
        if (placement.frame.center().x() > p.x()) {
            anchor = &placement;
            break;
        }
    if (!anchor) {
        anchor = &row.last();
        before = false;
    }
    int j = 0;
    for (int k = 0; k < tiles.size(); ++k)
        if (tiles.at(k).id == anchor->id)
            j = k;
    int target = before ? j : j + 1;
    // Taking the tile out shifts all later ones down by one. Moving A before D in A B C D gives j
    // = 3 and target 2, hence B C A D.
    if (i < target)
        target -= 1;
    if (target == i)
        return std::nullopt;

    // Packing may put the carried tile somewhere other than under the hand, so the target and then
    // its neighbours after and before are tried. An order is accepted when the tile's frame,
    // widened by the gap on each side, contains the point.
    for (const int candidate : {target, target + 1, target - 1}) {
        if (candidate < 0 || candidate >= tiles.size() || candidate == i)
            continue;
        QList<GridTile> order = tiles;
        const GridTile carried = order.takeAt(i);
        order.insert(candidate, carried);
        for (const GridPlacement& placement : gridDesignPackAt(order, width, gap))
            if (placement.id == moving && placement.frame.adjusted(-gap, -gap, gap, gap).contains(p))
                return GridReorder{target, order};
    }
    // No trial order brought the tile under the hand, so the target index is returned without an
    // order.
    return GridReorder{target, std::nullopt};
}

QString GridDesign::text(const GridTile& tile)
{
    // The height is written as its enum number, which tiles casts back, so renumbering TileHeight
    // would change the meaning of stored layouts.
    return tile.id + QLatin1Char('|') + QString::number(tile.size.span) + QLatin1Char('|')
           + QString::number(int(tile.size.height));
}

QStringList GridDesign::store(const QList<GridTile>& tiles, const QSet<QString>& keeping, const QStringList& previous)
{
    QStringList out;
    QSet<QString> ids;
    for (const GridTile& tile : tiles) {
        out.append(text(tile));
        ids.insert(tile.id);
    }
    if (keeping.isEmpty())
        return out;
    for (int k = 0; k < previous.size(); ++k) {
        const auto entry = DashboardCardMigration::parseLayoutEntry(previous.at(k));
        if (!entry || entry->id.isEmpty())
            continue;
        // An earlier entry goes back unchanged at its old index, or at the end if the list is now
        // shorter. With previous a, b, c, tiles c, a and b to keep, the result is c, b, a.
        if (keeping.contains(entry->id) && !ids.contains(entry->id))
            out.insert(std::min<qsizetype>(k, out.size()), previous.at(k));
    }
    return out;
}

} // namespace qm
