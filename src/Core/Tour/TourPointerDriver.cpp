/*
 * Keeps the drawn pointer's state and announces it in a fixed order: each private setter first
 * stores how to animate and emits motionChanged, then stores the value and emits its own signal.
 * The public calls are short combinations of these setters, and the motion settings stay in force
 * until a later call replaces them. Nothing waits here: move() and leave() answer a duration, and
 * the waiting is left to the caller.
 */
#include "Core/Tour/TourPointerDriver.h"

#include <cmath>

namespace qm {

namespace {
// QML's Easing.BezierSpline form: the two control points, then the end point.
QList<qreal> bezier(qreal x1, qreal y1, qreal x2, qreal y2) { return {x1, y1, x2, y2, 1, 1}; }
constexpr int fadeDuration = 250;
} // namespace

TourPointerDriver::TourPointerDriver(QObject* parent)
    : QObject(parent)
{
}

void TourPointerDriver::setCursor(QPointF p, int ms, QList<qreal> curve)
{
    if (ms != m_cursorMs || curve != m_cursorCurve) {
        m_cursorMs = ms;
        m_cursorCurve = std::move(curve);
        Q_EMIT motionChanged();
    }
    // A move to the tip's present place may still have changed the motion above, but sends no
    // cursorChanged.
    if (p == m_cursor)
        return;
    m_cursor = p;
    Q_EMIT cursorChanged();
}

void TourPointerDriver::setVisible(bool visible, int ms)
{
    if (ms != m_fadeMs) {
        m_fadeMs = ms;
        Q_EMIT motionChanged();
    }
    if (visible == m_visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

void TourPointerDriver::setPressed(bool pressed, double response, double damping)
{
    if (response != m_pressResponse || damping != m_pressDamping) {
        m_pressResponse = response;
        m_pressDamping = damping;
        Q_EMIT motionChanged();
    }
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Q_EMIT pressedChanged();
}

void TourPointerDriver::setRipple(QPointF centre, double scale, double opacity, int ms)
{
    if (ms != m_rippleMs) {
        m_rippleMs = ms;
        Q_EMIT motionChanged();
    }
    if (centre == m_rippleCentre && scale == m_rippleScale && opacity == m_rippleOpacity)
        return;
    m_rippleCentre = centre;
    m_rippleScale = scale;
    m_rippleOpacity = opacity;
    Q_EMIT rippleChanged();
}

void TourPointerDriver::reset()
{
    // Raised before the setters emit, so a listener that reads the epoch already gets the new one.
    ++m_epoch;
    setVisible(false, 0);
    setPressed(false, 0, 0);
    setRipple(m_rippleCentre, m_rippleScale, 0, 0);
}

void TourPointerDriver::enter(QPointF p)
{
    // Zero duration places the tip before it shows; with the last glide's duration still set it
    // would slide in from its old place.
    setCursor(p, 0, {});
    setVisible(true, fadeDuration);
}

int TourPointerDriver::move(QPointF p, double seconds)
{
    // Negative seconds count as zero; 0.5 gives a glide of 500 ms and an answer of 550.
    const int ms = int(std::trunc(std::max(seconds, 0.0) * 1000));
    setCursor(p, ms, bezier(0.4, 0, 0.2, 1));
    return ms + 50;
}

void TourPointerDriver::glide(QPointF p, int ms, QList<qreal> curve)
{
    // A curve without exactly four numbers becomes an empty one; four are extended to six by the
    // end point (1, 1).
    setCursor(p, std::max(ms, 0), curve.size() == 4 ? bezier(curve[0], curve[1], curve[2], curve[3]) : QList<qreal>{});
}

void TourPointerDriver::press()
{
    setPressed(true, 0.18, 0.6);
    // The ring starts small and opaque at the tip at once, then grows while it fades.
    setRipple(m_cursor, 0.2, 0.7, 0);
    // Without the reset above, a second click on the same spot would find the ring already at 1.6
    // and 0, and setRipple() would return with no signal.
    setRipple(m_cursor, 1.6, 0, 550);
}

void TourPointerDriver::release() { setPressed(false, 0.25, 0.7); }

int TourPointerDriver::leave()
{
    setVisible(false, fadeDuration);
    return 260;
}

} // namespace qm

#include "moc_TourPointerDriver.cpp"
