#pragma once

// The first run's account page as QML reads it: the account's form (`AccountPageRules::Form`), the
// signed-in or code-sent address, the busy flag and error text, the forward button's title, and the
// page's requests to the account. The page keeps the typed address and code itself and hands them
// in. `account` is the program's shared account unless another is set (a gallery picture of one
// state). "Use a Different Email" goes through `Account::abandonCode()`, so a code check still on
// its way cannot sign in after the user turned away from it.
//
// GUI thread. Requests never fail here: the account shows its own error text.

#include "Core/Account/Account.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

class AccountPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* account READ accountObject WRITE setAccountObject NOTIFY accountChanged)
    Q_PROPERTY(int form READ form NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString forwardTitle READ forwardTitle NOTIFY stateChanged)
    Q_PROPERTY(int codeLength READ codeLength CONSTANT)

public:
    // AccountPageRules::Form and ::Focus and ::Press, as QML names them.
    enum Form { Unavailable, EmailAndCode, CodeSent, SignedIn };
    Q_ENUM(Form)
    enum Focus { Elsewhere, EmailField, CodeField };
    Q_ENUM(Focus)

    explicit AccountPageModel(QObject* parent = nullptr);

    QObject* accountObject() const { return m_account; }
    void setAccountObject(QObject* account);
    int form() const;
    QString email() const;
    bool busy() const;
    QString errorMessage() const;
    QString forwardTitle() const;
    int codeLength() const { return Account::kCodeLength; }

    Q_INVOKABLE bool canSend(const QString& email) const;
    Q_INVOKABLE bool canSignIn(const QString& code) const;
    Q_INVOKABLE void sendCode(const QString& email);
    Q_INVOKABLE void verify(const QString& code);
    Q_INVOKABLE void useDifferentEmail();
    // Return from `focus` (Focus): sends, signs in or does nothing, as the page's rules say. True
    // when it pressed something.
    Q_INVOKABLE bool pressReturn(int focus, const QString& email, const QString& code);

Q_SIGNALS:
    void accountChanged();
    void stateChanged();
    void busyChanged();
    void errorMessageChanged();

private:
    void follow(Account* account);
    Account& account() const { return *m_account; }

    QPointer<Account> m_account;
};

} // namespace qm
