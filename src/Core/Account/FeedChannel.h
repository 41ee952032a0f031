#pragma once

// The change feed of the user's row of "user_settings": a WebSocket to the backend's feed address that
// joins the topic "realtime:settings-<user id>" for row changes of "public"."user_settings" where
// "user_id" is the user's (docs/sync-protocol.md), then says `rowChanged` for each change it is told
// of (what changed is not read) and keeps the connection alive with a heartbeat.
//
// Main thread. A connection that cannot be made (or is not made within the client's transfer limit), a
// join the backend refuses, or one not answered within the client's join limit ("timed out") fails the
// subscription with its BackendError; a connection lost
// later leaves the channel `unsubscribed` (the sync replaces it after its next successful run). A
// message or frame above kMaximumMessageBytes ends the connection unread, as a lost one. The access
// token goes in the join message, never in the address.

#include "Core/Account/AccountBackendClient.h"

#include <QPointer>
#include <QTimer>
#include <QWebSocket>

namespace qm {

class HttpsAccountClient;

class FeedChannel : public AccountChannel {
    Q_OBJECT
public:
    // The interval of the heartbeat the backend expects on an idle feed.
    static constexpr int kHeartbeatMs = 25'000;
    // The largest message read. Only its topic, event and ref count, but a change may carry the whole
    // row (below the sync's read limit of 1 MiB) and, spaced by the backend, up to half as much again.
    static constexpr qint64 kMaximumMessageBytes = 2 << 20;

    FeedChannel(HttpsAccountClient* client, QString userId);
    ~FeedChannel() override;

    Status status() const override { return m_status; }
    void subscribe(std::function<void(std::optional<BackendError>)> done) override;
    void unsubscribe(std::function<void()> done) override;

    QString topic() const;

private:
    void connected(const QString& token);
    void received(const QString& message);
    void lost(std::optional<BackendError> error);
    QString send(const QString& event, const QJsonObject& payload, const QString& topic);

    QPointer<HttpsAccountClient> m_client;
    QString m_userId;
    QWebSocket m_socket;
    QTimer m_heartbeat;
    QTimer m_joinDeadline;
    Status m_status = Status::unsubscribed;
    std::function<void(std::optional<BackendError>)> m_subscribed;
    std::function<void()> m_unsubscribed;
    QString m_token;
    QString m_joinRef;
    int m_ref = 0;
};

} // namespace qm
