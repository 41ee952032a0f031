#include "Theme/ShadowPlate.h"

#include "Core/Appearance/ShadowBlur.h"
#include "Core/Appearance/SurfacePath.h"

#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace qm {

ShadowPlate::ShadowPlate(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &ShadowPlate::plateChanged, this, &ShadowPlate::restale);
}

void ShadowPlate::restale()
{
    m_stale = true;
    update();
}

void ShadowPlate::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        restale();
}

void ShadowPlate::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        restale();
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

QImage ShadowPlate::render(double scale) const
{
    if (m_color.alpha() == 0 || width() <= 2 * m_margin || height() <= 2 * m_margin)
        return {};
    const QRectF shapeRect(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
    const QPainterPath shape = SurfacePath::make(shapeRect, m_radius, m_continuous);
    return ShadowBlur::render(QSize(int(std::ceil(width())), int(std::ceil(height()))), scale, shape, m_color, m_blur,
                              QPointF(0, m_offsetY), m_outsideOnly);
}

QSGNode* ShadowPlate::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    if (!m_stale && old)
        return old;
    m_stale = false;
    delete old;   // with the texture it owns
    const QImage shadow = window() ? render(window()->effectiveDevicePixelRatio()) : QImage();
    if (shadow.isNull())
        return nullptr;
    QSGImageNode* node = window()->createImageNode();
    node->setTexture(window()->createTextureFromImage(shadow));
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setRect(QRectF(QPointF(0, 0), shadow.deviceIndependentSize()));
    return node;
}

} // namespace qm
