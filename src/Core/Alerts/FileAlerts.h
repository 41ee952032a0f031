#pragma once

// Storage alerts: each published dashboard of the startup volume is looked at once, and a notice goes
// out when a switched-on rule is met and its repeat window allows it (a large file arrived, a folder
// grew fast, old downloads, a full Trash, files not opened in a year, installers, a kind of file
// growing, the disk filling faster than usual, the weekly summary). A persisted AlertMemory keeps
// the repeat windows across launches. Thresholds are clamped to 1 and above and multiplied with
// saturation, so no stored value overflows. Main thread only; nothing here fails.

#include "Core/Alerts/AlertMemory.h"
#include "Core/Dashboard/DashboardSnapshot.h"

#include <QStringList>

#include <array>
#include <optional>

namespace qm {

namespace FileAlerts {

using Kind = AlertKind;
inline constexpr const auto& allKinds = allAlertKinds;
inline QString rawValue(Kind kind) { return alertKindRawValue(kind); }

struct UnusualGrowth {
    qint64 recentBytes = 0;
    std::optional<double> ratio;
    bool operator==(const UnusualGrowth&) const = default;
};

void evaluate(const DashboardSnapshot& snapshot, const QDateTime& now);
void arm(Kind kind);
void duplicatesMeasured(qint64 reclaimable);
// At most three texts joined by ", ", then "and N more".
QString list(const QStringList& texts);
std::optional<UnusualGrowth> unusualGrowth(const QList<StorageDay>& days, qint64 today);
// `setting` units of `unit` bytes: at least 1 unit, saturating at the largest 64-bit count.
qint64 thresholdBytes(qint64 setting, qint64 unit);

// The memory as loaded for this process (AlertMemory::loaded()).
AlertMemory& memory();
// Forgets the loaded memory and the look times: the next use loads the store again.
void reload();

} // namespace FileAlerts

} // namespace qm
