#include "TilePainting.h"

#include "Core/Appearance/ShadowBlur.h"
#include "Core/Settings/AccentColors.h"

#include <cmath>

namespace qm::TilePainting {

void blurred(QPainter& p, const QSizeF& size, double radius, const std::function<void(QPainter&)>& body)
{
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    if (pixels.isEmpty())
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    layer.setDevicePixelRatio(dpr);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setTransform(p.transform() * QTransform::fromScale(1, 1), false);
        body(lp);
    }
    if (radius > 0.1) {
        // Each premultiplied channel blurred on its own keeps the colours of gradients.
        for (int channel = 0; channel < 4; ++channel) {
            QImage plane(pixels, QImage::Format_Alpha8);
            for (int y = 0; y < pixels.height(); ++y) {
                const auto* src = reinterpret_cast<const quint32*>(layer.constScanLine(y));
                uchar* dst = plane.scanLine(y);
                for (int x = 0; x < pixels.width(); ++x)
                    dst[x] = uchar((src[x] >> (8 * channel)) & 0xFF);
            }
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
                    if (k > a)
                        v = (v & ~(0xFFu << (8 * c))) | (a << (8 * c));
                }
                line[x] = v;
            }
        }
    }
    p.save();
    p.resetTransform();
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels) / dpr * 1.0), layer);
    p.restore();
}

QColor opaque(quint32 hex)
{
    return AccentColors::toColor(hex);
}

} // namespace qm::TilePainting
