#pragma once

// The line work around a card picture: the picture tree's traces (three lanes that step left from
// the picture's box plus a foot trace), the duplicates pair's three cords with their end cards, and
// the rounding of a polyline's corners. Pure geometry; any thread. Degenerate boxes give degenerate
// but finite routes; nothing loops.

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace qm::ArtRoutes {

enum class TreeKind { growth, projects, largest };
QString treeKindName(TreeKind kind);
std::optional<TreeKind> treeKindNamed(const QString& name);

struct Lane {
    double port = 0;
    QList<QPair<double, double>> legs; // (left, turn) in box widths and heights
    double run = 0;
};
QList<Lane> lanes(TreeKind kind);

using Polyline = QList<QPointF>;
// The three lanes in order, then the foot trace; no trace reaches left of `minX`.
QList<Polyline> treeRoutes(TreeKind kind, const QRectF& box, double minX = 28);

// A polyline with corners rounded by up to `radius` (half the shorter neighbouring segment at most;
// a corner whose rounding would be 0.5 or less stays sharp). Fewer than two points: empty.
QPainterPath rounded(const Polyline& points, double radius);
// The end point of `path` trimmed to `fraction` of its length; `fallback` for an empty path.
QPointF pointAlong(const QPainterPath& path, double fraction, QPointF fallback);

struct TreeMeasures {
    double unit = 0, cornerRadius = 0, reach = 0;
};
TreeMeasures treeMeasures(const QRectF& box, double reachScale);

// The cords of the duplicates pair in a canvas of `size`: cord 0 drops from the box's foot and turns
// left, cord 1 branches down from it, cord 2 leaves the left edge and steps down and left. No cord
// reaches left of x 24 or below the canvas height less 18.
QList<Polyline> cords(const QSizeF& size, const QRectF& box);
struct CordMeasures {
    double cornerRadius = 0, reach = 0;
    QSizeF card;
};
CordMeasures cordMeasures(const QRectF& box);
// The end card of a cord ending at `end`, or nothing when it leaves the canvas inset by 6, meets a
// clearance rectangle grown by 8, or lies beyond the reach from the box centre.
std::optional<QRectF> cordCard(const QSizeF& size, const QRectF& box, QPointF end, const QList<QRectF>& clear);
// (1 - d)^2 for d = distance / reach below 1, else 0.
double reachFade(QPointF point, QPointF centre, double reach);

} // namespace qm::ArtRoutes
