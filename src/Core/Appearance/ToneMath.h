#pragma once

// Colour arithmetic of the design system: sRGB with its transfer function, linear light, OKLab and
// OKLCH, and the chroma scaling that keeps a colour's hue and relative luminance while making it more
// or less colourful. Colours are 24-bit sRGB values 0xRRGGBB. Pure functions, any thread; out-of-gamut
// requests are pulled back into sRGB, never fail.

#include <QtGlobal>

#include <optional>

namespace qm {

struct ToneMath {
    struct Lab {
        double l = 0, a = 0, b = 0;
    };
    struct Linear {
        double r = 0, g = 0, b = 0;
    };

    static double decode(int channel8);      // sRGB byte to linear light (threshold 0.04045)
    static double encodeChannel(double linear); // linear light to sRGB 0...1 (clamped first)

    static Lab oklab(quint32 hex);
    static Linear linearRGB(double l, double a, double b); // unclamped
    // Same hue, same relative luminance, chroma times `factor` as far as the gamut allows.
    static quint32 chroma(quint32 hex, double factor);
    // OKLCH (hue in degrees) to sRGB, the chroma reduced into the gamut.
    static quint32 hex(double l, double c, double h);

    // The two inner steps of chroma(): the colour at chroma factor k with the target luminance, or
    // nothing when it leaves the gamut; and linear light to 0xRRGGBB.
    static std::optional<Linear> solve(const Lab& lab, double luminance, double k);
    static quint32 encode(const Linear& rgb);
    static bool inGamut(const Linear& rgb);
};

} // namespace qm
