#pragma once

// The colours of each accent and the colour arithmetic the palettes share. Colours are 24-bit sRGB
// values 0xRRGGBB (red in bits 16-23), opacity 1.

#include "Core/Settings/SettingEnums.h"

#include <QColor>
#include <QList>
#include <QPointF>

#include <array>
#include <optional>

namespace qm {

// The fill that stands for an accent in the pickers: a linear gradient through the ramp from the
// top-leading to the bottom-trailing corner (unit coordinates), or one solid colour.
struct AccentSwatch {
    QList<QColor> stops;         // one colour when solid
    bool isGradient = false;
    QPointF start{0.0, 0.0};
    QPointF end{1.0, 1.0};
};

struct AccentColors {
    static constexpr quint32 darkInk = 0x1A1A1E;
    static constexpr quint32 white = 0xFFFFFF;
    // Luminance of the dark ink, used by the contrast comparison on gradients.
    static constexpr double darkInkLuminance = 0.010521384741992764;

    static quint32 swatchColor(AccentChoice accent);
    // The seven ramp stops (the fourth is the swatch colour); none for the six plain accents.
    static std::optional<QList<quint32>> gradientStops(AccentChoice accent);
    static AccentSwatch swatch(AccentChoice accent);
    static std::array<quint32, 7> ambienceHexes(AccentChoice accent);

    // Per channel a + t * (b - a), rounded half away from zero, cut to 8 bits.
    static quint32 mix(quint32 a, quint32 b, double t);
    // WCAG relative luminance in 0...1.
    static double luminance(quint32 color);
    // White or the dark ink, whichever reads on the fill.
    static quint32 onColor(quint32 fill, bool isGradient);

    static QColor toColor(quint32 rgb) { return QColor::fromRgb(rgb | 0xFF000000u); }
};

} // namespace qm
