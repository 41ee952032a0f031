/*
 * Moves a numeric property of a target object along a spring curve. glideTo reads the property's
 * present value, sizes the animation to the spring's settling time and starts it; each tick then
 * writes a point between start and goal. Target and property must be set first, or glideTo does
 * nothing.
 */
#include "SpringGlide.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Appearance/ThemeTokens.h"
#include "Core/Settings/AppSettings.h"

namespace qm {

SpringGlide::SpringGlide(QObject* parent) : QObject(parent)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Progress from 0 to 1 becomes elapsed seconds for the spring: 0.5 of an 800 ms run gives
        // 0.4 s.
        const double seconds = v.toDouble() * m_animation.duration() / 1000.0;
        write(m_from + (m_to - m_from) * m_spring.progress(seconds));
    });
    // Lands exactly on the goal, whatever the spring gives at its last step.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { write(m_to); });
    connect(&m_animation, &QAbstractAnimation::stateChanged, this, &SpringGlide::runningChanged);
}

void SpringGlide::setTarget(QObject* target)
{
    if (target == m_target)
        return;
    // Otherwise a running glide would carry the old target's values into the new one.
    stop();
    m_target = target;
    Q_EMIT changed();
}

void SpringGlide::setResponse(double seconds)
{
    if (seconds == m_spring.response)
        return;
    // A running glide follows the new response but keeps its duration, set only in glideTo.
    m_spring.response = seconds;
    Q_EMIT changed();
}

void SpringGlide::setDamping(double fraction)
{
    if (fraction == m_spring.damping)
        return;
    m_spring.damping = fraction;
    Q_EMIT changed();
}

void SpringGlide::glideTo(double value)
{
    if (!m_target || m_property.isEmpty())
        return;
    // Stopped before the read, so a redirected glide starts from where the property stands.
    m_animation.stop();
    m_from = m_target->property(m_property.toUtf8().constData()).toDouble();
    m_to = value;
    const int ms = int(m_spring.settleSeconds() * 1000);
    if (!MotionCurve::allowed(AppSettings::shared().animationsEnabled(), ContrastPreference::shared().reduceMotion())
        || ms <= 0 || m_from == m_to) {
        write(m_to);
        return;
    }
    m_animation.setDuration(ms);
    m_animation.start();
}

void SpringGlide::stop()
{
    m_animation.stop();
}

void SpringGlide::write(double value)
{
    if (m_target)
        m_target->setProperty(m_property.toUtf8().constData(), value);
}

} // namespace qm

#include "moc_SpringGlide.cpp"
