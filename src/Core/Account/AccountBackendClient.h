#pragma once

// What the account and the settings sync ask of the account backend: the sign-in with an e-mailed
// code, the session's user and its events, the user's one row of "user_settings" (select and upsert),
// and a realtime channel that tells of every change to that row. The program's client speaks HTTPS to
// the backend; tests give one kept in memory.
//
// Main thread only. Every call answers later on the main thread, never from inside the call; an answer
// carries a value or a BackendError. A caller that may be gone by then guards itself (QPointer) in
// what it passes. Sessions and their tokens stay inside the client and its keyring entry: nothing
// here carries one.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// Why a call to the backend failed.
struct BackendError {
    enum class Kind {
        transport,   // the connection failed: `transport` says how
        backend,     // the backend answered with an error: `code` holds its error code text
        decoding,    // the answer could not be read (malformed, too large, not the user's row)
        keyring,     // the session could not be kept in (or read from) the desktop keyring
    };
    enum class Transport {
        notConnected, connectionLost, cannotFindHost, cannotConnectToHost, dnsLookupFailed, timedOut,
        roamingOff, dataNotAllowed, other,
    };

    Kind kind = Kind::backend;
    Transport transport = Transport::other;
    QString code;
    int httpStatus = 0;   // the status of the backend's error answer, when it came over HTTP

    // Whether the network could not be reached: only transport failures of the first eight kinds.
    bool isOffline() const { return kind == Kind::transport && transport != Transport::other; }
};

template <class T>
struct BackendAnswer {
    T value{};
    std::optional<BackendError> error;

    bool ok() const { return !error.has_value(); }
};

struct BackendUser {
    QString id;      // the user's identifier, a UUID in its 36-character form
    QString email;   // may be empty
};

// The realtime channel over the user's row of "user_settings": `rowChanged` for each insert, update or
// delete of it (what changed is not read), once subscribed.
class AccountChannel : public QObject {
    Q_OBJECT
public:
    enum class Status { unsubscribed, subscribing, subscribed, unsubscribing };

    virtual Status status() const = 0;
    // Subscribes; `done` gets the failure, or nothing once subscribed.
    virtual void subscribe(std::function<void(std::optional<BackendError>)> done) = 0;
    virtual void unsubscribe(std::function<void()> done) = 0;

Q_SIGNALS:
    void rowChanged();

protected:
    using QObject::QObject;
};

class AccountBackendClient : public QObject {
    Q_OBJECT
public:
    enum class AuthEvent {
        initialSession, passwordRecovery, signedIn, signedOut, tokenRefreshed, userUpdated, userDeleted,
        mfaChallengeVerified,
    };

    // ---- the account
    // The user of the session the client holds (from the keyring at start), if any.
    virtual std::optional<BackendUser> currentUser() const = 0;
    // Asks the backend to e-mail a one-time sign-in code, creating the user when the address is new.
    virtual void sendCode(const QString& email, std::function<void(std::optional<BackendError>)> done) = 0;
    // Checks an e-mailed code; the answer is the signed-in user.
    virtual void verifyCode(const QString& email, const QString& code,
                            std::function<void(BackendAnswer<BackendUser>)> done) = 0;
    // Ends this computer's session only; the client reports `signedOut` afterwards.
    virtual void signOut(std::function<void(std::optional<BackendError>)> done) = 0;

    // ---- the user's row of "user_settings"
    // Selects "user_id,payload,device" where "user_id" is `userId`: the answer is the backend's JSON
    // text, an array of rows, unread (UserSettingsRow decodes it).
    virtual void fetchSettingsRows(const QString& userId, std::function<void(BackendAnswer<QByteArray>)> done) = 0;
    // Upserts one row (its JSON object text) with "user_id" as the conflict column.
    virtual void upsertSettingsRow(const QByteArray& rowJson, std::function<void(std::optional<BackendError>)> done) = 0;
    // A new, unsubscribed channel named "settings-<user id in lower case>" over the user's row.
    virtual std::unique_ptr<AccountChannel> settingsChannel(const QString& userId) = 0;

Q_SIGNALS:
    // Each authentication event in order, with the session's user when the event carries a session.
    void authEvent(qm::AccountBackendClient::AuthEvent event, std::optional<qm::BackendUser> user);

protected:
    using QObject::QObject;
};

} // namespace qm
