/*
 * Drives a sign-in by emailed code. The form stores only the typed address and code; the step is
 * worked out from the account's state on each read, so the two cannot drift apart. User actions
 * are checked against that step and passed to the account, whose signals come back as the form's
 * own and make views read again. The static functions take plain values, so the rules can be used
 * without a form.
 */
#include "SignInForm.h"

#include "Core/SignIn/AccountPageRules.h"

namespace qm {

namespace {

QPointer<Account> g_installedAccount;

} // namespace

SignInForm::SignInForm(QObject* parent) : QObject(parent)
{
    follow(&account());
}

Account& SignInForm::account()
{
    return g_installedAccount ? *g_installedAccount : Account::shared();
}

void SignInForm::install(Account* account) { g_installedAccount = account; }

void SignInForm::follow(Account* account)
{
    m_following = account;
    // buttons() depends on the step and the busy flag as well as the typed text, so a change in
    // either also counts as an input change. The error message is not among its inputs and raises
    // accountChanged alone.
    const auto changed = [this] {
        Q_EMIT accountChanged();
        Q_EMIT inputChanged();
    };
    connect(account, &Account::stateChanged, this, changed);
    connect(account, &Account::busyChanged, this, changed);
    connect(account, &Account::errorMessageChanged, this, &SignInForm::accountChanged);
}

SignInForm::Step SignInForm::stepFor(Account::State state)
{
    switch (state) {
    case Account::State::signedOut:
        return Step::email;
    case Account::State::codeSent:
        return Step::code;
    case Account::State::signedIn:
        return Step::signedIn;
    case Account::State::unavailable:
        break;
    }
    return Step::unavailable;
}

SignInForm::ReturnKey SignInForm::returnKey(Step step)
{
    switch (step) {
    case Step::email:
        return ReturnKey::send;
    case Step::code:
        return ReturnKey::verify;
    case Step::signedIn:
    case Step::unavailable:
        break;
    }
    return ReturnKey::nothing;
}

SignInForm::Buttons SignInForm::buttons(Step step, bool busy, const QString& email, const QString& code)
{
    Buttons out;
    // Returns before any flag is set, so no action is offered while a request is under way.
    if (busy)
        return out;
    out.send = step == Step::email && AccountPageRules::canSend(email);
    // Any typed text is enough here; codeComplete() is a separate test and is not consulted.
    out.verify = step == Step::code && !code.isEmpty();
    out.changeEmail = step == Step::code;
    out.signOut = step == Step::signedIn;
    return out;
}

QString SignInForm::subtitleFor(Step step)
{
    switch (step) {
    case Step::email:
        return tr("Not signed in");
    case Step::code:
        return tr("Check your email");
    case Step::signedIn:
    case Step::unavailable:
        break;
    }
    return QString();
}

void SignInForm::setEmail(const QString& text)
{
    // Equal text emits nothing, so a field bound both ways settles instead of echoing.
    if (m_email == text)
        return;
    m_email = text;
    Q_EMIT emailChanged();
    Q_EMIT inputChanged();
}

void SignInForm::setCode(const QString& text)
{
    if (m_code == text)
        return;
    m_code = text;
    Q_EMIT codeChanged();
    Q_EMIT inputChanged();
}

// With no account the step is unavailable, for which returnKey() gives nothing and buttons() sets
// no flag, so the form goes inert.
SignInForm::Step SignInForm::step() const { return m_following ? stepFor(m_following->state()) : Step::unavailable; }

QString SignInForm::stepName() const
{
    switch (step()) {
    case Step::email:
        return QStringLiteral("email");
    case Step::code:
        return QStringLiteral("code");
    case Step::signedIn:
        return QStringLiteral("signedIn");
    case Step::unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

QString SignInForm::address() const { return m_following ? m_following->email() : QString(); }

bool SignInForm::busy() const { return m_following && m_following->isBusy(); }

QString SignInForm::errorMessage() const { return m_following ? m_following->errorMessage() : QString(); }

bool SignInForm::codeComplete() const { return AccountPageRules::canSignIn(m_code); }

SignInForm::Buttons SignInForm::current() const { return buttons(step(), busy(), m_email, m_code); }

void SignInForm::send()
{
    // Only the step is checked here, not the address or the busy flag, so submit() hands over the
    // typed text as it stands.
    if (m_following && step() == Step::email)
        m_following->sendCode(m_email);
}

void SignInForm::verify()
{
    if (m_following && step() == Step::code)
        m_following->verify(m_code);
}

void SignInForm::submit()
{
    // The key's meaning follows the account: in the codeSent state the step is code, the key is
    // verify, and the typed code is sent.
    switch (returnKey(step())) {
    case ReturnKey::send:
        send();
        break;
    case ReturnKey::verify:
        verify();
        break;
    case ReturnKey::nothing:
        break;
    }
}

void SignInForm::useDifferentEmail()
{
    if (!m_following || !canChangeEmail())
        return;
    // Cleared before the account is told, so no old code remains when its state change reaches the
    // views. The typed address is kept for editing.
    setCode(QString());
    m_following->abandonCode();
}

void SignInForm::signOut()
{
    if (m_following && canSignOut())
        m_following->signOut();
}

} // namespace qm

#include "moc_SignInForm.cpp"
