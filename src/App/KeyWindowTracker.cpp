/*
 * Keeps a list of main windows and turns the application's focus changes into one flag, with a
 * signal only when the flag flips. Focus reports and late registration both end in setKey().
 */
#include "App/KeyWindowTracker.h"

#include "App/SharedInstance.h"

#include <QGuiApplication>

#include <memory>

namespace qm {

KeyWindowTracker& KeyWindowTracker::shared() { return SharedInstance<KeyWindowTracker>::get(); }

void KeyWindowTracker::resetShared() { SharedInstance<KeyWindowTracker>::reset(); }

KeyWindowTracker::KeyWindowTracker()
{
    // The application object must exist before the tracker is made; otherwise the cast gives null
    // and no focus change is followed.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, &KeyWindowTracker::focusChanged);
}

void KeyWindowTracker::registerWindow(QWindow* window)
{
    if (!window)
        return;
    // Destroyed windows leave null pointers behind, which are dropped here.
    m_windows.removeAll(nullptr);
    bool known = false;
    for (const auto& w : m_windows)
        known = known || w == window;
    if (!known)
        m_windows.append(window);
    // The window may have gained focus before it was registered, and that signal will not come
    // again.
    if (QGuiApplication::focusWindow() == window)
        setKey(true);
}

QList<QWindow*> KeyWindowTracker::mainWindows() const
{
    QList<QWindow*> result;
    for (const auto& w : m_windows)
        if (w)
            result.append(w);
    return result;
}

void KeyWindowTracker::focusChanged(QWindow* window)
{
    // No focus window at all means the main window resigned key too.
    setKey(window && mainWindows().contains(window));
}

void KeyWindowTracker::setKey(bool key)
{
    if (m_mainWindowIsKey == key)
        return;
    m_mainWindowIsKey = key;
    Q_EMIT mainWindowIsKeyChanged();
}

} // namespace qm

#include "moc_KeyWindowTracker.cpp"
