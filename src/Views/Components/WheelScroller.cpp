#include "WheelScroller.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

double wheelScrollerNumber(const QObject* object, const char* name)
{
    return object->property(name).toDouble();
}

} // namespace

WheelScroller::WheelScroller(QObject* parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettle);
    connect(&m_settle, &QTimer::timeout, this, [this] { setMoving(false); });
}

double WheelScroller::notchDistance()
{
    return std::max(1, QGuiApplication::styleHints()->wheelScrollLines()) * kLine;
}

void WheelScroller::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    setGliding(false);
    m_settle.stop();
    setMoving(false);
    Q_EMIT targetChanged();
}

bool WheelScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target && event->type() == QEvent::Wheel && takeWheel(static_cast<QWheelEvent*>(event))) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool WheelScroller::takeWheel(const QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // A wheel's notch: an angle, no pixels or no scroll phase (a touchpad's glide keeps its own).
    const bool notch = event->pixelDelta().isNull() || event->phase() == Qt::NoScrollPhase;
    if (!notch || angle.y() == 0 || angle.x() != 0 || !m_target->isEnabled())
        return false;
    QQuickItem* view = m_target;
    const double now = wheelScrollerNumber(view, "contentY");
    const double top = wheelScrollerNumber(view, "originY") - wheelScrollerNumber(view, "topMargin");
    const double bottom = std::max(top, wheelScrollerNumber(view, "originY") + wheelScrollerNumber(view, "contentHeight")
                                            + wheelScrollerNumber(view, "bottomMargin") - view->height());
    // Turning on from where the last notch was going, unless someone else moved the rows since.
    const double from = m_gliding && now == m_placed ? m_goal : now;
    const double goal = std::clamp(std::round(from - angle.y() / 120.0 * notchDistance()), top, bottom);
    // A flick under way (a drag let go) gives way to the wheel.
    QMetaObject::invokeMethod(view, "cancelFlick");
    setGliding(false);
    if (goal == now)
        return true;
    m_goal = goal;
    setMoving(true);
    m_settle.stop();
    const bool spinning = m_anyNotch && event->timestamp() >= m_lastNotch && event->timestamp() - m_lastNotch < kSpin;
    m_anyNotch = true;
    m_lastNotch = event->timestamp();
    const double first = std::round(now + (goal - now) * 2.0 / 3.0);
    if (spinning || first == now || first == goal || !view->window()) {
        moveTo(goal);
        m_settle.start();
        return true;
    }
    // The rest once the first step is on screen, for the frame after. A render loop of the GUI
    // thread tells at once; a render thread's word comes by the event queue.
    if (m_window != view->window()) {
        QObject::disconnect(m_frames);
        m_window = view->window();
        m_frames = connect(m_window, &QQuickWindow::frameSwapped, this, &WheelScroller::frameShown);
    }
    m_placed = first;
    setGliding(true);
    moveTo(first);
    return true;
}

void WheelScroller::frameShown()
{
    if (!m_gliding || !m_target)
        return;
    // Someone else (a drag of the scroll bar, a jump to a row) moved the rows: their place stands.
    const bool landing = wheelScrollerNumber(m_target, "contentY") == m_placed;
    setGliding(false);
    if (landing)
        moveTo(m_goal);
    m_settle.start();
}

void WheelScroller::moveTo(double y)
{
    m_target->setProperty("contentY", y);
}

void WheelScroller::setGliding(bool gliding)
{
    if (m_gliding == gliding)
        return;
    m_gliding = gliding;
    Q_EMIT glidingChanged();
}

void WheelScroller::setMoving(bool moving)
{
    if (m_moving == moving)
        return;
    m_moving = moving;
    Q_EMIT movingChanged();
}

} // namespace qm
