// The first run's account page: its form for each account state, its buttons, and what Return
// presses from each place on each form.
#include "Core/SignIn/AccountPageRules.h"

#include <gtest/gtest.h>

using qm::Account;
using Rules = qm::AccountPageRules;
using Form = Rules::Form;
using Focus = Rules::Focus;
using Press = Rules::Press;

// The forward button is there in each of the four states, so the page never holds the user back;
// only being signed in shortens its title to "Continue".
TEST(AccountPageRules, FormAndForwardTitlePerState)
{
    struct Case {
        Account::State state;
        Form form;
        const char* forward;
    };
    const Case cases[] = {
        {Account::State::unavailable, Form::unavailable, "Continue without account"},
        {Account::State::signedOut, Form::emailAndCode, "Continue without account"},
        {Account::State::codeSent, Form::codeSent, "Continue without account"},
        {Account::State::signedIn, Form::signedIn, "Continue"},
    };
    for (const Case& c : cases) {
        // The state is printed as a number to tell which case failed.
        EXPECT_EQ(Rules::form(c.state), c.form) << int(c.state);
        EXPECT_EQ(Rules::forwardTitle(c.state).toStdString(), c.forward) << int(c.state);
    }
}

// The answer depends on form, focus, code and busy together. Return acts only from the field that
// belongs to the form, and not while a request is running: a full code gives signIn, but the same
// code with busy set gives nothing. onReturn is not told the address, so the address field answers
// sendCode without regard to its text.
TEST(AccountPageRules, WhatReturnPresses)
{
    // Written with its dash to show that digits are counted, not characters: nine characters,
    // eight digits.
    const QString full = QStringLiteral("1234-5678");
    struct Case {
        const char* what;
        Form form;
        Focus focus;
        QString code;
        bool busy;
        Press press;
    };
    const Case cases[] = {
        {"address field, empty", Form::emailAndCode, Focus::emailField, "", false, Press::sendCode},
        {"address field, while sending", Form::emailAndCode, Focus::emailField, "", true, Press::nothing},
        {"elsewhere on the address form", Form::emailAndCode, Focus::elsewhere, "", false, Press::nothing},
        {"code boxes, 7 digits", Form::codeSent, Focus::codeField, "1234567", false, Press::nothing},
        {"code boxes, 8 digits", Form::codeSent, Focus::codeField, full, false, Press::signIn},
        {"code boxes, while verifying", Form::codeSent, Focus::codeField, full, true, Press::nothing},
        {"elsewhere on the code form", Form::codeSent, Focus::elsewhere, full, false, Press::nothing},
        {"signed in", Form::signedIn, Focus::elsewhere, "", false, Press::nothing},
        {"unavailable", Form::unavailable, Focus::elsewhere, "", false, Press::nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::onReturn(c.form, c.focus, c.code, c.busy), c.press) << c.what;
}

// canSend looks only for text, while canSignIn wants exactly eight digits after separators are
// passed over. "12 34-56 78" holds eight and is accepted; seven or nine are refused.
TEST(AccountPageRules, WhenTheButtonsCanBePressed)
{
    EXPECT_FALSE(Rules::canSend(""));
    EXPECT_TRUE(Rules::canSend("   "));   // the account answers that it is no address
    EXPECT_TRUE(Rules::canSignIn("12 34-56 78"));
    EXPECT_FALSE(Rules::canSignIn("1234567"));
    EXPECT_FALSE(Rules::canSignIn("123456789"));
    EXPECT_FALSE(Rules::canSignIn(QStringLiteral("1234567\u00BD")));   // "½" is no digit
    // Eight Arabic-Indic digits count like ASCII ones, since they are decimal digits in Unicode;
    // the fraction above has a numeric value but is not a digit.
    EXPECT_TRUE(Rules::canSignIn(QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668")));
    EXPECT_TRUE(Rules::canUseDifferentEmail(false));
    EXPECT_FALSE(Rules::canUseDifferentEmail(true));
}
