/*
 * Holds the current colour ramp and melts it into a new one over m_melt seconds. setRamp() records
 * the start and the target, tick() blends by elapsed time, and both hand the result to show(),
 * which swaps it under the mutex ramp() also takes, so a reader on another thread gets a whole
 * ramp.
 */
#include "SilkTint.h"

#include <QVector4D>

namespace qm {

SilkTint::SilkTint(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(1000 / 60);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SilkTint::tick);
}

void SilkTint::setRamp(const QVariantList& hexes)
{
    QList<quint32> values;
    for (const QVariant& v : hexes)
        values.append(v.toUInt());
    const SilkRamp target = SilkRamp::fromHexes(values);
    const bool first = m_hexes.isEmpty() && m_target.stops.isEmpty();
    if (target == m_target && !first)
        return;
    m_hexes = hexes;
    m_target = target;
    m_timer.stop();
    // Starts from the colours on show, so a new target in mid-melt causes no jump.
    m_from = ramp();
    if (m_melt > 0 && !first) {
        m_clock.start();
        m_timer.start();
    } else {
        show(target);
    }
    Q_EMIT targetChanged();
}

void SilkTint::setMelt(double seconds)
{
    if (seconds == m_melt)
        return;
    m_melt = seconds;
    Q_EMIT meltChanged();
}

void SilkTint::tick()
{
    const double elapsed = double(m_clock.nsecsElapsed()) / 1e9;
    if (elapsed >= m_melt)
        m_timer.stop();
    show(SilkGrade::meltAt(m_from, m_target, elapsed, m_melt));
}

void SilkTint::show(const SilkRamp& ramp)
{
    {
        QMutexLocker lock(&m_mutex);
        m_current = ramp;
    }
    // Sent after the lock is released: a directly connected slot calling ramp() would otherwise
    // deadlock.
    Q_EMIT currentChanged();
}

SilkRamp SilkTint::ramp() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

int SilkTint::stopCount() const
{
    const qsizetype n = std::min<qsizetype>(ramp().stops.size(), maxStops);
    return n == 0 ? 2 : int(n) + 1;   // the ground twice when there is no ramp
}

QVariantList SilkTint::stops() const
{
    const SilkRamp current = ramp();
    QList<SilkRgb> all{SilkGrade::ground};
    all.append(current.stops.mid(0, maxStops));
    QVariantList out;
    // The list has maxStops + 1 entries whatever the ramp's length; a short one repeats its last
    // colour.
    for (int i = 0; i <= maxStops; ++i) {
        const SilkRgb& c = all[std::min<qsizetype>(i, all.size() - 1)];
        out.append(QVector4D(c[0], c[1], c[2], 1));
    }
    return out;
}

} // namespace qm

#include "moc_SilkTint.cpp"
