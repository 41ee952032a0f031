// The sign-in steps shared by the account's views, over an account whose backend is kept in memory:
// the step and buttons per state, what Return presses, the account's own answers passed through, and
// going back to the e-mail step, which a code check still on its way can never undo.

#include "Views/Account/SignInForm.h"

#include "support/MemoryAccountBackend.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using Step = SignInForm::Step;
using Buttons = SignInForm::Buttons;

class SignInFormFlow : public ::testing::Test {
protected:
    void SetUp() override { SignInForm::install(&account); }
    void TearDown() override { SignInForm::install(nullptr); }

    bool settle(Account::State state)
    {
        return qmtest::waitUntil([&] { return account.state() == state && !account.isBusy(); }, 10s);
    }

    qmtest::MemoryAccountServer server;
    qmtest::MemoryAccountClient client{server};
    Account account{&client};
};

} // namespace

TEST(SignInFormRules, StepReturnKeyAndButtonsFollowTheAccount)
{
    EXPECT_EQ(SignInForm::stepFor(Account::State::signedOut), Step::email);
    EXPECT_EQ(SignInForm::stepFor(Account::State::codeSent), Step::code);
    EXPECT_EQ(SignInForm::stepFor(Account::State::signedIn), Step::signedIn);
    EXPECT_EQ(SignInForm::stepFor(Account::State::unavailable), Step::unavailable);
    EXPECT_EQ(SignInForm::returnKey(Step::email), SignInForm::ReturnKey::send);
    EXPECT_EQ(SignInForm::returnKey(Step::code), SignInForm::ReturnKey::verify);
    EXPECT_EQ(SignInForm::returnKey(Step::signedIn), SignInForm::ReturnKey::nothing);
    EXPECT_EQ(SignInForm::subtitleFor(Step::email), QStringLiteral("Not signed in"));
    EXPECT_EQ(SignInForm::subtitleFor(Step::code), QStringLiteral("Check your email"));

    struct Case {
        Step step;
        bool busy;
        QString email, code;
        Buttons want;   // send, verify, change e-mail, sign out
    };
    const Case cases[] = {
        {Step::email, false, QString(), QString(), {false, false, false, false}},
        {Step::email, false, QStringLiteral("  "), QString(), {true, false, false, false}},   // the account answers blanks
        {Step::email, true, QStringLiteral("a@b.c"), QString(), {false, false, false, false}},
        {Step::code, false, QStringLiteral("a@b.c"), QString(), {false, false, true, false}},
        {Step::code, false, QString(), QStringLiteral("abc"), {false, true, true, false}},   // any typed code
        {Step::code, true, QString(), QStringLiteral("12345678"), {false, false, false, false}},
        {Step::signedIn, false, QString(), QString(), {false, false, false, true}},
        {Step::signedIn, true, QString(), QString(), {false, false, false, false}},
        {Step::unavailable, false, QStringLiteral("a@b.c"), QStringLiteral("1"), {false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignInForm::buttons(c.step, c.busy, c.email, c.code), c.want)
            << int(c.step) << " busy " << c.busy << " '" << c.email.toStdString() << "' '" << c.code.toStdString() << "'";
}

TEST_F(SignInFormFlow, ReturnSendsWhatTheFieldHoldsAndTheAccountAnswers)
{
    SignInForm form;
    EXPECT_EQ(form.step(), Step::email);
    EXPECT_FALSE(form.canSend());
    // Return in the empty field still asks the account, which says what is wrong.
    form.submit();
    EXPECT_EQ(form.errorMessage(), QStringLiteral("That does not look like an email address."));
    EXPECT_EQ(form.step(), Step::email);

    form.setEmail(QStringLiteral(" Ada@Example.COM "));
    EXPECT_TRUE(form.canSend());
    form.submit();
    ASSERT_TRUE(settle(Account::State::codeSent));
    EXPECT_EQ(form.step(), Step::code);
    EXPECT_EQ(form.address(), QStringLiteral("ada@example.com"));
    EXPECT_TRUE(form.errorMessage().isEmpty());

    // Six digits: the account refuses, the code step stays.
    form.setCode(QStringLiteral("123456"));
    form.submit();
    EXPECT_EQ(form.errorMessage(), QStringLiteral("Enter the code from the email."));
    EXPECT_EQ(form.step(), Step::code);
    EXPECT_FALSE(form.codeComplete());

    // Back: code and message go, the address stays in its field.
    form.useDifferentEmail();
    EXPECT_EQ(form.step(), Step::email);
    EXPECT_TRUE(form.code().isEmpty());
    EXPECT_TRUE(form.errorMessage().isEmpty());
    EXPECT_EQ(form.email(), QStringLiteral(" Ada@Example.COM "));

    // Again, then a code typed with blanks and dashes signs in.
    form.send();
    ASSERT_TRUE(settle(Account::State::codeSent));
    form.setCode(QStringLiteral("1234-5678 "));
    EXPECT_TRUE(form.codeComplete());
    form.verify();
    ASSERT_TRUE(settle(Account::State::signedIn));
    EXPECT_EQ(form.step(), Step::signedIn);
    EXPECT_TRUE(form.canSignOut());
    form.signOut();
    ASSERT_TRUE(settle(Account::State::signedOut));
}

TEST_F(SignInFormFlow, BusyRefusesEveryButtonAndAPendingCheckCannotBeWalkedAway)
{
    SignInForm form;
    form.setEmail(QStringLiteral("ada@example.com"));
    form.send();
    ASSERT_TRUE(settle(Account::State::codeSent));

    server.holdAnswers = true;
    form.setCode(client.lastCode);
    form.verify();
    ASSERT_TRUE(form.busy());
    EXPECT_FALSE(form.canSend());
    EXPECT_FALSE(form.canVerify());
    EXPECT_FALSE(form.canChangeEmail());
    EXPECT_FALSE(form.canSignOut());

    // "Use a Different Email" while the check is on its way does nothing: going back now would let
    // the late answer sign in a user who left the code step.
    form.useDifferentEmail();
    EXPECT_EQ(form.step(), Step::code);
    EXPECT_EQ(form.code(), client.lastCode);

    server.holdAnswers = false;
    server.releaseAnswers();
    ASSERT_TRUE(settle(Account::State::signedIn));
    EXPECT_TRUE(form.canSignOut());
}
