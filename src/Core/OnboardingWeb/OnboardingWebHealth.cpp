/*
 * Runs the page's health as a small state machine in which failed is final, so giving up is
 * answered only once.
 */
#include "Core/OnboardingWeb/OnboardingWebHealth.h"

namespace qm {

OnboardingWebHealth::Outcome OnboardingWebHealth::apply(Event event)
{
    if (phase == Phase::failed)
        return Outcome::none;
    if (event == Event::pageReady) {
        phase = Phase::ready;
        return Outcome::none;
    }
    if (event == Event::readyTimeout && phase == Phase::ready)
        return Outcome::none;   // a late timer after a ready page
    phase = Phase::failed;
    return Outcome::abandon;
}

bool OnboardingWebHealth::takeReload()
{
    // The limit is checked before counting: a first crash takes reloads from 0 to 1, a second is
    // refused and leaves the phase alone.
    if (phase == Phase::failed || reloads >= kMostReloads)
        return false;
    ++reloads;
    phase = Phase::loading;
    return true;
}

QString OnboardingWebHealth::timeoutReason() { return QStringLiteral("no ready message from the page"); }
QString OnboardingWebHealth::terminatedReason() { return QStringLiteral("web content process terminated"); }

} // namespace qm
