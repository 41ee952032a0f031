/*
 * Draws the blurred shadow of a rounded shape that sits inside the item by the margin. The setters
 * go through assign, which emits plateChanged only for a real change, and the constructor ties
 * that signal to update(), so the base class asks for a new picture. sharedLook and resolution
 * tell the base class which picture fits and how finely paint draws it.
 */
#include "Theme/ShadowPlate.h"

#include "Core/Appearance/ShadowBlur.h"
#include "Core/Appearance/SurfacePath.h"

#include <QPainter>

#include <cmath>

namespace qm {

namespace {

// Blurs from this radius on (points) are drawn at half the resolution.
constexpr double kHalfResolutionBlur = 8;

} // namespace

ShadowPlate::ShadowPlate(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    connect(this, &ShadowPlate::plateChanged, this, [this] { update(); });
}

QString ShadowPlate::sharedLook() const
{
    // Lists each field that paint or resolution reads; one left out would let plates that differ
    // in it share a picture.
    return lookOf({m_radius, m_continuous, m_color, m_blur, m_offsetY, m_margin, m_outsideOnly});
}

double ShadowPlate::resolution() const
{
    return !m_outsideOnly && m_blur >= kHalfResolutionBlur ? 0.5 : 1.0;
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
    // A margin of 10 in an item 20 wide leaves a shape of no width, so nothing is drawn.
    if (m_color.alpha() == 0 || width() <= 2 * m_margin || height() <= 2 * m_margin)
        return;
    const QRectF shapeRect(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
    const QPainterPath shape = SurfacePath::make(shapeRect, m_radius, m_continuous);
    // Blurred at the painter's own pixels, so that the picture lands on them one to one.
    const double scale = painter->transform().m11();
    // Rounded up to whole points, and drawn below at that same size, so 100.4 becomes 101 without
    // squeezing the shadow.
    const QSize logical(int(std::ceil(width())), int(std::ceil(height())));
    const QImage shadow = ShadowBlur::render(logical, scale, shape, m_color, m_blur, QPointF(0, m_offsetY), m_outsideOnly);
    painter->drawImage(QRectF(QPointF(0, 0), QSizeF(logical)), shadow);
}

} // namespace qm

#include "moc_ShadowPlate.cpp"
