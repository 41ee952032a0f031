#pragma once

// The health lists (one per health reading of the dashboard: stale, huge, zero-byte files, empty
// folders, files not opened for a year, screen recordings, old downloads, installers, build output,
// the Trash) and the kind lists (the largest files of one kind), both made from a dashboard snapshot.
// The huge list and the kind lists keep the user's own content only: no packages, no transient
// names while that rule is in force, only folders that count as the user's activity. Every list
// holds at most 300 items in its source's order, `total` absent.
//
// Pure functions of their inputs; any thread. The scope configuration is handed in whole (read once
// under its lock by the caller), so one list is judged by one configuration. Nothing fails: a
// missing source gives an empty list.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/FileLists/FileList.h"
#include "Core/Index/IndexScope.h"

#include <functional>

namespace qm {

namespace HealthLists {

inline constexpr int limit = 300;

struct Inputs {
    IndexScope::Configuration configuration;
    qint64 candidateSize = 0;    // the scanner's duplicate candidate size
    qint64 candidateFloor = 0;   // the index snapshot's candidate floor
    std::function<QString(qint64)> format;   // a byte count as text
};

QString rawValue(ListTarget target);
std::optional<ListTarget> targetFromRawValue(QStringView raw);
QString title(ListTarget target, const IntelligenceThresholds& thresholds, const std::function<QString(qint64)>& format);
// `floorText`: the index floor as a size text.
QString note(ListTarget target, const QString& floorText);
// The larger of the candidate size and the floor; a floor of exactly 4 MiB counts as 4,000,000.
qint64 indexFloor(qint64 candidateSize, qint64 candidateFloor);
// Whether an entry is the user's own content (see the type's comment).
bool isUserContent(const QString& path, bool isPackage, const IndexScope::Configuration& configuration);

FilteredFileList list(ListTarget target, const DashboardSnapshot& snapshot, const Inputs& inputs);
FilteredFileList kindList(FileKind kind, const DashboardSnapshot& snapshot, const Inputs& inputs);

} // namespace HealthLists

} // namespace qm
