#pragma once

// Whether the storage screen is on screen: the charts animate only while it is. One shared object
// that follows the storage index's notifying "dashboard on screen" flag (the shell makes it follow
// when the main window first shows); every chart follows its notification. Main thread only.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace qm {

class StorageIndex;

class ChartVisibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

public:
    static ChartVisibility& shared();
    static ChartVisibility* create(QQmlEngine*, QJSEngine*);

    bool onScreen() const { return m_onScreen; }
    // Follows the index's "dashboard on screen" flag from now on.
    void follow(StorageIndex* index);
    void setOnScreen(bool on);

    // Motion is allowed: the animations setting on, reduce motion off, and the charts on screen.
    static bool motion();

Q_SIGNALS:
    void onScreenChanged();

private:
    ChartVisibility() = default;
    bool m_onScreen = false;
    QPointer<StorageIndex> m_followed;
};

} // namespace qm
