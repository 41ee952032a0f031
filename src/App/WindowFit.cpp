#include "App/WindowFit.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace qm {

namespace {
QSize room(const QMargins& frame, const QRect& available)
{
    return available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
}
} // namespace

QRect WindowFit::fitted(const QRect& geometry, const QMargins& frame, const QRect& available)
{
    if (available.isEmpty())
        return geometry;
    const QSize size = geometry.size().boundedTo(room(frame, available));
    // The framed window's top-left corner, moved so that the whole frame lies inside the area.
    const QPoint corner(geometry.x() - frame.left(), geometry.y() - frame.top());
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    const int x = std::clamp(corner.x(), available.left(), std::max(available.left(), available.x() + available.width() - outerWidth));
    const int y = std::clamp(corner.y(), available.top(), std::max(available.top(), available.y() + available.height() - outerHeight));
    return QRect(QPoint(x + frame.left(), y + frame.top()), size);
}

QSize WindowFit::fittedMinimum(const QSize& minimum, const QMargins& frame, const QRect& available)
{
    return available.isEmpty() ? minimum : minimum.boundedTo(room(frame, available));
}

void WindowFit::attach(QWindow& window)
{
    auto* fit = new WindowFit(window);
    fit->fit();
}

WindowFit::WindowFit(QWindow& window)
    : QObject(&window)
    , m_window(&window)
{
    window.installEventFilter(this);
    connect(&window, &QWindow::screenChanged, this, [this](QScreen* screen) {
        followScreen(screen);
        fit();
    });
    followScreen(window.screen());
}

void WindowFit::followScreen(QScreen* screen)
{
    disconnect(m_areaLink);
    m_screen = screen;
    if (screen)
        m_areaLink = connect(screen, &QScreen::availableGeometryChanged, this, &WindowFit::fit);
}

void WindowFit::fit() { fitWith(true); }

void WindowFit::fitWith(bool sizeToo)
{
    if (!m_window || !m_window->screen())
        return;
    const QRect available = m_window->screen()->availableGeometry();
    if (available.isEmpty())
        return;
    m_frame = m_window->frameMargins();
    m_window->setMinimumSize(fittedMinimum(m_window->minimumSize(), m_frame, available));
    const QRect next = fitted(m_window->geometry(), m_frame, available);
    if (sizeToo && next.size() != m_window->size())
        m_window->resize(next.size());
    // Before the first show the window manager places the window; afterwards it is kept inside.
    if (m_window->isVisible() && next.topLeft() != m_window->position())
        m_window->setPosition(next.topLeft());
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            m_placing = true;
            fit();
            break;
        case QEvent::Expose:
            // The window manager places and frames the shown window itself, after the show: a frame
            // that becomes known fits the window again, and the first expose moves it inside the
            // area from where it was put (its size, which a test may have set since the show, is
            // left). Moves after that are the person's.
            if (m_window->isExposed() && m_window->frameMargins() != m_frame) {
                m_placing = false;
                fitWith(true);
            } else if (m_window->isExposed() && m_placing) {
                m_placing = false;
                fitWith(false);
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qm

#include "moc_WindowFit.cpp"
