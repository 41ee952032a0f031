#pragma once

// The two tone-mapped versions of the header picture that the colour wash tints: `body` (soft,
// most of the picture) and `glint` (only its brightest parts). The picture is first scaled so that
// its bright level (the green level above which only 15 of 27,200 sampled pixels lie) becomes
// white, then each channel goes through a five-point tone curve. Between the points the curve is a
// monotone cubic (Fritsch-Carlson), so it never overshoots or turns back. Pure; any thread.

#include <QImage>
#include <QList>
#include <QPointF>

#include <optional>

namespace qm {

struct BannerTones {
    QImage body;
    QImage glint;

    static std::optional<BannerTones> make(const QImage& picture);

    static const QList<QPointF>& bodyCurve();
    static const QList<QPointF>& glintCurve();
    // The picture's bright level 0...1 from a 400 x 68 sample; 0 for a null picture.
    static double peak(const QImage& picture);
    // The curve through `points` (inputs ascending) at x in 0...1.
    static double curve(const QList<QPointF>& points, double x);
};

} // namespace qm
