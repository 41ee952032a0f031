/*
 * Derives the numbers and colours that glass is drawn with. A role picks its base values from a
 * table, then the glass dial, the ambient dial and increased contrast adjust them in that order.
 * Separately, a backdrop tone yields a luminance and from it the light and dark scales. The colour
 * functions then combine role, backdrop and finished material into a tone, a tint or an
 * opaque-looking resting fill.
 */
#include "Core/Appearance/GlassMaterial.h"

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/Palette.h"
#include "Core/Settings/AppSettings.h"

#include <algorithm>

namespace qm {

namespace {

// Columns: 0 prominent/control, 1 pane/bar (canvas takes tint column 1, structure column 0),
// 2 card/chartCard, 3 floating.
const LiquidGlassMaterial kColumns[4] = {
    {0.16, 0.55, 0.007, 0.03, 5, 0.05, 0.045, 1.1, 0.09, 0.6, 0.09, 1, 0.32, 0.02, 0, 0, 0, 0.006, 1, 0, false},
    {0.56, 0.3, 0.011, 0.06, 9, 0.07, 0.055, 1.5, 0.12, 0.7, 0.13, 1.4, 0.27, 0.03, 0, 0.05, 0.1, 0.008, 1, 0, false},
    {0.76, 0.55, 0.018, 0.09, 11, 0.09, 0.08, 1.8, 0.17, 0.8, 0.2, 1.7, 0.24, 0.05, 0, 0.1, 0.16, 0.01, 1, 0.08, true},
    {0.52, 0.34, 0.02, 0.11, 13, 0.1, 0.095, 2, 0.2, 0.8, 0.25, 2, 0.22, 0.07, 0, 0.05, 0.1, 0.01, 1, 0, true},
};

// Two indices into kColumns, kept apart because a role may take its tint from one column and its
// structure from another.
struct Columns {
    int tint, structure;
};

Columns columnsOf(const GlassRole& role)
{
    switch (role.kind) {
    case GlassRole::prominent:
    case GlassRole::control: return {0, 0};
    case GlassRole::canvas: return {1, 0};
    case GlassRole::pane:
    case GlassRole::bar: return {1, 1};
    case GlassRole::card:
    case GlassRole::chartCard: return {2, 2};
    case GlassRole::floating: return {3, 3};
    }
    return {1, 1};
}

double clampUnit(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

LiquidGlassMaterial LiquidGlassMaterial::base(const GlassRole& role)
{
    const Columns c = columnsOf(role);
    // Starts from the structure column and overwrites the four tint-side fields. For canvas this
    // means column 0 with tint, backdrop following, light influence and lift from column 1.
    LiquidGlassMaterial m = kColumns[c.structure];
    const LiquidGlassMaterial& t = kColumns[c.tint];
    m.tint = t.tint;
    m.tintFollowsBackdrop = t.tintFollowsBackdrop;
    m.lightInfluence = t.lightInfluence;
    m.liftHighlight = t.liftHighlight;
    return m;
}

void GlassDialAdjust::apply(LiquidGlassMaterial& m, double o)
{
    if (o == 0)
        return;
    if (o < 0) {
        // At o = -1, A is 0.5 and B is 0.35, while the widths shrink far less: lensWidth to 0.87
        // and specularWidth to 0.9025 of their base.
        const double A = 1 + 0.5 * o, B = 1 + 0.65 * o;
        m.tintFollowsBackdrop *= A;
        for (double* v : {&m.sheen, &m.edgeDensity, &m.lensShade, &m.lensLight, &m.innerHighlight, &m.specular,
                          &m.outerHighlight, &m.edgeInfluence})
            *v *= B;
        m.lensWidth *= 0.8 + 0.2 * B;
        m.specularWidth *= 0.85 + 0.15 * B;
        return;
    }
    // Upward, most values grow by their own factor and several are capped, whereas sheen and grain
    // fade: at o = 1 both fall to 0.4 of their base.
    m.tintFollowsBackdrop = std::min(m.tintFollowsBackdrop * (1 + 0.5 * o), 0.85);
    m.sheen *= 1 - 0.6 * o;
    m.edgeDensity = std::min(m.edgeDensity * (1 + 0.6 * o), 0.2);
    m.lensShade = std::min(m.lensShade * (1 + 0.9 * o), 0.22);
    m.lensLight = std::min(m.lensLight * (1 + 0.35 * o), 0.14);
    m.lensWidth *= 1 + 0.35 * o;
    m.innerHighlight = std::min(m.innerHighlight * (1 + 0.3 * o), 0.3);
    m.specular = std::min(m.specular * (1 + 0.5 * o), 0.36);
    m.specularWidth *= 1 + 0.15 * o;
    m.edgeInfluence = std::min(m.edgeInfluence * (1 + 0.7 * o), 0.3);
    m.microTexture *= 1 - 0.6 * o;
}

LiquidGlassMaterial GlassRecipe::make(const GlassRole& role, int glassStep, int ambientStep, bool increased)
{
    LiquidGlassMaterial m = LiquidGlassMaterial::base(role);
    GlassDialAdjust::apply(m, GlassDial{glassStep}.offset());
    const double o = AmbientDial{ambientStep}.offset();
    // An offset of -0.5 halves the lights and +0.5 gives 1.3. At -1 both influences become 0,
    // which makes GlassCanvas::drawsLights() false.
    const double G = o < 0 ? 1 + o : 1 + 0.6 * o;
    if (G != 1) {
        m.lightInfluence *= G;
        m.edgeInfluence = std::min(m.edgeInfluence * G, 0.4);
    }
    if (increased) {
        // Contrast comes last, so it acts on values the dials have already scaled and capped. A
        // tint of 0.5 becomes 0.755, and 0.7 would reach 1.025 and is held at 0.95.
        m.tint = std::min(m.tint * 1.35 + 0.08, 0.95);
        m.lightInfluence *= 0.6;
        m.edgeInfluence *= 0.7;
        m.sheen *= 0.5;
        m.specular *= 0.7;
        m.microTexture *= 0.4;
        m.innerHighlight = std::min(m.innerHighlight * 1.3, 0.8);
        m.lensShade = std::min(m.lensShade * 1.4, 0.4);
    }
    return m;
}

// Reads the settings and contrast preference at each call, so the result is a snapshot and callers
// must ask again after a change.
LiquidGlassMaterial GlassRecipe::current(const GlassRole& role)
{
    const AppSettings& s = AppSettings::shared();
    return make(role, DialStep::fromSetting(s.glassIntensity()), DialStep::fromSetting(s.ambientLight()),
                ContrastPreference::shared().increased());
}

GlassBackdrop GlassBackdrop::of(const GlassRGB& tone)
{
    // These are the Rec. 709 luminance weights, which sum to 1, applied to the components as
    // stored.
    return {tone, 0.2126 * tone.red + 0.7152 * tone.green + 0.0722 * tone.blue};
}

GlassBackdrop GlassBackdrop::standard()
{
    return of(GlassRGB::from(Palette::dark().base).value_or(GlassRGB{}));
}

GlassReading GlassReading::of(const GlassBackdrop& backdrop)
{
    const double x = std::clamp((backdrop.luminance - 0.2) / (0.7 - 0.2), 0.0, 1.0);
    // A smoothstep falling from 1 to 0 between luminance 0.2 and 0.7. At 0.2 or below the result
    // is 1, 1 and true; at 0.7 or above g is -0.35, giving 0.65, 1.35 and false.
    const double k = 1 - x * x * (3 - 2 * x);
    const double g = (k - 1) * 0.35;
    return {std::clamp(1 + g, 0.5, 1.5), std::clamp(1 - g, 0.5, 1.5), k > 0.5};
}

GlassRGB GlassSurfaceColours::tone(const GlassRole& role, const GlassBackdrop& backdrop, const LiquidGlassMaterial& r)
{
    // Where the theme's tone yields no colour, the backdrop's own tone stands in.
    GlassRGB c = GlassRGB::from(LiquidGlassTheme::tone(role)).value_or(backdrop.tone);
    if (r.tintFollowsBackdrop > 0.001)
        c = c.mixed(backdrop.tone, r.tintFollowsBackdrop);
    return c;
}

QColor GlassSurfaceColours::tint(const GlassRole& role, const GlassBackdrop& backdrop, const LiquidGlassMaterial& r)
{
    if (role.kind == GlassRole::prominent) {
        QColor c = role.colour;
        // Prominent glass keeps its role colour and scales its alpha, so a half transparent colour
        // ends at 0.41.
        c.setAlphaF(float(c.alphaF() * 0.82));
        return c;
    }
    return tone(role, backdrop, r).color(r.tint);
}

QColor GlassSurfaceColours::inactiveFill(const GlassRole& role, const GlassBackdrop& backdrop,
                                         const LiquidGlassMaterial& r)
{
    const GlassRGB c = tone(role, backdrop, r);
    const double g = clampUnit(LiquidGlassTheme::restingLift(role));
    const double a = clampUnit(role.kind == GlassRole::prominent ? 0.82 : r.tint);
    const double t = LiquidGlassTheme::restingTransmission(role);
    // Lays the tone over the resting lift g with opacity a, then divides by 1 - t to make up for
    // the fill's own alpha. With g = 0.1, v = 0.5, a = 0.5 and t = 0.25 the mix is 0.3 and the
    // channel 0.4, which at alpha 0.75 contributes 0.3 again. The transmission t must stay below
    // 1, or this divides by zero.
    auto channel = [&](double v) { return std::min(clampUnit(g + (v - g) * a) / (1 - t), 1.0); };
    return QColor::fromRgbF(float(channel(c.red)), float(channel(c.green)), float(channel(c.blue)), float(1 - t));
}

} // namespace qm
