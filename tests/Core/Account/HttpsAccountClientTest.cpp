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
#include <QTcpServer>
#include <QDirIterator>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <mutex>

using namespace qm;
using namespace std::chrono_literals;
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
    explicit LoopbackComputer(const AccountBackendConfig& config, HttpsAccountClient::TimeLimits limits = {})
        : client(std::make_unique<HttpsAccountClient>(config, limits)), account(client.get())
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
    // The connection's own failures read the same after the head of an answer (a body cut short or
    // stalled); a proxy's come before any answer.
    for (const auto& [error, offline] : transports) {
        for (const int status : {0, 200, 503}) {
            if (status != 0 && error > E::UnknownNetworkError)
                continue;
            const BackendError read = HttpsAccountClient::replyError(error, status, "{\"code\":\"x\"}");
            EXPECT_EQ(read.kind, BackendError::Kind::transport) << int(error) << " " << status;
            EXPECT_EQ(read.isOffline(), offline) << int(error) << " " << status;
        }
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
    // The session the code made is kept nowhere, so it is ended at the backend too.
    EXPECT_EQ(server.liveSessions(LoopbackAccountServer::userFor(kAnn)), 0);
}

// A backend that redirects, falls silent or answers a byte at a time: every call ends, a redirect is
// not followed (the address it names hears nothing), and a stalled answer reads as no connection.
TEST(AccountOverLoopback, RedirectsSilencesAndDripsEndTheCall)
{
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    QTcpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen(QHostAddress::LocalHost));
    int heardElsewhere = 0;
    QObject::connect(&elsewhere, &QTcpServer::newConnection, [&] {
        ++heardElsewhere;
        delete elsewhere.nextPendingConnection();
    });
    using Answering = LoopbackAccountServer::Answering;
    const struct {
        const char* what;
        Answering answering;
        bool redirect;
        HttpsAccountClient::TimeLimits limits;
        BackendError::Kind kind;
    } cases[] = {
        {"a redirect to another listener", Answering::normally, true, {}, BackendError::Kind::backend},
        // Only the transfer limit can end it: the whole-request one lies beyond any wait here.
        {"a silent peer", Answering::never, false, {200ms, 1h, 1h}, BackendError::Kind::transport},
        // Each byte restarts the transfer limit: only the whole-request one ends it.
        {"a byte every 20 ms", Answering::dripping, false, {1h, 300ms, 1h}, BackendError::Kind::transport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.answering = c.answering;
        server.redirectTo = c.redirect ? QUrl(QStringLiteral("https://127.0.0.1:%1/auth/v1/otp").arg(elsewhere.serverPort())) : QUrl();
        HttpsAccountClient client(loopbackConfig(server.base(), server.authority()), c.limits);
        std::optional<std::optional<BackendError>> answered;
        client.sendCode(kAnn, [&](std::optional<BackendError> error) { answered = error; });
        ASSERT_TRUE(qmtest::waitUntil([&] { return answered.has_value(); }));
        ASSERT_TRUE(answered->has_value());
        const BackendError& error = **answered;
        EXPECT_EQ(error.kind, c.kind);
        if (c.redirect) {
            EXPECT_EQ(error.httpStatus, 302);
            EXPECT_FALSE(error.isOffline());
        } else {
            EXPECT_EQ(error.transport, BackendError::Transport::timedOut);
            EXPECT_TRUE(error.isOffline());
        }
    }
    qmtest::spin(50ms);   // a followed redirect would have connected by now
    EXPECT_EQ(heardElsewhere, 0);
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

// A feed join nobody answers ends at the join limit, so the next run subscribes again; a message
// above the feed's limit ends the connection unread, and the next run subscribes again.
TEST(KeyringChild, HostileFeed)
{
    if (!inPrivateKeyring())
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.HostileBackendsInAPrivateKeyring)";
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    HttpsAccountClient::TimeLimits limits;
    limits.join = 1s;   // counted from the join, so however long the connection takes
    LoopbackComputer ann(loopbackConfig(server.base(), server.authority()), limits);
    ann.signIn(server, kAnn);
    const QString annId = LoopbackAccountServer::userFor(kAnn);

    server.answerJoins = false;
    LoopbackSync sync(ann.account);
    ASSERT_TRUE(qmtest::waitUntil([&] { return server.joins == 1; }));
    server.answerJoins = true;
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return server.feedSubscribers() == 1; }));
    EXPECT_GE(server.joins, 2);
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == SettingsSync::State::upToDate; }));

    // Read whole, the message would tell of a change and the feed would stay; it ends the feed unread.
    const QString topic = QStringLiteral("realtime:settings-") + annId;
    const QString huge = QStringLiteral(R"({"topic":"%1","event":"postgres_changes","payload":{"pad":"%2"},"ref":null})")
                             .arg(topic, QString(3 << 20, u'x'));
    server.sendOnFeed(annId, huge);
    ASSERT_TRUE(qmtest::waitUntil([&] { return server.feedSubscribers() == 0; }));
    const int joinsBefore = server.joins;
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return server.feedSubscribers() == 1; }));
    EXPECT_GT(server.joins, joinsBefore);
}

// A renewal that cannot reach the backend, or that the backend cannot answer now, keeps the user
// signed in and the session in the keyring; one the backend refuses signs out and removes it.
TEST(KeyringChild, HostileRenewals)
{
    if (!inPrivateKeyring())
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.HostileBackendsInAPrivateKeyring)";
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    server.tokenLifetime = HttpsAccountClient::kRenewMargin / 2;   // every call renews first
    LoopbackComputer ann(loopbackConfig(server.base(), server.authority()));
    ann.signIn(server, kAnn);
    const QString annId = LoopbackAccountServer::userFor(kAnn);
    const auto keyringHolds = [] {
        return SecretStore::read(HttpsAccountClient::keyringService, QStringLiteral("session")).outcome
               == SecretStore::Outcome::ok;
    };
    ASSERT_TRUE(keyringHolds());
    const quint16 port = server.port();
    bool down = false;
    const struct {
        const char* what;
        bool serverDown;
        int refreshStatus;
        bool signedIn;
    } cases[] = {
        {"the network is down", true, 0, true},
        {"the backend fails", false, 503, true},
        {"too many requests", false, 429, true},
        {"the backend refuses the session", false, 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.serverDown) {
            server.stop();
            down = true;
        } else if (down) {
            ASSERT_TRUE(server.start(port));
            down = false;
        }
        server.refreshStatus = c.refreshStatus;
        std::optional<BackendAnswer<QByteArray>> fetched;
        ann.client->fetchSettingsRows(annId, [&](BackendAnswer<QByteArray> answer) { fetched = answer; });
        ASSERT_TRUE(qmtest::waitUntil([&] { return fetched.has_value(); }));
        EXPECT_FALSE(fetched->ok());
        ASSERT_TRUE(qmtest::waitUntil([&] { return ann.account.isSignedIn() == c.signedIn; }));
        EXPECT_EQ(ann.client->currentUser().has_value(), c.signedIn);
        EXPECT_EQ(keyringHolds(), c.signedIn);
    }
    EXPECT_EQ(server.refreshes, 0);
}

// Whatever a broken or hostile backend answers a run with, the run ends, says "Offline" or "Sync
// paused", changes no setting, keeps the user signed in with the session in the keyring only, and
// the next run against a sound backend is up to date. Nothing the backend sends is held in memory
// beyond the answer limit: a stream of hundreds of megabytes is read no further than that.
TEST(KeyringChild, HostileAnswers)
{
    if (!inPrivateKeyring())
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.HostileBackendsInAPrivateKeyring)";
    qInstallMessageHandler(collectLog);
    using Fault = LoopbackAccountServer::Fault;
    using Then = Fault::Then;
    using State = SettingsSync::State;
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    // Short enough for the silent cases, long enough for a busy machine's handshake.
    LoopbackComputer ann(loopbackConfig(server.base(), server.authority()), {1500ms, 4s, 30s});
    ann.signIn(server, kAnn);
    const QString annId = LoopbackAccountServer::userFor(kAnn);
    LoopbackSync sync(ann.account);
    AppSettings::shared().setAccent(AccentChoice::ocean);
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == State::upToDate && !server.row(annId).isEmpty(); }));
    const QByteArray row = server.row(annId);
    const QStringList tokens = storedTokens();

    const QString rest = QStringLiteral("/rest/v1/");
    const auto answer = [](int status, const QByteArray& body, const QByteArray& head = "Content-Type: application/json\r\n") {
        return LoopbackAccountServer::rawAnswer(status, body, head);
    };
    const QByteArray cutShort = "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n[{\"user_id\":";
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    const QByteArray otherUser = "[" + rowWithAccent(row, QStringLiteral("red"), 1e9).replace(annId.toUtf8(), LoopbackAccountServer::userFor(kBob).toUtf8()) + "]";
    constexpr qint64 kHundredsOfMegabytes = 400 << 20;
    // 64 MiB of zeros in 64 KiB (qCompress's own length prefix left out).
    const QByteArray bomb = qCompress(QByteArray(64 << 20, '0'), 9).mid(4);
    const struct {
        const char* what;
        Fault fault;
        State state;
    } cases[] = {
        {"accepts and never answers", {rest, {}}, State::offline},
        {"answers the head, then stalls the body", {rest, cutShort}, State::offline},
        {"drops the connection mid-body", {rest, cutShort, Then::close}, State::offline},
        {"resets the connection", {rest, {}, Then::reset}, State::offline},
        {"500", {rest, answer(500, "<html>oops</html>", "Content-Type: text/html\r\n")}, State::failed},
        {"502 without a body", {rest, answer(502, {})}, State::failed},
        {"503 with Retry-After", {rest, answer(503, "{}", "Retry-After: 120\r\n")}, State::failed},
        {"429", {rest, answer(429, R"({"code":"over_request_rate_limit"})", "Retry-After: 1\r\n")}, State::failed},
        {"403: the row refused", {rest, answer(403, R"({"code":"42501","message":"permission denied"})")}, State::failed},
        {"a redirect to another host", {rest, answer(302, {}, "Location: https://elsewhere.example/rest/v1/user_settings\r\n")}, State::failed},
        {"a redirect to http", {rest, answer(301, {}, "Location: http://127.0.0.1/rest/v1/user_settings\r\n")}, State::failed},
        {"a redirect to itself", {rest, answer(307, {}, "Location: /rest/v1/user_settings\r\n")}, State::failed},
        {"204 without a body", {rest, "HTTP/1.1 204 No Content\r\n\r\n"}, State::failed},
        {"200 with an empty body", {rest, answer(200, {})}, State::failed},
        {"200 with a page", {rest, answer(200, "<html>hello</html>", "Content-Type: text/html\r\n")}, State::failed},
        {"an object for the list", {rest, answer(200, row)}, State::failed},
        {"a number for the user", {rest, answer(200, R"([{"user_id":5,"payload":{}}])")}, State::failed},
        {"no user", {rest, answer(200, R"([{"payload":{}}])")}, State::failed},
        {"another user's row", {rest, answer(200, otherUser)}, State::failed},
        {"deep nesting", {rest, answer(200, deep)}, State::failed},
        {"huge numbers", {rest, answer(200, "[1e999999, 123456789012345678901234567890123456789]")}, State::failed},
        {"hundreds of megabytes", {rest, "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: "
                                             + QByteArray::number(kHundredsOfMegabytes) + "\r\n\r\n[",
                                   Then::keep, kHundredsOfMegabytes - 1}, State::failed},
        {"hundreds of megabytes, chunked", {rest, "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                      "40000000\r\n[",
                                            Then::keep, kHundredsOfMegabytes}, State::failed},
        {"a compressed bomb", {rest, answer(200, bomb, "Content-Type: application/json\r\nContent-Encoding: deflate\r\n")}, State::failed},
        {"a length beyond the body", {rest, "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n[]"}, State::offline},
        {"chunked garbage", {rest, "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\nZZZZ\r\nnot a chunk\r\n"},
         State::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.faults = {c.fault};
        server.fillerSent = 0;
        sync.engine->syncNow();
        EXPECT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == c.state; }, 30s))
            << "state " << int(sync.engine->state());
        EXPECT_LT(server.fillerSent, 24 << 20);
        if (c.state == State::failed) {
            EXPECT_EQ(sync.engine->failureText(), SettingsSync::failedText());
        }
        EXPECT_EQ(AppSettings::shared().accent(), AccentChoice::ocean);
        EXPECT_TRUE(ann.account.isSignedIn());
        EXPECT_EQ(storedTokens(), tokens);
        // A sound backend again: the next run is up to date, and the row is as it was.
        server.faults.clear();
        sync.engine->syncNow();
        ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == State::upToDate; }, 30s));
        EXPECT_EQ(server.row(annId), row);
    }
    for (const QString& token : tokens)
        expectNowhere(token);
    qInstallMessageHandler(nullptr);
}

// A session the backend no longer takes for a request (the token expired early, as with a clock
// that runs behind, or was revoked) is renewed once and the request tried again: the run succeeds
// when the renewal does, and a renewal the backend refuses signs this computer out.
TEST(KeyringChild, HostileRefusalMidSync)
{
    if (!inPrivateKeyring())
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.HostileBackendsInAPrivateKeyring)";
    using State = SettingsSync::State;
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    LoopbackComputer ann(loopbackConfig(server.base(), server.authority()));
    ann.signIn(server, kAnn);
    LoopbackSync sync(ann.account);
    ASSERT_TRUE(qmtest::waitUntil([&] { return sync.engine->state() == State::upToDate && server.feedSubscribers() == 1; }));
    const QByteArray expired = LoopbackAccountServer::rawAnswer(401, R"({"code":"PGRST301","message":"JWT expired"})");
    server.faults = {{QStringLiteral("/rest/v1/"), expired, LoopbackAccountServer::Fault::Then::keep, 0, ' ', 1}};
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return server.faulted == 1 && sync.engine->state() == State::upToDate; }));
    EXPECT_EQ(server.refreshes, 1);
    EXPECT_TRUE(ann.account.isSignedIn());

    // Refused for ever, and the renewal refused too: signed out, the keyring emptied.
    server.faults = {{QStringLiteral("/rest/v1/"), expired}};
    server.refreshStatus = 400;
    sync.engine->syncNow();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !ann.account.isSignedIn() && sync.engine->state() == State::off; }));
    EXPECT_EQ(server.faulted, 2);
    EXPECT_EQ(SecretStore::read(HttpsAccountClient::keyringService, QStringLiteral("session")).outcome,
              SecretStore::Outcome::absent);
}

// "Sign Out" against a backend that never answers: this computer is signed out at once, the keyring
// emptied before the backend is told, so quitting meanwhile cannot leave the session behind.
TEST(KeyringChild, HostileSignOut)
{
    if (!inPrivateKeyring())
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.HostileBackendsInAPrivateKeyring)";
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    LoopbackComputer ann(loopbackConfig(server.base(), server.authority()), {10min, 10min, 30s});
    ann.signIn(server, kAnn);
    server.faults = {{QStringLiteral("/auth/v1/logout"), {}}};
    ann.account.signOut();
    ASSERT_TRUE(qmtest::waitUntil([&] { return ann.account.state() == Account::State::signedOut && !ann.account.isBusy(); }));
    EXPECT_EQ(SecretStore::read(HttpsAccountClient::keyringService, QStringLiteral("session")).outcome,
              SecretStore::Outcome::absent);
    // The backend is still told, however late.
    ASSERT_TRUE(qmtest::waitUntil([&] { return server.faulted == 1; }));
}

// A backend whose clock is hours off: the session's life is counted on this computer's clock, so
// a token is renewed when it is really about to end, not before every request nor hours too late.
TEST(KeyringChild, HostileClocks)
{
    if (!inPrivateKeyring())
        GTEST_SKIP() << "runs in a private keyring (AccountOverLoopback.HostileBackendsInAPrivateKeyring)";
    LoopbackAccountServer server(qmtest::makeTempDir(QStringLiteral("tls")));
    ASSERT_TRUE(server.ok() && server.start());
    const struct {
        const char* what;
        qint64 clockAhead;
        qint64 tokenLifetime;
        int refreshes;
    } cases[] = {
        {"two hours behind, a token of an hour", -7200, 3600, 0},
        {"two hours ahead, a token shorter than the renewal margin", 7200, HttpsAccountClient::kRenewMargin / 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.clockAhead = c.clockAhead;
        server.tokenLifetime = c.tokenLifetime;
        server.refreshes = 0;
        LoopbackComputer ann(loopbackConfig(server.base(), server.authority()));
        ann.signIn(server, kAnn);
        for (int i = 0; i < 3; ++i) {
            std::optional<BackendAnswer<QByteArray>> fetched;
            ann.client->fetchSettingsRows(LoopbackAccountServer::userFor(kAnn), [&](BackendAnswer<QByteArray> a) { fetched = a; });
            ASSERT_TRUE(qmtest::waitUntil([&] { return fetched.has_value(); }));
            EXPECT_TRUE(fetched->ok());
        }
        EXPECT_EQ(server.refreshes, c.refreshes);
        ann.account.signOut();
        ASSERT_TRUE(qmtest::waitUntil([&] { return !ann.account.isBusy(); }));
    }
}

TEST(AccountOverLoopback, HostileBackendsInAPrivateKeyring)
{
    if (inPrivateKeyring())
        GTEST_SKIP() << "the parent run";
    if (!keyringToolsInstalled())
        GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are not installed";
    const auto [code, output] = runInPrivateKeyring({QStringLiteral("KeyringChild.Hostile*")});
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 6 tests")) << output.toStdString();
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
