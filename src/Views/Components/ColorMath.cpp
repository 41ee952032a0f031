/*
 * Packs red, green and blue into one integer: channels of 1.0, 0.5 and 0 become 255, 128 and 0,
 * hence 0xFF8000.
 */
#include "ColorMath.h"

#include <algorithm>
#include <cmath>

namespace qm {

quint32 ColorMath::categoryHex(const QColor& colour)
{
    if (!colour.isValid())
        return 0;
    const QColor rgb = colour.toExtendedRgb();
    const auto channel = [](float c) -> quint32 {
        // The negated comparison also catches NaN, for which c >= 0 is false.
        if (!(c >= 0))
            return 0;
        return quint32(std::lround(double(std::min(c, 1.0f)) * 255.0));
    };
    return channel(rgb.redF()) << 16 | channel(rgb.greenF()) << 8 | channel(rgb.blueF());
}

} // namespace qm

#include "moc_ColorMath.cpp"
