/*
 * Builds polylines for the traces and cords around a picture, and turns polylines into painter
 * paths with rounded corners. Points are laid out as fractions of the box, so the drawing scales
 * with the picture, and are then held back at the left and lower bounds. rounded() accepts any of
 * these routes, and pointAlong() finds a position on a finished path. cordCard() takes a cord's
 * end and uses cordMeasures() and reachFade() to decide whether a card fits there. All functions
 * work from their arguments alone.
 */
#include "ArtRoutes.h"

#include <algorithm>
#include <cmath>

namespace qm::ArtRoutes {

QString treeKindName(TreeKind kind)
{
    switch (kind) {
    case TreeKind::growth: return QStringLiteral("growth");
    case TreeKind::projects: return QStringLiteral("projects");
    case TreeKind::largest: return QStringLiteral("largest");
    }
    return {};
}

std::optional<TreeKind> treeKindNamed(const QString& name)
{
    // Goes through treeKindName(), so the spelling lives in one place; a new kind must be added to
    // this list or its name will not be found.
    for (TreeKind k : {TreeKind::growth, TreeKind::projects, TreeKind::largest})
        if (treeKindName(k) == name)
            return k;
    return std::nullopt;
}

// Port is the starting height as a share of the box's height. Each leg goes left by a share of the
// width and then turns down, or up when negative; run is the last stretch to the left.
QList<Lane> lanes(TreeKind kind)
{
    switch (kind) {
    case TreeKind::growth:
        return {{0.32, {{0.1, -0.14}}, 0.95}, {0.5, {{0.16, -0.12}, {0.22, 0.22}}, 1.0}, {0.72, {{0.12, 0.1}, {0.4, 0.06}}, 0.7}};
    case TreeKind::projects:
        return {{0.22, {{0.14, 0.1}}, 0.8}, {0.46, {{0.26, 0.14}}, 1.0}, {0.7, {{0.12, 0.06}, {0.3, 0.06}}, 0.7}};
    case TreeKind::largest:
        return {{0.2, {{0.1, 0.12}}, 0.45}, {0.5, {{0.2, 0.16}}, 0.55}, {0.8, {{0.1, 0.08}, {0.24, 0.1}}, 0.35}};
    }
    return {};
}

QList<Polyline> treeRoutes(TreeKind kind, const QRectF& box, double minX)
{
    const double w = box.width(), h = box.height();
    QList<Polyline> routes;
    for (const Lane& lane : lanes(kind)) {
        double x = box.left() - 2, y = box.top() + lane.port * h;
        // With a 100 x 100 box at left 300, top 0, the first growth lane starts at (298, 32), goes
        // to (288, 32), rises to (288, 18) and runs out to (193, 18).
        Polyline line{{x, y}};
        for (const auto& [left, turn] : lane.legs) {
            // A lane that has reached minX stays there, so its later legs only move vertically and
            // may repeat a point, which rounded() copes with.
            x = std::max(minX, x - w * left);
            line.append({x, y});
            y += h * turn;
            line.append({x, y});
        }
        x = std::max(minX, x - w * lane.run);
        line.append({x, y});
        routes.append(line);
    }
    const QPointF foot(box.center().x(), box.bottom() + 2);
    routes.append({foot, {foot.x(), foot.y() + 0.03 * h}, {std::max(minX, foot.x() - 0.95 * w), foot.y() + 0.03 * h}});
    return routes;
}

QPainterPath rounded(const Polyline& points, double radius)
{
    QPainterPath path;
    if (points.size() < 2)
        return path;
    path.moveTo(points.first());
    for (int i = 1; i + 1 < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i], c = points[i + 1];
        const double m = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double n = std::hypot(c.x() - b.x(), c.y() - b.y());
        // Taking at most half of each neighbouring segment keeps two successive curves from
        // overlapping: segments of 10 and 30 with radius 14 give r = 5.
        const double r = std::min({radius, m / 2, n / 2});
        // Repeated points make m or n zero and so r zero; the sharp branch then avoids a division
        // by zero.
        if (r > 0.5) {
            path.lineTo(b - (b - a) / m * r);
            path.quadTo(b, b + (c - b) / n * r);
        } else {
            path.lineTo(b);
        }
    }
    path.lineTo(points.last());
    return path;
}

QPointF pointAlong(const QPainterPath& path, double fraction, QPointF fallback)
{
    if (path.isEmpty() || !(path.length() > 0))
        return fallback;
    // Qt's percent does not advance evenly with length once a path has curves, so the length is
    // converted through percentAtLength().
    return path.pointAtPercent(path.percentAtLength(path.length() * std::clamp(fraction, 0.0, 1.0)));
}

TreeMeasures treeMeasures(const QRectF& box, double reachScale)
{
    TreeMeasures m;
    m.unit = std::max(0.085 * box.width(), 12.0);
    // Builds on the unit after its floor: a box 200 wide gives unit 17 and corner radius 25.5, a
    // box 100 wide gives 12 and 18.
    m.cornerRadius = std::max(1.5 * m.unit, 14.0);
    m.reach = reachScale * box.width() * 2.3;
    return m;
}

QList<Polyline> cords(const QSizeF& size, const QRectF& box)
{
    const double W = box.width();
    // The lowest y for the bends and ends below. On a short canvas several points collapse onto
    // this line instead of leaving the drawing.
    const double B = size.height() - 18;
    const double y0 = box.bottom() + 2;
    const double drop = std::max(0.32 * W, 30.0);
    const double ya = std::min(y0 + drop, B);
    const double mid = box.center().x();
    const double x1 = std::max(mid, 24.0);
    const double k = box.center().y() + 0.12 * W;
    const double left0 = std::max(mid - 0.8 * W, 24.0);
    const double e = box.left() - 2;
    const double l1 = std::max(e - 0.4 * W, 24.0), l2 = std::max(e - 1.2 * W, 24.0);
    return {
        {{mid, y0}, {x1, ya}, {left0, ya}, {left0, std::min(y0 + drop + W, B)}},
        {{x1, ya}, {x1, std::min(y0 + drop + 0.85 * W, B)}},
        {{e, k}, {l1, std::min(k, B)}, {l1, std::min(k + 0.45 * W, B)}, {l2, std::min(k + 0.45 * W, B)}, {l2, std::min(k + 1.05 * W, B)}},
    };
}

CordMeasures cordMeasures(const QRectF& box)
{
    const double W = box.width();
    // The card's width is half the box's, held between 54 and 110: a box 160 wide gives a card of
    // 80 x 49.6 and a reach of 336.
    const double g = std::min(std::max(0.5 * W, 54.0), 110.0);
    return {std::max(0.32 * W, 16.0), 2.1 * W, QSizeF(g, 0.62 * g)};
}

double reachFade(QPointF point, QPointF centre, double reach)
{
    if (!(reach > 0))
        return 0;
    const double d = std::hypot(point.x() - centre.x(), point.y() - centre.y()) / reach;
    return d < 1 ? (1 - d) * (1 - d) : 0;
}

std::optional<QRectF> cordCard(const QSizeF& size, const QRectF& box, QPointF end, const QList<QRectF>& clear)
{
    const CordMeasures m = cordMeasures(box);
    // The card hangs from the cord, its top edge centred on the end point.
    const QRectF card(end.x() - m.card.width() / 2, end.y(), m.card.width(), m.card.height());
    const QRectF inset = QRectF(QPointF(0, 0), size).adjusted(6, 6, -6, -6);
    if (!inset.contains(card))
        return std::nullopt;
    for (const QRectF& c : clear)
        if (c.adjusted(-8, -8, 8, 8).intersects(card))
            return std::nullopt;
    // The fade is taken at the card's centre, not at the cord's end. It falls to 0.005 at about
    // 0.93 of the reach, so with a reach of 336 a card more than about 312 away is dropped.
    if (!(reachFade(card.center(), box.center(), m.reach) > 0.005))
        return std::nullopt;
    return card;
}

} // namespace qm::ArtRoutes
