#include "Theme/ShadowPlate.h"

#include "Core/Appearance/ShadowBlur.h"
#include "Core/Appearance/SurfacePath.h"
#include "Theme/SharedPictures.h"

#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace qm {

namespace {

// Blurs from this radius on (points) are drawn at half the resolution.
constexpr double kHalfResolutionBlur = 8;

} // namespace

ShadowPlate::ShadowPlate(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &ShadowPlate::plateChanged, this, &ShadowPlate::restale);
}

ShadowPlate::~ShadowPlate()
{
    SharedPictures::shared().letGo(m_sharedKey);
}

QString ShadowPlate::look(double scale) const
{
    return QStringLiteral("shadow|%1|%2|%3|%4|%5|%6|%7|%8x%9")
        .arg(m_radius)
        .arg(int(m_continuous))
        .arg(m_color.name(QColor::HexArgb))
        .arg(m_blur)
        .arg(m_offsetY)
        .arg(m_margin)
        .arg(int(m_outsideOnly))
        .arg(width())
        .arg(height())
        + QLatin1Char('@') + QString::number(scale);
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
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange || change == ItemVisibleHasChanged)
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
    if (!window() || !isVisible()) {
        SharedPictures::shared().letGo(m_sharedKey);
        m_stale = true;   // shown again, it is made again
        return nullptr;
    }
    // Plates of one size and look (the dashboard's cards) share one picture. A wide blur has no
    // detail a pixel of half the size would show: its picture is made at half the resolution and
    // scaled up on screen. A shadow cut out of its shape keeps the full resolution for the cut.
    double scale = window()->effectiveDevicePixelRatio();
    if (!m_outsideOnly && m_blur >= kHalfResolutionBlur)
        scale /= 2;
    const QString key = look(scale);
    const QImage shadow = SharedPictures::shared().hold(m_sharedKey, key, [&] { return render(scale); });
    if (shadow.isNull())
        return nullptr;
    QSGImageNode* node = window()->createImageNode();
    node->setTexture(window()->createTextureFromImage(shadow));
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setRect(QRectF(0, 0, std::ceil(width()), std::ceil(height())));   // the picture's logical size
    return node;
}

} // namespace qm
