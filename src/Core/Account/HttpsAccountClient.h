#pragma once

// The program's account backend client: the code sign-in and the user's row of "user_settings" over
// HTTPS (JSON), and the row's change feed over a WebSocket (see docs/sync-protocol.md). The session
// (access and refresh tokens and the user) lives in the desktop keyring under the service
// "Quillmoor.account" and in this object's memory, nowhere else: it is never logged, written to a
// file or handed out. The access token is renewed with the refresh token shortly before it expires.
//
// Main thread; the keyring is read and written on a worker of its own, its answers posted back.
// Certificates are checked as for any HTTPS peer (extra authorities only when the configuration names
// them); a redirect is refused rather than followed. Every request ends within its time limits (a
// silent peer by the transfer limit, a slow drip by the whole-request one) as a transport error,
// "timed out". Failures answer as BackendError: a transport error for a connection that could not be
// made or was lost (`transportError()`), a backend error with the backend's code for an error answer,
// a keyring error when the session could not be kept, in which case the user stays signed out and the
// session the backend made is ended there. A renewal that cannot reach the backend, or that the backend
// answers with a server error or "too many requests", keeps the session for the next try; one the
// backend refuses signs this computer out and removes the session from the keyring. A request of the
// user's row answered 401 renews the session and is sent once more. Signing out empties the keyring
// and answers at once; the backend is told afterwards, however long it takes.

#include "Core/Account/AccountBackendClient.h"
#include "Core/Account/AccountBackendConfig.h"

#include <QJsonObject>
#include <QNetworkReply>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace qm {

class Mailbox;

// How long the client waits on the backend.
struct AccountTimeLimits {
    std::chrono::milliseconds transfer{30'000};   // a request with nothing sent or received; the feed's connection
    std::chrono::milliseconds request{90'000};    // a request from start to end, however it trickles
    std::chrono::milliseconds join{30'000};       // the feed's join, from sending it to its answer
};

class HttpsAccountClient : public AccountBackendClient {
    Q_OBJECT
public:
    static inline const QString keyringService = QStringLiteral("Quillmoor.account");
    // The largest answer read; a longer one fails as unreadable.
    static constexpr qint64 kMaximumAnswerBytes = 4 << 20;
    // How much of an answer Qt reads ahead of this thread.
    static constexpr qint64 kReadPieceBytes = 256 << 10;
    // Renew the access token when it has less than this left (seconds).
    static constexpr qint64 kRenewMargin = 60;

    using TimeLimits = AccountTimeLimits;

    // Reads the stored session from the keyring; `initialSession` follows once it is read.
    explicit HttpsAccountClient(AccountBackendConfig config, TimeLimits limits = {}, QObject* parent = nullptr);
    ~HttpsAccountClient() override;

    std::optional<BackendUser> currentUser() const override;
    void sendCode(const QString& email, std::function<void(std::optional<BackendError>)> done) override;
    void verifyCode(const QString& email, const QString& code,
                    std::function<void(BackendAnswer<BackendUser>)> done) override;
    void signOut(std::function<void(std::optional<BackendError>)> done) override;
    void fetchSettingsRows(const QString& userId, std::function<void(BackendAnswer<QByteArray>)> done) override;
    void upsertSettingsRow(const QByteArray& rowJson, std::function<void(std::optional<BackendError>)> done) override;
    std::unique_ptr<AccountChannel> settingsChannel(const QString& userId) override;

    // Whether the stored session has been read (the initial event was sent).
    bool sessionLoaded() const { return m_loaded; }

    // How a failed reply reads: connection failures by kind, also those after the head of an answer
    // (a body cut short or stalled); an HTTP error answer as the backend's code ("error_code", else
    // "code", else "http_<status>").
    static BackendError replyError(QNetworkReply::NetworkError error, int httpStatus, const QByteArray& body);
    static BackendError transportError(QNetworkReply::NetworkError error);

    // For the change feed: its address, the key, the TLS settings and a current access token.
    QUrl feedUrl() const;
    QSslConfiguration tlsConfiguration() const;
    const TimeLimits& timeLimits() const { return m_limits; }
    void withAccessToken(std::function<void(std::optional<BackendError>, QString token)> then);

private:
    struct Session {
        QString accessToken;
        QString refreshToken;
        qint64 expiresAt = 0;   // Unix seconds
        BackendUser user;
    };
    using Answer = std::function<void(std::optional<BackendError>, const QByteArray& body)>;

    void request(const QByteArray& verb, const QString& path, const QString& query, const QByteArray& body,
                 const QString& bearer, const QList<std::pair<QByteArray, QByteArray>>& headers, Answer done);
    // A request with the session's access token, renewed first when it is close to its end. One the
    // backend answers 401 (the token ended early: revoked, or a clock that runs behind the backend's)
    // renews the session and is sent once more.
    void authorisedRequest(const QByteArray& verb, const QString& path, const QString& query, const QByteArray& body,
                           const QList<std::pair<QByteArray, QByteArray>>& headers, Answer done, bool retried = false);
    void withFreshSession(std::function<void(std::optional<BackendError>)> then);
    void renew();
    void keep(const Session& session, std::function<void(bool kept)> done);
    void forget(std::function<void()> done);
    void sessionRead(int outcome, const QByteArray& secret);

    static std::optional<Session> sessionFromAnswer(const QJsonObject& answer, qint64 now);
    static std::optional<Session> sessionFromSecret(const QByteArray& secret);
    static QByteArray secretOf(const Session& session);

    void endSession(const Session& session, std::function<void(std::optional<BackendError>)> done);

    AccountBackendConfig m_config;
    TimeLimits m_limits;
    QNetworkAccessManager* m_network;
    std::shared_ptr<Mailbox> m_mailbox;
    std::optional<Session> m_session;
    bool m_loaded = false;
    bool m_renewing = false;
    QList<std::function<void(std::optional<BackendError>)>> m_waitingForRenewal;
};

} // namespace qm
