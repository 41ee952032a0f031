/*
 * Checks how an update feed is judged, first from bytes handed straight to the evaluator, then
 * through a whole check over HTTP. A feed document is JSON with two base64 fields, the feed's
 * bytes and an Ed25519 signature over exactly those bytes, and the helpers build such documents
 * with keys made on the spot. The HTTP checks fetch from a loopback server living in the test's
 * own process, so the event loop has to run until the check reports its end. The timing of
 * automatic checks is tested as a plain calculation against a fixed clock.
 */
#include "App/UpdateFeed.h"
#include "App/Updater.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <openssl/evp.h>

#include <memory>

using namespace qm;

namespace {
// A fresh Ed25519 key pair for the test; the private half never leaves the process.
struct KeyPair {
    // The deleter is a function pointer and so must be given at construction. Holding the key this
    // way also means a KeyPair cannot be copied.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
    QByteArray publicKey;

    KeyPair()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY* raw = nullptr;
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &raw);
        EVP_PKEY_CTX_free(ctx);
        key.reset(raw);
        // Goes in as the buffer's capacity and comes back as the bytes written; a raw Ed25519
        // public key is 32 bytes.
        size_t length = 32;
        publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(raw, reinterpret_cast<unsigned char*>(publicKey.data()), &length);
    }
    QByteArray sign(const QByteArray& message) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest argument is null because Ed25519 does its own hashing and OpenSSL accepts no
        // separate digest for it. For the same reason the message is signed in one call rather
        // than fed in pieces.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get());
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }
};

// Equal versions give equal bytes, as QJsonObject keeps its keys sorted and the output is compact.
// A test may therefore sign one call's result and send another's. The version also appears
// verbatim, which lets tests alter it with a plain replace.
QByteArray release(const char* version)
{
    QJsonObject o{{"version", version}, {"page", "https://quillmoor.app/download"}, {"notes", "Faster scans"}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Base64 carries the signed bytes unchanged through the outer JSON, so the layout of that outer
// document has no bearing on the signature.
QByteArray feedDocument(const QByteArray& feed, const QByteArray& signature)
{
    QJsonObject o{{"feed", QString::fromLatin1(feed.toBase64())}, {"signature", QString::fromLatin1(signature.toBase64())}};
    return QJsonDocument(o).toJson();
}

// Answers every request with one fixed document.
class FeedServer {
public:
    FeedServer()
    {
        // With no port given the system picks a free one, which url() reads back; url() is
        // therefore only useful once listening has succeeded.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The blank line ends the request's headers, and a GET has nothing after it to
                    // wait for.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // The body is read when the reply is written, so a test can swap it between
                    // checks on the same server.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes have been written.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server.serverPort())); }

    QTcpServer server;
    QByteArray body;
    int requests = 0;
};
} // namespace

TEST(UpdateFeed, SignatureDecidesBeforeAnythingIsRead)
{
    const KeyPair key;
    const KeyPair other;
    const QVersionNumber current(1, 2, 0);
    const QByteArray newer = release("1.3.0");
    const QByteArray signature = key.sign(newer);
    QByteArray tampered = newer;
    // The replacement keeps the feed valid JSON with a version above 1.2.0, so the signature is
    // the one thing that can reject it.
    tampered.replace("1.3.0", "9.9.9");

    struct Case {
        const char* name;
        QByteArray document;
        QByteArray publicKey;
        UpdateFeed::Status status;
    };
    // The signed garbage passes the signature and fails only at parsing, hence Malformed and not
    // BadSignature. A missing key gives NoKey even though the document itself is properly signed.
    const std::vector<Case> cases = {
        {"newer and signed", feedDocument(newer, signature), key.publicKey, UpdateFeed::Status::Available},
        {"same version", feedDocument(release("1.2.0"), key.sign(release("1.2.0"))), key.publicKey, UpdateFeed::Status::UpToDate},
        {"older version", feedDocument(release("1.1.9"), key.sign(release("1.1.9"))), key.publicKey, UpdateFeed::Status::UpToDate},
        {"feed changed after signing", feedDocument(tampered, signature), key.publicKey, UpdateFeed::Status::BadSignature},
        {"signed by another key", feedDocument(newer, other.sign(newer)), key.publicKey, UpdateFeed::Status::BadSignature},
        {"signature cut short", feedDocument(newer, signature.left(63)), key.publicKey, UpdateFeed::Status::BadSignature},
        {"no key configured", feedDocument(newer, signature), QByteArray(), UpdateFeed::Status::NoKey},
        {"not JSON", "<html>", key.publicKey, UpdateFeed::Status::Malformed},
        {"signed garbage", feedDocument("{]", key.sign("{]")), key.publicKey, UpdateFeed::Status::Malformed},
        {"signed without version", feedDocument("{\"page\":\"https://x\"}", key.sign("{\"page\":\"https://x\"}")),
         key.publicKey, UpdateFeed::Status::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateFeed::Result result = UpdateFeed::evaluate(c.document, c.publicKey, current);
        EXPECT_EQ(result.status, c.status);
        if (c.status == UpdateFeed::Status::Available) {
            EXPECT_EQ(result.version, QVersionNumber(1, 3, 0));
            EXPECT_EQ(result.page, QUrl("https://quillmoor.app/download"));
        } else {
            // A rejected feed must not leak its claimed version into the result either.
            EXPECT_NE(result.version, QVersionNumber(9, 9, 9));
        }
    }
}

// Plain http is accepted for the loopback hosts alone; another host needs https, and other schemes
// or an empty address are refused.
TEST(UpdateFeed, AcceptableAddresses)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"https://quillmoor.app/feed.json", true}, {"http://127.0.0.1:8080/feed", true},
        {"http://localhost/feed", true},           {"http://[::1]/feed", true},
        {"http://quillmoor.app/feed.json", false}, {"ftp://quillmoor.app/feed", false},
        {"file:///tmp/feed.json", false},          {"", false},
    };
    for (const auto& [url, ok] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(UpdateFeed::isAcceptableAddress(QUrl(url)), ok);
    }
}

TEST(Updater, ReportsNewerVersionOnlyWhenTheServedFeedVerifies)
{
    const KeyPair key;
    FeedServer server;
    ASSERT_TRUE(server.server.isListening());

    struct Case {
        const char* name;
        QByteArray body;
        UpdateFeed::Status status;
    };
    const QByteArray newer = release("1.3.0");
    QByteArray forged = newer;
    forged.replace("1.3.0", "1.4.0");
    const std::vector<Case> cases = {
        {"signed newer feed", feedDocument(newer, key.sign(newer)), UpdateFeed::Status::Available},
        {"forged feed", feedDocument(forged, key.sign(newer)), UpdateFeed::Status::BadSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.body = c.body;
        // A new Updater each round, so the outcome read below cannot be left over from the
        // previous case.
        Updater updater({server.url(), key.publicKey, QVersionNumber(1, 2, 0), false});
        ASSERT_TRUE(updater.canCheckForUpdates());
        bool done = false;
        // Connected before the check starts, so its end cannot be missed.
        QObject::connect(&updater, &Updater::checkFinished, [&] { done = true; });
        updater.checkForUpdates(true);
        EXPECT_FALSE(updater.canCheckForUpdates());   // one check at a time
        ASSERT_TRUE(qmtest::waitUntil([&] { return done; }, std::chrono::seconds(20)));
        // A bad signature is a verdict on a feed that did arrive, so it must not show up as a
        // network error.
        EXPECT_FALSE(updater.lastOutcome().networkError) << updater.lastOutcome().errorText.toStdString();
        EXPECT_EQ(updater.lastOutcome().result.status, c.status);
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
    // One request for each of the two cases: the second check fetched again instead of reusing the
    // first answer.
    EXPECT_EQ(server.requests, 2);
}

// Either lack alone is enough to rule out a check, whereas an empty current version is not.
TEST(Updater, CannotCheckWithoutKeyOrSafeAddress)
{
    const KeyPair key;
    EXPECT_FALSE(Updater({QUrl("https://quillmoor.app/feed"), QByteArray(), {}, false}).canCheckForUpdates());
    EXPECT_FALSE(Updater({QUrl("http://quillmoor.app/feed"), key.publicKey, {}, false}).canCheckForUpdates());
    EXPECT_TRUE(Updater({QUrl("https://quillmoor.app/feed"), key.publicKey, {}, false}).canCheckForUpdates());
}

// When an automatic check is due: never checked, or the interval (at least an hour) has passed; a
// last check in the future (the clock went back) makes one due rather than none for a month.
TEST(Updater, AutomaticCheckIsDueOnceTheIntervalHasPassed)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case {
        const char* name;
        QDateTime last;
        int interval;
        bool due;
    };
    // The limit is inclusive: 86,400 seconds after a daily check one is due, at 86,399 it is not.
    // In the last case 600 seconds exceed the interval of 1, but the interval is raised to 3,600,
    // so nothing is due.
    const std::vector<Case> cases = {
        {"never", QDateTime(), 86'400, true},
        {"a day ago, daily", now.addSecs(-86'400), 86'400, true},
        {"a day less a second, daily", now.addSecs(-86'399), 86'400, false},
        {"six days ago, weekly", now.addDays(-6), 604'800, false},
        {"a month ago, monthly", now.addSecs(-2'592'000), 2'592'000, true},
        {"three days, every three days", now.addDays(-3), 3 * 86'400, true},
        {"in the future", now.addDays(2), 86'400, true},
        {"ten minutes, a nonsense interval of one second", now.addSecs(-600), 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Updater::due(c.last, c.interval, now), c.due) << c.name;
}
