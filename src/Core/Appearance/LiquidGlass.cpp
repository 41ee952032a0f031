/*
 * Decides whether glass may be used and maps each role to its tone, resting numbers and shadow.
 * The argument-free enabled() asks the platform and the environment first, and only then the
 * settings and contrast objects, passing the results to the four-flag rule. The theme functions
 * depend only on the role and fixed values, so they work whether or not glass is enabled.
 */
#include "Core/Appearance/LiquidGlass.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/Palette.h"
#include "Core/Settings/AppSettings.h"

namespace qm {

bool GlassRole::operator==(const GlassRole& other) const
{
    // Only the field that belongs to the kind is compared: two panes with different colours are
    // equal, as are two cards whose other fields differ.
    if (kind != other.kind)
        return false;
    if (kind == pane)
        return paneRole == other.paneRole;
    if (kind == prominent)
        return colour == other.colour;
    return true;
}

bool LiquidGlass::systemGlassAvailable() { return false; }

bool LiquidGlass::disabledByEnvironment()
{
    // Read on the first call only; setting or removing the variable later has no effect on the
    // running program.
    static const bool vetoed = qEnvironmentVariableIsSet("QUILLMOOR_NO_GLASS");
    return vetoed;
}

bool LiquidGlass::enabled(bool system, bool vetoed, bool setting, bool reduceTransparency)
{
    return system && !vetoed && setting && !reduceTransparency;
}

bool LiquidGlass::enabled()
{
    if (!systemGlassAvailable() || disabledByEnvironment())
        return false;
    // The first two flags are constants because the check above has already settled them.
    return enabled(true, false, AppSettings::shared().liquidGlassEnabled(),
                   ContrastPreference::shared().reduceTransparency());
}

QColor LiquidGlassTheme::tone(const GlassRole& role)
{
    const Palette& p = Palette::dark();
    switch (role.kind) {
    case GlassRole::pane:
        return role.paneRole == PaneRole::sidebar ? p.sidebar
            : role.paneRole == PaneRole::inspector ? p.inspector
                                                    : p.panel;
    case GlassRole::prominent: return role.colour;
    case GlassRole::canvas: return p.canvas;
    case GlassRole::bar: return p.bar;
    case GlassRole::card:
    case GlassRole::chartCard: return p.cardTone;
    case GlassRole::control: return p.wash;
    case GlassRole::floating: return p.floating;
    }
    // Reached only by a kind outside the enumeration, since each named kind returns above.
    return p.panel;
}

double LiquidGlassTheme::restingLift(const GlassRole& role)
{
    switch (role.kind) {
    case GlassRole::prominent:
    // Lifts are written as 8-bit grey levels over 255, so 40 is about 0.157.
    case GlassRole::control: return 40 / 255.0;
    case GlassRole::card:
    case GlassRole::chartCard: return 53 / 255.0;
    case GlassRole::floating: return 52 / 255.0;
    default: return 31 / 255.0;
    }
}

double LiquidGlassTheme::restingTransmission(const GlassRole& role)
{
    switch (role.kind) {
    case GlassRole::prominent:
    case GlassRole::control: return 0.15;
    case GlassRole::card:
    case GlassRole::chartCard: return 0.05;
    case GlassRole::floating: return 0.08;
    default: return 0.52;
    }
}

bool LiquidGlassTheme::rimOnly(const GlassRole& role)
{
    return role.kind == GlassRole::prominent || role.kind == GlassRole::control;
}

Elevation LiquidGlassTheme::shadowPlate(const GlassRole& role)
{
    return role.kind == GlassRole::floating ? Elevation::floating() : Elevation::none();
}

} // namespace qm
