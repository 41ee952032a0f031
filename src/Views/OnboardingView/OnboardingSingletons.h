#pragma once

// The first run's flow as the QML singleton `Onboarding` (the page that shows, advance, back,
// finish). QML never owns it. GUI thread.

#include "Core/OnboardingFlow/OnboardingFlow.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace qm::views {

struct OnboardingFlowSingleton {
    Q_GADGET
    QML_FOREIGN(qm::OnboardingFlow)
    QML_NAMED_ELEMENT(Onboarding)
    QML_SINGLETON
public:
    static qm::OnboardingFlow* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&qm::OnboardingFlow::shared(), QJSEngine::CppOwnership);
        return &qm::OnboardingFlow::shared();
    }
};

} // namespace qm::views
