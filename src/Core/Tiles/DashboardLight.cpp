/*
 * Derives the tile kit's tones from an accent and turns them into colours a painter can use.
 * ElementStyle::current() reads the settings, stepOf() reduces the intensity to a step, and
 * resolve() returns the palette from a cache shared by all callers, building and storing it on the
 * first request. paint() and glow() then need nothing but the palette value, whose solid flag
 * decides how both treat opacity.
 */
#include "Core/Tiles/DashboardLight.h"

#include "Core/Appearance/AccentPalette.h"
#include "Core/Appearance/AppearanceDial.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/AccentColors.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Everything a palette depends on. resolve() clamps the step before building the key, so steps 20
// and 25 share one entry.
struct DashboardLightKey {
    AccentChoice choice;
    int step;
    bool solid;
    bool operator==(const DashboardLightKey&) const = default;
};

size_t qHash(const DashboardLightKey& k, size_t seed = 0)
{
    return qHashMulti(seed, int(k.choice), k.step, k.solid);
}

QHash<DashboardLightKey, DashboardLight>& dashboardLightCache()
{
    static QHash<DashboardLightKey, DashboardLight> palettes;
    return palettes;
}

// Passes when no application object exists, because there is then no main thread to compare with.
void dashboardLightAssertMain()
{
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "DashboardLight", "the light palette cache is main-thread only");
}

// Contrast ratio, the same in either order because the lighter colour goes on top. The 0.05 also
// keeps black from dividing by zero.
double dashboardLightContrast(quint32 a, quint32 b)
{
    const double la = AccentColors::luminance(a), lb = AccentColors::luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

int DashboardLight::stepOf(double colorIntensity)
{
    // NaN is replaced first, since clamp would hand it on to the integer cast; it counts as 50,
    // step 10. Otherwise 47 gives 9.4 and step 9, while 47.5 gives step 10.
    if (std::isnan(colorIntensity))
        colorIntensity = 50;
    return int(std::round(std::clamp(colorIntensity, 0.0, 100.0) / 5.0));
}

DashboardLight DashboardLight::resolve(AccentChoice choice, int step, bool solid)
{
    dashboardLightAssertMain();
    step = std::clamp(step, 0, 20);
    const DashboardLightKey key{choice, step, solid};
    auto& cache = dashboardLightCache();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const AccentPalette palette = AccentPalette::resolve(choice, ColourDial{step});
    QList<quint32> R = palette.ambience;
    while (R.size() < 7) // every accent has seven; a short list repeats its last colour
        R.append(R.isEmpty() ? palette.hex : R.last());
    const quint32 H = palette.hex;
    DashboardLight l;
    l.choice = choice;
    l.step = step;
    l.solid = solid;
    l.plate = AccentColors::mix(0x0F0D0C, H, 0.028);
    l.deep = {R[1], 0.9};
    l.ember = {R[2], 0.3};
    l.atmosphere = {R[3], 0.22};
    l.halo = {R[4], 0.55};
    l.lit = {R[5], 1};
    l.core = {AccentColors::mix(R[6], 0xFFFFFF, 0.55), 1};
    l.edge = {R[5], 0.7};
    l.rim = {0xFFFFFF, 0.09};
    l.scrim = {0x000000, 0.65};
    l.good = {0x5EE3A1, 1};
    l.goodHalo = {0x5EE3A1, 0.45};
    l.goodSoft = {0x5EE3A1, 0.14};
    // Takes whichever of near-black and white stands out more against the lit tone; a tie goes to
    // near-black.
    l.onLitHex = dashboardLightContrast(l.lit.hex, 0xFFFFFF) <= dashboardLightContrast(l.lit.hex, 0x1A1A1E) ? 0x1A1A1E : 0xFFFFFF;
    cache.insert(key, l);
    return l;
}

QColor DashboardLight::paint(const LightTone& tone) const
{
    const double a = std::isnan(tone.alpha) ? 0.0 : std::clamp(tone.alpha, 0.0, 1.0);
    // Opacity becomes the mixing share over the plate, so the returned colour is itself opaque.
    if (solid)
        return AccentColors::toColor(AccentColors::mix(plate, tone.hex, a));
    QColor c = AccentColors::toColor(tone.hex);
    c.setAlphaF(float(a));
    return c;
}

QGradientStops DashboardLight::glow(double strength) const
{
    if (solid) {
        // Same halo colour with zero alpha, so the flat disc fades out over its last 2 percent
        // instead of ending in a hard edge.
        QColor clear = paint(halo);
        clear.setAlphaF(0);
        return {{0, paint(halo)}, {0.98, paint(halo)}, {1, clear}};
    }
    const double s = std::isnan(strength) ? 0.0 : std::clamp(strength, 0.0, 1.0);
    // Strength scales each tone's own opacity: at 0.5 the halo stop gets 0.55 * 0.5 = 0.275.
    auto at = [this, s](const LightTone& t, double a) { return paint(t.at(a * s)); };
    return {{0, at(core, core.alpha)}, {0.25, at(halo, halo.alpha)}, {0.6, at(atmosphere, atmosphere.alpha)}, {1, at(atmosphere, 0)}};
}

// A snapshot taken at each call. Intensities 48 and 52 both land on step 10, so moving between
// them leaves the style equal and drawings keyed by it valid.
ElementStyle ElementStyle::current()
{
    const AppSettings& settings = AppSettings::shared();
    const ContrastPreference& contrast = ContrastPreference::shared();
    return {DashboardLight::resolve(settings.accent(), DashboardLight::stepOf(double(settings.colorIntensity())),
                                    contrast.reduceTransparency()),
            settings.animationsEnabled() && !contrast.reduceMotion()};
}

int DashboardLight::cacheSize()
{
    return int(dashboardLightCache().size());
}

} // namespace qm
