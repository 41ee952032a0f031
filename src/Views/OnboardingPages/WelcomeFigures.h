#pragma once

// The welcome page's figures, counted from the program itself so they stay true: the cards the
// storage dashboard offers (the settings' cards and the disk's hero) and the kinds of batch-rename step (QML type `WelcomeFigures`). GUI
// thread; never fails.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

class WelcomeFigures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int dashboardCards READ dashboardCards CONSTANT)
    Q_PROPERTY(int renameSteps READ renameSteps CONSTANT)
public:
    using QObject::QObject;
    static int dashboardCards();
    static int renameSteps();
};

} // namespace qm
