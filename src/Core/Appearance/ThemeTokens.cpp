/*
 * Supplies the theme's shadows, motion curves, text colours and accent fills as values computed on
 * request. Neutral colours start from the shared palette, while accent ones start from the
 * AccentPalette passed in. Where that palette carries gradient stops, the fills use them, and
 * otherwise they derive shades from its single colour. Increased contrast and reduced motion come
 * in as arguments, so the functions here never look those preferences up themselves.
 */
#include "Core/Appearance/ThemeTokens.h"

#include "Core/Appearance/Palette.h"
#include "Core/Settings/AccentColors.h"

#include <algorithm>

namespace qm {

namespace {

QColor tokenColour(quint32 hex) { return AccentColors::toColor(hex & 0xFFFFFFu); }
QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }

// Taking the larger value first makes the order of arguments irrelevant. The 0.05 terms keep the
// divisor above zero: luminances 1 and 0 give 1.05 / 0.05 = 21.
double contrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Gives each colour the same opacity, replacing its own.
QList<QColor> atOpacity(const QList<QColor>& colours, double opacity)
{
    QList<QColor> out;
    for (const QColor& c : colours)
        out.append(withAlpha(c, opacity));
    return out;
}

} // namespace

// The transparent colour has alpha 0, so GlassShadow resolves it to opacity 0 and drawn() is
// false.
Elevation Elevation::none() { return {QColor(Qt::transparent), 0, 0}; }
Elevation Elevation::card() { return {black(0.05), 1.5, 1}; }
Elevation Elevation::raised() { return {black(0.35), 6, 3}; }
Elevation Elevation::floatingSmall() { return {black(0.45), 10, 4}; }
Elevation Elevation::dragging() { return {black(0.55), 28, 16}; }
Elevation Elevation::floating() { return {black(0.55), 40, 18}; }

MotionCurve MotionCurve::hover() { return {EaseOut, 120}; }
MotionCurve MotionCurve::press() { return {EaseOut, 70}; }
MotionCurve MotionCurve::select() { return {EaseOut, 160}; }
MotionCurve MotionCurve::resize() { return {EaseOut, 120}; }
MotionCurve MotionCurve::state() { return {EaseInOut, 200}; }
MotionCurve MotionCurve::panel() { return {Spring, 340, 0.34, 0.84}; }

bool MotionCurve::allowed(bool animationsEnabled, bool reduceMotion)
{
    return animationsEnabled && !reduceMotion;
}

QColor ThemeTokens::mixTowardsPrimary(const QColor& colour, double t)
{
    // An invalid colour counts as black. The source's opacity is dropped, as the result is always
    // opaque.
    const QColor c = colour.isValid() ? colour.toRgb() : QColor(Qt::black);
    const QColor p = Palette::dark().textPrimary;
    auto lerp = [t](float a, float b) { return float(a + t * (b - a)); };
    return QColor::fromRgbF(lerp(c.redF(), p.redF()), lerp(c.greenF(), p.greenF()),
                            lerp(c.blueF(), p.blueF()), 1.0f);
}

QColor ThemeTokens::firm(const QColor& colour, bool increasedContrast)
{
    if (!increasedContrast)
        return colour;
    // Keeps only the opacity of the colour and puts it on the palette's white: 0.09 becomes
    // 0.1575, while 0.6 would reach 1.05 and is capped at 0.95.
    return withAlpha(Palette::dark().wash, std::min(1.75 * colour.alphaF(), 0.95));
}

QColor ThemeTokens::tint(const QString& name)
{
    // The hue comes from a fixed hash of the UTF-8 bytes, so a name keeps its colour from run to
    // run; Qt's own seeded hash would not promise that. The name "a" gives 5381 * 33 + 97 =
    // 177670, hue 190, and an empty name gives hue 341. Overflow simply wraps, as the type is
    // unsigned.
    quint64 h = 5381;
    const QByteArray bytes = name.toUtf8();
    // The cast to quint8 keeps bytes above 127 positive where char is signed, so the hue is the
    // same on each platform.
    for (char byte : bytes)
        h = h * 33 + quint8(byte);
    return QColor::fromHsvF(float(h % 360) / 360.0f, 0.34f, 0.52f, 1.0f);
}

// Moves the palette's text tones towards the primary text: red goes from 155 to about 195 here,
// and from 138 to 191 for the tertiary.
QColor ThemeTokens::secondaryText() { return mixTowardsPrimary(Palette::dark().textSecond, 0.45); }
QColor ThemeTokens::tertiaryText() { return mixTowardsPrimary(Palette::dark().textTertiary, 0.5); }

QColor ThemeTokens::accentInk(const AccentPalette& p) { return tokenColour(p.inkHex); }

QColor ThemeTokens::rowSelected(const AccentPalette& p, bool increased)
{
    // Increased contrast raises the opacity from 0.15 to 0.2025. The strokes below grow by more,
    // 1.75 times, to 0.455 and 0.735.
    return withAlpha(p.color, increased ? 0.15 * 1.35 : 0.15);
}

QColor ThemeTokens::rowSelectedStroke(const AccentPalette& p, bool increased)
{
    return withAlpha(p.color, increased ? 0.26 * 1.75 : 0.26);
}

QColor ThemeTokens::rowSelectedHoverStroke(const AccentPalette& p, bool increased)
{
    return withAlpha(p.color, increased ? 0.42 * 1.75 : 0.42);
}

QColor ThemeTokens::onAccent(const AccentPalette& p)
{
    return tokenColour(AccentColors::onColor(p.hex, p.ramp.has_value()));
}

ThemeTokens::Fill ThemeTokens::accentFill(const AccentPalette& p)
{
    if (p.gradientStops)
        return {*p.gradientStops, 0, 0, 1, 1};
    // Without gradient stops the fill runs from a slightly lightened accent through the accent
    // itself to a darkened one.
    return {{tokenColour(AccentColors::mix(p.hex, 0xFFFFFF, 0.07)), p.color,
             tokenColour(AccentColors::mix(p.hex, 0x000000, 0.1))},
            0, 0, 0, 1};
}

ThemeTokens::Fill ThemeTokens::accentFillPressed(const AccentPalette& p)
{
    // Gradient stops are dimmed to 0.86 opacity, so the ground shows through; a plain accent stays
    // solid and is mixed with black instead.
    if (p.gradientStops)
        return {atOpacity(*p.gradientStops, 0.86), 0, 0, 1, 1, true};
    return {{tokenColour(AccentColors::mix(p.hex, 0x000000, 0.08)),
             tokenColour(AccentColors::mix(p.hex, 0x000000, 0.2))},
            0, 0, 0, 1};
}

ThemeTokens::Fill ThemeTokens::band(const AccentPalette& p, double opacity)
{
    if (p.gradientStops)
        return {atOpacity(*p.gradientStops, opacity), 0, 0, 1, 0};
    return {{withAlpha(p.color, opacity)}, 0, 0, 1, 0};
}

QGradientStops ThemeTokens::accentHeroFade(const AccentPalette& p)
{
    return {{0.0, withAlpha(p.color, 0.11)}, {0.55, withAlpha(p.color, 0.04)}, {1.0, QColor(Qt::transparent)}};
}

QList<QColor> ThemeTokens::accentFigure(const AccentPalette& p)
{
    // value() gives a default entry for an index that is not there, where plain indexing would
    // fail.
    return {tokenColour(p.ambience.value(6)), tokenColour(p.ambience.value(4)),
            tokenColour(AccentColors::mix(p.ambience.value(3), 0xFFFFFF, 0.12))};
}

QList<QColor> ThemeTokens::accentProgress(const AccentPalette& p) { return {p.dim, p.color, p.bright()}; }

ThemeTokens::Fill ThemeTokens::destructiveFill()
{
    return {{tokenColour(0xDB4B45), tokenColour(0xD1403A), tokenColour(0xC33630)}, 0, 0, 0, 1};
}

ThemeTokens::Fill ThemeTokens::destructiveFillPressed()
{
    return {{tokenColour(0xC33630), tokenColour(0xA82D28)}, 0, 0, 0, 1};
}

QColor ThemeTokens::onDestructive()
{
    // Measures against the middle colour of destructiveFill(), so the two must change together.
    // The same holds for 0x1A1A1E, which is the (26, 26, 30) returned below. A tie picks the dark
    // ink.
    const double fill = AccentColors::luminance(0xD1403A);
    const bool white = contrastRatio(fill, 1.0) > contrastRatio(fill, AccentColors::luminance(0x1A1A1E));
    return white ? QColor(Qt::white) : QColor::fromRgb(26, 26, 30);
}

QColor ThemeTokens::destructiveTint() { return QColor::fromRgb(255, 105, 97); }
QColor ThemeTokens::violetGlow() { return QColor::fromRgb(172, 153, 255); }
QColor ThemeTokens::surfaceMedia() { return QColor::fromRgbF(18 / 255.f, 18 / 255.f, 22 / 255.f, 0.55f); }
QColor ThemeTokens::textOnMedia() { return QColor::fromRgb(246, 246, 248); }
QColor ThemeTokens::textOnMediaSecond() { return QColor::fromRgb(195, 195, 203); }

} // namespace qm
