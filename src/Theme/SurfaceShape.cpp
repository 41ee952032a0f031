/*
 * Paints a rounded shape in layers, each over the last: fill, inner shadow, brightening, then
 * edge. Setters pass through assign, which emits shapeChanged only when a value differs, and the
 * constructor ties that signal to update(). sharedLook names the values the picture depends on,
 * while stretch tells the base class which directions may be stretched and how much of each end
 * must stay as painted.
 */
#include "Theme/SurfaceShape.h"

#include "Core/Appearance/SurfacePath.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Pairs each colour with a position from 0 to 1. Three colours fall at 0, 0.5 and 1; with the
// single location 0.2 the first moves to 0.2 and the others keep their even places.
QGradientStops stopsOf(const QVariantList& colours, const QVariantList& locations)
{
    QGradientStops stops;
    const qsizetype n = colours.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A single colour is placed at 0 directly, since n - 1 would divide by zero.
        double at = n == 1 ? 0.0 : double(i) / double(n - 1);
        if (i < locations.size())
            at = locations[i].toDouble();
        stops.append({std::clamp(at, 0.0, 1.0), colours[i].value<QColor>()});
    }
    if (n == 1)
        stops.append({1.0, colours[0].value<QColor>()});
    return stops;
}

// Whether a list of colours paints one colour (empty: none).
bool plain(const QVariantList& colours)
{
    return std::all_of(colours.cbegin(), colours.cend(), [&](const QVariant& c) { return c == colours.first(); });
}

} // namespace

SurfaceShape::SurfaceShape(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
    connect(this, &SurfaceShape::shapeChanged, this, [this] { update(); });
}

template <typename T> void SurfaceShape::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT shapeChanged();
}

void SurfaceShape::setRadius(double v) { assign(m_radius, v); }
void SurfaceShape::setContinuous(bool v) { assign(m_continuous, v); }
void SurfaceShape::setColor(const QColor& v) { assign(m_color, v); }
void SurfaceShape::setFill(const QVariantList& v) { assign(m_fill, v); }
void SurfaceShape::setFillLocations(const QVariantList& v) { assign(m_fillLocations, v); }
void SurfaceShape::setDirection(Direction v) { assign(m_direction, v); }
void SurfaceShape::setInnerShadow(bool v) { assign(m_innerShadow, v); }
void SurfaceShape::setBorderWidth(double v) { assign(m_borderWidth, v); }
void SurfaceShape::setBorderColor(const QColor& v) { assign(m_borderColor, v); }
void SurfaceShape::setBorderFill(const QVariantList& v) { assign(m_borderFill, v); }
void SurfaceShape::setBorderFillEnd(double v) { assign(m_borderFillEnd, v); }
void SurfaceShape::setBrightness(double v) { assign(m_brightness, v); }

QString SurfaceShape::sharedLook() const
{
    // A new field that changes what paint draws must be added here too, or shapes that differ in
    // it would show the same picture.
    return lookOf({m_radius, m_continuous, m_color, m_fill, m_fillLocations, int(m_direction), m_innerShadow, m_borderWidth,
                   m_borderColor, m_borderFill, m_borderFillEnd, m_brightness});
}

PaintedImageItem::Stretch SurfaceShape::stretch() const
{
    // Columns are alike between the corners unless the fill changes from left to right; rows unless
    // the fill or the edge changes from top to bottom.
    const bool plainFill = plain(m_fill);
    Stretch how;
    // A diagonal fill of differing colours sets neither direction, so such a shape is painted at
    // full size.
    if (plainFill || m_direction == Vertical)
        how.along |= Qt::Horizontal;
    // The border gradient runs from top to bottom, so it rules out stretching the rows but not the
    // columns.
    if ((plainFill || m_direction == Horizontal) && plain(m_borderFill))
        how.along |= Qt::Vertical;
    // A continuous corner eases in over 1.28 radii of each edge (a circular one over one), its
    // antialiased edge a pixel further; the inner shadow reaches 2.4 points below the top.
    const double corner = m_radius < 0 ? std::min(width(), height()) / 2 : m_radius * (m_continuous ? 1.28 : 1);
    // For a circular radius of 10 and a border of 1 this is 12.5 + 1 + 2 = 15.5, rounded up to 16;
    // with the inner shadow the top and bottom ends become 19.
    const double end = std::ceil(corner * 1.25 + m_borderWidth + 2);
    const double shadow = m_innerShadow ? 3 : 0;
    how.ends = QMarginsF(end, end + shadow, end, end + shadow);
    return how;
}

void SurfaceShape::paint(QPainter* painter)
{
    // paintSize() rather than size(), because a stretched picture is painted on a smaller area
    // than the item covers.
    const QRectF bounds(QPointF(0, 0), paintSize());
    if (bounds.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = SurfacePath::make(bounds, m_radius, m_continuous);

    // Fill.
    if (!m_fill.isEmpty()) {
        QPointF from(0, 0), to(0, bounds.height());
        switch (m_direction) {
        case Vertical: break;
        case Horizontal: to = {bounds.width(), 0}; break;
        case Diagonal: to = {bounds.width(), bounds.height()}; break;
        case AntiDiagonal: from = {bounds.width(), 0}; to = {0, bounds.height()}; break;
        }
        QLinearGradient gradient(from, to);
        gradient.setStops(stopsOf(m_fill, m_fillLocations));
        painter->fillPath(shape, gradient);
    } else if (m_color.alpha() > 0) {
        painter->fillPath(shape, m_color);
    }

    // Inner shadow: black at 0.18, blur 2, one point down, drawn inside the shape along its top.
    if (m_innerShadow) {
        painter->save();
        // Keeps the antialiased edges of the rings from spilling outside the shape.
        painter->setClipPath(shape);
        for (int i = 0; i < 3; ++i) {
            // Each ring is the shape minus a copy whose top is lowered by 1, 1.7 and 2.4 points.
            // Their opacities of 0.18, 0.09 and 0.06 overlap at the top edge and thin out below
            // it, which stands in for a blur.
            QPainterPath ring = shape - SurfacePath::make(bounds.adjusted(0, 1.0 + i * 0.7, 0, 0), m_radius, m_continuous);
            painter->fillPath(ring, QColor::fromRgbF(0, 0, 0, 0.18f / float(i + 1)));
        }
        painter->restore();
    }

    if (m_brightness > 0) {
        painter->save();
        // Plus raises alpha by b as well, so a translucent fill also becomes more opaque. The
        // restore below brings back normal blending before the edge is drawn.
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
        const float b = float(std::min(m_brightness, 1.0));
        painter->fillPath(shape, QColor::fromRgbF(1, 1, 1, b)); // adds b to each channel
        painter->restore();
    }

    // Edge, inside the shape.
    if (m_borderWidth > 0 && (m_borderColor.alpha() > 0 || !m_borderFill.isEmpty())) {
        // A stroke is centred on its path, so the path moves in by half the width to keep the
        // outer side on the bounds: a border of 2 on a radius of 10 follows a path inset by 1 with
        // radius 9. A negative radius is passed on unchanged, as it marks a capsule.
        const double inset = m_borderWidth / 2.0;
        const QPainterPath edge = SurfacePath::make(bounds.adjusted(inset, inset, -inset, -inset),
                                                    m_radius < 0 ? m_radius : std::max(0.0, m_radius - inset),
                                                    m_continuous);
        QPen pen;
        pen.setWidthF(m_borderWidth);
        if (!m_borderFill.isEmpty()) {
            // With a height of 40 and an end of 0.5 the gradient finishes at 20, and the last
            // colour carries on below. The floor of 0.01 keeps the gradient line from shrinking to
            // no length.
            QLinearGradient gradient(QPointF(0, 0), QPointF(0, bounds.height() * std::max(0.01, m_borderFillEnd)));
            gradient.setStops(stopsOf(m_borderFill, {}));
            pen.setBrush(gradient);
        } else {
            pen.setColor(m_borderColor);
        }
        painter->strokePath(edge, pen);
    }
}

} // namespace qm

#include "moc_SurfaceShape.cpp"
