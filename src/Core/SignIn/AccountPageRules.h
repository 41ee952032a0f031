#pragma once

// What the first run's account page shows and does for each state of the account, apart from any
// view: its four forms, when its buttons can be pressed, what Return presses from where the focus
// is, and the title of the onboarding's forward button on that page. The page keeps only the typed
// address and code; everything else is read from `Account`.
//
// Pure functions over values: any thread, nothing fails.

#include "Core/Account/Account.h"

#include <QString>

namespace qm {

class AccountPageRules {
public:
    // `unavailable`: the build has no account service, one card says so. `emailAndCode`: the address
    // field with "Send Code" beside a preview of the code boxes. `codeSent`: "Check your email" with
    // "Use a Different Email" beside the live code boxes and "Sign In". `signedIn`: one card.
    enum class Form { unavailable, emailAndCode, codeSent, signedIn };
    // Where the keyboard focus is on the page when Return comes.
    enum class Focus { elsewhere, emailField, codeField };
    // What Return does.
    enum class Press { nothing, sendCode, signIn };

    static Form form(Account::State state);
    // "Send Code": any typed text, even spaces (the account says what is wrong with it).
    static bool canSend(const QString& email);
    // "Sign In": exactly the code's number of decimal digits, whatever else was typed among them.
    static bool canSignIn(const QString& code);
    // "Use a Different Email": not while a request is on its way.
    static bool canUseDifferentEmail(bool busy);
    // Return in the address field sends, even with the field empty; in the code boxes it presses
    // "Sign In" once the code is complete; anywhere else on the page it presses nothing (the forward
    // button takes no Return here). Nothing while a request is on its way.
    static Press onReturn(Form form, Focus focus, const QString& code, bool busy);
    // The forward button's title on this page.
    static QString forwardTitle(Account::State state);
};

} // namespace qm
