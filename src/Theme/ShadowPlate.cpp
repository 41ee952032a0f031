#include "Theme/ShadowPlate.h"

#include "Core/Appearance/ShadowBlur.h"
#include "Core/Appearance/SurfacePath.h"

#include <QPainter>
#include <QQuickWindow>

namespace qm {

ShadowPlate::ShadowPlate(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &ShadowPlate::plateChanged, this, [this] { update(); });
}

template <typename T> void ShadowPlate::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT plateChanged();
}

void ShadowPlate::setRadius(double v) { assign(m_radius, v); }
void ShadowPlate::setContinuous(bool v) { assign(m_continuous, v); }
void ShadowPlate::setShadowColor(const QColor& v) { assign(m_color, v); }
void ShadowPlate::setBlur(double v) { assign(m_blur, v); }
void ShadowPlate::setOffsetY(double v) { assign(m_offsetY, v); }
void ShadowPlate::setMargin(double v) { assign(m_margin, v); }
void ShadowPlate::setOutsideOnly(bool v) { assign(m_outsideOnly, v); }

void ShadowPlate::paint(QPainter* painter)
{
    if (m_color.alpha() == 0 || width() <= 2 * m_margin || height() <= 2 * m_margin)
        return;
    const QRectF shapeRect(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
    const QPainterPath shape = SurfacePath::make(shapeRect, m_radius, m_continuous);
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage shadow = ShadowBlur::render(QSize(int(std::ceil(width())), int(std::ceil(height()))), scale, shape,
                                             m_color, m_blur, QPointF(0, m_offsetY), m_outsideOnly);
    painter->drawImage(QPointF(0, 0), shadow);
}

} // namespace qm
