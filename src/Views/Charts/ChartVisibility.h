#pragma once

// Whether the storage screen is on screen: the charts animate only while it is. One shared object
// that follows the storage index's notifying "dashboard on screen" flag (the shell makes it follow
// when the main window first shows); every chart follows its notification. It also keeps the charts'
// one animation clock: frame() ticks 20 times a second only while motion is allowed and some chart
// asked for frames (dots breathing under the pointer, a sweeping sheen), so a hidden or still
// dashboard costs nothing.
// Main thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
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
    // Follows the index's "dashboard on screen" flag from now on, and whether one of the program's
    // windows is the active one (another program's window active: nothing moves).
    void follow(StorageIndex* index);
    void setOnScreen(bool on);

    // Motion is allowed: the animations setting on, reduce motion off, the charts on screen and the
    // program active (true until follow() is called).
    static bool motion();

    // Seconds on the animation clock (tests inject a clock of their own).
    double seconds() const;
    void setClock(std::function<double()> clock);
    // `who` wants frame() ticks (or no longer does); forgotten when it is destroyed.
    void wantFrames(const QObject* who, bool want);
    bool ticking() const { return m_ticker.isActive(); }
    static constexpr int frameMs = 50;

Q_SIGNALS:
    void onScreenChanged();
    void frame();

private:
    ChartVisibility();
    void updateTicking();
    bool m_onScreen = false;
    bool m_appActive = true;
    bool m_followsApp = false;
    QPointer<StorageIndex> m_followed;
    QSet<const QObject*> m_wanting;
    QTimer m_ticker;
    QElapsedTimer m_elapsed;
    std::function<double()> m_clock;
};

} // namespace qm
