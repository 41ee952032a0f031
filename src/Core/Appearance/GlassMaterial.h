#pragma once

// What the drawn glass is made of: the 21 tunables of a glass material, the recipe of each glass
// role adjusted by the glass-intensity and ambient-light dials and by increased contrast, the
// ground behind a glass surface and how the material reads it. Plain values and pure functions
// (the caller passes the dial steps and the contrast flag); any thread.

#include "Core/Appearance/GlassRGB.h"
#include "Core/Appearance/LiquidGlass.h"

namespace qm {

struct LiquidGlassMaterial {
    double tint = 0, tintFollowsBackdrop = 0, sheen = 0, edgeDensity = 0, edgeDepth = 0, lensShade = 0,
           lensLight = 0, lensWidth = 0, innerHighlight = 0, innerHighlightWidth = 0, specular = 0,
           specularWidth = 0, specularSpread = 0, outerHighlight = 0, outerShade = 0, lightInfluence = 0,
           edgeInfluence = 0, microTexture = 0, shadow = 0, liftHighlight = 0;
    bool specularFollows = false;
    bool operator==(const LiquidGlassMaterial&) const = default;

    // The base material of a role group, as at the neutral dials without increased contrast.
    static LiquidGlassMaterial base(const GlassRole& role);
};

struct GlassDialAdjust {
    // Changes the material by the glass dial's offset (nothing at offset 0).
    static void apply(LiquidGlassMaterial& material, double offset);
};

struct GlassRecipe {
    static LiquidGlassMaterial make(const GlassRole& role, int glassStep, int ambientStep, bool increasedContrast);
    // With the current settings and contrast preference (main thread).
    static LiquidGlassMaterial current(const GlassRole& role);
};

struct GlassBackdrop {
    GlassRGB tone;
    double luminance = 0;
    static GlassBackdrop of(const GlassRGB& tone);
    static GlassBackdrop standard(); // the palette's base colour
    bool operator==(const GlassBackdrop&) const = default;
};

struct GlassReading {
    double bright = 1, shade = 1;
    bool additive = true;
    static GlassReading of(const GlassBackdrop& backdrop);
    bool operator==(const GlassReading&) const = default;
};

// The colours a glass surface of a role takes over a backdrop.
struct GlassSurfaceColours {
    static GlassRGB tone(const GlassRole& role, const GlassBackdrop& backdrop, const LiquidGlassMaterial& recipe);
    static QColor tint(const GlassRole& role, const GlassBackdrop& backdrop, const LiquidGlassMaterial& recipe);
    // The flat fill shown in place of the glass while the window is not active.
    static QColor inactiveFill(const GlassRole& role, const GlassBackdrop& backdrop, const LiquidGlassMaterial& recipe);
};

} // namespace qm
