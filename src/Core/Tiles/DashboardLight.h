#pragma once

// The light palette of the dashboard's tile kit: named tones (a hex and an opacity each) derived from
// an accent's ambience colours at one colour-intensity step, plus the solid flag under which every tone
// is painted opaque, pre-mixed over the card plate. ElementStyle bundles the palette with the motion
// flag; it is the one comparable value every cached drawing of the kit keys itself by. Palettes are
// cached per (accent, step, solid) and never evicted (at most 12 x 21 x 2). Main thread only: the
// cache has no lock and asserts its thread. Nothing fails.

#include "Core/Settings/SettingEnums.h"

#include <QColor>
#include <QGradientStops>

namespace qm {

struct LightTone {
    quint32 hex = 0;
    double alpha = 1;
    bool operator==(const LightTone&) const = default;
    LightTone at(double a) const { return {hex, a}; }
};

struct DashboardLight {
    AccentChoice choice = AccentChoice::purple;
    int step = 10;
    bool solid = false;
    quint32 plate = 0;
    LightTone deep, ember, atmosphere, halo, lit, core, edge, rim, scrim, good, goodHalo, goodSoft;
    quint32 onLitHex = 0;
    bool operator==(const DashboardLight&) const = default;

    static DashboardLight resolve(AccentChoice choice, int step, bool solid);
    // The step of a 0-100 colour-intensity setting: clamped, divided by 5, rounded half away from zero.
    static int stepOf(double colorIntensity);

    QColor paint(const LightTone& tone) const;
    // Stops of a radial glow; on a solid palette a flat halo whatever the strength.
    QGradientStops glow(double strength) const;

    static int cacheSize(); // tests
};

struct ElementStyle {
    DashboardLight light;
    bool motion = true;
    bool operator==(const ElementStyle&) const = default;
    // The style of the current settings: accent, colour intensity, animations, and the desktop's
    // reduce-motion and reduce-transparency preferences (the latter makes the palette solid).
    static ElementStyle current();
};

} // namespace qm
