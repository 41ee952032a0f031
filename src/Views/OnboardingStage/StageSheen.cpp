/*
 * Paints a light over a rounded rectangle in two layers, a filled glow and a stroked rim, both
 * radiating from one centre worked out from the hover point. The setters ignore an equal value,
 * and otherwise store it, ask for a repaint and emit the one signal the three properties share.
 * Painting derives colours, centre and shapes afresh from those fields.
 */
#include "StageSheen.h"

#include "Core/OnboardingStage/StageMotion.h"
#include "Core/OnboardingStage/StageRamp.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace qm {

StageSheen::StageSheen(QQuickItem* parent)
    : PaintedImageItem(parent)
{
}

void StageSheen::setHover(const QPointF& v)
{
    if (v == m_hover)
        return;
    m_hover = v;
    update();
    Q_EMIT sheenChanged();
}

void StageSheen::setRadius(double v)
{
    if (v == m_radius)
        return;
    m_radius = v;
    update();
    Q_EMIT sheenChanged();
}

void StageSheen::setRamp(const QVariantList& v)
{
    if (v == m_ramp)
        return;
    m_ramp = v;
    update();
    Q_EMIT sheenChanged();
}

void StageSheen::paint(QPainter* painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    QList<QColor> colours;
    for (const QVariant& v : m_ramp)
        colours.append(v.value<QColor>());
    const StageRamp ramp = StageRamp::of(colours);
    const QPointF unit = StageMotion::sheenCentre(m_hover, box.size());
    const QPointF centre(unit.x() * std::max(box.width(), 1.0), unit.y() * std::max(box.height(), 1.0));
    painter->setRenderHint(QPainter::Antialiasing);
    // The radius is capped at half the shorter side: a 100 by 20 box with radius 16 is drawn with
    // 10, giving round ends.
    const double r = std::min({m_radius, box.width() / 2, box.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    QRadialGradient light(centre, 230);
    light.setColorAt(0, ramp.at(4, 0.2));
    light.setColorAt(0.5, ramp.at(3, 0.06));
    light.setColorAt(1, ramp.at(3, 0));
    painter->fillPath(shape, light);
    QRadialGradient rim(centre, 170);
    rim.setColorAt(0, ramp.at(6, 0.95));
    rim.setColorAt(1, ramp.at(4, 0));
    QPainterPath edge;
    // The inset is half the 1.2 pen width, so the stroke's outer side meets the box's edge instead
    // of being cut off there.
    edge.addRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), std::max(0.0, r - 0.6), std::max(0.0, r - 0.6));
    painter->strokePath(edge, QPen(QBrush(rim), 1.2));
}

} // namespace qm

#include "moc_StageSheen.cpp"
