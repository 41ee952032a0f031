#pragma once

// The kinds of storage alert and the raw value each is remembered under in the alert memory
// ("said:large", "armed:weekly"). Shared by the pass over a dashboard (FileAlerts) and the looks at
// the disk (FileAlertsLooks), so that neither needs the other. Pure; any thread.

#include <QString>

#include <array>

namespace qm {

enum class AlertKind {
    largeFile, fastGrowth, oldDownloads, fullTrash, notOpened, installers, screenshots, desktop, weekly,
    diskFaster, categoryGrowth, trashSoon
};
inline constexpr std::array<AlertKind, 12> allAlertKinds = {
    AlertKind::largeFile, AlertKind::fastGrowth, AlertKind::oldDownloads, AlertKind::fullTrash,
    AlertKind::notOpened, AlertKind::installers, AlertKind::screenshots, AlertKind::desktop,
    AlertKind::weekly,    AlertKind::diskFaster, AlertKind::categoryGrowth, AlertKind::trashSoon,
};

// "large", "growth", "olddl", "trash", "notopened", "installers", "shots", "desktop", "weekly",
// "diskfast", "catgrowth", "trashsoon".
QString alertKindRawValue(AlertKind kind);

} // namespace qm
