/*
 * Holds the background of whichever window the item sits in at black. Entering a scene attaches to
 * its window and applies at once; later colour changes there queue another apply().
 */
#include "WindowConfigurator.h"

namespace qm {

namespace {
const QColor kBackground(Qt::black);
} // namespace

WindowConfigurator::WindowConfigurator(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

void WindowConfigurator::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        attach(value.window);
}

void WindowConfigurator::attach(QQuickWindow* window)
{
    if (window == m_window)
        return;
    // Without this, the window just left would go on triggering apply() on the new one.
    disconnect(m_colourLink);
    m_window = window;
    if (m_window) {
        // Whatever changes the background, the next turn of the event loop puts black back.
        m_colourLink = connect(m_window, &QQuickWindow::colorChanged, this, &WindowConfigurator::apply,
                               Qt::QueuedConnection);
        apply();
    }
}

void WindowConfigurator::apply()
{
    if (!m_window)
        return;
    bool wrote = false;
    // The write emits colorChanged and so queues one more pass, which finds black already set and
    // writes nothing, ending the cycle.
    if (m_window->color() != kBackground) {
        m_window->setColor(kBackground);
        wrote = true;
    }
    if (wrote)
        ++m_applications;
    Q_EMIT applied();
}

} // namespace qm

#include "moc_WindowConfigurator.cpp"
