/*
 * Draws a soft shadow by way of a coverage mask. render() paints the offset shape into an 8-bit
 * mask, blurAlpha() softens it in place with alternating row and column passes, and the mask then
 * trims a flat sheet of the shadow colour. Cutting out the shape comes last and uses the unshifted
 * outline, so the hole keeps a crisp edge.
 */
#include "Core/Appearance/ShadowBlur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

// One box pass of half-width r along rows (horizontal) or columns.
void boxPass(uchar* data, int width, int height, qsizetype stride, int r, bool horizontal)
{
    if (r <= 0)
        return;
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    // Each line is copied first, because the results overwrite the pixels that the sliding window
    // still has to subtract.
    std::vector<int> line(size_t(length), 0);
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        // Rows are stepped by stride, not width, since image rows may be padded.
        auto at = [&](int i) -> uchar& {
            return horizontal ? data[l * stride + i] : data[i * stride + l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            // Adding half the window rounds to nearest: with r = 1 a lone 255 becomes 256 / 3 = 85
            // on three pixels. Pixels beyond the ends count as zero, yet the divisor stays the
            // same, so coverage fades at the image border.
            at(i) = uchar((sum + window / 2) / window);
            const int out = i - r, in = i + r + 1;
            if (out >= 0)
                sum -= line[size_t(out)];
            if (in < length)
                sum += line[size_t(in)];
        }
    }
}

} // namespace

void ShadowBlur::blurAlpha(QImage& alpha, double sigma)
{
    if (sigma <= 0 || alpha.isNull())
        return;
    // Three boxes of equal width give a close Gaussian: w = sqrt(12 sigma^2 / 3 + 1).
    const double ideal = std::sqrt(4.0 * sigma * sigma + 1.0);
    // A sigma of 10 gives an ideal width of 20.02 and a half-width of 10, so boxes of 21 pixels.
    // The minimum of 1 keeps tiny sigmas from skipping the blur.
    const int r = std::max(1, int(std::lround((ideal - 1.0) / 2.0)));
    uchar* data = alpha.bits();
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(data, alpha.width(), alpha.height(), alpha.bytesPerLine(), r, true);
        boxPass(data, alpha.width(), alpha.height(), alpha.bytesPerLine(), r, false);
    }
}

QImage ShadowBlur::render(const QSize& logicalSize, double scale, const QPainterPath& shape, const QColor& colour,
                          double radius, QPointF offset, bool outsideOnly)
{
    const QSize pixels(int(std::ceil(logicalSize.width() * scale)), int(std::ceil(logicalSize.height() * scale)));
    QImage mask(pixels, QImage::Format_Alpha8);
    if (mask.isNull())
        return {};
    // A new image holds undefined pixels, so it must be cleared before painting.
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.fillPath(shape.translated(offset), QColor(0, 0, 0, 255));
    }
    blurAlpha(mask, radius / 2.0 * scale);

    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.fillRect(out.rect(), colour);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    if (outsideOnly) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.fillPath(shape, QColor(0, 0, 0, 255));
    }
    p.end();
    // Set only after painting; earlier, the painter would apply the ratio as well as the explicit
    // scale.
    out.setDevicePixelRatio(scale);
    return out;
}

} // namespace qm
