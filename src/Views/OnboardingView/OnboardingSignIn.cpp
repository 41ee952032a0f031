/*
 * Reduces the shared account's state to one flag, read once at construction and again on each
 * state change, signalling only when it flips.
 */
#include "OnboardingSignIn.h"

#include "Core/Account/Account.h"

namespace qm {

OnboardingSignIn::OnboardingSignIn(QObject* parent) : QObject(parent)
{
    connect(&Account::shared(), &Account::stateChanged, this, &OnboardingSignIn::follow);
    follow();
}

void OnboardingSignIn::follow()
{
    const bool in = Account::shared().state() == Account::State::signedIn;
    if (in == m_signedIn)
        return;
    m_signedIn = in;
    Q_EMIT signedInChanged();
}

} // namespace qm
