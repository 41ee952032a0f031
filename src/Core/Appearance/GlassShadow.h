#pragma once

// The shadow a glass surface casts: the lift of a surface (always resting here), the settle spring,
// and the shadow resolved from an elevation, a scale and a lift, drawn only outside the surface's
// shape with a margin of 2.5 radii plus the offset plus 4 points. The opacity of a colour is cached
// per full colour (at most 65 entries, emptied whole). Main thread.

#include "Core/Appearance/ThemeTokens.h"

#include <QColor>
#include <QPointF>

namespace qm {

struct GlassLift {
    enum Phase { resting, pressed, lifted, landing };
    Phase phase = resting;
    double energy = 0;
    QPointF grip{0.5, 0.5};
    bool operator==(const GlassLift&) const = default;
    static GlassLift rest() { return {}; }
};

// The settle spring of the glass (response 0.36 s, damping fraction 1).
struct GlassMotion {
    static constexpr double settleResponse = 0.36;
    static constexpr double settleDamping = 1.0;
};

struct GlassShadow {
    double wide = 0;   // opacity of the black shadow
    double radius = 0; // blur radius in points
    double y = 0;      // downward offset
    bool operator==(const GlassShadow&) const = default;

    static GlassShadow resolve(const Elevation& resting, double scale, const GlassLift& lift);
    static double alpha(const QColor& colour);
    // Whether anything is drawn, and how far the drawing reaches past the shape.
    bool drawn() const { return wide > 0.002; }
    double margin() const;

    static constexpr int cacheLimit = 64;
    static int cacheSize(); // tests
};

} // namespace qm
