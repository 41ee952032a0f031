/*
 * Imitates the account backend by turning each client request into a closure that
 * MemoryAccountServer::answer posts to the event loop or holds. Rows and the signed-in user change
 * inside that closure, so when the answer lands and not at the call. A stored row makes the user's
 * subscribed channels emit rowChanged, which carries no data: a listener has to fetch. Clients
 * keep a plain reference to the server, which must therefore outlive their requests; channels keep
 * a pointer that the server clears as it goes.
 */
#include "support/MemoryAccountBackend.h"

#include "Core/Account/UserSettingsRow.h"
#include "Platform/NotificationCenter.h"

#include <QTimer>

namespace qmtest {

using qm::AccountChannel;
using qm::BackendAnswer;
using qm::BackendError;
using qm::BackendUser;

MemoryAccountServer::~MemoryAccountServer()
{
    // Channels destroyed earlier are still in the list, as null pointers.
    for (const auto& channel : std::as_const(m_channels))
        if (channel)
            channel->m_server = nullptr;
}

// Whether an answer is held is decided at the request; setting holdAnswers later does not stop one
// already posted. In both ways the answer is dropped if its context is destroyed first.
void MemoryAccountServer::answer(QObject* context, std::function<void()> deliver)
{
    if (holdAnswers) {
        m_held.append({QPointer<QObject>(context), std::move(deliver)});
        return;
    }
    QTimer::singleShot(0, context, std::move(deliver));
}

void MemoryAccountServer::releaseAnswers()
{
    // The list is emptied first and the answers are posted, not called, so requests they make in
    // turn are held anew while holdAnswers stays set.
    const auto held = std::exchange(m_held, {});
    for (const auto& [context, deliver] : held)
        if (context)
            QTimer::singleShot(0, context, deliver);
}

void MemoryAccountServer::releaseNewestAnswer()
{
    if (m_held.isEmpty())
        return;
    // With A and B held, this delivers B; a later releaseAnswers() then delivers A, the older one.
    const auto [context, deliver] = m_held.takeLast();
    if (context)
        QTimer::singleShot(0, context, deliver);
}

// Keeps the row and notifies each subscribed channel of the user, that of the writing client
// included. Notices do not pass through answer(), so holdAnswers does not delay them.
void MemoryAccountServer::store(const QString& userId, const QByteArray& rowJson)
{
    m_rows.insert(userId, rowJson);
    for (const auto& channel : std::as_const(m_channels))
        if (channel && channel->status() == AccountChannel::Status::subscribed && channel->userId() == userId)
            QTimer::singleShot(0, channel.data(), [c = channel] {
                // Checked again because the channel may have been destroyed, dropped or
                // unsubscribed since the notice was posted.
                if (c && c->status() == AccountChannel::Status::subscribed)
                    Q_EMIT c->rowChanged();
            });
}

void MemoryAccountServer::putRow(const QString& userId, const QByteArray& rowJson)
{
    store(userId, rowJson);
}

MemoryAccountChannel::MemoryAccountChannel(MemoryAccountServer& server, QString userId)
    : m_server(&server), m_userId(std::move(userId))
{
    m_server->m_channels.append(this);
}

void MemoryAccountChannel::subscribe(std::function<void(std::optional<BackendError>)> done)
{
    m_status = Status::subscribing;
    // failSubscriptions and the server's existence are looked at when the answer lands, so a test
    // can still change the outcome while it is held.
    const auto answer = [this, done = std::move(done)] {
        if (!m_server || m_server->failSubscriptions) {
            m_status = Status::unsubscribed;
            done(BackendError{BackendError::Kind::backend, BackendError::Transport::other, QStringLiteral("channel_error")});
            return;
        }
        m_status = Status::subscribed;
        done(std::nullopt);
    };
    if (m_server)
        m_server->answer(this, answer);
    else
        QTimer::singleShot(0, this, answer);
}

void MemoryAccountChannel::unsubscribe(std::function<void()> done)
{
    m_status = Status::unsubscribing;
    // Does not go through the server: it is not held by holdAnswers and also works once the server
    // is gone.
    QTimer::singleShot(0, this, [this, done = std::move(done)] {
        m_status = Status::unsubscribed;
        done();
    });
}

void MemoryAccountClient::sendCode(const QString& email, std::function<void(std::optional<BackendError>)> done)
{
    lastCode = QStringLiteral("12345678");
    codeUser.email = email;
    m_server.answer(this, [done = std::move(done)] { done(std::nullopt); });
}

void MemoryAccountClient::verifyCode(const QString& email, const QString& code,
                                     std::function<void(BackendAnswer<BackendUser>)> done)
{
    // Judged at the call, so a later sendCode does not alter a pending answer. The code is not
    // used up by a success.
    const bool right = !lastCode.isEmpty() && code == lastCode && email == codeUser.email;
    m_server.answer(this, [this, right, done = std::move(done)] {
        if (!right) {
            done({{}, BackendError{BackendError::Kind::backend, BackendError::Transport::other, QStringLiteral("otp_expired")}});
            return;
        }
        // The user is set before `done` and the signal, so both find currentUser() up to date;
        // `done` runs first.
        m_user = codeUser;
        done({codeUser, std::nullopt});
        Q_EMIT authEvent(AuthEvent::signedIn, codeUser);
    });
}

void MemoryAccountClient::signOut(std::function<void(std::optional<BackendError>)> done)
{
    m_server.answer(this, [this, done = std::move(done)] {
        m_user.reset();
        done(std::nullopt);
        Q_EMIT authEvent(AuthEvent::signedOut, std::nullopt);
    });
}

void MemoryAccountClient::fetchSettingsRows(const QString& userId, std::function<void(BackendAnswer<QByteArray>)> done)
{
    ++m_server.fetches;
    // The one-time settings are taken at the call, so they stick to this request even if answers
    // land out of order. An error wins over a forced answer, and both are then spent.
    std::optional<BackendError> error = std::exchange(m_server.failNextFetch, std::nullopt);
    std::optional<QByteArray> forced = std::exchange(m_server.nextFetchAnswer, std::nullopt);
    m_server.answer(this, [this, userId, error, forced, done = std::move(done)] {
        if (error) {
            done({{}, error});
            return;
        }
        if (forced) {
            done({*forced, std::nullopt});
            return;
        }
        // Read on landing: a row put while the answer was held is included. The answer is a JSON
        // array, [] without a row and [{...}] with one.
        const QByteArray row = m_server.row(userId);
        done({row.isEmpty() ? QByteArray("[]") : "[" + row + "]", std::nullopt});
    });
}

void MemoryAccountClient::upsertSettingsRow(const QByteArray& rowJson, std::function<void(std::optional<BackendError>)> done)
{
    ++m_server.upserts;
    std::optional<BackendError> error = std::exchange(m_server.failNextUpsert, std::nullopt);
    m_server.answer(this, [this, rowJson, error, done = std::move(done)] {
        if (!error) {
            // Decoded just to learn whose row it is; the text is stored as it was sent.
            const auto row = qm::UserSettingsRow::decode(rowJson);
            if (row)
                m_server.store(row->userId, rowJson);
        }
        // Runs before the channels hear of the row, since store() only posts its notices.
        done(error);
    });
}

std::unique_ptr<AccountChannel> MemoryAccountClient::settingsChannel(const QString& userId)
{
    auto channel = std::make_unique<MemoryAccountChannel>(m_server, userId);
    // Only the object name is lower-cased. The channel keeps the id as given, and store() compares
    // it exactly.
    channel->setObjectName(QStringLiteral("settings-") + userId.toLower());
    return channel;
}

void MemorySyncAccount::signIn(const QString& userId)
{
    // Set before posting, so observers that ask the account already see the new user. An empty id
    // counts as signed out.
    m_user = userId;
    qm::NotificationCenter::shared().post(stateDidChangeNotification);
}

void MemorySyncAccount::signOut()
{
    m_user.clear();
    qm::NotificationCenter::shared().post(stateDidChangeNotification);
}

} // namespace qmtest
