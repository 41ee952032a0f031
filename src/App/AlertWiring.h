#pragma once

// The notices wired to the program: the desktop's notification server on the session bus (whether one
// answers decides; an installed desktop entry is not needed), "in front" (one of our windows is
// active), the completion sound, and the calls that feed the alerts (ended jobs, finished duplicate
// scans, published dashboards, volume readings, the settings that switch them). Main thread.

#include "Core/Alerts/AlertEnvironment.h"

#include <QDBusConnection>

#include <memory>

namespace qm {
class DesktopNotifier;
}

namespace qm::AlertWiring {

// The environment of the application's notices, with its notifier on `bus` (handed out through
// `notifier` when given).
AlertEnvironment environment(const QDBusConnection& bus, std::shared_ptr<DesktopNotifier>* notifier = nullptr);
// Installs environment(session bus) and connects the alerts to the services that feed them. Once.
void install();

} // namespace qm::AlertWiring
