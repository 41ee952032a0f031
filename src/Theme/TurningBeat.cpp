/*
 * Steps a set of angles from one shared timer. Starting a beat puts its pointer on a shared list
 * and sets its angle at once; after that each timer step reads the clock once and hands that
 * reading to the running beats, so beats of equal period stand at the same angle. The list holds
 * raw pointers, which is why the destructor stops the beat.
 */
#include "Theme/TurningBeat.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// The beats that run, the one timer that steps them, and the clock they read: the main thread's.
struct Beats {
    std::vector<TurningBeat*> running;
    QTimer* timer = nullptr;
    TurningBeat::Clock clock;
    QElapsedTimer steady;

    qint64 now()
    {
        if (clock)
            return clock();
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    }
};

Beats& beats()
{
    static Beats shared;
    return shared;
}

void startOrStop()
{
    Beats& b = beats();
    if (!b.timer) {
        b.timer = new QTimer;   // lives as long as the process, like the list it steps
        b.timer->setTimerType(Qt::PreciseTimer);
        // Whole milliseconds: 1000 / 20 gives a step each 50 ms.
        b.timer->setInterval(1000 / TurningBeat::stepsPerSecond);
        QObject::connect(b.timer, &QTimer::timeout, [] { TurningBeat::step(); });
    }
    if (b.running.empty())
        b.timer->stop();
    else if (!b.timer->isActive())
        b.timer->start();
}

} // namespace

TurningBeat::TurningBeat(QObject* parent) : QObject(parent) {}

TurningBeat::~TurningBeat()
{
    setRunning(false);
}

void TurningBeat::setRunning(bool on)
{
    if (m_running == on)
        return;
    m_running = on;
    std::vector<TurningBeat*>& running = beats().running;
    if (on) {
        running.push_back(this);
        follow(beats().now());
    } else {
        running.erase(std::remove(running.begin(), running.end(), this), running.end());
    }
    // Reads the list to decide, so it has to come after the change above.
    startOrStop();
    Q_EMIT runningChanged();
}

void TurningBeat::setPeriod(int ms)
{
    // follow() divides by the period, so zero and negative values become 1.
    ms = std::max(1, ms);
    if (m_period == ms)
        return;
    m_period = ms;
    if (m_running)
        follow(beats().now());
    Q_EMIT periodChanged();
}

void TurningBeat::follow(qint64 now)
{
    // The second modulo keeps a negative clock reading in range: with a period of 900, -100 stays
    // -100, then becomes 800, which is 320 degrees.
    const qint64 into = ((now % m_period) + m_period) % m_period;
    const double angle = 360.0 * double(into) / double(m_period);
    if (angle == m_angle)
        return;
    m_angle = angle;
    Q_EMIT angleChanged();
}

void TurningBeat::setClock(Clock clock)
{
    beats().clock = std::move(clock);
}

void TurningBeat::step()
{
    const qint64 now = beats().now();
    // What a beat's angle moves may stop, start or delete beats: step a guarded copy.
    const std::vector<QPointer<TurningBeat>> running(beats().running.begin(), beats().running.end());
    for (const QPointer<TurningBeat>& beat : running)
        if (beat && beat->m_running)
            beat->follow(now);
}

int TurningBeat::runningCount()
{
    return int(beats().running.size());
}

bool TurningBeat::ticking()
{
    return beats().timer && beats().timer->isActive();
}

} // namespace qm
