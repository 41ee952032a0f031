#pragma once

// The figures a dashboard draws from its two outside sources, the Trash readings and the last-used
// dates of large files: the Trash card, plate and reclaim row, the last-used dates, the largest
// files' "not opened" tags, the files not opened in a year, and the insights that read them. The
// full build makes them with the rest; when only those sources changed, `refigure` makes them again
// on a built snapshot without reading a folder record, to the same values a full build would give.
//
// Plain functions on values; any thread. Nothing fails: a snapshot that was never built stays as it is.

#include "Core/Dashboard/DashboardSnapshot.h"

#include <QTimeZone>

namespace qm::DashboardSourceFigures {

// The Trash reading the dashboard shows for `volume`: its own, or for an unmounted volume without
// one, an unavailable reading.
std::optional<TrashReading> shownTrash(const VolumeIdentity& volume, const std::optional<TrashReading>& own,
                                       const QString& home, Instant now);
// The health plate of the volume's own Trash reading.
HealthPlate trashPlate(const std::optional<TrashReading>& own);

// The Trash figures of `s` (built for `volume` at `now`) from `readings`: the card, the readings by
// volume, the plate among the others, the reclaim row and the reclaim total.
void applyTrash(DashboardSnapshot& s, const VolumeIdentity& volume, const QHash<QString, TrashReading>& readings,
                const QString& home, Instant now);
// The last-used figures of `s` from `lastUsed` for its candidate files: the dates it keeps, the
// coverage, the largest files' dates and tags, the files not opened in a year (a year back from `now`
// in `zone`, the build's time zone).
void applyLastUse(DashboardSnapshot& s, const QHash<QString, Instant>& lastUsed, std::optional<qint64> checked,
                  const IntelligenceThresholds& thresholds, Instant now, const QTimeZone& zone);
// The insight figures of a snapshot whose other figures are made; `huge` is the huge files largest
// first, `zeroByte` the count of empty files.
InsightFigures insightFigures(const DashboardSnapshot& s, const VolumeIdentity& volume,
                              const IntelligenceThresholds& thresholds, const QList<FileEntry>& huge,
                              bool installersGuessed, qint64 zeroByte, const QString& home);

// A built snapshot's Trash, last-use and insight figures made again from `sources` (their Trash,
// last-used dates and home), as of the snapshot's own build time.
void refigure(DashboardSnapshot& s, const DashboardSources& sources);

} // namespace qm::DashboardSourceFigures
