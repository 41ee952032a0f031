#pragma once

// The contract between the storage index and the dashboard: what the index hands to a build, the
// record it reads back, and the build's signature. Both areas include this header; the index reads
// only the figures of the record and hands the snapshot inside on to the views untouched. Plain
// values, copied across threads.

#include "Core/Dashboard/DuplicateFigures.h"
#include "Core/History/BulkEvent.h"
#include "Core/History/StorageDay.h"
#include "Core/Index/IndexRecords.h"
#include "Core/Index/VolumeReader.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Sources/LastUsedSource.h"
#include "Core/Trash/TrashReader.h"
#include "Platform/CancelToken.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

struct DashboardSnapshot;

struct ActivityDayFigure {
    qint64 day = 0;
    qint64 count = 0;
    qint64 bytes = 0;
    bool operator==(const ActivityDayFigure&) const = default;
};

// The published dashboard: the figures the index reads, and the snapshot for the views.
struct IndexDerived {
    VolumeIdentity volume;
    qint64 today = 0;
    bool isBuilt = false;
    qint64 onDiskTotal = 0;                           // total capacity of the reading the build used
    QStringList insights;                             // the insight sentences
    QSet<QString> absentCards{QStringLiteral("versions")};
    QList<ActivityDayFigure> yearActivity;            // one entry per day of the year range
    QHash<int, CategoryStat> activityWindows;         // days -> files touched and their bytes
    std::shared_ptr<const DashboardSnapshot> dashboard;   // the snapshot itself; none before a build
    QList<BulkEvent> bulkEvents;                      // for the history store to keep
    QList<LastUsedCandidate> lastUsedCandidates;      // for the source coordinator to look up

    static IndexDerived empty() { return {}; }
};

// The copies a build works on; it never reads live models.
struct DashboardBuildInputs {
    StorageSnapshot snapshot;
    VolumeIdentity volume;
    QString historyKey;
    qint64 today = 0;
    Instant now = 0;
    QString home;
    // Gathered on the main thread just before the build starts.
    IntelligenceThresholds thresholds;
    VolumeInfo volumeInfo;
    QList<StorageDay> history;                        // the history rows of `historyKey`
    QList<BulkEvent> keptEvents;                      // the kept bursts of `historyKey`
    QHash<QString, TrashReading> trash;               // volume identifier -> reading
    QHash<QString, Instant> lastUsed;                 // path -> last-used date
    std::optional<qint64> lastUsedChecked;
    DuplicateFigures duplicates;                      // the live scan's, else the remembered stamp's
};

// Runs off the main thread; checks `stop` between its stages and then gives the empty result.
using DashboardBuild = std::function<IndexDerived(const DashboardBuildInputs& inputs, const CancelToken& stop)>;

} // namespace qm
