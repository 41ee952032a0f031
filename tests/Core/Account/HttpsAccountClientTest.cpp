#include "Core/Account/Account.h"
#include "Core/Account/HttpsAccountClient.h"
#include "Core/Account/SettingsSync.h"
#include "Core/Account/UserSettingsRow.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"
#include "Platform/SecretStore.h"

#include "support/LoopbackAccountServer.h"
#include "support/PrivateKeyring.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <mutex>

using namespace qm;
using qmtest::LoopbackAccountServer;
using qmtest::inPrivateKeyring;
using qmtest::keyringToolsInstalled;
using qmtest::runInPrivateKeyring;

namespace {

const QString kAnn = QStringLiteral("ann@example.com");
const QString kBob = QStringLiteral("bob@example.com");

// Every message the program logs while a test runs, to look for what must never be logged.
std::mutex g_loggedMutex;
QStringList g_logged;
void collectLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard guard(g_loggedMutex);
    g_logged.append(message);
}

AccountBackendConfig loopbackConfig(const QUrl& base, const QList<QSslCertificate>& authority)
{
    return AccountBackendConfig{base, LoopbackAccountServer::publishableKey, authority};
}

// An account over the HTTPS client, signed in through the server's e-mailed code.
struct LoopbackComputer {
    explicit LoopbackComputer(const AccountBackendConfig& config)
        : client(std::make_unique<HttpsAccountClient>(config)), account(client.get())
    {
    }

    bool loaded() { return qmtest::waitUntil([this] { return client->sessionLoaded(); }); }

    void signIn(LoopbackAccountServer& server, const QString& email)
    {
        ASSERT_TRUE(loaded());
        account.sendCode(email.toUpper() + QStringLiteral("  "));
        ASSERT_TRUE(qmtest::waitUntil([this] { return account.state() == Account::State::codeSent; }))
            << account.errorMessage().toStdString();
        const QString code = server.codeFor(email);
        ASSERT_EQ(code.size(), 8);
        account.verify(code.left(4) + QLatin1Char('-') + code.mid(4));
        ASSERT_TRUE(qmtest::waitUntil([this] { return !account.isBusy(); }));
        ASSERT_EQ(account.state(), Account::State::signedIn) << account.errorMessage().toStdString();
    }

    std::unique_ptr<HttpsAccountClient> client;
    Account account;
};

// The settings and the sync of one computer; the network watch is the test's.
struct LoopbackSync {
    explicit LoopbackSync(Account& account)
        : store(std::make_unique<Defaults>(qmtest::makeTempDir(QStringLiteral("sync")) + QStringLiteral("/defaults.plist")))
    {
        AppSettings::resetShared(store.get());
        SettingsSync::Environment environment;
        environment.settings = &AppSettings::shared();
        environment.store = store.get();
        environment.account = &account;
        environment.network = [this](NetworkWatch::Report r) -> std::function<void()> {
            report = std::move(r);
            return [this] { report = nullptr; };
        };
        engine = std::make_unique<SettingsSync>(std::move(environment));
    }
    ~LoopbackSync()
    {
        engine.reset();
        AppSettings::resetShared(nullptr);
    }

    std::unique_ptr<Defaults> store;
    std::unique_ptr<SettingsSync> engine;
    NetworkWatch::Report report;
};

// The tokens of the session the keyring holds.
QStringList storedTokens()
{
    const auto read = SecretStore::read(HttpsAccountClient::keyringService, QStringLiteral("session"));
    const QJsonObject session = QJsonDocument::fromJson(read.secret).object();
    return {session.value(QLatin1String("access_token")).toString(), session.value(QLatin1String("refresh_token")).toString()};
}

// No file of this process's home, no logged message holds `secret`.
void expectNowhere(const QString& secret)
{
    ASSERT_FALSE(secret.isEmpty());
    QDirIterator files(qmtest::sandboxRoot(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(qmtest::readFileBytes(path).contains(secret.toUtf8())) << path.toStdString();
    }
    std::lock_guard guard(g_loggedMutex);
    for (const QString& message : std::as_const(g_logged))
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
}

QByteArray rowWithAccent(const QByteArray& row, const QString& accent, double changedAt)
{
    auto decoded = UserSettingsRow::decode(row);
    SyncPayload payload = decoded ? SyncPayload::decode(decoded->payload) : SyncPayload();
    payload.entries.insert(QStringLiteral("accent"), SyncEntry{SyncValue(accent), changedAt});
    return UserSettingsRow{decoded ? decoded->userId : QString(), payload.encode(), QStringLiteral("elsewhere")}.encode();
}

} // namespace

TEST(HttpsAccountClient, RepliesReadAsOfflineOrFailed)
{
    using E = QNetworkReply::NetworkError;
    const struct { E error; bool offline; } transports[] = {
        {E::ConnectionRefusedError, true},  {E::HostNotFoundError, true},
        {E::TimeoutError, true},            {E::RemoteHostClosedError, true},
        {E::TemporaryNetworkFailureError, true},
        {E::SslHandshakeFailedError, false}, {E::ProxyConnectionRefusedError, false},
        {E::UnknownNetworkError, false},
    };
    for (const auto& [error, offline] : transports) {
        const BackendError read = HttpsAccountClient::replyError(error, 0, {});
        EXPECT_EQ(read.kind, BackendError::Kind::transport) << int(error);
        EXPECT_EQ(read.isOffline(), offline) << int(error);
    }
    const struct { int status; const char* body; const char* code; } answers[] = {
        {403, R"({"error_code":"otp_expired","msg":"Token has expired or is invalid"})", "otp_expired"},
        {429, R"({"error_code":"over_email_send_rate_limit"})", "over_email_send_rate_limit"},
        {403, R"({"code":"42501","message":"row-level security"})", "42501"},
        {500, "<html>oops</html>", "http_500"},
    };
    for (const auto& [status, body, code] : answers) {
        const BackendError read = HttpsAccountClient::replyError(E::ContentAccessDenied, status, body);
        EXPECT_EQ(read.kind, BackendError::Kind::backend);
        EXPECT_EQ(read.code, QString::fromLatin1(code));
        EXPECT_FALSE(read.isOffline());
    }
}

TEST(HttpsAccountClient, OnlyAnHttpsAddressAndARealKeyConfigureTheBackend)
{
    const QString key = LoopbackAccountServer::publishableKey;
    const struct { const char* base; QString key; bool configured; } cases[] = {
        {"https://YOUR-PROJECT.example", key, false},
        {"https://accounts.example.org", QStringLiteral("YOUR-PUBLISHABLE-KEY"), false},
        {"https://accounts.example.org", QString(), false},
        {"http://accounts.example.org", key, false},
        {"wss://accounts.example.org", key, false},
        {"https://", key, false},
        {"https://user:secret@accounts.example.org", key, false},
        {"https://accounts.example.org", key, true},
        {"https://127.0.0.1:8443", key, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ((AccountBackendConfig{QUrl(QString::fromLatin1(c.base)), c.key, {}}.isConfigured()), c.configured) << c.base;
    // A default build has placeholders: no account, no connection.
    EXPECT_FALSE(AccountBackendConfig::built().isConfigured());
}

// Without a keyring (the tests' own bus is switched off) a verified code signs nobody in: the session
// is kept nowhere else.
TEST(AccountOverLoopback, WithoutAKeyringTheUserStaysSignedOut)
{
    if (inPrivateKeyring())
        GTEST_SKIP() << "needs no keyring";
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    LoopbackComputer computer(loopbackConfig(server.base(), server.authority()));
    ASSERT_TRUE(computer.loaded());
    EXPECT_EQ(computer.account.state(), Account::State::signedOut);
    computer.account.sendCode(kAnn);
    ASSERT_TRUE(qmtest::waitUntil([&] { return computer.account.state() == Account::State::codeSent; }));
    computer.account.verify(server.codeFor(kAnn));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !computer.account.isBusy(); }));
    EXPECT_EQ(computer.account.errorMessage(), QStringLiteral("Can't reach the keyring, so you stay signed out."));
    EXPECT_FALSE(computer.account.isSignedIn());
    EXPECT_FALSE(computer.client->currentUser().has_value());
}

// A server whose certificate comes from an authority the client does not trust is refused: a failure,
// not "offline", and nothing is sent.
TEST(AccountOverLoopback, AnUntrustedCertificateIsRefused)
{
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    LoopbackComputer computer(loopbackConfig(server.base(), {}));
    ASSERT_TRUE(computer.loaded());
    computer.account.sendCode(kAnn);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !computer.account.isBusy(); }));
    EXPECT_EQ(computer.account.state(), Account::State::signedOut);
    EXPECT_EQ(computer.account.errorMessage(), QStringLiteral("Something went wrong. Try again in a moment."));
    EXPECT_TRUE(server.received().isEmpty());
}

// The whole road on one computer: the code sign-in, a first run, a change pushed on the feed, the
// server gone and back; and another user's token cannot touch the first user's row or feed.
TEST(KeyringChild, SignInSyncTheFeedAndOfflineAndBack)
{
    if (!inPrivateKeyring())
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.InAPrivateKeyring)";
    qInstallMessageHandler(collectLog);
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    const AccountBackendConfig config = loopbackConfig(server.base(), server.authority());
    LoopbackComputer ann(config);
    ann.signIn(server, kAnn);
    const QString annId = LoopbackAccountServer::userFor(kAnn);
    EXPECT_EQ(ann.account.userID(), annId);
    EXPECT_EQ(ann.account.email(), kAnn);

    LoopbackSync sync(ann.account);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !server.row(annId).isEmpty() && server.feedSubscribers() == 1; }));
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == SettingsSync::State::upToDate; }));

    // Another computer writes the row: the feed tells, a run fetches it.
    const double later = double(QDateTime::currentSecsSinceEpoch()) + 60;
    server.putRow(annId, rowWithAccent(server.row(annId), QStringLiteral("lagoon"), later));
    ASSERT_TRUE(qmtest::waitUntil([] { return AppSettings::shared().accent() == AccentChoice::lagoon; }));

    // The server goes away: offline. It comes back and the network says so: up to date again.
    const quint16 port = server.port();
    server.stop();
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == SettingsSync::State::offline; }));
    ASSERT_TRUE(server.start(port));
    ASSERT_TRUE(sync.report);
    sync.report(true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == SettingsSync::State::upToDate; }));

    // Bob's token reads nothing of Ann's row, cannot write it, and cannot listen to it.
    const QStringList annTokens = storedTokens();
    LoopbackComputer bob(config);
    bob.signIn(server, kBob);
    std::optional<BackendAnswer<QByteArray>> fetched;
    bob.client->fetchSettingsRows(annId, [&](BackendAnswer<QByteArray> answer) { fetched = answer; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return fetched.has_value(); }));
    EXPECT_TRUE(fetched->ok());
    EXPECT_EQ(fetched->value, QByteArray("[]"));
    const QByteArray annRow = server.row(annId);
    std::optional<std::optional<BackendError>> written;
    bob.client->upsertSettingsRow(rowWithAccent(annRow, QStringLiteral("red"), later + 10),
                                  [&](std::optional<BackendError> error) { written = error; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return written.has_value(); }));
    ASSERT_TRUE(written->has_value());
    EXPECT_EQ((*written)->code, QStringLiteral("42501"));
    EXPECT_EQ(server.row(annId), annRow);
    auto channel = bob.client->settingsChannel(annId);
    std::optional<std::optional<BackendError>> joined;
    channel->subscribe([&](std::optional<BackendError> error) { joined = error; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return joined.has_value(); }));
    EXPECT_TRUE(joined->has_value());
    EXPECT_EQ(channel->status(), AccountChannel::Status::unsubscribed);

    for (const QString& token : annTokens + storedTokens())
        expectNowhere(token);
    qInstallMessageHandler(nullptr);
}

// The first start of a computer: Ann signs in and picks an accent.
TEST(KeyringChild, FirstHome)
{
    if (!inPrivateKeyring() || qEnvironmentVariableIsEmpty("QM_TEST_LOOPBACK"))
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.InAPrivateKeyring)";
    qInstallMessageHandler(collectLog);
    const QUrl base(qEnvironmentVariable("QM_TEST_LOOPBACK"));
    const auto authority = QSslCertificate::fromPath(qEnvironmentVariable("QM_TEST_LOOPBACK_AUTHORITY"));
    LoopbackComputer ann(loopbackConfig(base, authority));
    ASSERT_TRUE(ann.loaded());
    // The parent's server leaves the code it "e-mailed" in a file this child reads.
    ann.account.sendCode(kAnn);
    ASSERT_TRUE(qmtest::waitUntil([&] { return ann.account.state() == Account::State::codeSent; }));
    QString code;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        code = QString::fromUtf8(qmtest::readFileBytes(qEnvironmentVariable("QM_TEST_LOOPBACK_CODES")));
        return code.size() == 8;
    }));
    ann.account.verify(code);
    ASSERT_TRUE(qmtest::waitUntil([&] { return ann.account.state() == Account::State::signedIn; })) << ann.account.errorMessage().toStdString();

    LoopbackSync sync(ann.account);
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->lastSynced().isValid(); }));
    int runs = 0;
    QObject::connect(sync.engine.get(), &SettingsSync::statusChanged, [&] { runs += sync.engine->state() == SettingsSync::State::syncing; });
    AppSettings::shared().setAccent(AccentChoice::ocean);
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return runs > 0 && sync.engine->state() == SettingsSync::State::upToDate; }));
    sync.store->flush();
    for (const QString& token : storedTokens())
        expectNowhere(token);
    qInstallMessageHandler(nullptr);
}

// A restart in another home: the session is back from the keyring, and the accent with it.
TEST(KeyringChild, SecondHome)
{
    if (!inPrivateKeyring() || qEnvironmentVariableIsEmpty("QM_TEST_LOOPBACK"))
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.InAPrivateKeyring)";
    const QUrl base(qEnvironmentVariable("QM_TEST_LOOPBACK"));
    const auto authority = QSslCertificate::fromPath(qEnvironmentVariable("QM_TEST_LOOPBACK_AUTHORITY"));
    LoopbackComputer ann(loopbackConfig(base, authority));
    ASSERT_TRUE(ann.loaded());
    ASSERT_EQ(ann.account.state(), Account::State::signedIn);
    EXPECT_EQ(ann.account.email(), kAnn);
    LoopbackSync sync(ann.account);
    ASSERT_NE(AppSettings::shared().accent(), AccentChoice::ocean);
    ASSERT_TRUE(qmtest::waitUntil([] { return AppSettings::shared().accent() == AccentChoice::ocean; }));
    // Its own change goes back for the first home.
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == SettingsSync::State::upToDate; }));
    int runs = 0;
    QObject::connect(sync.engine.get(), &SettingsSync::statusChanged, [&] { runs += sync.engine->state() == SettingsSync::State::syncing; });
    AppSettings::shared().setAccent(AccentChoice::forest);
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return runs > 0 && sync.engine->state() == SettingsSync::State::upToDate; }));
    ann.account.signOut();
    ASSERT_TRUE(qmtest::waitUntil([&] { return ann.account.state() == Account::State::signedOut && !ann.account.isBusy(); }));
    EXPECT_EQ(SecretStore::read(HttpsAccountClient::keyringService, QStringLiteral("session")).outcome,
              SecretStore::Outcome::absent);
}

TEST(AccountOverLoopback, InAPrivateKeyring)
{
    if (inPrivateKeyring())
        GTEST_SKIP() << "the parent run";
    if (!keyringToolsInstalled())
        GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are not installed";
    const auto [code, output] = runInPrivateKeyring({QStringLiteral("KeyringChild.SignInSyncTheFeedAndOfflineAndBack")});
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(AccountOverLoopback, TwoHomesShareTheAccentAndTheSessionOutlivesARestart)
{
    if (inPrivateKeyring())
        GTEST_SKIP() << "the parent run";
    if (!keyringToolsInstalled())
        GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are not installed";
    const QString folder = qmtest::makeTempDir(QStringLiteral("tls"));
    LoopbackAccountServer server(folder);
    ASSERT_TRUE(server.ok() && server.start());
    // The code "e-mailed" to Ann, where the child reads it.
    const QString codes = folder + QStringLiteral("/code");
    QTimer mail;
    QObject::connect(&mail, &QTimer::timeout, [&] {
        if (!server.codeFor(kAnn).isEmpty())
            qmtest::writeFile(codes, server.codeFor(kAnn).toUtf8());
    });
    mail.start(10);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_TEST_LOOPBACK"), server.base().toString());
    extra.insert(QStringLiteral("QM_TEST_LOOPBACK_AUTHORITY"), server.authorityFile());
    extra.insert(QStringLiteral("QM_TEST_LOOPBACK_CODES"), codes);
    const auto [code, output] = runInPrivateKeyring({QStringLiteral("KeyringChild.FirstHome"), QStringLiteral("KeyringChild.SecondHome")}, extra);
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count("[  PASSED  ] 1 test"), 2) << output.toStdString();
    const auto row = UserSettingsRow::decode(server.row(LoopbackAccountServer::userFor(kAnn)));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(SyncPayload::decode(row->payload).entries.value(QStringLiteral("accent")).value, SyncValue(QStringLiteral("forest")));
    // Nothing the children printed holds a token.
    EXPECT_FALSE(output.contains("access-")) << output.toStdString();
    EXPECT_FALSE(output.contains("refresh-")) << output.toStdString();
}
