#pragma once

// The optional, passwordless account: the user types an e-mail address, the backend e-mails a
// one-time code, the user types it back, and from then on the backend client holds a session in the
// desktop keyring until the user signs out. The settings sync reads it (through `SyncAccount`); the
// account pane and the onboarding's account page read its state, busy flag and error text and call
// its operations.
//
// Main thread only. Nothing fails to the caller: a failed request leaves its text in `errorMessage`
// and the state as it was. Every request takes a generation; sign-out and `abandonCode()` start a new
// one, so the late answer of an older request (a code check that lands after "Sign Out") is dropped,
// and a session such an answer made is ended again. Without a configured backend the state is
// `unavailable` for the whole run and no operation does anything.

#include "Core/Account/AccountBackendClient.h"
#include "Core/Account/SyncAccount.h"

#include <QObject>
#include <QString>

#include <memory>

namespace qm {

class Account : public QObject, public SyncAccount {
    Q_OBJECT
    Q_PROPERTY(qm::Account::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    enum class State { signedOut, codeSent, signedIn, unavailable };
    Q_ENUM(State)

    // The number of digits of an e-mailed code.
    static constexpr int kCodeLength = 8;

    // `client` none: the backend is not configured in this build (`unavailable`). Not owned unless
    // handed over with `own`.
    explicit Account(AccountBackendClient* client, QObject* parent = nullptr);
    Account(std::unique_ptr<AccountBackendClient> own, QObject* parent = nullptr);
    ~Account() override;

    // The program's account over the backend named at start (AccountBackendConfig::atStart); made on
    // first use.
    static Account& shared();

    State state() const { return m_state; }
    // The address of `codeSent` or `signedIn` (may be empty when signed in); empty otherwise.
    QString email() const { return m_email; }
    bool isBusy() const { return m_busy; }
    QString errorMessage() const { return m_error; }
    void setErrorMessage(const QString& text);

    // Asks the backend to e-mail a code to `address` (trimmed and lower-cased first).
    Q_INVOKABLE void sendCode(const QString& address);
    // Signs in with the code typed while a code was sent.
    Q_INVOKABLE void verify(const QString& code);
    // Ends this computer's session; signed out whatever the backend answers.
    Q_INVOKABLE void signOut();
    // Back from "code sent" to signed out ("Use a Different Email"): the message is cleared and any
    // answer still on its way is dropped.
    Q_INVOKABLE void abandonCode();

    // SyncAccount
    bool isSignedIn() const override { return m_state == State::signedIn; }
    AccountBackendClient* client() const override { return m_client; }
    QString userID() const override { return m_userId; }

    static bool looksLikeEmail(const QString& address);
    // The decimal digits of `typed` (any script), as ASCII 0-9; every other character dropped.
    static QString codeDigits(const QString& typed);
    // The text shown for a failed request.
    static QString describe(const BackendError& error);

Q_SIGNALS:
    void stateChanged();
    void busyChanged();
    void errorMessageChanged();

private:
    void setState(State state, const QString& email, bool notify);
    void setBusy(bool busy);
    void authEvent(AccountBackendClient::AuthEvent event, const std::optional<BackendUser>& user);
    void endStraySession();

    std::unique_ptr<AccountBackendClient> m_owned;
    AccountBackendClient* m_client = nullptr;
    State m_state = State::signedOut;
    QString m_email;
    QString m_userId;
    QString m_error;
    bool m_busy = false;
    // Raised by every request, sign-out and abandon: an answer for an older value is dropped.
    quint64 m_generation = 0;
    // A session made by a dropped answer is being ended: events that carry it are not a sign-in.
    int m_endingStray = 0;
};

} // namespace qm
