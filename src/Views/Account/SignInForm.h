#pragma once

// The sign-in steps of the settings window's account pane: which step shows for the account's state,
// what Return presses, which buttons a busy account disables, and the way back from the code step to
// the e-mail step. What a typed address or code must be to press a button is the first-run account
// page's rule as well (`AccountPageRules`), so the two views never disagree on it. A view binds its fields
// to `email` and `code` and its buttons to the `can…` flags and the actions; every action is one call
// on the account, which trims, checks and answers (its `errorMessage` carries every failure), so the
// form adds no text and no check of its own.
//
// "Use a Different Email" goes through `Account::abandonCode()`, which drops any answer still on its
// way, and is refused while the account is busy: a late code check can never sign the user in after
// they went back.
//
// Main thread only. Fails never: an action the state does not allow does nothing.

#include "Core/Account/Account.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

class SignInForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The text of the e-mail field, as typed; kept when going back from the code step.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The text of the code field, as typed.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(qm::SignInForm::Step step READ step NOTIFY accountChanged)
    // The step for QML: "email", "code", "signedIn" or "unavailable".
    Q_PROPERTY(QString stepName READ stepName NOTIFY accountChanged)
    // The address of the code step or of the signed-in account (may be empty when signed in).
    Q_PROPERTY(QString address READ address NOTIFY accountChanged)
    // "Not signed in" / "Check your email" for the sign-in card; empty in the other steps.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY accountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY accountChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY accountChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY inputChanged)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY inputChanged)
    // The code field holds exactly the digits of a code (the first-run page enables "Sign In" on it).
    Q_PROPERTY(bool codeComplete READ codeComplete NOTIFY inputChanged)
    Q_PROPERTY(bool canChangeEmail READ canChangeEmail NOTIFY inputChanged)
    Q_PROPERTY(bool canSignOut READ canSignOut NOTIFY inputChanged)

public:
    enum class Step { email, code, signedIn, unavailable };
    Q_ENUM(Step)

    // What Return in a field presses.
    enum class ReturnKey { send, verify, nothing };

    // Which buttons a state allows: the form's rules as plain values, for the views and the tests.
    struct Buttons {
        bool send = false;
        bool verify = false;
        bool changeEmail = false;
        bool signOut = false;
        friend bool operator==(const Buttons&, const Buttons&) = default;
    };

    explicit SignInForm(QObject* parent = nullptr);

    // The account the views show and act on: the program's own (`Account::shared()`) unless another
    // is installed (the gallery's samples, the view tests). Not owned; none goes back to the own.
    static Account& account();
    static void install(Account* account);

    static Step stepFor(Account::State state);
    static ReturnKey returnKey(Step step);
    // Send wants any typed address (blanks too: the account answers them), Sign In any typed code;
    // a busy account allows none of the four.
    static Buttons buttons(Step step, bool busy, const QString& email, const QString& code);
    static QString subtitleFor(Step step);

    QString email() const { return m_email; }
    void setEmail(const QString& text);
    QString code() const { return m_code; }
    void setCode(const QString& text);
    Step step() const;
    QString stepName() const;
    QString address() const;
    QString subtitle() const { return subtitleFor(step()); }
    bool busy() const;
    QString errorMessage() const;
    bool canSend() const { return current().send; }
    bool canVerify() const { return current().verify; }
    bool codeComplete() const;
    bool canChangeEmail() const { return current().changeEmail; }
    bool canSignOut() const { return current().signOut; }

    // "Send Code": the address as typed, whatever the button's state (Return in an empty field too).
    Q_INVOKABLE void send();
    // "Sign In": the code as typed.
    Q_INVOKABLE void verify();
    // Return in the step's field.
    Q_INVOKABLE void submit();
    // "Use a Different Email": the code and the message go, the address stays; refused while busy.
    Q_INVOKABLE void useDifferentEmail();
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void emailChanged();
    void codeChanged();
    void accountChanged();
    void inputChanged();

private:
    Buttons current() const;
    void follow(Account* account);

    QString m_email;
    QString m_code;
    QPointer<Account> m_following;
};

} // namespace qm
