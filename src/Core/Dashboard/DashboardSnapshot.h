#pragma once

// Everything the dashboard shows for one volume, built in one piece off the main thread and never
// changed afterwards.

#include "Core/Dashboard/ConversionEstimate.h"
#include "Core/Dashboard/DashboardScope.h"
#include "Core/Dashboard/DuplicateFigures.h"
#include "Core/Dashboard/FolderNode.h"
#include "Core/Dashboard/HealthFigures.h"
#include "Core/Dashboard/IndexReadiness.h"
#include "Core/Dashboard/Insights.h"
#include "Core/Dashboard/LargestFiles.h"
#include "Core/Dashboard/ProjectFigures.h"
#include "Core/Dashboard/RecentGrouping.h"
#include "Core/Dashboard/TreemapBuilder.h"
#include "Core/History/ActivityFigures.h"
#include "Core/History/BulkEvent.h"
#include "Core/History/GrowingFastestBuilder.h"
#include "Core/History/GrowthAnalysis.h"
#include "Core/History/StorageCurve.h"
#include "Core/History/StorageDay.h"
#include "Core/Index/VolumeReader.h"
#include "Core/Dashboard/DashboardHandOff.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Settings/SettingEnums.h"
#include "Core/Sources/HealthReadings.h"
#include "Core/Sources/InstalledApps.h"
#include "Core/Sources/LastUsedSource.h"
#include "Core/Time/AgeEdges.h"
#include "Core/Trash/TrashReader.h"
#include "Models/FileKind.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct CategoryFigure {
    FileKind kind = FileKind::other;
    CategoryStat stat;
    double share = 0;
    bool operator==(const CategoryFigure&) const = default;
};

struct FormatFigure {
    QString ext;   // upper case, no dot
    CategoryStat stat;
    std::optional<ConversionEstimate::Rule> conversion;
    bool operator==(const FormatFigure&) const = default;
};

struct AgeFigure {
    AgeBucket bucket = AgeBucket::today;
    CategoryStat stat;
    double share = 0;
    bool isLargest = false;
    bool operator==(const AgeFigure&) const = default;
};

// One day of file activity: the record the index hands on is the dashboard's own.
using ActivityDay = ActivityDayFigure;

struct PeakDay {
    qint64 day = 0;
    qint64 count = 0;
    bool operator==(const PeakDay&) const = default;
};

struct RangeActivity {
    QList<ActivityDay> days;
    qint64 filesTouched = 0;
    qint64 created = 0;
    qint64 modified = 0;
    qint64 bytes = 0;
    std::optional<PeakDay> peak;
    QList<BulkEvent> bulkEvents;
    QMap<qint64, qint64> createdByDay;
    QMap<qint64, qint64> bulkByDay;
    bool operator==(const RangeActivity&) const = default;
};

struct KindHistory {
    QList<KindPoint> points;
    QMap<DashRange, qint64> pointsInRange;
    std::optional<KindChange> change30;
    bool operator==(const KindHistory&) const = default;
};

struct TrashFigure {
    std::optional<TrashReading> reading;
    bool operator==(const TrashFigure&) const = default;
};

struct LastUsedCoverage {
    qint64 checked = 0;
    qint64 candidates = 0;
    qint64 minimumBytes = 100'000'000;
    bool operator==(const LastUsedCoverage&) const = default;
};

// The inputs of a build that do not come from the index.
struct DashboardSources {
    QList<StorageDay> history;
    QHash<QString, TrashReading> trash;      // volume identifier -> reading
    QHash<QString, Instant> lastUsed;        // path -> last-used date
    std::optional<qint64> lastUsedChecked;
    QString home;
    DuplicateFigures duplicates;
    std::optional<InstalledAppsCatalog> installedApps;
};

// Thresholds-derived day count of the stale figures: follows the age-bucket edges (1, 2, 5 years).
qint64 staleAfterDays(const IntelligenceThresholds& thresholds);

struct DashboardSnapshot {
    VolumeIdentity volume{QString(), QString(), QStringLiteral("/"), true, true};
    Instant builtAt = distantPast;
    qint64 today = 0;
    IntelligenceThresholds thresholds;
    bool isBuilt = false;
    CategoryStat indexed;
    CategoryStat userContent;
    CategoryStat excluded;
    qint64 folderCount = 0;
    VolumeInfo onDisk;   // the empty snapshot names the boot disk as the volume reader does
    CategoryStat rebuildable;
    RebuildableSummary rebuildableSummary;
    TrashFigure trash;
    QHash<QString, TrashReading> trashByVolume;
    QList<CategoryFigure> categories;
    QMap<FileKind, QList<FormatFigure>> formats;
    QList<AgeFigure> ageBuckets = emptyAgeBuckets();
    AgeEdges ageEdges;
    bool ageKnown = false;
    CategoryStat stale;
    QMap<DashRange, RangeActivity> activity;
    QMap<qint64, CategoryStat> activityWindows;
    HourlyFigure hourly;
    QList<FileEntry> recent;
    QMap<qint64, QList<FileEntry>> changedBySize;
    QMap<qint64, QList<RecentGroup>> recentGroups;
    QList<BulkEvent> bulkEvents;
    std::optional<IndexReadiness::Unsettled> unsettled;
    QList<FileEntry> largestFiles;
    LargestFilesFigure largestFilesFigure;
    // Largest first, kept as places in the records' lists (8 bytes a file): on a large home it holds
    // over a hundred thousand files for as long as the dashboard is shown.
    FileSelection sizableByBytes;
    QMap<qint64, ConcentrationFigure> concentration;
    CategoryStat huge;
    QList<FileEntry> staleList;
    QList<FileEntry> hugeList;
    qint64 duplicateFloor = 4'000'000;
    // The volume's folder tree down to its first level (those folders' own children are not kept): the
    // whole tree is the build's working memory, and the treemap keeps what its views walk.
    FolderNode folderTop;
    TreemapData treemap;
    QMap<DashRange, GrowingFastestFigure> growingFastest;
    QList<FolderNode> emptyFolders;
    QList<DetectedProject> projects;
    QList<DetectedProject> projectsByActivity;
    QList<DetectedProject> projectsByDepth;
    QSet<QString> projectNamesRepeated;
    QList<VersionFamily> versionFamilies;
    qint64 versionFamiliesCouldFree = 0;
    QSet<DashboardCard> absentCards{DashboardCard::versions};
    FileHealth health;
    RawReadings rawReadings;
    QList<ConversionEstimate::Figure> conversions;
    qint64 conversionTotalSaving = 0;
    QList<Insight> insights;
    QMap<FileKind, KindHistory> kindHistory;
    QMap<DashRange, GrowthSources> growthSources;
    QHash<QString, Instant> lastUsed;
    QList<LastUsedCandidate> lastUsedCandidates;
    // The candidates' files, in the same order: new last-used dates are figured from them alone.
    QList<FileEntry> lastUsedCandidateFiles;
    LastUsedCoverage lastUsedCoverage;
    std::optional<CategoryStat> notOpenedInYear;
    QList<FileEntry> notOpenedInYearList;
    ReclaimableSnapshot reclaimable;
    QList<FileEntry> emptyFileList;
    DuplicateFreshness duplicateFreshness;

    static const DashboardSnapshot& empty();
    static QList<AgeFigure> emptyAgeBuckets();

    using CancelCheck = std::function<bool()>;
    // The snapshot of `volume`, or nothing when `isCancelled` answered true at one of the build's
    // checks. `now` is seconds since 2001-01-01 UTC; days are counted in the system's time zone.
    // Parts of the build run on helper threads, but `isCancelled` is only ever called on the thread
    // that called build(), and no more once it answered true.
    static std::optional<DashboardSnapshot> build(const StorageSnapshot& from, const VolumeIdentity& volume,
                                                  const IntelligenceThresholds& thresholds,
                                                  const VolumeInfo& volumeInfo, const std::optional<Growth>& growthWeek,
                                                  const QList<BulkEvent>& keptEvents, const DashboardSources& sources,
                                                  Instant now, const CancelCheck& isCancelled = {});
};

size_t qHash(DashboardCard card, size_t seed = 0);

} // namespace qm
