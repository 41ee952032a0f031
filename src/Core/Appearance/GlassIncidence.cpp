#include "Core/Appearance/GlassIncidence.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

double GlassIncidence::radians() const { return degrees * std::numbers::pi / 180.0; }

GlassIncidence GlassIncidence::forFrame(const QRectF& frame)
{
    const QPointF centre = frame.center();
    const double dx = 280.0 - centre.x();
    const double dy = -470.0 - centre.y();
    const double distance = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    double strength = std::max(1 - std::max(distance, 1.0) / 2200.0, 0.4);
    strength = std::round(strength / 0.02) * 0.02;
    return {std::round(angle), strength};
}

bool GlassIncidence::glides(const GlassIncidence& from, const GlassIncidence& to)
{
    // Strengths are multiples of 0.02 held as doubles: a step of three (0.06) must snap, so the
    // comparison allows for the rounding of their difference.
    return std::abs(from.radians() - to.radians()) > 0.06981317007977318
        || std::abs(from.strength - to.strength) > 0.06 + 1e-9;
}

} // namespace qm
