/*
 * Turns wheel events and key presses into paging decisions and holds no state of its own. wheel()
 * takes the delta from wheelDelta(), keeps the sum, the lean and the rest time in the caller's
 * engine and reports a turn. key() decides from its argument alone, and moving the page is left to
 * the caller.
 */
#include "Core/OnboardingFlow/OnboardingPager.h"

#include <algorithm>
#include <cstdlib>

namespace qm {

double OnboardingPager::wheelDelta(const Wheel& wheel)
{
    // Qt reports a scroll up as positive, so the sign is flipped to make forward positive. Pixels
    // win when an event carries both.
    if (wheel.pixelY != 0)
        return -wheel.pixelY;
    if (wheel.angleY == 0)
        return 0;
    // An angle of -30 gives 30 * 80 / 120 = 20 points.
    if (std::abs(wheel.angleY) < notchAngle)
        return -double(wheel.angleY) * notchPoints / notchAngle;
    // A larger angle still counts 80 points, enough on its own to pass pagePoints.
    return wheel.angleY < 0 ? notchPoints : -notchPoints;
}

OnboardingPager::Turn OnboardingPager::wheel(OnboardingScrollEngine& engine, const Wheel& wheel, double now, int step,
                                             int lastPage, double stageHeight)
{
    Turn turn = Turn::none;
    const double gap = now - engine.lastEvent;
    // Stored before the early return, so events ignored during the rest still keep the gesture's
    // gap short.
    engine.lastEvent = now;
    if (wheel.began || gap > gestureGap)
        engine.accumulated = 0;
    if (wheel.momentum || now < engine.cooldownUntil)
        return turn;   // coasting never pages nor leans; a resting wheel does nothing
    {
        if (const double delta = wheelDelta(wheel); delta != 0) {
            const double sum = engine.accumulated + delta;
            engine.accumulated = sum;
            if ((sum > 0 && step < lastPage) || (sum < 0 && step > 0)) {
                // On a stage 800 high, a sum of 48 leans 48 / 960 = 0.05. The lower bound of 1
                // keeps a stage without height from dividing by zero.
                engine.drag = std::clamp(sum / (1.2 * std::max(1.0, stageHeight)), -OnboardingScrollEngine::dragLimit,
                                         OnboardingScrollEngine::dragLimit);
                if (std::abs(sum) > pagePoints) {
                    engine.accumulated = 0;
                    engine.drag = 0;
                    engine.cooldownUntil = now + cooldown;
                    turn = sum > 0 ? Turn::forward : Turn::back;
                }
            } else {
                engine.drag = 0;
            }
        }
    }
    if (wheel.ended) {
        engine.accumulated = 0;
        engine.drag = 0;
    }
    return turn;
}

OnboardingPager::KeyAnswer OnboardingPager::key(const Key& k)
{
    if (k.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return KeyAnswer::pass;
    if (k.textFocus || k.menuOpen)
        return KeyAnswer::pass;
    switch (k.key) {
    case Qt::Key_Space:
        if (k.focusTakesActivation)
            return KeyAnswer::pass;
        [[fallthrough]];
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return k.step < k.lastPage ? KeyAnswer::forward : KeyAnswer::pass;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        return k.step > 0 ? KeyAnswer::back : KeyAnswer::pass;
    // Unlike the keys above, this answers back on the first page too, where OnboardingFlow::back()
    // stays put.
    case Qt::Key_Escape:
        return KeyAnswer::back;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (k.focusTakesActivation)
            return KeyAnswer::activateFocus;
        return KeyAnswer::forward;
    default:
        return KeyAnswer::pass;
    }
}

} // namespace qm
