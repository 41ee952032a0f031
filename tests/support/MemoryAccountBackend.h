#pragma once

// An account backend kept in memory, for tests of the account and the settings sync: one server (the
// rows of "user_settings" by user, the channels listening to them) shared by any number of clients,
// as several computers share the real backend, and an account that signs in and out on request.
// Answers come on the main thread on a later turn of the event loop, or, while `holdAnswers` is set,
// only when the test releases them. Main thread only.

#include "Core/Account/AccountBackendClient.h"
#include "Core/Account/SyncAccount.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qmtest {

class MemoryAccountServer {
public:
    MemoryAccountServer() = default;
    MemoryAccountServer(const MemoryAccountServer&) = delete;
    MemoryAccountServer& operator=(const MemoryAccountServer&) = delete;
    // A channel may outlive its server (a sync that goes while a subscription is pending leaves the
    // channel to its answer, as the real backend's would): the channels still alive are told it went.
    ~MemoryAccountServer();

    // The stored row's JSON text for `userId` (empty when none).
    QByteArray row(const QString& userId) const { return m_rows.value(userId); }
    // Writes a row as another client would, and tells the channels of that user.
    void putRow(const QString& userId, const QByteArray& rowJson);

    int fetches = 0;
    int upserts = 0;
    // The next fetch or upsert fails with this error (once each).
    std::optional<qm::BackendError> failNextFetch;
    std::optional<qm::BackendError> failNextUpsert;
    // The next fetch answers this text instead of the stored rows.
    std::optional<QByteArray> nextFetchAnswer;
    bool failSubscriptions = false;

    // While set, answers wait until releaseAnswers().
    bool holdAnswers = false;
    int heldAnswers() const { return int(m_held.size()); }
    void releaseAnswers();
    // Only the answer held last, so a test can make answers land out of order.
    void releaseNewestAnswer();

private:
    friend class MemoryAccountClient;
    friend class MemoryAccountChannel;
    void answer(QObject* context, std::function<void()> deliver);
    void store(const QString& userId, const QByteArray& rowJson);

    QMap<QString, QByteArray> m_rows;
    QList<QPointer<class MemoryAccountChannel>> m_channels;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_held;
};

class MemoryAccountChannel : public qm::AccountChannel {
    Q_OBJECT
public:
    MemoryAccountChannel(MemoryAccountServer& server, QString userId);
    Status status() const override { return m_status; }
    void subscribe(std::function<void(std::optional<qm::BackendError>)> done) override;
    void unsubscribe(std::function<void()> done) override;
    const QString& userId() const { return m_userId; }
    // The connection dropped: the channel stays held but no longer subscribed.
    void drop() { m_status = Status::unsubscribed; }

private:
    friend class MemoryAccountServer;
    MemoryAccountServer* m_server;   // null once the server went: a pending subscription then fails
    QString m_userId;
    Status m_status = Status::unsubscribed;
};

class MemoryAccountClient : public qm::AccountBackendClient {
    Q_OBJECT
public:
    explicit MemoryAccountClient(MemoryAccountServer& server) : m_server(server) {}

    std::optional<qm::BackendUser> currentUser() const override { return m_user; }
    void sendCode(const QString& email, std::function<void(std::optional<qm::BackendError>)> done) override;
    void verifyCode(const QString& email, const QString& code,
                    std::function<void(qm::BackendAnswer<qm::BackendUser>)> done) override;
    void signOut(std::function<void(std::optional<qm::BackendError>)> done) override;
    void fetchSettingsRows(const QString& userId,
                           std::function<void(qm::BackendAnswer<QByteArray>)> done) override;
    void upsertSettingsRow(const QByteArray& rowJson, std::function<void(std::optional<qm::BackendError>)> done) override;
    std::unique_ptr<qm::AccountChannel> settingsChannel(const QString& userId) override;

    // The code the server "e-mailed" last, and the user it signs in.
    QString lastCode;
    qm::BackendUser codeUser{QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), {}};

private:
    MemoryAccountServer& m_server;
    std::optional<qm::BackendUser> m_user;
};

// An account a test signs in and out; it posts the account's state notification as the real one does.
class MemorySyncAccount : public qm::SyncAccount {
public:
    explicit MemorySyncAccount(qm::AccountBackendClient* client) : m_client(client) {}
    bool isSignedIn() const override { return !m_user.isEmpty(); }
    qm::AccountBackendClient* client() const override { return m_client; }
    QString userID() const override { return m_user; }

    void signIn(const QString& userId);
    void signOut();

private:
    qm::AccountBackendClient* m_client;
    QString m_user;
};

} // namespace qmtest
