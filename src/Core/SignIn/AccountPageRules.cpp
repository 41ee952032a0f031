#include "Core/SignIn/AccountPageRules.h"

#include <QCoreApplication>

namespace qm {

AccountPageRules::Form AccountPageRules::form(Account::State state)
{
    switch (state) {
    case Account::State::unavailable:
        return Form::unavailable;
    case Account::State::codeSent:
        return Form::codeSent;
    case Account::State::signedIn:
        return Form::signedIn;
    case Account::State::signedOut:
        break;
    }
    return Form::emailAndCode;
}

bool AccountPageRules::canSend(const QString& email)
{
    return !email.isEmpty();
}

bool AccountPageRules::canSignIn(const QString& code)
{
    return Account::codeDigits(code).size() == Account::kCodeLength;
}

bool AccountPageRules::canUseDifferentEmail(bool busy)
{
    return !busy;
}

AccountPageRules::Press AccountPageRules::onReturn(Form form, Focus focus, const QString& code, bool busy)
{
    if (busy)
        return Press::nothing;
    if (form == Form::emailAndCode && focus == Focus::emailField)
        return Press::sendCode;
    if (form == Form::codeSent && focus == Focus::codeField && canSignIn(code))
        return Press::signIn;
    return Press::nothing;
}

QString AccountPageRules::forwardTitle(Account::State state)
{
    // Only a signed-in user goes on with an account; everyone else, also where no account service is
    // named, goes on without one.
    return state == Account::State::signedIn ? QCoreApplication::translate("OnboardingFlow", "Continue")
                                             : QCoreApplication::translate("OnboardingFlow", "Continue without account");
}

} // namespace qm
