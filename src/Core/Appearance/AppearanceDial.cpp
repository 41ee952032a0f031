/*
 * Turns a 0-100 setting into a dial step, the step into an offset, and for colours the offset into
 * a chroma factor. The neutral step is a true bypass: colours come back untouched, without a trip
 * through the chroma conversion.
 */
#include "Core/Appearance/AppearanceDial.h"

#include "Core/Appearance/ToneMath.h"

#include <algorithm>
#include <cmath>

namespace qm {

int DialStep::fromSetting(qint64 value)
{
    const double clamped = double(std::clamp<qint64>(value, 0, 100));
    // Settings 48 to 52 all land on the neutral step: 52 / 5 = 10.4 rounds to 10, while 53 / 5 =
    // 10.6 rounds to 11.
    return int(std::round(clamped / 5.0));
}

double DialStep::offset(int step)
{
    if (step <= 0)
        return -1.0;
    if (step > 20)
        return 1.0;
    if (step == 10)
        return 0.0;
    return (step - 10) / 10.0;
}

double ColourDial::factor() const
{
    const double o = offset();
    // The two sides have different slopes: step 5 (offset -0.5) gives 0.66, step 15 (offset +0.5)
    // gives 1.16.
    if (o < 0)
        return 1.0 + o * 0.68;
    if (o > 0)
        return 1.0 + o * 0.32;
    return 1.0;
}

quint32 ColourDial::apply(quint32 hex) const
{
    if (offset() == 0.0)
        return hex;
    return ToneMath::chroma(hex, factor());
}

QList<quint32> ColourDial::apply(const QList<quint32>& hexes) const
{
    if (offset() == 0.0)
        return hexes;
    QList<quint32> out;
    out.reserve(hexes.size());
    for (quint32 hex : hexes)
        out.append(apply(hex));
    return out;
}

ChartTint ChartTint::adjusted(const ColourDial& dial) const
{
    if (dial.offset() == 0.0)
        return *this;
    ChartTint out{dial.apply(hex), std::nullopt};
    if (ramp)
        out.ramp = dial.apply(*ramp);
    return out;
}

} // namespace qm
