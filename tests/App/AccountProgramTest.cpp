// The account and the settings sync as the program starts them: the loopback server started here on a
// free port is named to the program as a user names a backend of their own, in the user defaults read
// at start (this test build only trusts its authority, see CMakeLists.txt), so the window's own
// wiring signs in with an e-mailed code, keeps the session in a throwaway keyring on a private bus, and
// takes an accent chosen on another computer. The window test runs as a child of itself on that bus.

#include "ProgramWindow.h"

#include "Core/Account/Account.h"
#include "Core/Account/AccountBackendConfig.h"
#include "Core/Account/SettingsSync.h"
#include "Core/Account/UserSettingsRow.h"
#include "Platform/Defaults.h"
#include "Theme/Theme.h"

#include "support/LoopbackAccountServer.h"
#include "support/PrivateKeyring.h"

#include <QFile>
#include <QFileInfo>

using namespace qm;
using namespace std::chrono_literals;

namespace {

const QString kProgramAccountEmail = QStringLiteral("pat@example.com");

class AccountProgram : public qmtest::ProgramWindow {
protected:
    SyncValue accountsAccent() const
    {
        const auto row = UserSettingsRow::decode(server->row(LoopbackAccountServer_user()));
        return row ? SyncPayload::decode(row->payload).entries.value(QStringLiteral("accent")).value : SyncValue();
    }
    static QString LoopbackAccountServer_user() { return qmtest::LoopbackAccountServer::userFor(kProgramAccountEmail); }

    std::unique_ptr<qmtest::LoopbackAccountServer> server;
};

} // namespace

TEST_F(AccountProgram, SignsInWithACodeAndTakesTheAccountsAccent)
{
    if (!qmtest::inPrivateKeyring())
        GTEST_SKIP() << "runs on a private bus (AccountProgramParent.InAPrivateKeyring)";
    // The server, with the authority this test build trusts, on a port known only now.
    server = std::make_unique<qmtest::LoopbackAccountServer>(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server->ok());
    QFile::remove(QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES));
    ASSERT_TRUE(QFile::copy(server->authorityFile(), QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES)));
    ASSERT_TRUE(server->start());
    // Where the backend is, in the user's defaults; the build names none.
    ASSERT_FALSE(AccountBackendConfig::built().isConfigured());
    Defaults::shared().setValue(AccountBackendConfig::addressKey, server->base().toString());
    Defaults::shared().setValue(AccountBackendConfig::keyKey, qmtest::LoopbackAccountServer::publishableKey);

    AppSettings::shared().setAccent(AccentChoice::green);
    ASSERT_NO_FATAL_FAILURE(start(true));
    Account& account = Account::shared();
    ASSERT_EQ(SyncAccount::installed(), &account);
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::signedOut; }, 30s));
    EXPECT_EQ(SettingsSync::shared().state(), SettingsSync::State::off);
    EXPECT_TRUE(server->received().isEmpty());   // signed out: no request at all

    account.sendCode(kProgramAccountEmail);
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::codeSent; }, 30s))
        << account.errorMessage().toStdString();
    account.verify(server->codeFor(kProgramAccountEmail));
    ASSERT_TRUE(qmtest::waitUntil([&] { return account.state() == Account::State::signedIn; }, 30s))
        << account.errorMessage().toStdString();

    // The sync starts on its own and uploads this computer's settings, then listens.
    ASSERT_TRUE(qmtest::waitUntil([&] { return accountsAccent() == SyncValue(QStringLiteral("green")); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return server->feedSubscribers() == 1; }, 30s));

    // Another computer chooses an accent: the feed tells, and this window takes it.
    const QColor before = Theme::shared().accent();
    const auto row = UserSettingsRow::decode(server->row(LoopbackAccountServer_user()));
    ASSERT_TRUE(row.has_value());
    SyncPayload payload = SyncPayload::decode(row->payload);
    payload.entries.insert(QStringLiteral("accent"),
                           SyncEntry{QStringLiteral("ember"), double(QDateTime::currentSecsSinceEpoch() + 60)});
    server->putRow(LoopbackAccountServer_user(),
                   UserSettingsRow{LoopbackAccountServer_user(), payload.encode(), QStringLiteral("laptop")}.encode());
    ASSERT_TRUE(qmtest::waitUntil([] { return AppSettings::shared().accent() == AccentChoice::ember; }, 30s));
    EXPECT_NE(Theme::shared().accent(), before);

    account.signOut();
    ASSERT_TRUE(qmtest::waitUntil([] { return SettingsSync::shared().state() == SettingsSync::State::off; }, 30s));
    quit();
    QFile::remove(QStringLiteral(QM_TEST_ACCOUNT_AUTHORITIES));
}

TEST(AccountProgramParent, InAPrivateKeyring)
{
    if (qmtest::inPrivateKeyring())
        GTEST_SKIP() << "the parent run";
    if (!qmtest::keyringToolsInstalled())
        GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are not installed";
    const auto [exitCode, output] = qmtest::runInPrivateKeyring({QStringLiteral("AccountProgram.SignsInWithACodeAndTakesTheAccountsAccent")});
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
