#pragma once

// A soft colour field: a ramp of colours composed over a fixed 4 x 4 grid of knots (a position on
// the ramp and a light each), interpolated bicubically (Catmull-Rom) per pixel and screen-blended
// over a ground colour, dimmed as a whole. The backdrops draw it at a small resolution and stretch
// it. Renderings are cached process-wide per full (ramp, dim, ground, size) key, at most 97 images,
// emptied whole; the cache has a mutex, so fields may be rendered on any thread. A side below 2
// pixels gives a null image.

#include "Core/Appearance/GlassRGB.h"

#include <QImage>
#include <QList>

#include <array>

namespace qm {

struct DashboardField {
    QList<GlassRGB> ramp; // never empty
    double dim = 0;       // 0...1
    GlassRGB ground;

    DashboardField(const QList<GlassRGB>& ramp, double dim, const GlassRGB& ground);
    static DashboardField fromColours(const QList<QColor>& ramp, double dim, const GlassRGB& ground);

    GlassRGB colourAt(double t) const;
    QImage image(int width, int height) const;
    QImage render(int width, int height) const;

    static double bicubic(const std::array<std::array<double, 4>, 4>& grid, double u, double v);
    bool operator==(const DashboardField& o) const { return ramp == o.ramp && dim == o.dim && ground == o.ground; }

    static constexpr int cacheLimit = 96;
    static int cacheSize(); // tests
};

} // namespace qm
