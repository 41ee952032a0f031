/*
 * Paints a rounded plate in layers: fill, outer rings, border, then the top light, so later
 * strokes lie over earlier ones. The setters go through one helper that schedules a repaint and
 * notifies, and paint() derives its outlines from a single rectangle inside the margin.
 */
#include "StagePlate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qm {

namespace {

QPainterPath stagePlateShape(const QRectF& r, double radius)
{
    // The corner never exceeds half the shorter side: on a 200 x 40 plate, a negative radius gives
    // 20 and a radius of 30 is cut to 20.
    const double corner = radius < 0 ? std::min(r.width(), r.height()) / 2 : std::min({radius, r.width() / 2, r.height() / 2});
    QPainterPath path;
    path.addRoundedRect(r, corner, corner);
    return path;
}

} // namespace

StagePlate::StagePlate(QQuickItem* parent)
    : PaintedImageItem(parent)
{
}

// An equal value returns early, so a binding that re-evaluates to the same result costs no
// repaint.
template <typename T> void StagePlate::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    update();
    Q_EMIT plateChanged();
}

void StagePlate::setRadius(double v) { assign(m_radius, v); }
void StagePlate::setMargin(double v) { assign(m_margin, v); }
void StagePlate::setFill(const QVariantList& v) { assign(m_fill, v); }
void StagePlate::setBorderColor(const QColor& v) { assign(m_borderColor, v); }
void StagePlate::setBorderWidth(double v) { assign(m_borderWidth, v); }
void StagePlate::setTopLight(bool v) { assign(m_topLight, v); }
void StagePlate::setRings(const QVariantList& v) { assign(m_rings, v); }

void StagePlate::paint(QPainter* painter)
{
    // The margin comes off both sides: a width of 100 with margin 12 leaves 76. If nothing is
    // left, nothing is painted.
    const QRectF plate = QRectF(0, 0, width(), height()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
    if (plate.width() <= 0 || plate.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const double radius = m_radius;
    // A ring of width 4 around radius 10 gets radius 14, which keeps the band even at the corners.
    // A capsule passes -1 on so its corner follows the new size.
    const auto grown = [&](double by) {
        return stagePlateShape(plate.adjusted(-by, -by, by, by), radius < 0 ? -1 : radius + by);
    };

    if (!m_fill.isEmpty()) {
        QLinearGradient g(plate.topLeft(), plate.bottomLeft());
        const int n = m_fill.size();
        // Three colours land at 0, 0.5 and 1. A single one is placed at 0, as the division would
        // be by zero.
        for (int i = 0; i < n; ++i)
            g.setColorAt(n == 1 ? 0 : double(i) / (n - 1), m_fill[i].value<QColor>());
        painter->fillPath(stagePlateShape(plate, radius), g);
    }
    // Rings: each the band from the edge to its width outside, so it never covers the plate.
    const QPainterPath inside = stagePlateShape(plate, radius);
    for (const QVariant& ring : m_rings) {
        const QVariantMap r = ring.toMap();
        const double w = r.value(QStringLiteral("width")).toDouble();
        const QColor c = r.value(QStringLiteral("color")).value<QColor>();
        if (w <= 0 || c.alpha() == 0)
            continue;
        // Bands all start at the plate's edge, so widths 2 and 6 overlap in the first 2 points and
        // translucent colours build up there.
        painter->fillPath(grown(w).subtracted(inside), c);
    }
    if (m_borderColor.alpha() > 0 && m_borderWidth > 0) {
        // A stroke is centred on its path, so moving the path in by half the width keeps the
        // border inside: width 2 covers 0 to 2 points from the edge.
        const double half = m_borderWidth / 2;
        QPen pen(m_borderColor, m_borderWidth);
        painter->strokePath(grown(-half), pen);
    }
    if (m_topLight) {
        // Below the middle the gradient stays clear, so the lower outline adds nothing.
        QLinearGradient light(plate.topLeft(), QPointF(plate.left(), plate.center().y()));
        light.setColorAt(0, QColor(255, 255, 255, 31));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        painter->strokePath(grown(-0.5), QPen(QBrush(light), 1));
    }
}

} // namespace qm

#include "moc_StagePlate.cpp"
