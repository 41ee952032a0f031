#include "Core/Account/Account.h"
#include "Platform/NotificationCenter.h"

#include "support/MemoryAccountBackend.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::MemoryAccountClient;
using qmtest::MemoryAccountServer;

namespace {

// An account over the in-memory backend, counting the state notifications it posts.
class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        token = NotificationCenter::shared().addObserver(SyncAccount::stateDidChangeNotification, nullptr,
                                                         [this](const Notification&) { ++posts; });
        account = std::make_unique<Account>(&client);
    }
    void TearDown() override { NotificationCenter::shared().removeObserver(token); }

    void settle()
    {
        ASSERT_TRUE(qmtest::waitUntil([this] { return !account->isBusy(); }));
        qmtest::spin(std::chrono::milliseconds(10));
    }

    void codeSentTo(const QString& address)
    {
        account->sendCode(address);
        settle();
        ASSERT_EQ(account->state(), Account::State::codeSent);
    }

    MemoryAccountServer server;
    MemoryAccountClient client{server};
    std::unique_ptr<Account> account;
    int posts = 0;
    int token = 0;
};

} // namespace

TEST(AccountChecks, AddressesCodesAndTexts)
{
    const struct { const char* address; bool passes; } addresses[] = {
        {"a@b.c", true},          {"a@@b.c", true},   {"first.last@mail.example", true},
        {"a b@c.d", false},       {"ab.c", false},    {"@b.c", false},
        {"a@b", false},           {"a@b@c.d", false}, {"", false},
    };
    for (const auto& [address, passes] : addresses)
        EXPECT_EQ(Account::looksLikeEmail(QString::fromUtf8(address)), passes) << address;

    const struct { const char* typed; const char* digits; } codes[] = {
        {"1234-5678", "12345678"},
        {" 1234 5678\n", "12345678"},
        {"123456", "123456"},
        {"١٢٣٤٥٦٧٨", "12345678"},          // Arabic-Indic digits
        {"１２３４５６７８", "12345678"},  // full-width digits
        {"𝟏𝟐𝟑𝟒𝟓𝟔𝟕𝟖", "12345678"},          // mathematical bold digits, outside the first plane
        {"1234½678", "1234678"},          // a fraction is a number but no digit
        {"Ⅻ345678", "345678"},            // nor is a Roman numeral
        {"abcd-efgh", ""},
    };
    for (const auto& [typed, digits] : codes)
        EXPECT_EQ(Account::codeDigits(QString::fromUtf8(typed)), QString::fromUtf8(digits)) << typed;

    using T = BackendError::Transport;
    const QString noConnection = QStringLiteral("No connection. Check the network and try again.");
    const QString wrong = QStringLiteral("Something went wrong. Try again in a moment.");
    const struct { BackendError error; QString text; } failures[] = {
        {{BackendError::Kind::transport, T::notConnected, {}}, noConnection},
        {{BackendError::Kind::transport, T::connectionLost, {}}, noConnection},
        {{BackendError::Kind::transport, T::cannotFindHost, {}}, noConnection},
        {{BackendError::Kind::transport, T::cannotConnectToHost, {}}, noConnection},
        {{BackendError::Kind::transport, T::dnsLookupFailed, {}}, noConnection},
        {{BackendError::Kind::transport, T::timedOut, {}}, noConnection},
        {{BackendError::Kind::transport, T::roamingOff, {}}, wrong},
        {{BackendError::Kind::transport, T::other, {}}, wrong},
        {{BackendError::Kind::backend, T::other, QStringLiteral("over_email_send_rate_limit")},
         QStringLiteral("Too many emails in a short time. Wait a few minutes and try again.")},
        {{BackendError::Kind::backend, T::other, QStringLiteral("over_request_rate_limit")},
         QStringLiteral("Too many attempts in a short time. Wait a minute and try again.")},
        {{BackendError::Kind::backend, T::other, QStringLiteral("otp_expired")},
         QStringLiteral("That code is incorrect or has expired. Check it, or request a new one.")},
        {{BackendError::Kind::backend, T::other, QStringLiteral("signup_disabled")},
         QStringLiteral("New accounts cannot be created right now.")},
        {{BackendError::Kind::backend, T::other, QStringLiteral("validation_failed")}, wrong},
        {{BackendError::Kind::decoding, T::other, {}}, wrong},
        {{BackendError::Kind::keyring, T::other, {}}, QStringLiteral("Can't reach the keyring, so you stay signed out.")},
    };
    for (const auto& [error, text] : failures)
        EXPECT_EQ(Account::describe(error), text) << int(error.kind) << " " << int(error.transport) << " " << error.code.toStdString();
}

TEST_F(AccountFixture, SignsInWithTheCodeAndPostsOnlyOnEnteringOrLeavingTheSignedInState)
{
    account->sendCode(QStringLiteral("not an address"));
    EXPECT_EQ(account->errorMessage(), QStringLiteral("That does not look like an email address."));
    EXPECT_FALSE(account->isBusy());

    codeSentTo(QStringLiteral("  Someone@Example.COM \n"));
    EXPECT_EQ(account->email(), QStringLiteral("someone@example.com"));
    EXPECT_TRUE(account->errorMessage().isEmpty());

    account->verify(QStringLiteral("123456"));
    EXPECT_EQ(account->errorMessage(), QStringLiteral("Enter the code from the email."));
    EXPECT_FALSE(account->isBusy());
    account->verify(QStringLiteral("8765 4321"));
    settle();
    EXPECT_EQ(account->state(), Account::State::codeSent);
    EXPECT_EQ(account->errorMessage(), QStringLiteral("That code is incorrect or has expired. Check it, or request a new one."));
    EXPECT_EQ(posts, 0);

    account->verify(QStringLiteral("1234-5678"));
    settle();
    EXPECT_EQ(account->state(), Account::State::signedIn);
    EXPECT_EQ(account->email(), QStringLiteral("someone@example.com"));
    EXPECT_EQ(account->userID(), client.codeUser.id);
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(posts, 1);

    // A refresh of the same session changes nothing.
    Q_EMIT client.authEvent(AccountBackendClient::AuthEvent::tokenRefreshed, client.codeUser);
    EXPECT_EQ(posts, 1);

    account->signOut();
    settle();
    EXPECT_EQ(account->state(), Account::State::signedOut);
    EXPECT_TRUE(account->userID().isEmpty());
    EXPECT_EQ(posts, 2);

    // Signed out, a code check does nothing and says nothing.
    account->verify(QStringLiteral("12345678"));
    EXPECT_FALSE(account->isBusy());
    EXPECT_TRUE(account->errorMessage().isEmpty());
}

TEST_F(AccountFixture, ASecondRequestWhileOneWaitsIsIgnored)
{
    server.holdAnswers = true;
    account->sendCode(QStringLiteral("a@b.c"));
    account->sendCode(QStringLiteral("other@b.c"));
    EXPECT_EQ(server.heldAnswers(), 1);
    server.holdAnswers = false;
    server.releaseAnswers();
    settle();
    EXPECT_EQ(account->email(), QStringLiteral("a@b.c"));
}

// A code check still waiting when the user signs out must not sign them in again when it lands, and
// the session it made is ended.
TEST_F(AccountFixture, ACodeCheckLandingAfterSignOutIsDropped)
{
    codeSentTo(QStringLiteral("a@b.c"));
    server.holdAnswers = true;
    account->verify(QStringLiteral("12345678"));
    account->signOut();
    ASSERT_EQ(server.heldAnswers(), 2);
    server.releaseNewestAnswer();   // the sign-out answers first
    ASSERT_TRUE(qmtest::waitUntil([this] { return !account->isBusy(); }));
    EXPECT_EQ(account->state(), Account::State::signedOut);

    server.holdAnswers = false;
    server.releaseAnswers();        // then the code check
    qmtest::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(account->state(), Account::State::signedOut);
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(qmtest::waitUntil([this] { return !client.currentUser().has_value(); }));
    qmtest::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(account->state(), Account::State::signedOut);
}

TEST_F(AccountFixture, GivingUpOnACodeDropsTheAnswerStillOnItsWay)
{
    server.holdAnswers = true;
    account->sendCode(QStringLiteral("a@b.c"));
    account->abandonCode();
    EXPECT_FALSE(account->isBusy());
    server.holdAnswers = false;
    server.releaseAnswers();
    qmtest::spin(std::chrono::milliseconds(30));
    EXPECT_EQ(account->state(), Account::State::signedOut);

    codeSentTo(QStringLiteral("a@b.c"));
    account->abandonCode();
    EXPECT_EQ(account->state(), Account::State::signedOut);
    EXPECT_TRUE(account->email().isEmpty());
    EXPECT_EQ(posts, 0);
}

TEST_F(AccountFixture, TheBackendsEventsMoveTheState)
{
    using Event = AccountBackendClient::AuthEvent;
    const BackendUser stored{QStringLiteral("7d444840-9dc0-11d1-b245-5ffdce74fad2"), QStringLiteral("x@y.z")};
    Q_EMIT client.authEvent(Event::initialSession, stored);
    EXPECT_EQ(account->state(), Account::State::signedIn);
    EXPECT_EQ(account->userID(), stored.id);
    Q_EMIT client.authEvent(Event::tokenRefreshed, std::nullopt);   // without a session: ignored
    EXPECT_TRUE(account->isSignedIn());
    Q_EMIT client.authEvent(Event::userDeleted, std::nullopt);
    EXPECT_EQ(account->state(), Account::State::signedOut);
    Q_EMIT client.authEvent(Event::initialSession, std::nullopt);
    EXPECT_EQ(posts, 2);
}

TEST(AccountUnavailable, WithoutABackendNothingHappens)
{
    Account account(static_cast<AccountBackendClient*>(nullptr));
    EXPECT_EQ(account.state(), Account::State::unavailable);
    account.sendCode(QStringLiteral("a@b.c"));
    account.signOut();
    account.abandonCode();
    EXPECT_EQ(account.state(), Account::State::unavailable);
    EXPECT_FALSE(account.isBusy());
    EXPECT_TRUE(account.errorMessage().isEmpty());
    EXPECT_EQ(account.client(), nullptr);
}
