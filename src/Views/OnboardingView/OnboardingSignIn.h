#pragma once

// Whether the account is signed in, for the introduction's next button ("Continue" once signed in,
// "Continue without account" before) (QML type `OnboardingSignIn`). Follows `Account::shared()`.
// GUI thread; never fails.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

class OnboardingSignIn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
public:
    explicit OnboardingSignIn(QObject* parent = nullptr);
    bool signedIn() const { return m_signedIn; }

Q_SIGNALS:
    void signedInChanged();

private:
    void follow();
    bool m_signedIn = false;
};

} // namespace qm
