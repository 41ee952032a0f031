/*
 * Drives sign-in by e-mailed code as a small state machine on top of an AccountBackendClient. A
 * request raises the generation and the busy flag, and its answer counts only while that
 * generation is still the latest. State moves by two paths, the answers to requests and the
 * client's own events, and both end in setState, which drops repeats so that a change reported
 * twice is announced once. The user id is written before setState, because listeners run inside
 * it.
 */
#include "Core/Account/Account.h"

#include "Core/Account/AccountBackendConfig.h"
#include "Core/Account/HttpsAccountClient.h"
#include "Platform/NotificationCenter.h"

#include <QPointer>
#include <QTimer>

namespace qm {

Account::Account(AccountBackendClient* client, QObject* parent) : QObject(parent), m_client(client)
{
    // The client pointer is not replaced after construction, so without one the state stays
    // unavailable and the operations return at their first check.
    if (!m_client) {
        m_state = State::unavailable;
        return;
    }
    // A session the client already holds is written straight into the fields: nobody can be
    // connected to this object yet, so there is no one to signal.
    if (const auto user = m_client->currentUser()) {
        m_userId = user->id;
        m_state = State::signedIn;
        m_email = user->email;
    }
    connect(m_client, &AccountBackendClient::authEvent, this, &Account::authEvent);
}

// The raw pointer is taken for the delegated constructor before ownership moves into m_owned. The
// move leaves the client at the same address, so m_client stays valid.
Account::Account(std::unique_ptr<AccountBackendClient> own, QObject* parent) : Account(own.get(), parent)
{
    m_owned = std::move(own);
}

Account::~Account() = default;

Account& Account::shared()
{
    // Lives as long as the process: the sync and the panes hold on to it until the very end.
    static Account* account = [] {
        AccountBackendConfig config = AccountBackendConfig::atStart();
        std::unique_ptr<AccountBackendClient> client;
        if (config.isConfigured())
            client = std::make_unique<HttpsAccountClient>(std::move(config));
        return new Account(std::move(client));
    }();
    return *account;
}

void Account::setErrorMessage(const QString& text)
{
    if (m_error == text)
        return;
    m_error = text;
    Q_EMIT errorMessageChanged();
}

void Account::sendCode(const QString& address)
{
    if (!m_client || m_busy)
        return;
    const QString email = address.trimmed().toLower();
    if (!looksLikeEmail(email)) {
        setErrorMessage(tr("That does not look like an email address."));
        return;
    }
    setErrorMessage(QString());
    setBusy(true);
    // The answer below compares this number with the current one. If this request is 4 and
    // abandonCode() makes it 5, the answer to 4 changes nothing, not even the busy flag, which by
    // then belongs to whoever raised the number.
    const quint64 generation = ++m_generation;
    QPointer<Account> self(this);
    m_client->sendCode(email, [self, generation, email](std::optional<BackendError> error) {
        if (!self || self->m_generation != generation)
            return;
        if (error)
            self->setErrorMessage(describe(*error));
        else
            self->setState(State::codeSent, email, false);
        self->setBusy(false);
    });
}

void Account::verify(const QString& code)
{
    if (!m_client || m_busy || m_state != State::codeSent)
        return;
    const QString digits = codeDigits(code);
    // Counted after filtering, so "1234 5678" passes as the eight digits 12345678, while a code
    // with a digit missing never reaches the backend.
    if (digits.size() != kCodeLength) {
        setErrorMessage(tr("Enter the code from the email."));
        return;
    }
    setErrorMessage(QString());
    setBusy(true);
    const quint64 generation = ++m_generation;
    // Copied because m_email can change while the check is under way; the state must show the
    // address the code was checked for.
    const QString email = m_email;
    QPointer<Account> self(this);
    m_client->verifyCode(email, digits, [self, generation, email](BackendAnswer<BackendUser> answer) {
        if (!self)
            return;
        if (self->m_generation != generation) {
            // Signed out (or gave up) meanwhile: a session this answer made must not outlive it.
            if (answer.ok())
                self->endStraySession();
            return;
        }
        if (answer.ok()) {
            self->m_userId = answer.value.id;
            self->setState(State::signedIn, email, true);
        } else {
            self->setErrorMessage(describe(*answer.error));
        }
        self->setBusy(false);
    });
}

// Unlike sendCode and verify, this does not stop when busy: it has to overtake a code check in
// progress. The new generation makes that check's answer stale, and the busy flag, perhaps already
// up, is lowered by this request's answer instead.
void Account::signOut()
{
    if (!m_client)
        return;
    setErrorMessage(QString());
    setBusy(true);
    const quint64 generation = ++m_generation;
    QPointer<Account> self(this);
    m_client->signOut([self, generation](std::optional<BackendError>) {
        // Signed out here whatever the backend said.
        if (!self || self->m_generation != generation)
            return;
        self->m_userId.clear();
        self->setState(State::signedOut, QString(), true);
        self->setBusy(false);
    });
}

void Account::abandonCode()
{
    if (!m_client || m_state == State::signedIn)
        return;
    ++m_generation;
    setErrorMessage(QString());
    setState(State::signedOut, QString(), false);
    // The overtaken request will no longer lower the flag, since its answer is dropped, so it is
    // lowered here.
    setBusy(false);
}

// Calls the client directly rather than signOut(), which would raise the generation and disturb a
// newer request along with its busy flag and message.
void Account::endStraySession()
{
    // A count and not a flag, because two endings can overlap: 2 falls to 1 when the first
    // finishes, and events stay ignored until the second brings it to 0.
    ++m_endingStray;
    QPointer<Account> self(this);
    m_client->signOut([self](std::optional<BackendError>) {
        // The client tells of the ended session right after this answer: still not ours to follow.
        if (self)
            QTimer::singleShot(0, self, [self] { --self->m_endingStray; });
    });
}

void Account::authEvent(AccountBackendClient::AuthEvent event, const std::optional<BackendUser>& user)
{
    using Event = AccountBackendClient::AuthEvent;
    if (m_endingStray > 0)
        return;
    switch (event) {
    case Event::initialSession:
    case Event::signedIn:
    case Event::tokenRefreshed:
    case Event::userUpdated:
        if (user) {
            m_userId = user->id;
            // After a token refresh with the same address setState finds nothing new and stays
            // silent.
            setState(State::signedIn, user->email, true);
        } else if (event == Event::initialSession) {
            // Only the initial event means "no session" when it lacks a user; the other three
            // without one leave the state alone.
            m_userId.clear();
            setState(State::signedOut, QString(), true);
        }
        break;
    case Event::signedOut:
    case Event::userDeleted:
        m_userId.clear();
        setState(State::signedOut, QString(), true);
        break;
    case Event::passwordRecovery:
    case Event::mfaChallengeVerified:
        break;
    }
}

void Account::setState(State state, const QString& email, bool notify)
{
    // Read before m_state is overwritten, since the notification below depends on the state being
    // left.
    const bool wasSignedIn = m_state == State::signedIn;
    if (m_state == state && m_email == email)
        return;
    m_state = state;
    m_email = email;
    Q_EMIT stateChanged();
    // Posted only when a signed-in state is entered, left or given another address. Going from
    // codeSent to signedOut emits stateChanged but posts nothing, even with notify set.
    if (notify && (wasSignedIn || state == State::signedIn))
        NotificationCenter::shared().post(stateDidChangeNotification);
}

void Account::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

bool Account::looksLikeEmail(const QString& address)
{
    // Empty parts are skipped, so "@host.org" yields one piece and fails the count; "ann@host"
    // yields two but fails for want of a dot.
    const QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.size() == 2 && !pieces.first().isEmpty() && pieces.last().contains(QLatin1Char('.'))
        && !address.contains(QLatin1Char(' '));
}

QString Account::codeDigits(const QString& typed)
{
    QString digits;
    // Walks whole code points, so a digit outside the basic plane, stored as two UTF-16 units, is
    // still seen as one character. An Arabic-Indic three has the value 3 and is appended as ASCII
    // "3".
    for (const char32_t c : typed.toUcs4()) {
        // Decimal digits only: "½" or a Roman numeral has a numeric value but is no digit.
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            continue;
        const int value = QChar::digitValue(c);
        if (value >= 0 && value <= 9)
            digits.append(QChar(u'0' + value));
    }
    return digits;
}

QString Account::describe(const BackendError& error)
{
    using Transport = BackendError::Transport;
    switch (error.kind) {
    case BackendError::Kind::transport:
        switch (error.transport) {
        case Transport::notConnected:
        case Transport::connectionLost:
        case Transport::cannotFindHost:
        case Transport::cannotConnectToHost:
        case Transport::dnsLookupFailed:
        case Transport::timedOut:
            return tr("No connection. Check the network and try again.");
        // These have no text of their own and end at the general message, although isOffline()
        // counts the first two as offline.
        case Transport::roamingOff:
        case Transport::dataNotAllowed:
        case Transport::other:
            break;
        }
        break;
    case BackendError::Kind::backend:
        if (error.code == QLatin1String("over_email_send_rate_limit"))
            return tr("Too many emails in a short time. Wait a few minutes and try again.");
        if (error.code == QLatin1String("over_request_rate_limit"))
            return tr("Too many attempts in a short time. Wait a minute and try again.");
        if (error.code == QLatin1String("otp_expired"))
            return tr("That code is incorrect or has expired. Check it, or request a new one.");
        if (error.code == QLatin1String("signup_disabled"))
            return tr("New accounts cannot be created right now.");
        break;
    case BackendError::Kind::keyring:
        return tr("Can't reach the keyring, so you stay signed out.");
    case BackendError::Kind::decoding:
        break;
    }
    return tr("Something went wrong. Try again in a moment.");
}

} // namespace qm

#include "moc_Account.cpp"
