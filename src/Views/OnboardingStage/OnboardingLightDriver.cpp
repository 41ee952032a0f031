/*
 * Turns the current inputs into a list of 25 vectors for a shader, one list per timer tick.
 * Property changes only store values; step() reads them at the next tick, advances the colours and
 * pointer light, picks the next interval and publishes the list. The list's order is fixed,
 * because its entries are told apart by position.
 */
#include "OnboardingLightDriver.h"

#include <QVector4D>

#include <cmath>

namespace qm {

OnboardingLightDriver::OnboardingLightDriver(QObject* parent) : QObject(parent)
{
    m_elapsed.start();
    m_clock = [this] { return double(m_elapsed.nsecsElapsed()) / 1e9; };
    m_started = m_lastDraw = m_clock();
    m_target = OnboardingLights::colours({});
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000 / m_rate);
    connect(&m_timer, &QTimer::timeout, this, &OnboardingLightDriver::step);
    // Until the first frame: a 2 x 2 drawable at one pixel per point, every source and light off.
    m_uniforms.append(QVector4D(2, 2, 0, 0));
    m_uniforms.append(QVector4D(1, 0, 0, 0));
    // Entries 17 to 24 are the pointer's eight vectors, which start with a last component of 1.
    for (int i = 2; i < 25; ++i)
        m_uniforms.append(QVector4D(0, 0, 0, i >= 17 ? 1 : 0));
}

void OnboardingLightDriver::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
    // Both times restart on the new clock, since its zero may differ and a difference between two
    // clocks would mean nothing.
    m_started = m_lastDraw = m_clock();
}

void OnboardingLightDriver::setRamp(const QVariantList& ramp)
{
    if (ramp == m_ramp)
        return;
    m_ramp = ramp;
    QList<quint32> hexes;
    for (const QVariant& v : ramp)
        hexes.append(v.toUInt());
    // Only the target changes here; step() moves the shown colours toward it.
    m_target = OnboardingLights::colours(hexes);
    Q_EMIT inputChanged();
}

void OnboardingLightDriver::setRunning(bool on)
{
    if (on == running())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT runningChanged();
}

void OnboardingLightDriver::step()
{
    const double now = m_clock();
    const double elapsed = now - m_started;
    // Time stands still for drawing while the timer is stopped, so the first step after a pause
    // could be very long; the cap keeps it to 0.1 s.
    const float dt = float(std::min(now - m_lastDraw, 0.1));
    m_lastDraw = now;

    if (!m_colourShown) {
        m_shown = m_target;   // no fade on the first frame
        m_colourShown = true;
    }
    // The exponential makes the fade independent of the frame rate: a 1/60 s step covers about 11
    // % of the gap, a 1/24 s step about 25 %.
    const float ease = 1.f - std::exp(-7.f * dt);
    for (int i = 0; i < 3; ++i)
        m_shown[i] += (m_target[i] - m_shown[i]) * ease;

    const auto pointer = m_pointerLight.step(now, dt, m_pointerPresent, m_pointer, m_viewSize);
    const int rate = OnboardingLights::frameRate(m_pos, m_lastPos, now, m_pointerLight.movedAt(), m_boost);
    m_lastPos = m_pos;
    // Setting the interval of a running timer restarts it, so this is done only on a change: 60
    // gives 16 ms, 24 gives 41 ms.
    if (rate != m_rate) {
        m_rate = rate;
        m_timer.setInterval(1000 / rate);
    }
    const auto sources = OnboardingLights::layout(m_pos, m_viewSize, elapsed, OnboardingLights::intro(elapsed), m_boost);
    // A ratio of 2 gives 1.1, the same value used when there is no window.
    const double cap = m_pixelRatio > 0 ? m_pixelRatio * 0.55 : 1.1;
    m_drawable = OnboardingLights::drawableSize(m_viewSize, cap);

    QVariantList u;
    u.reserve(25);
    u.append(QVector4D(float(m_drawable.width()), float(m_drawable.height()), float(elapsed), float(m_pos * m_viewSize.height())));
    // Drawable pixels per point; the floor of 1 avoids dividing by zero or a negative width before
    // the view has a size.
    u.append(QVector4D(float(m_drawable.width() / std::max(m_viewSize.width(), 1.0)), 0, 0, 0));
    for (const auto& s : sources)
        u.append(QVector4D(s.x, s.y, s.intensity, s.radius));
    for (const auto& s : sources)
        u.append(QVector4D(s.direction, s.cone, s.hue, 0));
    for (const QVector4D& c : m_shown)
        u.append(QVector4D(c.x(), c.y(), c.z(), 0));
    for (const QVector4D& t : pointer)
        u.append(t);
    // Replaced whole and before the signal, so listeners read a complete frame.
    m_uniforms = u;
    ++m_frames;
    Q_EMIT frameDrawn();
}

} // namespace qm

#include "moc_OnboardingLightDriver.cpp"
