#pragma once

// The colours of one accent at one colour-intensity step: base, dim and ink colours, the optional
// gradient ramp and the seven ambience colours, each passed through the colour dial, with their
// drawing colours. resolve() serves palettes from a process-wide cache keyed by the full (accent,
// tone, step) triple and emptied whole above 512 entries. Main thread (the cache has no lock).

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Settings/SettingEnums.h"

#include <QColor>
#include <QList>

#include <optional>

namespace qm {

struct AccentPalette {
    AccentChoice choice = AccentChoice::purple;
    quint32 hex = 0;
    quint32 dimHex = 0;
    std::optional<QList<quint32>> ramp;
    QList<quint32> ambience;
    quint32 inkHex = 0;
    QColor color;
    QColor dim;
    std::optional<QList<QColor>> gradientStops;
    QList<QColor> ambienceRamp;

    // hex mixed 22 % toward white, and 34 % toward black.
    QColor bright() const;
    QColor deep() const;

    // How far pictures drawn in the onboarding artwork's native violet (0x8A66FF) turn toward this
    // palette: the hue shift in radians (OKLab hue of `hex` less the violet's, within +-180 degrees) and
    // the saturation factor (the chroma ratio, at most 1.3; 1 for a violet without chroma).
    struct ClipTint {
        double hueShift = 0;
        double saturation = 1;
    };
    ClipTint clipTint() const { return clipTintOf(hex); }
    static ClipTint clipTintOf(quint32 hex);

    static AccentPalette resolve(AccentChoice choice, const ColourDial& dial);
    // The accent's own colours before any dial.
    static quint32 baseHex(AccentChoice choice);
    static quint32 dimHexOf(AccentChoice choice);
    static quint32 inkHexOf(AccentChoice choice);

    static constexpr int cacheLimit = 512;
    static int cacheSize();       // tests
    static void clearCache();     // tests

private:
    static AccentPalette build(AccentChoice choice, const ColourDial& dial);
};

} // namespace qm
