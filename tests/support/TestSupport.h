#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace qmtest {

// Spins the Qt event loop until `condition` holds or `timeout` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Spins the event loop for `duration`, letting timers and queued calls run.
void spin(std::chrono::milliseconds duration);

// The per-process sandbox that HOME and the XDG folders point into.
QString sandboxRoot();

// A fresh empty folder inside the sandbox, unique per call.
QString makeTempDir(const QString& hint = QStringLiteral("t"));

// Writes `bytes` to `path`, creating parent folders; returns success.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace qmtest
