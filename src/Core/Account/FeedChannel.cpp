/*
 * Runs one WebSocket subscription as a small state machine. `subscribe` asks the client for a
 * token and opens the socket, `connected` sends the join, and `received` turns the matching reply
 * into the subscribed state and later events into `rowChanged`. Failures, timeouts and closings
 * meet in `lost`, which resets the state and answers the callbacks that wait. One deadline timer
 * serves both the opening and the join, and the heartbeat runs only while subscribed.
 */
#include "Core/Account/FeedChannel.h"

#include "Core/Account/HttpsAccountClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {

namespace {

BackendError lostConnection()
{
    return BackendError{BackendError::Kind::transport, BackendError::Transport::connectionLost, QString()};
}

} // namespace

FeedChannel::FeedChannel(HttpsAccountClient* client, QString userId)
    : m_client(client), m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("settings-") + m_userId.toLower());
    m_heartbeat.setInterval(kHeartbeatMs);
    m_socket.setMaxAllowedIncomingMessageSize(kMaximumMessageBytes);
    m_socket.setMaxAllowedIncomingFrameSize(kMaximumMessageBytes);
    m_joinDeadline.setSingleShot(true);
    connect(&m_joinDeadline, &QTimer::timeout, this, [this] {
        if (m_status == Status::subscribing)
            lost(BackendError{BackendError::Kind::transport, BackendError::Transport::timedOut, QString()});
    });
    // Heartbeats go to the topic "phoenix", so their replies fail the topic check in `received`
    // and are dropped there.
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { send(QStringLiteral("heartbeat"), {}, QStringLiteral("phoenix")); });
    connect(&m_socket, &QWebSocket::connected, this, [this] { connected(m_token); });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &FeedChannel::received);
    connect(&m_socket, &QWebSocket::disconnected, this, [this] { lost(lostConnection()); });
    // Socket errors are translated to the reply errors that `transportError` knows, so the feed
    // and the requests report the same failure alike. A failed TLS handshake is kept apart as
    // `other`, and what is neither refused nor unresolved counts as a lost connection. If
    // `disconnected` follows the error, the second call of `lost` finds the channel already
    // unsubscribed.
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        lost(m_socket.error() == QAbstractSocket::SslHandshakeFailedError
                 ? BackendError{BackendError::Kind::transport, BackendError::Transport::other, QString()}
                 : HttpsAccountClient::transportError(m_socket.error() == QAbstractSocket::ConnectionRefusedError
                                                          ? QNetworkReply::ConnectionRefusedError
                                                          : m_socket.error() == QAbstractSocket::HostNotFoundError
                                                          ? QNetworkReply::HostNotFoundError
                                                          : QNetworkReply::RemoteHostClosedError));
    });
}

FeedChannel::~FeedChannel()
{
    // Signals are cut first, since `abort` could otherwise call `lost` on an object being
    // destroyed. Callbacks still waiting are dropped, not called.
    m_socket.disconnect(this);
    m_socket.abort();
}

QString FeedChannel::topic() const
{
    return QStringLiteral("realtime:settings-") + m_userId.toLower();
}

void FeedChannel::subscribe(std::function<void(std::optional<BackendError>)> done)
{
    // A refused call is answered before `subscribe` returns and leaves the running subscription
    // and its callback untouched.
    if (m_status != Status::unsubscribed || !m_client) {
        done(BackendError{BackendError::Kind::backend, BackendError::Transport::other, QStringLiteral("channel_busy")});
        return;
    }
    m_status = Status::subscribing;
    m_subscribed = std::move(done);
    // A connection that never opens, or a join nobody answers, would hold the sync's run (and the
    // subscription) for ever: the first has the transfer limit, the second the join limit.
    m_joinDeadline.start(m_client->timeLimits().transfer);
    QPointer<FeedChannel> self(this);
    // The token may come only after a renewal. By then the deadline may have passed or
    // `unsubscribe` been called, so the status is looked at again before a socket is opened.
    m_client->withAccessToken([self](std::optional<BackendError> error, QString token) {
        if (!self || self->m_status != Status::subscribing)
            return;
        if (error || !self->m_client) {
            self->lost(error);
            return;
        }
        // The token waits here only for the handshake: `connected` clears it after sending the
        // join, and `lost` clears it when the socket never opens.
        self->m_token = std::move(token);
        self->m_socket.setSslConfiguration(self->m_client->tlsConfiguration());
        self->m_socket.open(self->m_client->feedUrl());
    });
}

void FeedChannel::connected(const QString& token)
{
    const QJsonObject change{{QStringLiteral("event"), QStringLiteral("*")},
                             {QStringLiteral("schema"), QStringLiteral("public")},
                             {QStringLiteral("table"), QStringLiteral("user_settings")},
                             {QStringLiteral("filter"), QStringLiteral("user_id=eq.") + m_userId.toLower()}};
    const QJsonObject config{{QStringLiteral("postgres_changes"), QJsonArray{change}}};
    // The reference is kept so that only the reply to this join can complete the subscription; a
    // reply to a leave has the same topic but another number.
    m_joinRef = send(QStringLiteral("phx_join"), {{QStringLiteral("config"), config}, {QStringLiteral("access_token"), token}}, topic());
    m_token.clear();
    // Starting the running timer again replaces what is left of the transfer limit with the full
    // join limit.
    if (m_client)
        m_joinDeadline.start(m_client->timeLimits().join);
}

void FeedChannel::received(const QString& message)
{
    // Text that is not a JSON object gives an empty object, whose empty topic fails the check
    // below.
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    const QString event = object.value(QLatin1String("event")).toString();
    const QString ref = object.value(QLatin1String("ref")).toString();
    if (object.value(QLatin1String("topic")).toString() != topic())
        return;
    if (event == QLatin1String("phx_reply") && ref == m_joinRef && m_status == Status::subscribing) {
        const QJsonObject payload = object.value(QLatin1String("payload")).toObject();
        if (payload.value(QLatin1String("status")).toString() == QLatin1String("ok")) {
            // The status changes before the callback runs, so the callback already sees a
            // subscribed channel, and a repeated reply no longer passes the condition above.
            m_status = Status::subscribed;
            m_joinDeadline.stop();
            m_heartbeat.start();
            if (auto done = std::exchange(m_subscribed, nullptr))
                done(std::nullopt);
        } else {
            const QString code = payload.value(QLatin1String("response")).toObject().value(QLatin1String("reason")).toString();
            lost(BackendError{BackendError::Kind::backend, BackendError::Transport::other,
                              code.isEmpty() ? QStringLiteral("channel_error") : code});
        }
        return;
    }
    // Changes told before the join is accepted are ignored. An error or close from the backend
    // after it needs no error value, as the subscription's callback has already been used.
    if (m_status == Status::subscribed && event == QLatin1String("postgres_changes"))
        Q_EMIT rowChanged();
    else if (m_status == Status::subscribed && (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")))
        lost(std::nullopt);
}

void FeedChannel::lost(std::optional<BackendError> error)
{
    m_heartbeat.stop();
    m_joinDeadline.stop();
    m_token.clear();
    const Status was = m_status;
    // Set before `abort`, which can emit `disconnected` and enter this method again. The inner
    // call then sees an unsubscribed channel, so the caller gets the first error and not a second,
    // vaguer one.
    m_status = Status::unsubscribed;
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    // The callback is moved out before it runs, so it is called at most once. Without an error to
    // pass on, the caller is told of a lost connection, as an empty error would mean success.
    if (was == Status::subscribing)
        if (auto done = std::exchange(m_subscribed, nullptr))
            done(error ? error : std::optional(lostConnection()));
    if (auto done = std::exchange(m_unsubscribed, nullptr))
        done();
}

void FeedChannel::unsubscribe(std::function<void()> done)
{
    // With nothing to close, the callback still comes from the event loop and not from within this
    // call. The channel is the timer's context, so destroying it first cancels the callback.
    if (m_status == Status::unsubscribed) {
        QTimer::singleShot(0, this, std::move(done));
        return;
    }
    m_status = Status::unsubscribing;
    // Stored before the socket is touched, because `lost` is what runs it: through `disconnected`
    // after a close, or directly when the socket was not yet connected.
    m_unsubscribed = std::move(done);
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        send(QStringLiteral("phx_leave"), {}, topic());
        m_socket.close();
    } else {
        lost(std::nullopt);
    }
}

QString FeedChannel::send(const QString& event, const QJsonObject& payload, const QString& topic)
{
    // References count up from 1 and are not reset: on a new channel the join is "1" and the first
    // heartbeat "2".
    const QString ref = QString::number(++m_ref);
    const QJsonObject message{{QStringLiteral("topic"), topic},
                              {QStringLiteral("event"), event},
                              {QStringLiteral("payload"), payload},
                              {QStringLiteral("ref"), ref}};
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    return ref;
}

} // namespace qm

#include "moc_FeedChannel.cpp"
