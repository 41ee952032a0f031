/*
 * Brings the filtered window events, the visibility signal and the window's destruction together
 * in refresh(), which works out one flag and signals only when it flips.
 */
#include "WindowExposure.h"

#include <QEvent>

namespace qm {

WindowExposure::WindowExposure(QObject* parent) : QObject(parent) {}

WindowExposure::~WindowExposure()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void WindowExposure::setWindow(QQuickWindow* window)
{
    if (window == m_window.data())
        return;
    if (m_window) {
        // The filter and the connections are separate ties: disconnect() does not remove an event
        // filter.
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::visibilityChanged, this, &WindowExposure::refresh);
        // The QPointer is already null when destroyed() is emitted, so refresh() then settles on
        // not exposed.
        connect(m_window, &QObject::destroyed, this, &WindowExposure::refresh);
    }
    Q_EMIT windowChanged();
    // The new window may be on screen already and send no event, so its state is read at once.
    refresh();
}

bool WindowExposure::seen(bool exposed, QWindow::Visibility visibility)
{
    return exposed && visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

bool WindowExposure::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        const QEvent::Type type = event->type();
        // The window's own exposed state is set before the event is delivered, so it is read here
        // and once more after the window has handled it.
        if (type == QEvent::Expose || type == QEvent::Show || type == QEvent::Hide) {
            refresh();
            QMetaObject::invokeMethod(this, &WindowExposure::refresh, Qt::QueuedConnection);
        }
    }
    // The base class returns false, which lets the event go on to the window.
    return QObject::eventFilter(watched, event);
}

void WindowExposure::refresh()
{
    const bool now = m_window && seen(m_window->isExposed(), m_window->visibility());
    if (now == m_exposed)
        return;
    m_exposed = now;
    Q_EMIT exposedChanged();
}

} // namespace qm

#include "moc_WindowExposure.cpp"
