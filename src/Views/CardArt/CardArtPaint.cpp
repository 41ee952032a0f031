/*
 * Shared building blocks for painting the cards: colours from light tones, gradients from stop
 * lists, simple paths, a glowing bead and painting through a mask. Strengths given to the colour
 * helpers pass through unit(), so callers may hand in values outside 0 to 1.
 */
#include "CardArtPaint.h"

#include "TilePainting.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace qm::CardArtPaint {

double unit(double v)
{
    // NaN is the one value unequal to itself, and clamp would let it through.
    if (!(v == v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

QColor tone(const DashboardLight& l, const LightTone& t, double a)
{
    return l.paint(t.at(unit(a)));
}

QColor own(const DashboardLight& l, const LightTone& t)
{
    return l.paint(t);
}

QColor plain(quint32 hex, double a)
{
    // The top byte is forced to opaque and then replaced by the given alpha, so hex counts as red,
    // green and blue alone.
    QColor c = QColor::fromRgb(QRgb(0xFF000000u | hex));
    c.setAlphaF(float(unit(a)));
    return c;
}

QColor white(double a)
{
    return plain(0xFFFFFF, a);
}

QColor black(double a)
{
    return plain(0x000000, a);
}

QRadialGradient radial(QPointF centre, double radius, Stops stops, double startRadius)
{
    // The radius stays above zero for empty shapes, and the centre is also the focal point, which
    // keeps the rings concentric.
    QRadialGradient g(centre, std::max(radius, 0.01), centre, std::max(startRadius, 0.0));
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    return g;
}

QLinearGradient linear(QPointF from, QPointF to, Stops stops)
{
    QLinearGradient g(from, to);
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    return g;
}

QLinearGradient even(QPointF from, QPointF to, std::initializer_list<QColor> colours)
{
    QLinearGradient g(from, to);
    const int n = int(colours.size());
    int i = 0;
    // Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour sits at 0, which
    // avoids dividing by zero.
    for (const QColor& c : colours)
        g.setColorAt(n > 1 ? double(i++) / (n - 1) : 0.0, c);
    return g;
}

void bead(QPainter& p, const DashboardLight& l, QPointF centre, double size, double a)
{
    // The solid style uses a flat disc whose alpha ignores a; otherwise a halo fades outward. For
    // size 10 the radii are 9 and 16, with the core of radius 5 painted on top.
    if (l.solid) {
        p.fillPath(circle(centre, 0.9 * size), tone(l, l.halo, 0.8 * l.halo.alpha));
    } else {
        const double r = 1.6 * size;
        p.fillPath(circle(centre, r), radial(centre, r, {{0, tone(l, l.halo, a * l.halo.alpha)},
                                                          {0.45, tone(l, l.atmosphere, 0.15 * a)},
                                                          {1, tone(l, l.atmosphere, 0)}}));
    }
    const double c = size / 2;
    p.fillPath(circle(centre, c), radial(centre, c, {{0, tone(l, l.core, a)}, {0.6, tone(l, l.lit, 0.6 * a)}, {1, tone(l, l.lit, 0)}}));
}

void masked(QPainter& p, const QSizeF& size, const std::function<void(QPainter&)>& body,
            const std::function<void(QPainter&)>& mask)
{
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Rounded up so a partly covered edge pixel is kept. An empty size returns before either
    // callback runs.
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    if (pixels.isEmpty())
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QImage cover(pixels, QImage::Format_ARGB32_Premultiplied);
    cover.setDevicePixelRatio(dpr);
    cover.fill(Qt::transparent);
    {
        // The block ends this painter before another one opens on the same layer.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setTransform(p.transform());
        lp.setOpacity(p.opacity());
        lp.setCompositionMode(p.compositionMode());
        body(lp);
    }
    {
        // The mask takes the transform but not the opacity, which the body already carries.
        QPainter mp(&cover);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.setTransform(p.transform());
        mask(mp);
    }
    {
        QPainter lp(&layer);
        // Multiplies the layer by the mask's alpha; the mask's colours do not matter.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(QPointF(0, 0), cover);
    }
    p.save();
    // Transform and opacity are already in the layer, and applying them again would turn 0.5 into
    // 0.25.
    p.resetTransform();
    p.setOpacity(1);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels) / dpr), layer);
    p.restore();
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    // A radius of zero or less gives an empty path, so filling it paints nothing.
    if (radius > 0)
        path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath polyline(const QList<QPointF>& points, bool closed)
{
    QPainterPath path;
    // first() needs an element, so an empty list returns here.
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (closed)
        path.closeSubpath();
    return path;
}

} // namespace qm::CardArtPaint
