/*
 * Sits between the page and one followed account: reads go straight to that account, its change
 * signals are passed on as the model's own, and decisions are left to AccountPageRules. No account
 * state is copied here, so there is nothing to keep in step.
 */
#include "AccountPageModel.h"

#include "Core/SignIn/AccountPageRules.h"

namespace qm {

AccountPageModel::AccountPageModel(QObject* parent) : QObject(parent)
{
    follow(&Account::shared());
}

void AccountPageModel::setAccountObject(QObject* object)
{
    // Null or an object of another type falls back to the shared account.
    auto* account = qobject_cast<Account*>(object);
    if (!account)
        account = &Account::shared();
    if (account == m_account)
        return;
    follow(account);
    Q_EMIT accountChanged();
    // Every property may differ under the new account, so all are announced; `stateChanged` also
    // covers the form, the address and the forward title.
    Q_EMIT stateChanged();
    Q_EMIT busyChanged();
    Q_EMIT errorMessageChanged();
}

void AccountPageModel::follow(Account* account)
{
    // Without this the former account's changes would still reach the page.
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    connect(account, &Account::stateChanged, this, &AccountPageModel::stateChanged);
    connect(account, &Account::busyChanged, this, &AccountPageModel::busyChanged);
    connect(account, &Account::errorMessageChanged, this, &AccountPageModel::errorMessageChanged);
}

int AccountPageModel::form() const
{
    // Crosses to QML as a number, so the header's Form must keep the order of the rules' Form.
    return int(AccountPageRules::form(account().state()));
}

QString AccountPageModel::email() const
{
    return account().email();
}

bool AccountPageModel::busy() const
{
    return account().isBusy();
}

QString AccountPageModel::errorMessage() const
{
    return account().errorMessage();
}

QString AccountPageModel::forwardTitle() const
{
    return AccountPageRules::forwardTitle(account().state());
}

bool AccountPageModel::canSend(const QString& email) const
{
    return AccountPageRules::canSend(email);
}

bool AccountPageModel::canSignIn(const QString& code) const
{
    return AccountPageRules::canSignIn(code);
}

void AccountPageModel::sendCode(const QString& email)
{
    account().sendCode(email);
}

void AccountPageModel::verify(const QString& code)
{
    account().verify(code);
}

void AccountPageModel::useDifferentEmail()
{
    if (AccountPageRules::canUseDifferentEmail(busy()))
        account().abandonCode();
}

bool AccountPageModel::pressReturn(int focus, const QString& email, const QString& code)
{
    using Rules = AccountPageRules;
    // QML's numbers are cast back without a range check. True below means a request was made, not
    // that it succeeded.
    const auto press = Rules::onReturn(Rules::Form(form()), Rules::Focus(focus), code, busy());
    switch (press) {
    case Rules::Press::sendCode:
        sendCode(email);
        return true;
    case Rules::Press::signIn:
        verify(code);
        return true;
    case Rules::Press::nothing:
        break;
    }
    return false;
}

} // namespace qm

#include "moc_AccountPageModel.cpp"
