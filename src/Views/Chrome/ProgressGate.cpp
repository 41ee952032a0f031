/*
 * Thins a stream of counts. offer either sends a value at once or parks it, overwriting the one
 * parked before, and a single-shot timer calls poll, which sends the parked value once the
 * interval since the last delivery is over.
 */
#include "ProgressGate.h"

namespace qm {

ProgressGate::ProgressGate(int intervalMs, Clock clock, QObject* parent)
    : QObject(parent), m_interval(intervalMs), m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ProgressGate::poll);
}

void ProgressGate::offer(qint64 value)
{
    const qint64 now = m_clock();
    if (!m_everDelivered || now - m_lastAt >= m_interval) {
        send(value, now);
        return;
    }
    m_pending = value;
    m_waiting = true;
    // A running timer is left alone, so further offers can't push the delivery back. With an
    // interval of 100 and 30 ms gone, it runs for 70.
    if (!m_timer.isActive())
        m_timer.start(int(std::max<qint64>(1, m_interval - (now - m_lastAt))));
}

void ProgressGate::reset()
{
    m_timer.stop();
    m_waiting = false;
    m_everDelivered = false;
}

void ProgressGate::poll()
{
    if (!m_waiting)
        return;
    const qint64 now = m_clock();
    if (now - m_lastAt >= m_interval) {
        send(m_pending, now);
        return;
    }
    if (!m_timer.isActive())
        m_timer.start(int(std::max<qint64>(1, m_interval - (now - m_lastAt))));
}

void ProgressGate::send(qint64 value, qint64 now)
{
    m_timer.stop();
    m_waiting = false;
    m_everDelivered = true;
    m_lastAt = now;
    m_delivered = value;
    Q_EMIT deliver(value);
}

} // namespace qm

#include "moc_ProgressGate.cpp"
