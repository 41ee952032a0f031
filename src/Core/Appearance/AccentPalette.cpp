/*
 * Builds the full set of colours for an accent and keeps the results in a process-wide cache.
 * resolve() looks up the accent and dial step and calls build() on a miss, which takes the
 * undialled colours from the table here and from AccentColors, puts each through the dial and only
 * then makes the drawing colours. The clip tint is worked out separately, straight from a hex
 * value, and is not cached.
 */
#include "Core/Appearance/AccentPalette.h"

#include "Core/Appearance/ToneMath.h"
#include "Core/Settings/AccentColors.h"

#include <cmath>
#include <numbers>

#include <QHash>

namespace qm {

namespace {

struct Row {
    AccentChoice choice;
    quint32 dim;
    quint32 ink; // 0: the base colour
};

const Row kRows[] = {
    {AccentChoice::red, 0xC9241B, 0},        {AccentChoice::orange, 0xC97A05, 0},
    {AccentChoice::green, 0x248A33, 0},      {AccentChoice::blue, 0x2F6FD0, 0},
    {AccentChoice::purple, 0x6A46E0, 0},     {AccentChoice::graphite, 0x6B6B70, 0},
    {AccentChoice::aurora, 0x8F3DA8, 0xB075C7}, {AccentChoice::ocean, 0x38629C, 0x6B8DC3},
    {AccentChoice::ember, 0xA2433A, 0xC2786A},  {AccentChoice::forest, 0x286E41, 0x409D62},
    {AccentChoice::slate, 0x745683, 0x9A84A6},  {AccentChoice::lagoon, 0x1F676C, 0x35888E},
};

const Row& row(AccentChoice choice)
{
    for (const Row& r : kRows)
        if (r.choice == choice)
            return r;
    // Index 4 is the purple row, the fallback for a choice the table does not list; reordering
    // kRows would change that fallback.
    return kRows[4];
}

// The tone is part of the key so that palettes made from a picked colour can share the cache; a
// palette resolved from a choice has none.
struct PaletteKey {
    AccentChoice choice;
    std::optional<quint32> tone;
    int step;
    bool operator==(const PaletteKey&) const = default;
};

size_t qHash(const PaletteKey& key, size_t seed = 0)
{
    // Whether a tone is present is hashed beside its value, so that no tone and a tone of 0
    // (black) do not hash alike by construction.
    return qHashMulti(seed, int(key.choice), key.tone.has_value(), key.tone.value_or(0), key.step);
}

QHash<PaletteKey, AccentPalette>& paletteCache()
{
    static QHash<PaletteKey, AccentPalette> palettes;
    return palettes;
}

// Only the low 24 bits (RRGGBB) are used; anything in the top byte is dropped.
QColor drawing(quint32 hex) { return AccentColors::toColor(hex & 0xFFFFFFu); }

} // namespace

quint32 AccentPalette::baseHex(AccentChoice choice) { return AccentColors::swatchColor(choice); }
quint32 AccentPalette::dimHexOf(AccentChoice choice) { return row(choice).dim; }
quint32 AccentPalette::inkHexOf(AccentChoice choice)
{
    const quint32 ink = row(choice).ink;
    return ink ? ink : baseHex(choice);
}

AccentPalette::ClipTint AccentPalette::clipTintOf(quint32 hex)
{
    const ToneMath::Lab violet = ToneMath::oklab(0x8A66FF);
    const ToneMath::Lab own = ToneMath::oklab(hex & 0xFFFFFFu);
    // This is the violet's chroma squared; the root is taken only in the ratio below, after the
    // zero test that prevents a division by zero.
    const double cv = violet.a * violet.a + violet.b * violet.b;
    ClipTint tint;
    tint.saturation = cv > 0 ? std::min(std::sqrt(own.a * own.a + own.b * own.b) / std::sqrt(cv), 1.3) : 1.0;
    // Gives the angle in the a/b plane in degrees, with atan2's negative half moved up so that the
    // result runs from 0 to 360.
    const auto hue = [](const ToneMath::Lab& lab) {
        const double h = std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
        return h < 0 ? h + 360 : h;
    };
    // The difference is brought to the shorter way round the circle: hues of 10 and 290 degrees
    // give -280, which becomes a turn of +80.
    double d = hue(own) - hue(violet);
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    tint.hueShift = d * std::numbers::pi / 180;
    return tint;
}

// Both mixes start from the palette's own hex, which the dial has already adjusted in a built
// palette, so they follow the colour intensity too.
QColor AccentPalette::bright() const { return drawing(AccentColors::mix(hex, 0xFFFFFF, 0.22)); }
QColor AccentPalette::deep() const { return drawing(AccentColors::mix(hex, 0x000000, 0.34)); }

AccentPalette AccentPalette::build(AccentChoice choice, const ColourDial& dial)
{
    AccentPalette p;
    p.choice = choice;
    p.hex = dial.apply(baseHex(choice));
    p.dimHex = dial.apply(dimHexOf(choice));
    if (const auto stops = AccentColors::gradientStops(choice))
        p.ramp = dial.apply(*stops);
    const auto ambience = AccentColors::ambienceHexes(choice);
    p.ambience = dial.apply(QList<quint32>(ambience.begin(), ambience.end()));
    p.inkHex = dial.apply(inkHexOf(choice));
    p.color = drawing(p.hex);
    p.dim = drawing(p.dimHex);
    // An accent without a ramp leaves gradientStops unset rather than holding an empty list, so
    // callers must test it before use.
    if (p.ramp) {
        QList<QColor> stops;
        for (quint32 hex : *p.ramp)
            stops.append(drawing(hex));
        p.gradientStops = stops;
    }
    for (quint32 hex : p.ambience)
        p.ambienceRamp.append(drawing(hex));
    return p;
}

AccentPalette AccentPalette::resolve(AccentChoice choice, const ColourDial& dial)
{
    auto& palettes = paletteCache();
    // Steps 0 and -3 give the same colours but are separate entries, because the raw step goes
    // into the key.
    const PaletteKey key{choice, std::nullopt, dial.step};
    if (auto it = palettes.constFind(key); it != palettes.constEnd())
        return *it;
    AccentPalette palette = build(choice, dial);
    // Steps are kept unclamped in the key, so any number of them can be asked for: the cache is
    // emptied whole before it would pass its limit.
    if (palettes.size() >= cacheLimit)
        palettes.clear();
    palettes.insert(key, palette);
    return palette;
}

int AccentPalette::cacheSize() { return int(paletteCache().size()); }
void AccentPalette::clearCache() { paletteCache().clear(); }

} // namespace qm
