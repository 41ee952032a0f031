/*
 * Derives the dashboard's ground and plate colours by mixing a small share of the accent into
 * fixed dark neutrals, and maps tile tones to plate settings. accentHex() supplies the accent that
 * the mixing functions take as a plain value.
 */
#include "Core/Charts/DashboardTheme.h"

#include "Core/Appearance/AccentPalette.h"
#include "Core/Appearance/AppearanceDial.h"
#include "Core/Settings/AccentColors.h"

#include <QString>

namespace qm {

namespace DashboardTheme {

quint32 accentHex(AccentChoice accent, qint64 colorIntensity)
{
    return AccentPalette::resolve(accent, ColourDial::fromSetting(colorIntensity)).hex;
}

quint32 groundHex(quint32 accent) { return AccentColors::mix(0x0A0A0B, accent, 0.06); }
quint32 plateTopHex(quint32 accent) { return AccentColors::mix(0x141211, accent, 0.055); }
quint32 plateBottomHex(quint32 accent) { return AccentColors::mix(0x0F0D0C, accent, 0.028); }

// The base dim is 0.35 * 0.12 = 0.042; an offset of -1 cancels it and +1 doubles it.
double fieldDim(int ambientStep) { return 0.35 * 0.12 * (1 + AmbientDial{ambientStep}.offset()); }

} // namespace DashboardTheme

namespace TileTones {

TileTone resolve(std::optional<TileTone> tone, bool glow)
{
    // A named tone wins over the flag: plain stays plain even with glow set.
    if (tone)
        return *tone;
    return glow ? TileTone::glow : TileTone::plain;
}

TilePlate plate(TileTone tone)
{
    return {tone == TileTone::plain ? 1.0 : 1.3, tone == TileTone::promo};
}

std::optional<TileTone> fromName(const QString& name)
{
    if (name == QLatin1String("plain"))
        return TileTone::plain;
    if (name == QLatin1String("glow"))
        return TileTone::glow;
    if (name == QLatin1String("wash"))
        return TileTone::wash;
    if (name == QLatin1String("promo"))
        return TileTone::promo;
    return std::nullopt;
}

} // namespace TileTones

} // namespace qm
