#include "Core/Appearance/SurfacePath.h"

#include <algorithm>

namespace qm {

QPainterPath SurfacePath::make(const QRectF& r, double radius, bool continuous)
{
    QPainterPath path;
    if (r.isEmpty())
        return path;
    const double half = std::min(r.width(), r.height()) / 2.0;
    if (radius < 0) {
        path.addRoundedRect(r, half, half);
        return path;
    }
    if (radius == 0) {
        path.addRect(r);
        return path;
    }
    if (!continuous) {
        const double c = std::min(radius, half);
        path.addRoundedRect(r, c, c);
        return path;
    }
    // The curve covers 1.28 radii of each edge; its handles sit at 0.354 radii from the corner, so
    // its middle passes where a circular corner's would.
    const double e = std::min(1.28 * radius, half);
    const double c = e * (0.354 / 1.28);
    const double x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    path.moveTo(x0 + e, y0);
    path.lineTo(x1 - e, y0);
    path.cubicTo(x1 - c, y0, x1, y0 + c, x1, y0 + e);
    path.lineTo(x1, y1 - e);
    path.cubicTo(x1, y1 - c, x1 - c, y1, x1 - e, y1);
    path.lineTo(x0 + e, y1);
    path.cubicTo(x0 + c, y1, x0, y1 - c, x0, y1 - e);
    path.lineTo(x0, y0 + e);
    path.cubicTo(x0, y0 + c, x0 + c, y0, x0 + e, y0);
    path.closeSubpath();
    return path;
}

} // namespace qm
