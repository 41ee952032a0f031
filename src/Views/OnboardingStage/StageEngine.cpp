#include "StageEngine.h"

namespace qm {

StageEngine::StageEngine(QObject* parent)
    : QObject(parent)
    , m_engine(0)
{
    m_clock.start();
}

void StageEngine::setTarget(double page)
{
    if (m_engine.target == page)
        return;
    m_engine.target = page;
    Q_EMIT targetChanged();
    // With motion off the stage stands on the new page at once: waking for a frame would show the
    // old page first (and, at rest, drop and remake the layer that holds the pages).
    if (!m_motion) {
        jump();
        return;
    }
    updateAwake();
}

void StageEngine::setMotion(bool on)
{
    if (m_motion == on)
        return;
    m_motion = on;
    Q_EMIT motionChanged();
    updateAwake();
}

void StageEngine::tick()
{
    tickAt(m_clock.nsecsElapsed() / 1e9);
}

void StageEngine::tickAt(double seconds)
{
    m_engine.tick(seconds, m_motion);
    ++m_ticks;
    Q_EMIT moved();
    updateAwake();
}

void StageEngine::jump()
{
    m_engine.pos = m_engine.target + m_engine.drag;
    m_engine.velocity = 0;
    Q_EMIT moved();
    updateAwake();
}

void StageEngine::updateAwake()
{
    const bool awake = !m_engine.settled() || m_engine.velocity != 0;
    if (awake == m_awake)
        return;
    m_awake = awake;
    if (!awake)
        m_engine.lastTick.reset();   // the next move starts with a fresh frame step
    Q_EMIT awakeChanged();
}

} // namespace qm

#include "moc_StageEngine.cpp"
