#include "Core/DashboardGrid/GridMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

// The distance left to the end (1 at the start) of a spring released at rest.
double gridMotionRemaining(const Spring& s, double t)
{
    const double w = 2 * std::numbers::pi / s.response;
    const double z = std::max(s.damping, 0.0);
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        return std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
    }
    if (z == 1)
        return std::exp(-w * t) * (1 + w * t);
    const double root = std::sqrt(z * z - 1);
    const double r1 = -w * (z - root), r2 = -w * (z + root);
    return (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

} // namespace

double Spring::progress(double t) const
{
    if (response <= 0)
        return 1;
    if (t <= 0)
        return 0;
    return 1 - gridMotionRemaining(*this, t);
}

double Spring::settleSeconds(double epsilon) const
{
    if (response <= 0)
        return 0;
    const double w = 2 * std::numbers::pi / response;
    const double z = std::max(damping, 0.0);
    // Under damping the swing stays inside its envelope; otherwise the way left only shrinks.
    const double scale = z < 1 ? std::sqrt(1 + z * z / (1 - z * z)) : 1;
    const double step = 1.0 / 240;
    double t = 0;
    while (t < 60) {
        const double left = z < 1 ? scale * std::exp(-z * w * t) : gridMotionRemaining(*this, t);
        if (left < epsilon)
            return t;
        t += step;
    }
    return t;
}

} // namespace qm
