/*
 * Talks to the backend's sign-in and row endpoints over HTTPS and holds one session, in memory and
 * in the keyring. HTTP calls meet in `request`, which limits time and size and turns the outcome
 * into an error or a body. Calls on the user's row pass through `authorisedRequest`, which has
 * `withFreshSession` renew an ageing token first. Keyring work runs in order on one worker and
 * returns through the mailbox, so the worker itself never touches `m_session`. Sign-in, renewal
 * and sign-out change the session and then emit `authEvent`.
 */
#include "Core/Account/HttpsAccountClient.h"

#include "Core/Account/FeedChannel.h"
#include "Platform/Mailbox.h"
#include "Platform/SecretStore.h"
#include "Platform/SerialQueue.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

namespace qm {

namespace {

const QString kSessionAccount = QStringLiteral("session");

// One worker for the keyring: its calls block on the session bus, and they must stay in order.
SerialQueue& keyringQueue()
{
    // Made on first use, shared by every client and never deleted, so no static destructor runs
    // against the worker at exit.
    static SerialQueue* queue = new SerialQueue(QStringLiteral("Quillmoor.account.keyring"));
    return *queue;
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

BackendError decodingError()
{
    return BackendError{BackendError::Kind::decoding, BackendError::Transport::other, QString()};
}

BackendError keyringError()
{
    return BackendError{BackendError::Kind::keyring, BackendError::Transport::other, QString()};
}

BackendError notSignedIn()
{
    return BackendError{BackendError::Kind::backend, BackendError::Transport::other, QStringLiteral("not_signed_in")};
}

// A user without a well-formed UUID is refused, while a missing email just becomes empty. The id
// is lower-cased so that it has one spelling wherever it is compared or sent.
std::optional<BackendUser> userFrom(const QJsonValue& value)
{
    const QJsonObject user = value.toObject();
    const QString id = user.value(QLatin1String("id")).toString();
    if (QUuid::fromString(id).isNull())
        return std::nullopt;
    return BackendUser{id.toLower(), user.value(QLatin1String("email")).toString()};
}

// Valid JSON is not enough: a body of `[]` parses, but gives nothing because it is not an object.
std::optional<QJsonObject> objectOf(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

HttpsAccountClient::HttpsAccountClient(AccountBackendConfig config, TimeLimits limits, QObject* parent)
    : AccountBackendClient(parent),
      m_config(std::move(config)),
      m_limits(limits),
      m_network(new QNetworkAccessManager(this)),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    // A redirect is not followed, so the key and token in the headers are not carried to another
    // address. Its 3xx status then counts as an error in `request`.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    // The worker holds the mailbox weakly and names `this` only inside the posted function, so a
    // keyring that answers after the client is gone finds no box to post to.
    keyringQueue().async([mailbox, this] {
        const SecretStore::Read read = SecretStore::read(keyringService, kSessionAccount);
        if (auto box = mailbox.lock())
            box->post([this, read] { sessionRead(int(read.outcome), read.secret); });
    });
}

HttpsAccountClient::~HttpsAccountClient()
{
    // Closed explicitly because the worker may hold the box for a moment through `lock`, and
    // dropping this reference alone would not end it.
    m_mailbox->close();
}

void HttpsAccountClient::sessionRead(int outcome, const QByteArray& secret)
{
    // Set whatever the outcome, so a missing or unreadable secret also counts as loaded, just
    // without a session. A session already in memory wins over the stored one.
    m_loaded = true;
    if (SecretStore::Outcome(outcome) == SecretStore::Outcome::ok && !m_session)
        m_session = sessionFromSecret(secret);
    // Even an expired session is reported: it is renewed on first use, or signs out when it cannot be.
    Q_EMIT authEvent(AuthEvent::initialSession, m_session ? std::optional(m_session->user) : std::nullopt);
}

std::optional<BackendUser> HttpsAccountClient::currentUser() const
{
    return m_session ? std::optional(m_session->user) : std::nullopt;
}

// ---- requests

QSslConfiguration HttpsAccountClient::tlsConfiguration() const
{
    // Both the requests and the feed's socket take their TLS settings from here, so they trust the
    // same authorities.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_config.extraAuthorities.isEmpty())
        tls.addCaCertificates(m_config.extraAuthorities);
    return tls;
}

void HttpsAccountClient::request(const QByteArray& verb, const QString& path, const QString& query,
                                 const QByteArray& body, const QString& bearer,
                                 const QList<std::pair<QByteArray, QByteArray>>& headers, Answer done)
{
    QUrl url = m_config.base;
    // A trailing slash is cut so that the joint has just one: a base path of "/" or "" gives
    // "/auth/v1/otp", and "/x/" gives "/x/auth/v1/otp".
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + path);
    url.setQuery(query, QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setSslConfiguration(tlsConfiguration());
    request.setTransferTimeout(int(m_limits.transfer.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("apikey", m_config.publishableKey.toUtf8());
    // Calls made without a user's token, such as asking for a code or renewing, send the
    // publishable key as the bearer too.
    request.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_config.publishableKey : bearer).toUtf8());
    request.setRawHeader("Accept", "application/json");
    // Null and empty differ here: a GET passes `QByteArray()` and gets no content type, while the
    // logout passes `QByteArray("")`, which is empty but not null, and gets one.
    if (!body.isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply* reply = m_network->sendCustomRequest(request, verb, body);
    // `abort` ends a reply as cancelled, which `transportError` reads as timed out. These flags,
    // shared by the handlers, tell `finished` which limit caused it.
    auto tooLarge = std::make_shared<bool>(false);
    auto overdue = std::make_shared<bool>(false);
    // The answer is taken as it comes, a piece at a time: Qt's network thread reads no further
    // while a piece waits, so however fast a peer sends and however busy this thread is, no more
    // than the limit and one piece are ever held.
    auto received = std::make_shared<QByteArray>();
    reply->setReadBufferSize(kReadPieceBytes);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge, received] {
        if (*tooLarge)
            return;
        // Reads at most one byte past the limit, enough to prove an excess. With a limit of 10 and
        // 8 bytes held, it asks for 3, and a total of 11 is too large.
        received->append(reply->read(kMaximumAnswerBytes + 1 - received->size()));
        if (received->size() > kMaximumAnswerBytes) {
            *tooLarge = true;
            received->clear();
            // The flag is set and the buffer emptied before this call, because `abort` can run the
            // `finished` handler before it returns.
            reply->abort();
        }
    });
    // The transfer limit ends a silent peer; this one ends a peer that answers a byte at a time.
    auto* deadline = new QTimer(reply);
    // The timer is a child of the reply and is deleted with it. Bytes that arrive do not restart
    // it, unlike the transfer timeout.
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, overdue] {
        *overdue = true;
        reply->abort();
    });
    deadline->start(m_limits.request);
    // The client is the context, so an answer that ends after the client is destroyed calls
    // nobody.
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, overdue, received, done = std::move(done)] {
        reply->deleteLater();
        if (*overdue) {
            done(BackendError{BackendError::Kind::transport, BackendError::Transport::timedOut, QString()}, {});
            return;
        }
        if (*tooLarge) {
            done(decodingError(), {});
            return;
        }
        // Bytes can still lie in the reply when it finishes. They are counted before they are
        // read, so the limit holds for the whole answer.
        if (received->size() + reply->bytesAvailable() > kMaximumAnswerBytes) {
            done(decodingError(), {});
            return;
        }
        const QByteArray answer = *received + reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Qt reports no error for a redirect it was told not to follow, so the status is checked
        // as well. A 302 without a JSON body becomes the code "http_302".
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            done(replyError(reply->error(), status, answer), answer);
            return;
        }
        done(std::nullopt, answer);
    });
}

// `FeedChannel` uses this table too. Qt reports a transfer timeout as a cancelled operation, which
// is why that case counts as timed out; the aborts made in `request` are recognised before they
// get here.
BackendError HttpsAccountClient::transportError(QNetworkReply::NetworkError error)
{
    using T = BackendError::Transport;
    T transport = T::other;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: transport = T::cannotConnectToHost; break;
    case QNetworkReply::HostNotFoundError: transport = T::cannotFindHost; break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: transport = T::timedOut; break;
    case QNetworkReply::RemoteHostClosedError: transport = T::connectionLost; break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: transport = T::notConnected; break;
    default: break;   // a failed TLS handshake among them: the peer is not the one it should be
    }
    return BackendError{BackendError::Kind::transport, transport, QString()};
}

BackendError HttpsAccountClient::replyError(QNetworkReply::NetworkError error, int httpStatus, const QByteArray& body)
{
    // Qt's codes below 100 are the connection's own: one lost or timed out after the head of an
    // answer came is still a lost connection, whatever the head said.
    if (httpStatus == 0 || (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError))
        return transportError(error);
    // The more specific "error_code" is preferred to "code". The latter may be a string or a
    // number, hence the variant: {"code":400} gives "400". An error body that is not JSON, say
    // with status 503, gives "http_503".
    QString code;
    if (const auto answer = objectOf(body)) {
        code = answer->value(QLatin1String("error_code")).toString();
        if (code.isEmpty())
            code = answer->value(QLatin1String("code")).toVariant().toString();
    }
    if (code.isEmpty())
        code = QStringLiteral("http_%1").arg(httpStatus);
    return BackendError{BackendError::Kind::backend, BackendError::Transport::other, code, httpStatus};
}

// ---- the account

void HttpsAccountClient::sendCode(const QString& email, std::function<void(std::optional<BackendError>)> done)
{
    // With "create_user" true an email the backend does not know gets an account, so signing up
    // and signing in are the same call.
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("create_user"), true}};
    request("POST", QStringLiteral("/auth/v1/otp"), {}, QJsonDocument(body).toJson(QJsonDocument::Compact), {}, {},
            [done = std::move(done)](std::optional<BackendError> error, const QByteArray&) { done(error); });
}

void HttpsAccountClient::verifyCode(const QString& email, const QString& code,
                                    std::function<void(BackendAnswer<BackendUser>)> done)
{
    const QJsonObject body{{QStringLiteral("type"), QStringLiteral("email")},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("token"), code}};
    QPointer<HttpsAccountClient> self(this);
    request("POST", QStringLiteral("/auth/v1/verify"), {}, QJsonDocument(body).toJson(QJsonDocument::Compact), {}, {},
            [self, done = std::move(done)](std::optional<BackendError> error, const QByteArray& answer) {
                if (!self)
                    return;
                if (error) {
                    done({{}, error});
                    return;
                }
                // A successful status is not yet a sign-in: an answer that lacks a token or a
                // valid user is reported as a decoding error, and nothing is stored.
                const auto object = objectOf(answer);
                const auto session = object ? sessionFromAnswer(*object, nowSeconds()) : std::nullopt;
                if (!session) {
                    done({{}, decodingError()});
                    return;
                }
                // Signed in only once the keyring holds the session: it is kept nowhere else.
                self->keep(*session, [self, session, done](bool kept) {
                    if (!self)
                        return;
                    if (!kept) {
                        // Kept nowhere, the session must not live on at the backend either.
                        self->endSession(*session, [done](std::optional<BackendError>) { done({{}, keyringError()}); });
                        return;
                    }
                    // Set before the callback, so the callback can already make authorised
                    // requests. The event comes after it.
                    self->m_session = session;
                    done({session->user, std::nullopt});
                    Q_EMIT self->authEvent(AuthEvent::signedIn, session->user);
                });
            });
}

void HttpsAccountClient::signOut(std::function<void(std::optional<BackendError>)> done)
{
    // The session leaves memory at once, so a request started while the keyring is still working
    // gets "not_signed_in". The copy keeps the access token that the backend needs to end it.
    const std::optional<Session> ending = std::exchange(m_session, std::nullopt);
    QPointer<HttpsAccountClient> self(this);
    // Signed out once the keyring no longer holds the session; the backend is told only then, so a
    // backend that is slow or gone holds up nothing, and quitting meanwhile leaves no session stored.
    forget([self, ending, done = std::move(done)] {
        if (!self)
            return;
        done(std::nullopt);
        Q_EMIT self->authEvent(AuthEvent::signedOut, std::nullopt);
        // Without a session the keyring entry is removed and the event sent all the same; only the
        // call to the backend is left out. Its result is ignored, as the sign-out has already been
        // reported.
        if (ending)
            self->endSession(*ending, [](std::optional<BackendError>) {});
    });
}

// Ends a session at the backend only (this computer's, "local" scope).
void HttpsAccountClient::endSession(const Session& session, std::function<void(std::optional<BackendError>)> done)
{
    // The session is passed in because `m_session` is already empty, or was never set, when this
    // runs. The call goes straight to `request`, so an expired token is not renewed just to be
    // ended.
    request("POST", QStringLiteral("/auth/v1/logout"), QStringLiteral("scope=local"), QByteArray(""),
            session.accessToken, {},
            [done = std::move(done)](std::optional<BackendError> error, const QByteArray&) { done(error); });
}

// ---- the session

void HttpsAccountClient::withFreshSession(std::function<void(std::optional<BackendError>)> then)
{
    if (!m_session) {
        then(notSignedIn());
        return;
    }
    // Renewal starts a margin before the expiry, so a token does not run out on its way. Were the
    // margin 60 and the expiry 1000, the token would be used up to second 939 and renewed from
    // 940.
    if (m_session->expiresAt - kRenewMargin > nowSeconds()) {
        then(std::nullopt);
        return;
    }
    // Requests that arrive during a renewal join the list and share its result, so the same
    // refresh token is not sent twice side by side.
    m_waitingForRenewal.append(std::move(then));
    if (!m_renewing)
        renew();
}

// Needs a session, which `withFreshSession` has checked before calling. The copy is used because
// sign-out may empty `m_session` while the request runs.
void HttpsAccountClient::renew()
{
    m_renewing = true;
    const Session old = *m_session;
    const QJsonObject body{{QStringLiteral("refresh_token"), old.refreshToken}};
    QPointer<HttpsAccountClient> self(this);
    const auto finish = [self](std::optional<BackendError> error) {
        if (!self)
            return;
        self->m_renewing = false;
        // The flag is cleared and the list moved out before the callbacks run. A callback that
        // asks for a fresh session again then starts a new renewal, and does not change the list
        // being walked.
        const auto waiting = std::exchange(self->m_waitingForRenewal, {});
        for (const auto& then : waiting)
            then(error);
    };
    request("POST", QStringLiteral("/auth/v1/token"), QStringLiteral("grant_type=refresh_token"),
            QJsonDocument(body).toJson(QJsonDocument::Compact), {}, {},
            [self, finish](std::optional<BackendError> error, const QByteArray& answer) {
                if (!self)
                    return;
                // Offline, or the backend could not answer now: the session stays for the next try.
                const bool later = error && (error->kind == BackendError::Kind::transport || error->httpStatus == 429
                                             || error->httpStatus >= 500);
                // The waiting callers get the error, but `m_session` is untouched, so the next
                // request tries the renewal again.
                if (later) {
                    finish(error);
                    return;
                }
                const auto object = error ? std::nullopt : objectOf(answer);
                const auto session = object ? sessionFromAnswer(*object, nowSeconds()) : std::nullopt;
                // An empty `m_session` here means the user signed out while the renewal ran; the
                // new tokens must not bring the session back. A refused refresh token, such as a
                // 400, also ends here, since it leaves no session to read.
                if (!session || !self->m_session) {
                    // The backend no longer takes the session: this computer is signed out.
                    self->m_session.reset();
                    // The waiting callers are answered only after the keyring step, and before the
                    // event. They get the backend's error, or a decoding error when the answer
                    // itself could not be used.
                    self->forget([self, finish, error] {
                        finish(error ? error : std::optional(decodingError()));
                        if (self)
                            Q_EMIT self->authEvent(AuthEvent::signedOut, std::nullopt);
                    });
                    return;
                }
                // In place before the keyring is asked, so requests that come during the write
                // already find the fresh token and need not wait.
                self->m_session = session;
                self->keep(*session, [self, session, finish](bool) {
                    // Kept or not, the renewed session serves this run; a keyring that refused it
                    // leaves the older one stored, which renews again at the next start.
                    finish(std::nullopt);
                    if (self)
                        Q_EMIT self->authEvent(AuthEvent::tokenRefreshed, session->user);
                });
            });
}

void HttpsAccountClient::withAccessToken(std::function<void(std::optional<BackendError>, QString)> then)
{
    QPointer<HttpsAccountClient> self(this);
    withFreshSession([self, then = std::move(then)](std::optional<BackendError> error) {
        if (!self)
            return;
        // The session is checked again because it may have ended while the renewal was awaited. On
        // an error the token passed is empty.
        if (error || !self->m_session)
            then(error ? error : std::optional(notSignedIn()), QString());
        else
            then(std::nullopt, self->m_session->accessToken);
    });
}

void HttpsAccountClient::keep(const Session& session, std::function<void(bool)> done)
{
    // The session is turned into bytes before the job is queued, so the worker has its own copy
    // and later changes to `m_session` do not reach it.
    const QByteArray secret = secretOf(session);
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    keyringQueue().async([mailbox, secret, done = std::move(done)] {
        const bool kept = SecretStore::write(keyringService, kSessionAccount, QStringLiteral("Quillmoor account"), secret)
                          == SecretStore::Outcome::ok;
        if (auto box = mailbox.lock())
            box->post([done, kept] { done(kept); });
    });
}

void HttpsAccountClient::forget(std::function<void()> done)
{
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    // The shared queue keeps the order of asking: a removal asked after a `keep` also runs after
    // it, so a late write cannot put the session back.
    keyringQueue().async([mailbox, done = std::move(done)] {
        SecretStore::remove(keyringService, kSessionAccount);
        if (auto box = mailbox.lock())
            box->post(done);
    });
}

std::optional<HttpsAccountClient::Session> HttpsAccountClient::sessionFromAnswer(const QJsonObject& answer, qint64 now)
{
    Session session;
    session.accessToken = answer.value(QLatin1String("access_token")).toString();
    session.refreshToken = answer.value(QLatin1String("refresh_token")).toString();
    // The life left is counted on this computer's clock where the answer gives it: "expires_at" is
    // read on the backend's, which may be hours off (every request would renew, or none until the
    // backend refuses the token). A life beyond a year counts as a year, so the sum cannot overflow.
    constexpr qint64 kLongestLife = 366 * 86'400;
    const qint64 expiresIn = answer.value(QLatin1String("expires_in")).toInteger(0);
    // At second 1,000,000 an "expires_in" of 3600 gives an expiry of 1,003,600. A missing or
    // negative life, or a `now` of 0, falls back to "expires_at"; if that is missing too, the
    // expiry is 0 and the first use renews.
    session.expiresAt = expiresIn > 0 && now > 0 ? now + std::min(expiresIn, kLongestLife)
                                                 : answer.value(QLatin1String("expires_at")).toInteger(0);
    const auto user = userFrom(answer.value(QLatin1String("user")));
    // Both tokens and the user are required. A missing expiry is not a failure, since a renewal
    // can supply one.
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !user)
        return std::nullopt;
    session.user = *user;
    return session;
}

std::optional<HttpsAccountClient::Session> HttpsAccountClient::sessionFromSecret(const QByteArray& secret)
{
    const auto object = objectOf(secret);
    // Passing 0 for `now` makes the parser take the stored "expires_at" as it is. A life counted
    // from the moment of reading would make an old token look new at each start.
    return object ? sessionFromAnswer(*object, 0) : std::nullopt;
}

// Written in the shape of a backend answer, so `sessionFromAnswer` reads both. "expires_in" is
// left out on purpose of that parser's rule: only the fixed expiry still means something later.
QByteArray HttpsAccountClient::secretOf(const Session& session)
{
    const QJsonObject user{{QStringLiteral("id"), session.user.id}, {QStringLiteral("email"), session.user.email}};
    const QJsonObject object{{QStringLiteral("access_token"), session.accessToken},
                             {QStringLiteral("refresh_token"), session.refreshToken},
                             {QStringLiteral("expires_at"), session.expiresAt},
                             {QStringLiteral("user"), user}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// ---- the user's row

void HttpsAccountClient::authorisedRequest(const QByteArray& verb, const QString& path, const QString& query,
                                           const QByteArray& body, const QList<std::pair<QByteArray, QByteArray>>& headers,
                                           Answer done, bool retried)
{
    QPointer<HttpsAccountClient> self(this);
    // Everything is captured by copy, because the request may wait for a renewal and may have to
    // be sent a second time.
    withFreshSession([=](std::optional<BackendError> error) {
        if (!self)
            return;
        if (error || !self->m_session) {
            done(error ? error : std::optional(notSignedIn()), {});
            return;
        }
        // Remembered to tell later whether the session still has the token this request used. Say
        // two requests fail with token A: the first expires it and renews to B, and the second,
        // finding B in place, goes again with B and no further renewal.
        const QString token = self->m_session->accessToken;
        self->request(verb, path, query, body, token, headers,
                      [=](std::optional<BackendError> error, const QByteArray& answer) {
                          if (!self)
                              return;
                          if (error && error->httpStatus == 401 && !retried && self->m_session) {
                              // Renewed before the second try, unless another request has renewed it
                              // meanwhile; a renewal the backend refuses signs out as ever.
                              if (self->m_session->accessToken == token)
                                  self->m_session->expiresAt = 0;
                              // An expiry of 0 makes `withFreshSession` renew before this try. The
                              // last argument ends the loop: a second 401 goes to the caller, so a
                              // request is sent at most twice.
                              self->authorisedRequest(verb, path, query, body, headers, done, true);
                              return;
                          }
                          done(error, answer);
                      });
    });
}

void HttpsAccountClient::fetchSettingsRows(const QString& userId, std::function<void(BackendAnswer<QByteArray>)> done)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("select"), QStringLiteral("user_id,payload,device"));
    // Parsing and printing the id again leaves only hex digits and hyphens in the filter, whatever
    // text was passed in.
    query.addQueryItem(QStringLiteral("user_id"), QStringLiteral("eq.") + QUuid::fromString(userId).toString(QUuid::WithoutBraces));
    authorisedRequest("GET", QStringLiteral("/rest/v1/user_settings"), query.query(QUrl::FullyEncoded), QByteArray(), {},
                      [done = std::move(done)](std::optional<BackendError> error, const QByteArray& answer) {
                          // `request` hands over the body of an error answer as well. It is
                          // dropped here so that it cannot be taken for rows.
                          done({error ? QByteArray() : answer, error});
                      });
}

void HttpsAccountClient::upsertSettingsRow(const QByteArray& rowJson, std::function<void(std::optional<BackendError>)> done)
{
    // The conflict column and the "merge-duplicates" preference together make this an insert that
    // updates the user's existing row. The body is an array of one, so `rowJson` must be a single
    // complete JSON object; it is not checked here.
    authorisedRequest("POST", QStringLiteral("/rest/v1/user_settings"), QStringLiteral("on_conflict=user_id"),
                      "[" + rowJson + "]", {{"Prefer", "resolution=merge-duplicates,return=minimal"}},
                      [done = std::move(done)](std::optional<BackendError> error, const QByteArray&) { done(error); });
}

// ---- the change feed

QUrl HttpsAccountClient::feedUrl() const
{
    QUrl url = m_config.base;
    url.setScheme(QStringLiteral("wss"));
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), m_config.publishableKey);
    // This version of the Phoenix protocol sends each message as an object with named fields, the
    // form `FeedChannel` writes and reads; version 2.0.0 uses arrays.
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

std::unique_ptr<AccountChannel> HttpsAccountClient::settingsChannel(const QString& userId)
{
    // Each call makes a new, unsubscribed channel that the caller owns. The channel watches the
    // client through a `QPointer`, so it may outlive it and then refuses to subscribe.
    return std::make_unique<FeedChannel>(this, QUuid::fromString(userId).toString(QUuid::WithoutBraces));
}

} // namespace qm

#include "moc_HttpsAccountClient.cpp"
