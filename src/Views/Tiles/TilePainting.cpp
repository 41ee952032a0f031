/*
 * Painting helpers that build their effects in offscreen images and then draw them onto the
 * caller's painter. blurred() is the base: clearanceMask() uses it to cut soft holes and
 * stackedLayers() to make a glow, while fadedUnder() multiplies a drawing by that mask. The images
 * are sized in device pixels and carry the painter's pixel ratio, so callers go on working in
 * logical units. The helpers keep no state between calls; the grain texture comes from a cache
 * elsewhere.
 */
#include "TilePainting.h"

#include "Core/Appearance/GlassTexture.h"
#include "Core/Appearance/ShadowBlur.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Tiles/TileFrame.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace qm::TilePainting {

void blurred(QPainter& p, const QSizeF& size, double radius, const std::function<void(QPainter&)>& body)
{
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // 80 by 60 at ratio 2 becomes 160 by 120 pixels. An empty size returns before `body` is
    // called.
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    if (pixels.isEmpty())
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    layer.setDevicePixelRatio(dpr);
    {
        // The inner scope ends this painter before the loops below read and write the pixels
        // directly.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        // The body draws under the caller's transform, so the layer already holds everything in
        // its final place.
        lp.setTransform(p.transform() * QTransform::fromScale(1, 1), false);
        body(lp);
    }
    if (radius > 0.1) {
        // Each premultiplied channel blurred on its own keeps the colours of gradients.
        for (int channel = 0; channel < 4; ++channel) {
            QImage plane(pixels, QImage::Format_Alpha8);
            for (int y = 0; y < pixels.height(); ++y) {
                // As a 32-bit value a pixel reads alpha, red, green, blue from the top byte down,
                // so channel 0 is blue and channel 3 is alpha.
                const auto* src = reinterpret_cast<const quint32*>(layer.constScanLine(y));
                uchar* dst = plane.scanLine(y);
                for (int x = 0; x < pixels.width(); ++x)
                    dst[x] = uchar((src[x] >> (8 * channel)) & 0xFF);
            }
            // The radius is given in logical units and scaled to pixels here: 16 at ratio 2 is
            // passed as 16, at ratio 1 as 8.
            ShadowBlur::blurAlpha(plane, radius * dpr / 2);
            for (int y = 0; y < pixels.height(); ++y) {
                auto* dst = reinterpret_cast<quint32*>(layer.scanLine(y));
                const uchar* src = plane.constScanLine(y);
                for (int x = 0; x < pixels.width(); ++x)
                    dst[x] = (dst[x] & ~(0xFFu << (8 * channel))) | (quint32(src[x]) << (8 * channel));
            }
        }
        // Blurring channels apart may leave a colour above its alpha; keep the image premultiplied.
        for (int y = 0; y < pixels.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(layer.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const quint32 a = line[x] >> 24;
                quint32 v = line[x];
                for (int c = 0; c < 3; ++c) {
                    const quint32 k = (v >> (8 * c)) & 0xFF;
                    // In a premultiplied pixel no colour may exceed alpha: with alpha 0x40, a red
                    // of 0x42 is lowered to 0x40.
                    if (k > a)
                        v = (v & ~(0xFFu << (8 * c))) | (a << (8 * c));
                }
                line[x] = v;
            }
        }
    }
    p.save();
    // The transform is already in the layer, and drawing under it again would apply it twice.
    p.resetTransform();
    // The target is the pixel size divided by the ratio, not `size`: 151 pixels at 1.5 cover about
    // 100.67 units, so the image is not rescaled.
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels) / dpr * 1.0), layer);
    p.restore();
}

QImage clearanceMask(const QSizeF& size, const QList<QRectF>& rects, double keeping, double dpr)
{
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    if (pixels.isEmpty())
        return {};
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::white);
    // The mask starts fully opaque and loses this share inside the holes: keeping 0.25 cuts 0.75.
    // A value that is not finite counts as keeping nothing.
    const double cut = 1 - (std::isfinite(keeping) ? std::clamp(keeping, 0.0, 1.0) : 0.0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    // blurred() leaves the composition mode as it finds it, so its final drawImage() erases from
    // the mask instead of painting on it.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    blurred(p, size, TileClearance::fadeBlur, [&](QPainter& lp) {
        for (const QRectF& r : rects) {
            QPainterPath hole;
            hole.addRoundedRect(r.adjusted(-TileClearance::fadeWiden, -TileClearance::fadeLift,
                                           TileClearance::fadeWiden, TileClearance::fadeLift),
                                TileClearance::fadeCorner, TileClearance::fadeCorner);
            // Holes are laid over one another before the cut, so overlaps go deeper: two cuts of
            // 0.75 remove 0.9375 where they meet.
            lp.fillPath(hole, QColor::fromRgbF(1, 1, 1, float(cut)));
        }
    });
    return mask;
}

void fadedUnder(QPainter& p, const QSizeF& size, const QList<QRectF>& rects, double keeping,
                const std::function<void(QPainter&)>& body)
{
    // With nothing to avoid, the body paints straight onto the caller's painter and no images are
    // made.
    if (rects.isEmpty()) {
        body(p);
        return;
    }
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage mask = clearanceMask(size, rects, keeping, dpr);
    if (mask.isNull())
        return;
    QImage layer(mask.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setTransform(p.transform(), false);
        body(lp);
        // The mask was built without the caller's transform, so that is dropped before the mask is
        // applied. DestinationIn then multiplies the finished drawing by the mask's alpha.
        lp.resetTransform();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(QPointF(0, 0), mask);
    }
    p.save();
    p.resetTransform();
    p.drawImage(QPointF(0, 0), layer);
    p.restore();
}

void grain(QPainter& p, const QSizeF& size, double opacity)
{
    // Opacity is capped at one percent whatever is asked for: 0.5 becomes 0.01, and NaN becomes 0,
    // which draws nothing.
    const double o = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 0.01) : 0.0;
    const QImage& texture = GlassTexture::cached();
    if (o <= 0 || texture.isNull() || size.isEmpty())
        return;
    QBrush tiles(texture);
    // At half scale a texture tile covers half its usual width and height, which makes the grain
    // finer.
    tiles.setTransform(QTransform::fromScale(0.5, 0.5));
    p.save();
    p.setOpacity(o);
    p.fillRect(QRectF(QPointF(0, 0), size), tiles);
    p.restore();
}

void stackedLayers(QPainter& p, const QSizeF& size, int count, double step, double strength, const DashboardLight& light)
{
    const double w = size.width(), h = size.height();
    if (!(w > 40) || !(h > 40) || count < 1)
        return;
    const double reach = std::max(0.35 * std::max(w, h), 0.01);
    const double s = std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : 0.0;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The mask is clear beyond `reach` of the top-right corner, and it is the same for every layer:
    // all layers are drawn into one corner image, blurred once and masked once.
    const double side = std::min({reach + 2, w, h});
    const QSize pixels(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)));
    QImage corner(pixels, QImage::Format_ARGB32_Premultiplied);
    corner.setDevicePixelRatio(dpr);
    corner.fill(Qt::transparent);
    QList<QPainterPath> outlines;
    for (int i = 1; i <= std::min(count, 64); ++i) {
        QPainterPath outline;
        // Each outline has the full canvas size, moved left and down. With a step of 7 the second
        // starts at (-14, 14), so its top and right edges show inside the corner. The cap of 64
        // bounds the work for large counts.
        outline.addRoundedRect(QRectF(-step * i, step * i, w, h), 24, 24);
        outlines.append(outline);
    }
    {
        QPainter cp(&corner);
        cp.setRenderHint(QPainter::Antialiasing);
        // Maps the canvas's right-hand square onto the image: with w at 400 and side at 142,
        // canvas x 258 lands at 0.
        cp.translate(side - w, 0); // canvas coordinates
        if (!light.solid) {
            // The glow goes in before the thin white strokes, so they stay sharp on top of it.
            blurred(cp, QSizeF(side, side), 4, [&](QPainter& bp) {
                for (int i = 0; i < outlines.size(); ++i) {
                    // The first outline is the strongest: at strength 0.6 its alpha is 0.18, the
                    // others get 0.108.
                    const double a = std::clamp(3 * (i == 0 ? 0.1 : 0.06) * s, 0.0, 1.0);
                    bp.strokePath(outlines[i], QPen(light.paint(light.ember.at(a)), 6));
                }
            });
        }
        for (int i = 0; i < outlines.size(); ++i)
            cp.strokePath(outlines[i], QPen(QColor::fromRgbF(1, 1, 1, float(s * (i == 0 ? 0.06 : 0.035))), 1));
        QRadialGradient mask(QPointF(w, 0), reach);
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        // Only the gradient's alpha counts in this mode, so black adds no colour: the drawing
        // stays whole at the corner and is gone at `reach`.
        cp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cp.fillRect(QRectF(w - side, 0, side, side), mask);
    }
    // The corner image was painted without the caller's transform, so unlike the layer in
    // blurred() it is drawn with that transform in force.
    p.drawImage(QPointF(w - side, 0), corner);
}

QColor opaque(quint32 hex)
{
    return AccentColors::toColor(hex);
}

} // namespace qm::TilePainting
