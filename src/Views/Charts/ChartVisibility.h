#pragma once

// Whether the storage screen is on screen: the charts animate only while it is. One shared object
// that follows the storage index's notifying "dashboard on screen" flag (the shell makes it follow
// when the main window first shows); every chart follows its notification. It also keeps the charts'
// one animation clock: frame() ticks only while motion is allowed and some chart asked for frames, as
// often as the most eager of them asked: 20 times a second for quick motion (dots breathing under the
// pointer, a sweeping sheen), once a second for slow motion that goes on at rest (a glow breathing),
// so a hidden or still dashboard costs nothing and a resting one one frame a second at most.
// Main thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QHash>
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
    // `who` wants frame() ticks at least every `everyMs` (or no longer wants any); forgotten when it
    // is destroyed. Ticks come as often as the most eager wanter asks.
    void wantFrames(const QObject* who, bool want, int everyMs = frameMs);
    bool ticking() const { return m_ticker.isActive(); }
    // Milliseconds between ticks while ticking.
    int tickMs() const { return m_ticker.interval(); }
    static constexpr int frameMs = 50;
    static constexpr int slowFrameMs = 1000;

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
    QHash<const QObject*, int> m_wanting; // who wants ticks, every how many ms
    QTimer m_ticker;
    QElapsedTimer m_elapsed;
    std::function<double()> m_clock;
};

} // namespace qm
