#pragma once

// The dashboard's sixteen pieces on a twelve-column grid: each piece's key and symbol, the tile that
// places it (span, height step, allowed spans), the designed arrangement, and the stored layout (one
// "id|span|height" text per tile in "QVR.settings.dashLayout"). Reading fills in what the stored list
// lacks from the design; `reorder` finds where a carried tile goes for a pointer; `store` writes an
// edited order back without losing the saved places of absent cards. Pure functions, any thread;
// texts that do not parse yield no tile, never an error.

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

enum class TileHeight { compact = 0, regular = 1, tall = 2 };

struct TileSize {
    int span = 4;
    TileHeight height = TileHeight::regular;
    bool operator==(const TileSize&) const = default;
};

struct GridTile {
    QString id;
    TileSize size;
    QList<int> allowedSpans;
    bool operator==(const GridTile&) const = default;
};

struct GridReorder {
    int destination = 0;
    std::optional<QList<GridTile>> order;
};

class GridDesign {
public:
    static const QString heroKey;
    // The sixteen keys in designed order.
    static QStringList designedKeys();
    // The pieces among `keys`, each once, in designed order (what a grid of shown cards lists).
    static QStringList designedOrder(const QStringList& keys);
    static QString symbol(const QString& key);
    static bool isPiece(const QString& key);
    static QList<int> allowedSpans(const QString& key);
    static QList<GridTile> defaultTiles(const QSet<QString>& visible);
    static QList<GridTile> tiles(const QStringList& stored, const QSet<QString>& visible);
    static std::optional<GridReorder> reorder(const QList<GridTile>& tiles, const QString& moving, QPointF hand,
                                              double width, double gap, bool clampsToGrid);
    static QStringList store(const QList<GridTile>& tiles, const QSet<QString>& keeping, const QStringList& previous);
    static QString text(const GridTile& tile);
};

} // namespace qm
