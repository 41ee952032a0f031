/*
 * Decides when the charts' animations may advance and hands out their timing from two timers: a
 * ticker for fast frames and a slower beat shared by slow frames and beat listeners. Objects
 * enlist with wantFrames or wantBeat; each change of the lists, the screen state, the application
 * state, the settings or the user's attention leads to updateTicking, which starts and stops both
 * timers. An application-wide event filter and a single-shot rest timer keep track of attention.
 * SharedBeat is a client that passes on every n-th beat while it runs.
 */
#include "ChartVisibility.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQmlEngine>

#include <algorithm>

namespace qm {

ChartVisibility& ChartVisibility::shared()
{
    // Created on first use and never deleted, so a late caller such as a SharedBeat destructor
    // still finds it.
    static ChartVisibility* instance = new ChartVisibility;
    return *instance;
}

ChartVisibility* ChartVisibility::create(QQmlEngine*, QJSEngine*)
{
    // Without C++ ownership the QML engine could delete the object, which the C++ callers share.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

ChartVisibility::ChartVisibility()
{
    m_elapsed.start();
    m_ticker.setInterval(frameMs);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        updateTicking(); // a setting may have turned motion off since the last frame
        // updateTicking may just have stopped the ticker, and then this tick must not go out as a
        // frame.
        if (m_ticker.isActive())
            Q_EMIT frame();
    });
    m_beat.setInterval(beatMs);
    connect(&m_beat, &QTimer::timeout, this, &ChartVisibility::stepBeat);
    m_rest.setSingleShot(true);
    m_rest.setInterval(restAfterMs);
    connect(&m_rest, &QTimer::timeout, this, [this] { setAttended(false); });
    connect(&AppSettings::shared(), &AppSettings::animationsEnabledChanged, this, &ChartVisibility::updateTicking);
    connect(&ContrastPreference::shared(), &ContrastPreference::reduceMotionChanged, this, &ChartVisibility::updateTicking);
}

void ChartVisibility::setOnScreen(bool on)
{
    if (on == m_onScreen)
        return;
    m_onScreen = on;
    updateTicking();
    Q_EMIT onScreenChanged();
}

double ChartVisibility::seconds() const
{
    // A clock given to setClock replaces the elapsed timer; an empty function brings the timer
    // back.
    return m_clock ? m_clock() : double(m_elapsed.nsecsElapsed()) / 1e9;
}

void ChartVisibility::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
}

void ChartVisibility::wantFrames(const QObject* who, bool want, int everyMs)
{
    // Raised to at least 1 ms, since a zero interval would make the ticker fire on every pass of
    // the event loop.
    enlist(m_wanting, who, want, std::max(everyMs, 1));
}

void ChartVisibility::wantBeat(const QObject* who, bool want)
{
    enlist(m_beatWanting, who, want, 1);
}

void ChartVisibility::enlist(QHash<const QObject*, int>& wanters, const QObject* who, bool want, int value)
{
    // One watch of `who`'s end serves both lists: it is made when `who` enters the first and dropped
    // when it leaves the last.
    const auto known = [this, who] { return m_wanting.contains(who) || m_beatWanting.contains(who); };
    if (want) {
        if (!known())
            connect(who, &QObject::destroyed, this, [this, who] {
                m_wanting.remove(who);
                m_beatWanting.remove(who);
                updateTicking();
            });
        // Enlisting again overwrites the value, so a wanter can change its interval without
        // leaving first.
        wanters.insert(who, value);
    } else if (wanters.remove(who) && !known()) {
        disconnect(who, &QObject::destroyed, this, nullptr);
    }
    updateTicking();
}

void ChartVisibility::stepBeat()
{
    ++m_beats;
    Q_EMIT beat();
    // Slow frames come on every second beat: at counts 2, 4, 6 and so on.
    if (m_slowOnBeat && m_beats % 2 == 0) {
        updateTicking(); // a setting may have turned motion off since the last beat
        if (m_slowOnBeat)
            Q_EMIT frame();
    }
}

void ChartVisibility::updateTicking()
{
    const bool tick = !m_wanting.isEmpty() && motion();
    // The shortest request wins, as all wanters share one frame signal: requests of 16 and 100 ms
    // give 16, and the slower wanter also hears every one of those frames.
    const int every = tick ? *std::min_element(m_wanting.cbegin(), m_wanting.cend()) : 0;
    // Slow frames only: they ride the shared beat, so they land in the frames other motions draw.
    // Both are motion at rest, held while nobody uses the program.
    m_slowOnBeat = tick && every >= slowFrameMs && m_attended;
    if (m_slowOnBeat || (!m_beatWanting.isEmpty() && m_attended)) {
        if (!m_beat.isActive())
            m_beat.start();
    } else {
        m_beat.stop();
    }
    // Slow frames never use the ticker, so with nobody attending they stop altogether, while
    // faster ones go on.
    if (!tick || every >= slowFrameMs) {
        m_ticker.stop();
        return;
    }
    if (m_ticker.interval() != every)
        m_ticker.setInterval(every);   // restarts a running timer: the next tick a whole interval away
    if (!m_ticker.isActive())
        m_ticker.start();
}

void ChartVisibility::follow(StorageIndex* index)
{
    // Comes before the early return, so following the same index again still refreshes the screen
    // state.
    setOnScreen(index->dashboardOnScreen());
    if (m_followed == index)
        return;
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = index;
    connect(index, &StorageIndex::dashboardOnScreenChanged, this, [this, index] { setOnScreen(index->dashboardOnScreen()); });
    // The application is connected once, however often the index changes; the direct call below
    // takes over its present state, as the signal reports only later changes.
    if (qGuiApp && !m_followsApp) {
        m_followsApp = true;
        const auto activeNow = [this](Qt::ApplicationState state) {
            m_appActive = state == Qt::ApplicationActive;
            updateTicking();
        };
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, activeNow);
        activeNow(QGuiApplication::applicationState());
    }
    followInput();
}

void ChartVisibility::followInput(bool follow)
{
    if (!follow) {
        // The application object may already be gone at shutdown, hence the check.
        if (m_followsInput && QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        m_followsInput = false;
        m_rest.stop();
        // With no input to watch, attention counts as given, so slow frames and beats are not held
        // back.
        setAttended(true);
        return;
    }
    if (!m_followsInput && QCoreApplication::instance()) {
        m_followsInput = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Repeated calls install no second filter but begin the rest period anew.
    m_rest.start();
}

void ChartVisibility::setRestAfter(int ms)
{
    m_rest.setInterval(std::max(0, ms));
    if (m_followsInput)
        m_rest.start();
}

void ChartVisibility::setAttended(bool attended)
{
    if (attended == m_attended)
        return;
    m_attended = attended;
    updateTicking();
}

bool ChartVisibility::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletMove:
    case QEvent::DragMove:
    case QEvent::FocusIn:
        // Only what reaches a window counts (the same input also passes the items inside it).
        if (watched->isWindowType()) {
            // Each input restarts the countdown; attention ends only after a full interval without
            // any.
            m_rest.start();
            setAttended(true);
        }
        break;
    default:
        break;
    }
    // The base filter returns false, so the events are watched and still reach their receivers.
    return QObject::eventFilter(watched, event);
}

bool ChartVisibility::motion()
{
    // Attention is left out here, since it holds back only the beat and the slow frames that ride
    // on it.
    return shared().onScreen() && shared().m_appActive && AppSettings::shared().animationsEnabled() && !ContrastPreference::shared().reduceMotion();
}

SharedBeat::SharedBeat(QObject* parent)
    : QObject(parent)
{
    connect(&ChartVisibility::shared(), &ChartVisibility::beat, this, [this] {
        // Counts on the common beat number rather than from its own start, so instances with the
        // same setting step together: with 3, at beats 3, 6 and 9.
        if (m_running && ChartVisibility::shared().beats() % m_every == 0)
            Q_EMIT stepped();
    });
}

SharedBeat::~SharedBeat()
{
    ChartVisibility::shared().wantBeat(this, false);
}

void SharedBeat::setRunning(bool on)
{
    if (on == m_running)
        return;
    m_running = on;
    // The early return above keeps this in step with m_running: one enlistment per start, one
    // withdrawal per stop.
    ChartVisibility::shared().wantBeat(this, on);
    Q_EMIT runningChanged();
}

void SharedBeat::setEveryBeats(int every)
{
    // At least 1, because the beat handler divides by it.
    every = std::max(every, 1);
    if (every == m_every)
        return;
    m_every = every;
    Q_EMIT everyBeatsChanged();
}

} // namespace qm

#include "moc_ChartVisibility.cpp"
