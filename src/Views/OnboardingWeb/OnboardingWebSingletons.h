#pragma once

// The web onboarding's host as the QML singleton `OnboardingWebHost` of the module. QML never owns it.
// GUI thread.

#include "OnboardingWebHost.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace qm::views {

struct OnboardingWebSingleton {
    Q_GADGET
    QML_FOREIGN(qm::OnboardingWebHost)
    QML_NAMED_ELEMENT(OnboardingWebHost)
    QML_SINGLETON
public:
    static qm::OnboardingWebHost* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&qm::OnboardingWebHost::shared(), QJSEngine::CppOwnership);
        return &qm::OnboardingWebHost::shared();
    }
};

} // namespace qm::views
