#pragma once

// A soft drop shadow of a shape: the shape filled in one colour, offset, blurred by three box-blur
// passes that approach a Gaussian of sigma = radius / 2 (the way shadow radii are specified), and
// optionally cut out where the shape itself lies, so a translucent surface is never darkened by its
// own shadow. Pure function into a new image; any thread.

#include <QColor>
#include <QImage>
#include <QPainterPath>

namespace qm {

struct ShadowBlur {
    // `shape` is in the image's logical coordinates; `scale` is the device pixel ratio.
    static QImage render(const QSize& logicalSize, double scale, const QPainterPath& shape, const QColor& colour,
                         double radius, QPointF offset, bool outsideOnly);
    // In-place three-pass box blur of an 8-bit alpha image.
    static void blurAlpha(QImage& alpha, double sigma);
};

} // namespace qm
