#pragma once

// What the notices need of the world: the clock, the desktop's notification server and whether one
// answers, the completion sound and whether one of our windows is in front. One process-wide
// environment, installed by the application at launch and by tests with fakes; every slot may stay
// empty, and an empty slot does nothing (no server, no sound, not in front, the system clock).
// Main thread only.

#include <QDateTime>
#include <QString>

#include <functional>

namespace qm {

class Defaults;

struct AlertEnvironment {
    struct Notice {
        QString title;
        QString body;
        QString slot;             // empty: a new notification; "low-space": replaces the last one
        bool withSound = false;   // the server's default sound
        bool operator==(const Notice&) const = default;
    };

    std::function<QDateTime()> now;
    std::function<void(const Notice&)> show;
    std::function<void()> playSound;
    std::function<bool()> serverAnswers;   // a notification server would hear `show`
    std::function<bool()> isActive;
    Defaults* defaults = nullptr;   // nullptr: Defaults::shared()

    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTimeUtc(); }
    bool canShow() const { return show && serverAnswers && serverAnswers(); }
    Defaults& store() const;

    static AlertEnvironment& current();
    // Replaces the process-wide environment (launch, tests).
    static void install(AlertEnvironment environment);
};

} // namespace qm
