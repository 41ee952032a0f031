// The Account pane as a person uses it, over an account and a sync whose backend is kept in memory:
// Return and the buttons in each step, the account's answers shown as they come, busy buttons that
// keep their width, the parts each account state shows, the sync row through a run, a failure and
// "Sync Now", and the keyboard's way through the code step.

#include "Views/Account/AccountPaneModel.h"
#include "Views/Account/SignInForm.h"

#include "support/MemoryAccountBackend.h"
#include "support/ViewHost.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Drives the real pane in a host window with simulated clicks and keys, over a real account and
// sync that talk to an in-memory server. The fixture builds the account, then the sync on top of
// it, and installs both before a test shows the pane. Answers and the pane's changes arrive later
// than the action that causes them, so tests wait for a state or an item before they read it.
// Where a busy state must be seen, the server holds its answers until the test releases them.
// Items are looked up by name, and null stands for a part that is not shown.
class AccountPaneView : public ::testing::Test {
protected:
    void SetUp() override { useAccount(&client); }
    void TearDown() override
    {
        // Both are withdrawn while the account and the sync still exist, since the fixture's
        // members are destroyed after TearDown.
        SignInForm::install(nullptr);
        AccountPaneModel::install(nullptr);
    }

    // A fresh account (none: no backend in this build) and its sync, installed before the pane shows.
    void useAccount(AccountBackendClient* backend)
    {
        // The sync's environment holds a plain pointer to the account, so the sync must go first.
        sync.reset();
        account.reset();
        account = std::make_unique<Account>(backend);
        SettingsSync::Environment environment;
        environment.account = account.get();
        environment.network = [](NetworkWatch::Report) { return std::function<void()>([] {}); };
        sync = std::make_unique<SettingsSync>(std::move(environment));
        SignInForm::install(account.get());
        AccountPaneModel::install(sync.get());
    }

    QQuickItem* showPane()
    {
        QQuickItem* pane = host.show("AccountPane {}", QSize(620, 900));
        if (pane) {
            // Clicks and keys go to the window, so it has to be on screen before a test sends any.
            EXPECT_TRUE(qmtest::waitUntil([&] { return host.window.isExposed(); }));
        }
        return pane;
    }
    QQuickItem* item(const char* name) const { return host.first(QString::fromLatin1(name)); }
    QString text(const char* name) const
    {
        QQuickItem* found = item(name);
        // A marker instead of an empty string, so a check that a field is empty fails when the
        // field is missing altogether.
        return found ? found->property("text").toString() : QStringLiteral("<hidden>");
    }
    bool enabled(const char* name) const
    {
        QQuickItem* found = item(name);
        // A missing item counts as disabled, so a false result alone does not prove that the
        // button is there. isEnabled also takes the item's parents into account.
        return found && found->isEnabled();
    }
    void click(const char* name)
    {
        QQuickItem* found = item(name);
        ASSERT_NE(found, nullptr) << name;
        // The click goes to the window at the item's centre, not to the item itself, so a disabled
        // button can be tried just as a person would try it.
        QTest::mouseClick(&host.window, Qt::LeftButton, {},
                          found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint());
    }
    // Clicks into the field and types `typed`, then Return.
    void typeInto(const char* field, const QString& typed, bool thenReturn = true)
    {
        ASSERT_NO_FATAL_FAILURE(click(field));
        // The focus lands on an inner item, for example "accountEmailFieldInput" for
        // "accountEmailField". Keys sent before that would go to whatever held the focus until
        // then.
        ASSERT_TRUE(qmtest::waitUntil([&] { return host.window.activeFocusItem() &&
                                                   host.window.activeFocusItem()->objectName() == QLatin1String(field) + QStringLiteral("Input"); }));
        // Typing does not clear what the field already holds. Characters outside Latin-1 become 0
        // here, so `typed` has to stay within Latin-1; an empty string leaves just the Return.
        for (const QChar c : typed)
            QTest::keyClick(&host.window, c.toLatin1());
        if (thenReturn)
            QTest::keyClick(&host.window, Qt::Key_Return);
    }
    bool settled(Account::State state) const
    {
        // The state alone is not enough: while a code check is running it is still codeSent, so
        // the account must also be idle. Ten seconds is the upper limit, and the wait ends as soon
        // as both hold.
        return qmtest::waitUntil([&] { return account->state() == state && !account->isBusy(); }, 10s);
    }
    void signIn()
    {
        // Goes straight to the account, so tests about later steps do not depend on the sign-in
        // card. The code is read after codeSent has settled, when there is one to read.
        account->sendCode(QStringLiteral("ada@example.com"));
        ASSERT_TRUE(settled(Account::State::codeSent));
        account->verify(client.lastCode);
        ASSERT_TRUE(settled(Account::State::signedIn));
    }

    // The order matters: each of these uses ones declared above it, and destruction runs in
    // reverse. The window goes first, then the sync, the account, the client and the server.
    qmtest::MemoryAccountServer server;
    qmtest::MemoryAccountClient client{server};
    std::unique_ptr<Account> account;
    std::unique_ptr<SettingsSync> sync;
    qmtest::ViewHost host;
};

} // namespace

TEST_F(AccountPaneView, TheStepsAnswerReturnAndTheButtons)
{
    ASSERT_TRUE(showPane());
    EXPECT_EQ(text("accountSubtitle"), QStringLiteral("Not signed in"));
    // An empty field: the button is off, Return still asks the account.
    EXPECT_FALSE(enabled("accountSendCode"));
    typeInto("accountEmailField", QString());
    ASSERT_TRUE(qmtest::waitUntil([&] { return text("accountErrorText") == QStringLiteral("That does not look like an email address."); }));

    // The account trims the address and puts it in lower case, as the sentence below shows, while
    // the field keeps what was typed.
    typeInto("accountEmailField", QStringLiteral(" Ada@Example.COM "));
    ASSERT_TRUE(settled(Account::State::codeSent));
    // The account changes before the pane has followed, so the step is waited for on its own.
    ASSERT_TRUE(qmtest::waitUntil([&] { return item("accountCodeStep") != nullptr; }));
    EXPECT_EQ(item("accountEmailStep"), nullptr);
    EXPECT_EQ(text("accountSentTo"), QStringLiteral("We sent a sign-in code to ada@example.com."));
    EXPECT_EQ(text("accountSubtitle"), QStringLiteral("Check your email"));
    EXPECT_EQ(item("accountError"), nullptr);

    // Six digits: the code step stays with the account's message.
    typeInto("accountCodeField", QStringLiteral("123456"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return text("accountErrorText") == QStringLiteral("Enter the code from the email."); }));
    EXPECT_EQ(account->state(), Account::State::codeSent);
    // The button asks for some typed code, not a complete one, so it stays on after the refusal.
    EXPECT_TRUE(enabled("accountSignIn"));

    // Back: the message and the code go, the address stays as typed.
    click("accountDifferentEmail");
    ASSERT_TRUE(qmtest::waitUntil([&] { return item("accountEmailStep") != nullptr; }));
    EXPECT_EQ(item("accountError"), nullptr);
    EXPECT_EQ(text("accountEmailField"), QStringLiteral(" Ada@Example.COM "));
    EXPECT_EQ(account->state(), Account::State::signedOut);

    // The address is still in its field, so the button works without typing it again.
    click("accountSendCode");
    ASSERT_TRUE(settled(Account::State::codeSent));
    ASSERT_TRUE(qmtest::waitUntil([&] { return item("accountCodeField") != nullptr; }));
    // The refused 123456 must not come back with the new code step.
    EXPECT_TRUE(text("accountCodeField").isEmpty());
    EXPECT_FALSE(enabled("accountSignIn"));
    // No Return this time: the button is what signs in here.
    typeInto("accountCodeField", client.lastCode, false);
    click("accountSignIn");
    ASSERT_TRUE(settled(Account::State::signedIn));
    // The signed-in card, once the sign-in card has faded out.
    EXPECT_TRUE(qmtest::waitUntil([&] { return item("accountSignInCard") == nullptr && text("accountSubtitle") == QStringLiteral("ada@example.com"); }));
}

TEST_F(AccountPaneView, ABusyAccountStopsEveryButtonAndTheSpinnerKeepsTheWidth)
{
    ASSERT_TRUE(showPane());
    typeInto("accountEmailField", QStringLiteral("ada@example.com"), false);
    // The same item is kept through the busy phase, so the widths before and during it can be
    // compared.
    QQuickItem* send = item("accountSendCode");
    ASSERT_NE(send, nullptr);
    const qreal width = send->width();
    EXPECT_GE(width, 78.0);

    // Set before the click, so the answer cannot come before the busy state has been checked.
    // Sending, verifying and signing out are each released by their own call.
    server.holdAnswers = true;
    click("accountSendCode");
    ASSERT_TRUE(account->isBusy());
    EXPECT_FALSE(send->isEnabled());
    // The spinner takes over inside the button, and any change of width would shift the layout
    // around it.
    EXPECT_EQ(send->width(), width);
    EXPECT_NE(item("accountButtonSpinner"), nullptr);
    server.releaseAnswers();
    ASSERT_TRUE(settled(Account::State::codeSent));

    typeInto("accountCodeField", client.lastCode, false);
    click("accountSignIn");
    ASSERT_TRUE(account->isBusy());
    EXPECT_FALSE(enabled("accountSignIn"));
    EXPECT_FALSE(enabled("accountDifferentEmail"));
    // Going back now would let the pending check sign in a user who left the code step.
    click("accountDifferentEmail");
    EXPECT_EQ(account->state(), Account::State::codeSent);
    server.releaseAnswers();
    ASSERT_TRUE(settled(Account::State::signedIn));

    // The signed-in card appears after the account has settled, and a click before that would find
    // no button.
    ASSERT_TRUE(qmtest::waitUntil([&] { return enabled("accountSignOut"); }));
    click("accountSignOut");
    ASSERT_TRUE(account->isBusy());
    EXPECT_FALSE(enabled("accountSignOut"));
    server.releaseAnswers();
    ASSERT_TRUE(settled(Account::State::signedOut));
    EXPECT_TRUE(qmtest::waitUntil([&] { return item("accountEmailStep") != nullptr; }));
}

TEST_F(AccountPaneView, EachAccountStateShowsItsParts)
{
    struct Case {
        const char* name;
        // Run just before its own pane is shown, not when the table is built, since each call
        // replaces the account and sync of the case before.
        std::function<void()> arrange;
        const char* card;
        bool rest;   // introduction and the two groups
    };
    const Case cases[] = {
        {"unavailable", [&] { useAccount(nullptr); }, "accountUnavailableCard", false},
        {"signedOut", [&] { useAccount(&client); }, "accountSignInCard", true},
        {"signedIn", [&] { useAccount(&client); signIn(); }, "accountSignedInCard", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_TRUE(showPane());
        ASSERT_TRUE(qmtest::waitUntil([&] { return item(c.card) != nullptr; }));
        for (const char* card : {"accountUnavailableCard", "accountSignInCard", "accountSignedInCard"})
            if (QLatin1String(card) != QLatin1String(c.card)) {
                // The braces keep the macro's own if and else apart from the surrounding if.
                EXPECT_EQ(item(card), nullptr) << card;
            }
        EXPECT_EQ(item("accountIntroduction") != nullptr, c.rest);
        EXPECT_EQ(item("accountSyncedSettings") != nullptr, c.rest);
        EXPECT_EQ(item("accountPrivacy") != nullptr, c.rest);
        // Without a backend the pane tells how to name one.
        QQuickItem* hint = item("accountBackendHint");
        // The hint and the other parts exclude each other: one is there exactly when the others
        // are not.
        EXPECT_EQ(hint != nullptr, !c.rest);
        if (hint) {
            EXPECT_TRUE(hint->property("text").toString().contains(QLatin1String("QUILLMOOR_ACCOUNT_BACKEND_URL")));
        }
        // Drops the pane before the next case replaces the account and sync it is showing.
        host.view.reset();
    }
}

TEST_F(AccountPaneView, TheSyncRowFollowsARunAFailureAndSyncNow)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The run that follows signing in has to finish first. Without a valid time the row would say
    // "Not synced yet." instead of "Just now".
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync->state() == SettingsSync::State::upToDate && sync->lastSynced().isValid(); }, 10s));
    ASSERT_TRUE(showPane());
    QQuickItem* row = item("accountSyncRow");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("value").toString(), QStringLiteral("Synced, Just now"));

    server.holdAnswers = true;
    click("accountSyncNow");
    ASSERT_TRUE(qmtest::waitUntil([&] { return text("accountSyncTitle") == QStringLiteral("Syncing…"); }));
    EXPECT_EQ(text("accountSyncNow"), QStringLiteral("Syncing…"));
    EXPECT_FALSE(enabled("accountSyncNow"));
    // Holding ends before the release, so a further request from the same run is answered as well.
    server.holdAnswers = false;
    server.releaseAnswers();
    ASSERT_TRUE(qmtest::waitUntil([&] { return text("accountSyncTitle") == QStringLiteral("Synced"); }, 10s));

    // A failure: paused with the sync's own text, and "Sync Now" still answers.
    server.failNextFetch = BackendError{BackendError::Kind::backend, BackendError::Transport::other, QStringLiteral("boom")};
    click("accountSyncNow");
    ASSERT_TRUE(qmtest::waitUntil([&] { return text("accountSyncTitle") == QStringLiteral("Sync paused"); }, 10s));
    // The row shows the sync's general text, not the "boom" of the backend's error.
    EXPECT_EQ(text("accountSyncDetail"), SettingsSync::failedText());
    EXPECT_TRUE(enabled("accountSyncNow"));
    EXPECT_EQ(row->property("value").toString(), QStringLiteral("Sync paused, ") + SettingsSync::failedText());
}

TEST_F(AccountPaneView, TabWalksTheCodeStepInOrder)
{
    ASSERT_TRUE(showPane());
    account->sendCode(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(settled(Account::State::codeSent));
    ASSERT_TRUE(qmtest::waitUntil([&] { return item("accountCodeField") != nullptr; }));
    // One character is enough to enable the sign-in button, which Tab would skip while disabled.
    // Typing also puts the focus into the field, where the walk starts.
    typeInto("accountCodeField", QStringLiteral("1"), false);
    const auto focused = [&] { return host.window.activeFocusItem() ? host.window.activeFocusItem()->objectName() : QString(); };
    QTest::keyClick(&host.window, Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("accountSignIn"));
    QTest::keyClick(&host.window, Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("accountDifferentEmail"));
    // Return on the focused button presses it.
    QTest::keyClick(&host.window, Qt::Key_Return);
    // Read without waiting, because going back needs no answer from the server.
    EXPECT_EQ(account->state(), Account::State::signedOut);
}
