/*
 * Turns positions into fractions of the bar and back, clamped so that a zero total or width cannot
 * push the result off the bar.
 */
#include "ScrubGeometry.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

double unitClamp(double q)
{
    if (!(q > 0)) // below 0 or undefined
        return 0;
    return std::min(q, 1.0);
}

} // namespace

double ScrubGeometry::fractionOf(double value, double total)
{
    if (!(total > 0))
        return 0;
    return unitClamp(value / total);
}

double ScrubGeometry::valueAt(double x, double width, double total)
{
    // At x 50 of width 200 and total 180 this gives 45; 0 / 0 is NaN, which the clamp turns into
    // 0.
    return total * unitClamp(x / width);
}

double ScrubGeometry::playedWidth() const
{
    return std::max(0.0, m_width * fraction());
}

void ScrubGeometry::assign(double& field, double value)
{
    // NaN never equals itself, so without the second test a repeated NaN would signal a change
    // each time.
    if (field == value || (std::isnan(field) && std::isnan(value)))
        return;
    field = value;
    Q_EMIT changed();
}

void ScrubGeometry::setValue(double value) { assign(m_value, value); }
void ScrubGeometry::setTotal(double total) { assign(m_total, total); }
void ScrubGeometry::setWidth(double width) { assign(m_width, width); }
void ScrubGeometry::setBarHeight(double height) { assign(m_barHeight, height); }

} // namespace qm

#include "moc_ScrubGeometry.cpp"
