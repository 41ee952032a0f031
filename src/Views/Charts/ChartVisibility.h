#pragma once

// Whether the storage screen is on screen: the charts animate only while it is. One shared object
// that follows the storage index's notifying "dashboard on screen" flag (the shell makes it follow
// when the main window first shows); every chart follows its notification. It also keeps the charts'
// one animation clock: frame() ticks only while motion is allowed and some chart asked for frames, as
// often as the most eager of them asked: 20 times a second for quick motion (dots breathing under the
// pointer, a sweeping sheen), once a second for slow motion that goes on at rest (a glow breathing),
// so a hidden or still dashboard costs nothing and a resting one one frame a second at most.
// It also keeps the window's one beat for motion at rest (every `beatMs`): the top bar's ticker,
// the dashboard's drifting lights and the charts' slow frames (the activity glow) all step on it,
// the once-a-second ones on its even beats, so their changes land in the same frames and a resting
// window redraws twice a second instead of once per motion. The beat runs only while someone wants
// it. Motion at rest also rests itself: once the program has had no input (pointer, wheel, keys,
// touch) for `restAfter` ms, neither the beat nor slow frames run, so a window left alone on screen
// draws nothing; the next input sets them going again (quick motion, which follows the pointer or an
// answer, is not held). Main thread only.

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
    // windows is the active one (another program's window active: nothing moves), and the user's input.
    void follow(StorageIndex* index);
    // Follows the user's input from now on (the part of follow() that needs no index): motion at rest
    // stops `restAfter` ms after the last input. Attended until then, always before this is called,
    // and again after followInput(false).
    void followInput(bool follow = true);
    bool attended() const { return m_attended; }
    void setRestAfter(int ms);
    static constexpr int restAfterMs = 10000;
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
    bool ticking() const { return m_ticker.isActive() || m_slowOnBeat; }
    // Milliseconds between ticks while ticking.
    int tickMs() const { return m_slowOnBeat ? slowFrameMs : m_ticker.interval(); }
    static constexpr int frameMs = 50;
    static constexpr int slowFrameMs = 1000;

    // The shared beat: `who` wants beat() signals (or no longer does); forgotten when destroyed.
    void wantBeat(const QObject* who, bool want);
    bool beating() const { return m_beat.isActive(); }
    // Beats so far; the once-a-second users step on the even ones.
    qint64 beats() const { return m_beats; }
    // One beat (the beat's timer calls it; a test may call it to step the beat by hand).
    void stepBeat();
    static constexpr int beatMs = 500;

Q_SIGNALS:
    void onScreenChanged();
    void frame();
    void beat();

private:
    ChartVisibility();
    // Adds `who` to `wanters` with `value`, or takes it out; forgotten when it is destroyed.
    void enlist(QHash<const QObject*, int>& wanters, const QObject* who, bool want, int value);
    void updateTicking();
    void setAttended(bool attended);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool m_onScreen = false;
    bool m_attended = true;
    bool m_followsInput = false;
    QTimer m_rest;
    bool m_appActive = true;
    bool m_followsApp = false;
    QPointer<StorageIndex> m_followed;
    QHash<const QObject*, int> m_wanting; // who wants ticks, every how many ms
    QTimer m_ticker;
    QHash<const QObject*, int> m_beatWanting; // who wants beats (the value is unused)
    QTimer m_beat;
    qint64 m_beats = 0;
    bool m_slowOnBeat = false; // the charts' frames are all slow: they come on the even beats
    QElapsedTimer m_elapsed;
    std::function<double()> m_clock;
};

// A step on the shared beat for QML: while `running`, stepped() comes on every `everyBeats`-th
// beat of ChartVisibility's beat (1: twice a second, 2: once a second, all on the same beats), so
// motions at rest share their frames. Main thread only; fails in no way.
class SharedBeat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int everyBeats READ everyBeats WRITE setEveryBeats NOTIFY everyBeatsChanged)
    Q_PROPERTY(int beatMs READ beatMs CONSTANT)

public:
    explicit SharedBeat(QObject* parent = nullptr);
    ~SharedBeat() override;
    bool running() const { return m_running; }
    void setRunning(bool on);
    int everyBeats() const { return m_every; }
    void setEveryBeats(int every);
    // Milliseconds between two steps.
    int beatMs() const { return ChartVisibility::beatMs * m_every; }

Q_SIGNALS:
    void runningChanged();
    void everyBeatsChanged();
    void stepped();

private:
    bool m_running = false;
    int m_every = 1;
};

} // namespace qm
