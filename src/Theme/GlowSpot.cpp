/*
 * Paints a radial gradient over the item's rectangle and repaints when the colour changes.
 */
#include "Theme/GlowSpot.h"

#include <QPainter>
#include <QRadialGradient>

namespace qm {

GlowSpot::GlowSpot(QQuickItem* parent)
    : PaintedImageItem(parent)
{
}

void GlowSpot::setColor(const QColor& colour)
{
    if (m_color == colour)
        return;
    m_color = colour;
    update();
    Q_EMIT colorChanged();
}

void GlowSpot::paint(QPainter* painter)
{
    if (m_color.alpha() == 0)
        return;
    const QRectF bounds(0, 0, width(), height());
    // Half the shorter side: a 100 by 60 item gets a radius of 30.
    QRadialGradient light(bounds.center(), std::min(bounds.width(), bounds.height()) / 2);
    QColor clear = m_color;
    // Only the alpha differs between the stops, so the hue holds as the light fades.
    clear.setAlpha(0);
    light.setColorAt(0, m_color);
    light.setColorAt(1, clear);
    painter->fillRect(bounds, light);
}

} // namespace qm

#include "moc_GlowSpot.cpp"
