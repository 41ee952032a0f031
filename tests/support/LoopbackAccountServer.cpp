/*
 * Runs an HTTPS account backend and a change feed on one loopback port, with all its state in hash
 * tables in memory. The constructor makes the certificates, start() listens, and accepted() passes
 * each connection to readRequests(), which either hands it to the WebSocket server or cuts HTTP
 * requests out of the byte stream. A request goes first to the faults, then to the answering mode
 * and the redirect, and last to answer(), which reads and changes the tables. session() fills the
 * token tables that both answer() and feedMessage() use to tell whose row or feed a caller may
 * have. putRow() links the two halves: it stores a row and then tells that user's feed sockets.
 */
#include "support/LoopbackAccountServer.h"

#include "Core/Account/UserSettingsRow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/socket.h>

namespace qmtest {

namespace {

// Blocks until the tool ends, for at most 60 seconds. A tool that can't be started, a timeout, a
// crash and a non-zero exit code all come back as false, so the caller needs just one test.
bool runOpenssl(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Id128 writes the UUID as 32 hex digits without braces or dashes, so a token is the prefix and
// those digits. Each call gives a new token, which lets it serve as a hash key.
QString randomToken(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The caller names the field that holds the code because the two groups of paths differ:
// "error_code" under /auth/v1, "code" under /rest/v1.
QByteArray errorBody(const char* key, const char* code)
{
    return json({{QString::fromLatin1(key), QString::fromLatin1(code)}, {QStringLiteral("msg"), QStringLiteral("refused")}});
}

} // namespace

// Each failure returns early and leaves m_certificate null, which is what ok() tests and why
// start() then refuses. The members are set from files the tool wrote, so the steps must stay in
// this order.
LoopbackAccountServer::LoopbackAccountServer(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    // The private keys are written here without a passphrase, so the folder is closed to other
    // users before the first key is made.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile extensions(folder + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        return;
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    // Shared by both key requests. "-nodes" leaves the keys unencrypted, so the tool asks for no
    // passphrase and QSslKey can read the file without one.
    const QStringList curve{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Three runs that build on each other: the authority's key and self-signed certificate, the
    // server's key and signing request, then the server's certificate signed by the authority. The
    // || chain stops at the first failure, since a later run needs the files of the earlier ones.
    if (!runOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + curve
                                + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                              QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=Loopback test authority"),
                                              QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                              QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})
        || !runOpenssl(folder, QStringList{QStringLiteral("req")} + curve
                                   + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                                 QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        || !runOpenssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                                QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
        return;
    m_authorityFile = folder + QStringLiteral("/ca.pem");
    const auto authorities = QSslCertificate::fromPath(m_authorityFile);
    const auto certificates = QSslCertificate::fromPath(folder + QStringLiteral("/server.pem"));
    QFile key(folder + QStringLiteral("/server.key"));
    if (authorities.isEmpty() || certificates.isEmpty() || !key.open(QIODevice::ReadOnly))
        return;
    // The algorithm given here must match the "ec" key type asked of the tool; a key that can't be
    // read as that comes out null.
    m_key = QSslKey(key.readAll(), QSsl::Ec);
    if (m_key.isNull())
        return;
    // Set last, once the key has loaded, so that ok() can't be true with a certificate that has no
    // usable key.
    m_authority = authorities.first();
    m_certificate = certificates.first();
}

LoopbackAccountServer::~LoopbackAccountServer()
{
    stop();
}

QUrl LoopbackAccountServer::base() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

// Refuses a second start while listening; stop() must come first. The tables of codes, tokens and
// rows are not touched, so after a stop and a start clients can go on with the tokens they hold.
bool LoopbackAccountServer::start(quint16 port)
{
    if (!ok() || m_server)
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(m_key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);   // the server asks no certificate of its clients
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(tls);
    // With QSslServer a connection becomes pending after its TLS handshake, so accepted() gets
    // sockets that already carry decrypted data.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackAccountServer::accepted);
    // On failure m_server goes back to null, so that start() can be tried again, perhaps with
    // another port.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // Read back from the server because port 0 lets the system choose. The value outlives stop(),
    // so a test can pass port() to the next start() and keep its client's address.
    m_port = m_server->serverPort();
    // This server never listens itself. It is given sockets by readRequests(), already decrypted
    // by the QSslServer, hence NonSecureMode although the client speaks wss.
    m_feed = new QWebSocketServer(QStringLiteral("loopback feed"), QWebSocketServer::NonSecureMode, this);
    connect(m_feed, &QWebSocketServer::newConnection, this, &LoopbackAccountServer::feedConnected);
    return true;
}

void LoopbackAccountServer::stop()
{
    // Aborting drops connections at once without a closing handshake. The pointers are QPointers,
    // as a socket may have been deleted since it was listed.
    for (Subscriber& subscriber : m_subscribers)
        if (subscriber.socket)
            subscriber.socket->abort();
    m_subscribers.clear();
    // This list also holds the connections that were handed to the feed, including those that
    // never joined, because accepted() lists a socket before reading from it.
    for (const auto& socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
    m_sockets.clear();
    delete m_feed;
    m_feed = nullptr;
    delete m_server;
    // Null marks the server as stopped: start() tests it, and so does the loop in accepted().
    m_server = nullptr;
}

// A version 5 UUID is a hash of the name, so the same address gives the same user on every call
// and in every server, with no table to keep. The text is hashed as it stands: addresses that
// differ in case are different users.
QString LoopbackAccountServer::userFor(const QString& email)
{
    return QUuid::createUuidV5(QUuid(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}")), email)
        .toString(QUuid::WithoutBraces);
}

void LoopbackAccountServer::accepted()
{
    while (m_server && m_server->hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        m_sockets.append(socket);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // The receiver is this object, not the socket, so that readRequests() can cut just this
        // connection with disconnect(this).
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequests(socket); });
        // Bytes that came in before the connect above raised their signal unheard. Without this
        // call, a request that arrived whole by then would wait for a signal that might not come.
        if (socket->bytesAvailable() > 0)
            readRequests(socket);
    }
}

// Runs on every readyRead and may find part of a request, one or several. Data is peeked at until
// a request is complete, so an early return loses nothing and the next signal starts again from
// the same byte.
void LoopbackAccountServer::readRequests(QSslSocket* socket)
{
    // The feed's upgrade goes to the WebSocket server whole, before any byte of it is read here.
    if (socket->peek(64).startsWith("GET /realtime/v1/websocket")) {
        // From here on the bytes belong to the WebSocket server; if this slot stayed connected, it
        // would take feed frames for HTTP requests.
        socket->disconnect(this);
        m_feed->handleConnection(socket);
        return;
    }
    // Goes round once per complete request, because a keep-alive connection can have more than one
    // waiting and no further signal need come for the second.
    for (;;) {
        const QByteArray pending = socket->peek(socket->bytesAvailable());
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // Names are stored in lower case because HTTP header names ignore case, and trimming also
        // removes the '\r' left by splitting at '\n'. When a header is repeated, the last value
        // stays.
        QHash<QByteArray, QByteArray> headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // No Content-Length means no body. With 120 bytes before the blank line and a length of
        // 30, the request is complete at 120 + 4 + 30 = 154 bytes; then 124 are read off as head
        // and 30 as body.
        const qsizetype length = headers.value("content-length", "0").toLongLong();
        if (pending.size() < end + 4 + length)
            return;
        socket->read(end + 4);
        const QByteArray body = socket->read(length);
        const QByteArray verb = first.value(0);
        const QUrl url = QUrl(QStringLiteral("https://127.0.0.1") + QString::fromLatin1(first.value(1)));
        // Recorded before any answer is chosen, so requests that meet a fault, silence or a
        // redirect are listed too. Feed upgrades are not, as they left this method above.
        m_received.append(lines.value(0) + "\n" + headers.value("authorization") + "\n" + body);
        if (answerFault(socket, url.path()))
            continue;
        if (answering == Answering::never)
            continue;
        // The head promises 1,000,000 bytes and the timer sends one space at a time. At the
        // default 20 ms that takes over five hours, so the client has to give up by its own time
        // limit. The timer is a child of the socket and goes with it.
        if (answering == Answering::dripping) {
            socket->write("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n");
            auto* drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            drip->start(dripInterval);
            continue;
        }
        if (!redirectTo.isEmpty()) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirectTo.toEncoded()
                          + "\r\nContent-Length: 0\r\nConnection: keep-alive\r\n\r\n");
            continue;
        }
        // Only here do the tables come into play; the branches above answer without looking at key
        // or token, so those requests change no session or row.
        const Reply reply = answer(verb, url, headers, body);
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: keep-alive\r\n\r\n"
                      + reply.body);
    }
}

// Builds text for Fault::raw. The length counts `body` alone, so a fault that adds filler needs a
// head with its own length if the filler is to count as body.
QByteArray LoopbackAccountServer::rawAnswer(int status, const QByteArray& body, const QByteArray& head)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + head + "Content-Length: " + QByteArray::number(body.size())
           + "\r\n\r\n" + body;
}

bool LoopbackAccountServer::answerFault(QSslSocket* socket, const QString& path)
{
    // The first fault in list order that matches wins. One with `times` 2 counts down 2, 1, 0 and
    // is then passed over, which lets a later fault or the real answer take its place; -1 is never
    // counted down. An empty `path` matches every request.
    const auto fault = std::find_if(faults.begin(), faults.end(), [&path](const Fault& f) {
        return f.times != 0 && path.startsWith(f.path);
    });
    if (fault == faults.end())
        return false;
    if (fault->times > 0)
        --fault->times;
    ++faulted;
    socket->write(fault->raw);
    // Filler takes precedence: `then` is not looked at for such a fault, and the connection stays
    // open after the last byte.
    if (fault->filler > 0) {
        streamFiller(socket, fault->filler, fault->fillerByte);
        return true;
    }
    switch (fault->then) {
    case Fault::Then::keep:
        break;
    case Fault::Then::close:
        // Waits for the bytes already written to go out before closing, so the client still gets
        // `raw`.
        socket->disconnectFromHost();
        break;
    case Fault::Then::reset: {
        // A reset throws away what is still unsent, so the bytes are pushed out first and the
        // abort waits 50 ms for them to travel. The socket is the timer's context, so nothing
        // fires if it is gone by then.
        socket->flush();
        // A zero linger makes the close a reset rather than an orderly end.
        const linger hard{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        QTimer::singleShot(50, socket, [socket] { socket->abort(); });
        break;
    }
    }
    return true;
}

// Writes the filler a piece at a time, the next piece once the last has gone out, so the server
// holds at most one piece whatever the total; it ends with the total or with the connection.
void LoopbackAccountServer::streamFiller(QSslSocket* socket, qint64 left, char byte)
{
    constexpr qint64 kPiece = 256 << 10;
    // Shared because connect() stores its own copy of the lambda while the first call below uses
    // the local one; both must count down the same number.
    auto remaining = std::make_shared<qint64>(left);
    const QByteArray piece(kPiece, byte);
    auto more = [this, socket, remaining, piece] {
        // Counts what waits both before and after encryption. A total of 600,000 goes out as
        // 262,144, 262,144 and 75,712 bytes.
        if (*remaining <= 0 || socket->encryptedBytesToWrite() + socket->bytesToWrite() > kPiece)
            return;
        const qint64 n = std::min<qint64>(*remaining, piece.size());
        socket->write(piece.constData(), n);
        *remaining -= n;
        fillerSent += n;
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
    // The first piece has to be started by hand; later ones follow from the signal that earlier
    // bytes were written.
    more();
}

// Adds a new token pair and leaves earlier ones alone, so a user can have several sessions at
// once. No access token runs out here by itself: the lifetime is only told to the client, and a
// logout is what removes the token.
QByteArray LoopbackAccountServer::session(const QString& email)
{
    const QString access = randomToken("access-");
    const QString refresh = randomToken("refresh-");
    m_access.insert(access, userFor(email));
    m_refresh.insert(refresh, email);
    const QJsonObject user{{QStringLiteral("id"), userFor(email)}, {QStringLiteral("email"), email}};
    return json({{QStringLiteral("access_token"), access},
                 {QStringLiteral("token_type"), QStringLiteral("bearer")},
                 {QStringLiteral("expires_in"), tokenLifetime},
                 {QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + clockAhead + tokenLifetime},
                 {QStringLiteral("refresh_token"), refresh},
                 {QStringLiteral("user"), user}});
}

// Each call opens a further session, so it also raises liveSessions() and leaves a refresh token
// in the table.
QString LoopbackAccountServer::tokenFor(const QString& email)
{
    return QJsonDocument::fromJson(session(email)).object().value(QLatin1String("access_token")).toString();
}

// The checks run in a fixed order: the API key for everything, then the sign-in and renewal paths,
// which need no access token, then the bearer token for all the rest. A path added below the
// bearer check is therefore closed to callers without a session.
LoopbackAccountServer::Reply LoopbackAccountServer::answer(const QByteArray& verb, const QUrl& url,
                                                           const QHash<QByteArray, QByteArray>& headers,
                                                           const QByteArray& body)
{
    if (headers.value("apikey") != publishableKey.toUtf8())
        return {401, errorBody("error_code", "no_api_key")};
    const QJsonObject in = QJsonDocument::fromJson(body).object();
    const QString path = url.path();
    const QUrlQuery query(url);
    if (verb == "POST" && path == QLatin1String("/auth/v1/otp")) {
        const QString email = in.value(QLatin1String("email")).toString();
        // The sum lies between 10,000,000 and 99,999,999, so a code has eight digits and no
        // leading zero. A new request replaces the address's earlier code.
        m_codes.insert(email, QString::number(10'000'000 + QRandomGenerator::global()->bounded(90'000'000)));
        return {};
    }
    if (verb == "POST" && path == QLatin1String("/auth/v1/verify")) {
        const QString email = in.value(QLatin1String("email")).toString();
        const QString code = in.value(QLatin1String("token")).toString();
        // An address without a code looks up as an empty string, so an empty code must be refused
        // by itself or it would match.
        if (code.isEmpty() || m_codes.value(email) != code)
            return {403, errorBody("error_code", "otp_expired")};
        // A code works once; a second try with it gets the 403 above.
        m_codes.remove(email);
        return {200, session(email)};
    }
    if (verb == "POST" && path == QLatin1String("/auth/v1/token")) {
        // Tested before the refresh token is taken, so a forced failure doesn't use the token up
        // and the client can renew with it once this is 0 again.
        if (refreshStatus != 0)
            return {refreshStatus, errorBody("error_code", refreshStatus == 400 ? "refresh_token_not_found" : "unexpected_failure")};
        // take() removes the token as it reads it: each refresh token renews once, and the reply
        // carries the next one.
        const QString email = m_refresh.take(in.value(QLatin1String("refresh_token")).toString());
        if (email.isEmpty())
            return {400, errorBody("error_code", "refresh_token_not_found")};
        ++refreshes;
        return {200, session(email)};
    }
    const QByteArray bearer = headers.value("authorization");
    // Drops the 7 characters of "Bearer "; the prefix itself is checked on the next line. An
    // unknown token gives an empty user, which is refused in the same way.
    const QString user = m_access.value(QString::fromUtf8(bearer.mid(7)));
    if (!bearer.startsWith("Bearer ") || user.isEmpty())
        return {401, errorBody("error_code", "bad_jwt")};
    if (verb == "POST" && path == QLatin1String("/auth/v1/logout")) {
        m_access.remove(QString::fromUtf8(bearer.mid(7)));
        return {204, {}};
    }
    if (path != QLatin1String("/rest/v1/user_settings"))
        return {404, errorBody("code", "PGRST_NOT_FOUND")};
    if (verb == "GET") {
        // Only the token's own row is ever seen, whatever the filter asks.
        const QString wanted = query.queryItemValue(QStringLiteral("user_id")).mid(3);
        const QByteArray row = wanted == user ? m_rows.value(user) : QByteArray();
        // Rows come as an array even for one user. A missing row, or one of somebody else, is an
        // empty array with status 200, not an error.
        return {200, row.isEmpty() ? QByteArray("[]") : "[" + row + "]"};
    }
    if (verb == "POST" && query.queryItemValue(QStringLiteral("on_conflict")) == QLatin1String("user_id")) {
        const QJsonArray rows = QJsonDocument::fromJson(body).array();
        if (rows.size() != 1)
            return {400, errorBody("code", "PGRST102")};
        // Written out again from the parsed object, so the decoder checks the very text that is
        // stored and row() later returns.
        const QByteArray rowJson = QJsonDocument(rows.first().toObject()).toJson(QJsonDocument::Compact);
        // Decoded just to check the row and learn its user; the JSON text is what is kept.
        const auto row = qm::UserSettingsRow::decode(rowJson);
        if (!row)
            return {400, errorBody("code", "PGRST102")};
        if (row->userId != user)
            return {403, errorBody("code", "42501")};   // the row belongs to another user
        putRow(user, rowJson);
        return {201, {}};
    }
    return {405, errorBody("code", "PGRST105")};
}

// Stores first and tells second, so a client that reads the row as soon as it hears of the change
// finds the new one. There is no check of content or owner here; answer() does that before it
// calls.
void LoopbackAccountServer::putRow(const QString& userId, const QByteArray& rowJson)
{
    m_rows.insert(userId, rowJson);
    tellFeed(userId);
}

// Counts access tokens: a sign-in followed by one renewal gives 2, since the renewal doesn't
// remove the older token.
int LoopbackAccountServer::liveSessions(const QString& userId) const
{
    return int(std::count(m_access.begin(), m_access.end(), userId));
}

void LoopbackAccountServer::sendOnFeed(const QString& userId, const QString& text)
{
    for (const Subscriber& subscriber : std::as_const(m_subscribers))
        if (subscriber.socket && subscriber.user == userId)
            subscriber.socket->sendTextMessage(text);
}

// Counts joins whose socket still exists. Entries of deleted sockets stay in the list with a null
// pointer, so its plain size would be too high.
int LoopbackAccountServer::feedSubscribers() const
{
    return int(std::count_if(m_subscribers.begin(), m_subscribers.end(), [](const Subscriber& s) { return s.socket; }));
}

void LoopbackAccountServer::feedConnected()
{
    while (m_feed && m_feed->hasPendingConnections()) {
        QWebSocket* socket = m_feed->nextPendingConnection();
        // Taken from the feed server, which would otherwise delete the socket along with itself.
        socket->setParent(this);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { feedMessage(socket, text); });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Handles three events: heartbeat, leave and join. Anything else, including text that isn't a JSON
// object, is passed over without an answer.
void LoopbackAccountServer::feedMessage(QWebSocket* socket, const QString& text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = message.value(QLatin1String("topic")).toString();
    const QString event = message.value(QLatin1String("event")).toString();
    const QJsonObject payload = message.value(QLatin1String("payload")).toObject();
    // Sends the topic and "ref" of the message back, which is how the client finds the request an
    // answer belongs to.
    const auto reply = [&](const QString& status, const QString& reason) {
        QJsonObject response;
        if (!reason.isEmpty())
            response.insert(QStringLiteral("reason"), reason);
        socket->sendTextMessage(QString::fromUtf8(json({{QStringLiteral("topic"), topic},
                                                        {QStringLiteral("event"), QStringLiteral("phx_reply")},
                                                        {QStringLiteral("payload"), QJsonObject{{QStringLiteral("status"), status},
                                                                                                {QStringLiteral("response"), response}}},
                                                        {QStringLiteral("ref"), message.value(QLatin1String("ref"))}})));
    };
    if (event == QLatin1String("heartbeat")) {
        reply(QStringLiteral("ok"), {});
        return;
    }
    if (event == QLatin1String("phx_leave")) {
        // Removes every join of this socket, whatever topic the message names.
        m_subscribers.removeIf([socket](const Subscriber& s) { return s.socket == socket; });
        return;
    }
    if (event != QLatin1String("phx_join"))
        return;
    // Counted before any check, so joins left unanswered or refused are included.
    ++joins;
    if (!answerJoins)
        return;
    const QString user = m_access.value(payload.value(QLatin1String("access_token")).toString());
    // Looks at the first requested change only; missing keys give empty values, which then fail
    // the comparison below.
    const QJsonObject change = payload.value(QLatin1String("config")).toObject().value(QLatin1String("postgres_changes")).toArray().first().toObject();
    // For user U the topic must be "realtime:settings-U" and the filter "user_id=eq.U". The test
    // for an empty user matters: with an unknown token, a topic and filter that end where the user
    // should stand would otherwise match.
    const bool own = !user.isEmpty() && topic == QStringLiteral("realtime:settings-") + user
                     && change.value(QLatin1String("schema")).toString() == QLatin1String("public")
                     && change.value(QLatin1String("table")).toString() == QLatin1String("user_settings")
                     && change.value(QLatin1String("filter")).toString() == QStringLiteral("user_id=eq.") + user;
    if (!own) {
        reply(QStringLiteral("error"), QStringLiteral("unauthorized"));
        return;
    }
    // The topic is kept because tellFeed() has to address its messages to it.
    m_subscribers.append({socket, topic, user});
    reply(QStringLiteral("ok"), {});
}

// Says that something changed but not what: the message carries no row, so the client has to fetch
// it. The type is "UPDATE" even for a user's first row, and "ref" is null because no request is
// being answered.
void LoopbackAccountServer::tellFeed(const QString& userId)
{
    for (const Subscriber& subscriber : std::as_const(m_subscribers)) {
        if (!subscriber.socket || subscriber.user != userId)
            continue;
        const QJsonObject data{{QStringLiteral("schema"), QStringLiteral("public")},
                               {QStringLiteral("table"), QStringLiteral("user_settings")},
                               {QStringLiteral("type"), QStringLiteral("UPDATE")}};
        subscriber.socket->sendTextMessage(QString::fromUtf8(json({{QStringLiteral("topic"), subscriber.topic},
                                                                    {QStringLiteral("event"), QStringLiteral("postgres_changes")},
                                                                    {QStringLiteral("payload"), QJsonObject{{QStringLiteral("data"), data}}},
                                                                    {QStringLiteral("ref"), QJsonValue()}})));
    }
}

} // namespace qmtest
