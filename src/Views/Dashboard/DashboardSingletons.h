#pragma once

// The dashboard's shared state as QML singletons: `DashboardEdit` (edit mode, the carried tile),
// `DashboardJump` (jump requests) and `DashboardSpotlight` (the lit piece). Each is the process's one
// instance; QML never owns it. Main thread.

#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/DashboardGrid/DashboardJump.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace qm::views {

struct DashboardEditSingleton {
    Q_GADGET
    QML_FOREIGN(qm::DashboardEdit)
    QML_NAMED_ELEMENT(DashboardEdit)
    QML_SINGLETON
public:
    static qm::DashboardEdit* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&qm::DashboardEdit::shared(), QJSEngine::CppOwnership);
        return &qm::DashboardEdit::shared();
    }
};

struct DashboardJumpSingleton {
    Q_GADGET
    QML_FOREIGN(qm::DashboardJump)
    QML_NAMED_ELEMENT(DashboardJump)
    QML_SINGLETON
public:
    static qm::DashboardJump* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&qm::DashboardJump::shared(), QJSEngine::CppOwnership);
        return &qm::DashboardJump::shared();
    }
};

struct DashboardSpotlightSingleton {
    Q_GADGET
    QML_FOREIGN(qm::DashboardSpotlight)
    QML_NAMED_ELEMENT(DashboardSpotlight)
    QML_SINGLETON
public:
    static qm::DashboardSpotlight* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&qm::DashboardSpotlight::shared(), QJSEngine::CppOwnership);
        return &qm::DashboardSpotlight::shared();
    }
};

} // namespace qm::views
