/*
 * Holds a colour ramp that is either the caller's list or the violet fallback, chosen by of before
 * anything can index it.
 */
#include "Core/OnboardingStage/StageRamp.h"

#include "Core/Settings/AccentColors.h"

#include <algorithm>

namespace qm {

StageRamp StageRamp::of(const QList<QColor>& ambience)
{
    if (ambience.size() < length)
        return StageRamp(violet());
    return StageRamp(ambience);
}

const QList<QColor>& StageRamp::violet()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<QColor> colours = [] {
        QList<QColor> out;
        for (quint32 hex : AccentColors::ambienceHexes(AccentChoice::purple))
            out.append(QColor::fromRgb(hex));
        return out;
    }();
    return colours;
}

QColor StageRamp::at(int k, double alpha) const
{
    QColor c = m_colours[k];
    c.setAlphaF(float(std::clamp(c.alphaF() * alpha, 0.0, 1.0)));
    return c;
}

} // namespace qm
