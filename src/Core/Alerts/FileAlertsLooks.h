#pragma once

// The two storage alerts that need a look at the disk: screenshots and clutter on the Desktop (the
// XDG desktop folder, at most every 10 minutes) and Trash items the automatic emptying is about to
// remove (the freedesktop home Trash, at most hourly). The listing runs on the thread pool; deciding,
// stamping the alert memory and posting run back on the main thread. The look times last for the run.

#include <QDateTime>
#include <QString>

#include <optional>

namespace qm {

namespace FileAlertsLooks {

struct DesktopCounts {
    qint64 files = 0;
    qint64 screenshots = 0;
    bool operator==(const DesktopCounts&) const = default;
};

void lookAtDesktop(const QDateTime& now);
void lookAtTrash(const QDateTime& now);
// The folder's direct files (hidden entries and folders left out) and how many look like
// screenshots; nothing when it cannot be listed. Any thread.
std::optional<DesktopCounts> desktopCounts(const QString& folder);
// How many looks have been started in this run (each one lists the disk once).
int looksStarted();
// Back to the launch state: the next pass looks at once.
void forget();

} // namespace FileAlertsLooks

} // namespace qm
