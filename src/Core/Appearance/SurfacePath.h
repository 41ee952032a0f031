#pragma once

// The outlines surfaces are drawn in: rounded rectangles with continuous (squircle-like) corners,
// whose curve starts further along each edge and eases into the corner instead of meeting it with a
// circular arc, and capsules. Pure functions, any thread.

#include <QPainterPath>
#include <QRectF>

namespace qm {

struct SurfacePath {
    // radius < 0: a capsule (ends of half the shorter side). radius 0: square corners.
    static QPainterPath make(const QRectF& rect, double radius, bool continuous = true);
};

} // namespace qm
