/*
 * Eases one position toward target plus drag, each tick sizing its step by the time since the last
 * and dropping a stale drag before it computes the goal.
 */
#include "Core/OnboardingStage/OnboardingScrollEngine.h"

#include <algorithm>
#include <cmath>

namespace qm {

double OnboardingScrollEngine::tick(double now, bool motion)
{
    double dt = 1.0 / 60.0;
    if (lastTick) {
        const double d = now - *lastTick;
        // The 1 ms floor also covers a clock that stands still or runs back, so the division for
        // velocity below never meets zero.
        dt = !(d >= 0.001) ? 0.001 : std::min(d, 0.05);   // NaN counts as too short
    }
    lastTick = now;
    if (drag != 0 && now - lastEvent > dragRelease) {
        drag = 0;
        accumulated = 0;
    }
    const double goal = target + drag;
    if (!motion) {
        pos = goal;
        velocity = 0;
        return pos;
    }
    const double old = pos;
    double next = old + (1 - std::exp(-9 * dt)) * (goal - old);
    if (std::abs(goal - next) < snapDistance)
        next = goal;
    pos = next;
    velocity = (next - old) / dt;
    if (std::abs(velocity) > movingSpeed)
        lastMoving = now;
    return pos;
}

bool OnboardingScrollEngine::settled() const
{
    return drag == 0 && std::abs(target - pos) < snapDistance;
}

} // namespace qm
