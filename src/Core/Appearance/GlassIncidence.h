#pragma once

// How the window's fixed key light (280 points right of the window's left edge, 470 above its top)
// falls on one glass surface: the direction from the surface's centre toward the light, in whole
// degrees, and a strength that fades with distance (floor 0.4), in steps of 0.02, so small moves of
// a surface do not change what its glass draws. And whether a change of incidence glides (more
// than 4 degrees or 0.06 of strength) or snaps. Pure functions; any thread.

#include <QRectF>

namespace qm {

struct GlassIncidence {
    double degrees = -90; // y-down window coordinates
    double strength = 1;  // 0.4...1
    bool operator==(const GlassIncidence&) const = default;
    double radians() const;

    static GlassIncidence forFrame(const QRectF& globalFrame);
    static bool glides(const GlassIncidence& from, const GlassIncidence& to);
};

} // namespace qm
