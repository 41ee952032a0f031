/*
 * Looks up the fixed colours of each accent and does the arithmetic the palettes need. Two
 * constant tables hold the data, and a hit in the ramp table is what turns a swatch into a
 * gradient instead of one solid colour. Nothing here keeps mutable state, so calls need no order.
 * The ink for a fill is chosen from the fill's relative luminance.
 */
#include "Core/Settings/AccentColors.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// For a gradient accent the swatch repeats the fourth stop of its kRamps row (aurora: 0x9D55BA),
// so edit the two tables together.
struct AccentTable {
    AccentChoice accent;
    quint32 swatch;
    std::array<quint32, 7> ambience;
};

const AccentTable kAccents[] = {
    {AccentChoice::red, 0xF04B41, {0x8C2620, 0xAE2F27, 0xC93A30, 0xF0473C, 0xF26A5A, 0xF58B72, 0xF9AA8E}},
    {AccentChoice::orange, 0xF5A032, {0x8A5205, 0xAD6706, 0xC97A05, 0xF09A0C, 0xF5B03A, 0xF8C466, 0xFBD68E}},
    {AccentChoice::green, 0x3DCC5C, {0x1E6B2A, 0x248A33, 0x2CA83E, 0x36D04E, 0x5FDB6E, 0x8AE594, 0xB2EDB6}},
    {AccentChoice::blue, 0x4C8CEA, {0x234A8C, 0x2F6FD0, 0x3B7EE0, 0x4C91F0, 0x6FA3F4, 0x93B4F7, 0xB5C6FA}},
    {AccentChoice::purple, 0x8A66FF, {0x4F4099, 0x634CBB, 0x7055CF, 0x9065E9, 0xB477EC, 0xD887EB, 0xEC9BF1}},
    {AccentChoice::graphite, 0x98989D, {0x45454A, 0x585860, 0x6B6B70, 0x7F7F85, 0x98989D, 0xB3B3B8, 0xCDCDD2}},
    {AccentChoice::aurora, 0x9D55BA, {0x284367, 0x4449AE, 0x7552BC, 0xA45DC0, 0xC76EBE, 0xD38DB1, 0xDEA9B0}},
    {AccentChoice::ocean, 0x4B73B5, {0x1D4A44, 0x275C63, 0x366C8C, 0x527BBC, 0x7F8ACD, 0xA29BD8, 0xC0AEE0}},
    {AccentChoice::ember, 0xB25A49, {0x4D411E, 0x6D4F2A, 0x925939, 0xBA604F, 0xCA7779, 0xD38F9E, 0xDDA8BE}},
    {AccentChoice::forest, 0x358251, {0x31491C, 0x305F25, 0x2D7534, 0x368A54, 0x3E9E7C, 0x45B2AA, 0x83C0CF}},
    {AccentChoice::slate, 0x846992, {0x3B4256, 0x535175, 0x6F608A, 0x8D709B, 0xA782A8, 0xB899AF, 0xC8B0BA}},
    {AccentChoice::lagoon, 0x2D7E84, {0x276646, 0x35856D, 0x45A39A, 0x58B5BF, 0x6FB7D6, 0x87B7E8, 0x9DB7F5}},
};

struct RampTable {
    AccentChoice accent;
    std::array<quint32, 7> stops;
};

// Only the six gradient accents have a ramp.
const RampTable kRamps[] = {
    {AccentChoice::aurora, {0x4875B0, 0x666BC1, 0x8162BF, 0x9D55BA, 0xB349A8, 0xB74E84, 0xB95260}},
    {AccentChoice::ocean, {0x347F75, 0x377D86, 0x3F799B, 0x4B73B5, 0x616DBE, 0x7267C1, 0x8361BF}},
    {AccentChoice::ember, {0x857236, 0x926C3C, 0xA16442, 0xB25A49, 0xB95356, 0xB85268, 0xB7507B}},
    {AccentChoice::forest, {0x567E34, 0x438135, 0x35833C, 0x358251, 0x348065, 0x347F79, 0x397C8D}},
    {AccentChoice::slate, {0x697391, 0x716F97, 0x7B6C95, 0x846992, 0x8D678E, 0x8F6784, 0x906879}},
    {AccentChoice::lagoon, {0x2C8355, 0x2C8265, 0x2B7F74, 0x2D7E84, 0x337B96, 0x3B78AD, 0x4471C9}},
};

const AccentTable& entry(AccentChoice accent)
{
    for (const AccentTable& row : kAccents)
        if (row.accent == accent)
            return row;
    // The index depends on the row order of kAccents: moving purple changes what an unlisted
    // accent falls back to.
    return kAccents[4]; // purple
}

// Undoes the sRGB transfer curve for a channel in 0...255. Channel 10 (0.0392) is the last on the
// straight part; from 11 up the power applies.
double linear(int channel)
{
    const double x = channel / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double contrast(double a, double b)
{
    // Sorting the two values makes the argument order irrelevant, and 0.05 keeps the divisor above
    // zero: black against white gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

quint32 AccentColors::swatchColor(AccentChoice accent)
{
    return entry(accent).swatch;
}

std::optional<QList<quint32>> AccentColors::gradientStops(AccentChoice accent)
{
    for (const RampTable& ramp : kRamps)
        if (ramp.accent == accent)
            return QList<quint32>(ramp.stops.begin(), ramp.stops.end());
    return std::nullopt;
}

AccentSwatch AccentColors::swatch(AccentChoice accent)
{
    AccentSwatch fill;
    if (const auto stops = gradientStops(accent)) {
        fill.isGradient = true;
        for (quint32 stop : *stops)
            fill.stops.append(toColor(stop));
    } else {
        fill.stops.append(toColor(swatchColor(accent)));
    }
    return fill;
}

std::array<quint32, 7> AccentColors::ambienceHexes(AccentChoice accent)
{
    return entry(accent).ambience;
}

quint32 AccentColors::mix(quint32 a, quint32 b, double t)
{
    // Half way between 0x00 and 0xFF a channel is 127.5 and becomes 128. Keep t in 0...1, since
    // the mask wraps an overshoot instead of clamping it.
    quint32 result = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        // std::round rounds halves away from zero; the cast keeps the low 8 bits.
        const auto channel = static_cast<qint64>(std::round(ca + t * (cb - ca)));
        result |= (static_cast<quint32>(channel) & 0xFFu) << shift;
    }
    return result;
}

double AccentColors::luminance(quint32 color)
{
    return 0.2126 * linear((color >> 16) & 0xFF) + 0.7152 * linear((color >> 8) & 0xFF)
        + 0.0722 * linear(color & 0xFF);
}

quint32 AccentColors::onColor(quint32 fill, bool isGradient)
{
    // The two kinds of fill switch at different points: a gradient near 0.202, where both
    // contrasts are equal, a solid above 0.3. A luminance of 0.25 therefore gets dark ink on a
    // gradient (4.96 against 3.5) and white on a solid.
    const double l = luminance(fill);
    if (isGradient)
        return contrast(l, darkInkLuminance) >= contrast(l, 1.0) ? darkInk : white;
    return l > 0.3 ? darkInk : white;
}

} // namespace qm
