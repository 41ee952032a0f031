#include "SettleClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace qm::viewshot {

SettleClock::SettleClock()
{
    m_keepRunning.setStartValue(0);
    m_keepRunning.setEndValue(1);
    m_keepRunning.setDuration(1000);
    m_keepRunning.setLoopCount(-1);
    install();
}

SettleClock::~SettleClock()
{
    // Handed back while running, so the wall clock takes over each animation where this one left it;
    // stopping the keeper first could leave the animation system waiting on pauses with no clock
    // running, which it warns about later.
    uninstall();
    m_keepRunning.stop();
    QCoreApplication::processEvents();
}

void SettleClock::run(int ms, const std::function<bool()>& busy)
{
    m_keepRunning.start();
    QCoreApplication::processEvents();
    QElapsedTimer wall;
    wall.start();
    for (int done = 0; done < ms;) {
        // Work on other threads takes its own time; the animations wait for it, as a fast machine
        // would make them, so what it hands back is shown as it would be after the asked time.
        while (busy && busy() && wall.elapsed() < workLimitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int step = std::min(frameMs, ms - done);
        m_now += step;
        done += step;
        advance();
        QCoreApplication::processEvents();
    }
    while (busy && busy() && wall.elapsed() < workLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

qint64 SettleClock::elapsed() const { return isRunning() ? m_now : 0; }

void SettleClock::start()
{
    m_now = 0;
    QAnimationDriver::start();
}

} // namespace qm::viewshot
