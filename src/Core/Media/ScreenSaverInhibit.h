#pragma once

// Keeps the desktop's screensaver away while a video plays in view: while the player plays a film
// whose window is shown and the main window is not minimised, it holds an inhibition of
// org.freedesktop.ScreenSaver (Inhibit gives a cookie), and lets it go (UnInhibit) on pause,
// minimise, stop or another item. Calls are asynchronous, so a slow or missing screensaver never
// holds up the window (each call gives up after 2 s); an answer that comes after the reason has
// passed is released at once, and one still awaited when the object goes is waited for and released.
// Main thread only. No session bus or no screensaver: nothing happens.

#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;

#include <functional>
#include <optional>

namespace qm {

class PlayerEngine;

class ScreenSaverInhibit : public QObject {
    Q_OBJECT
public:
    ScreenSaverInhibit(PlayerEngine& engine, QDBusConnection bus, QObject* parent = nullptr);
    ~ScreenSaverInhibit() override;

    // Whether the main window is minimised now (unset: never); call update() when it changes.
    void setMinimised(std::function<bool()> minimised) { m_minimised = std::move(minimised); }
    // Whether an inhibition is held (its cookie arrived and was not released).
    bool holding() const { return m_cookie.has_value(); }
    bool wanted() const;
    void update();

private:
    void release();

    PlayerEngine& m_engine;
    QDBusConnection m_bus;
    std::function<bool()> m_minimised;
    std::optional<uint> m_cookie;
    QDBusPendingCallWatcher* m_asking = nullptr;   // the Inhibit call still unanswered
};

} // namespace qm
