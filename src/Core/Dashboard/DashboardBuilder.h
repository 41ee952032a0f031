#pragma once

// Builds one DashboardSnapshot: restricts the index to the volume, makes one pass over its folder
// records, then makes every figure in a fixed order, one stage function each (build() reads as the
// list; the figure stages from the recent files to the reclaimable space are in DashboardBuilderFigures.cpp).
// The folder table (bursts, growing-fastest figures) and the folder tree (treemap) need nothing
// of the directory pass, so two helper lanes build them meanwhile and the stages await them.
//
// One builder builds once, on the thread that calls build(). The caller's cancellation check is only
// ever called on that thread (helpers' polls are relayed to it through the CancelRelay); once it
// answers true the build ends with nothing. A helper that fails rethrows its exception here.

#include "Core/Dashboard/CancelRelay.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Dashboard/DirectoryTallies.h"

#include <QTimeZone>

#include <array>
#include <optional>

namespace qm {

class DashboardBuilder {
public:
    DashboardBuilder(const StorageSnapshot& from, const VolumeIdentity& volume, const IntelligenceThresholds& thresholds,
                     const VolumeInfo& volumeInfo, const QList<BulkEvent>& keptEvents, const DashboardSources& sources,
                     Instant now, const DashboardSnapshot::CancelCheck& isCancelled);
    DashboardBuilder(const DashboardBuilder&) = delete;
    DashboardBuilder& operator=(const DashboardBuilder&) = delete;

    // The snapshot, or nothing when the build was cancelled.
    std::optional<DashboardSnapshot> build();

    // Whether `path` is `folder` or lies below it.
    static bool coversPath(const QString& folder, const QString& path);

    // How many files each of the snapshot's lists holds at most (stale, huge, empty, not opened).
    static constexpr int listLimit = 300;

private:
    static constexpr int checkEvery = 512;
    static constexpr int recentLimit = 400;
    static constexpr int candidateLimit = 5000;
    static constexpr double recentSpan = 2'592'000;
    static constexpr double groupSpan = 300;
    static constexpr std::array<qint64, 3> windows{1, 7, 30};
    static constexpr std::array<DashRange, 4> ranges{DashRange::week, DashRange::month, DashRange::quarter,
                                                     DashRange::year};
    static constexpr std::array<FileKind::Value, 7> fileKinds{FileKind::audio,    FileKind::video,   FileKind::image,
                                                              FileKind::document, FileKind::archive, FileKind::code,
                                                              FileKind::other};

    // Which folders the treemap starts from.
    struct TreemapRoots {
        QString primary;
        QStringList others;
    };
    // What a burst may still claim of the day, hour and weekend counts while bursts are attributed.
    struct Shares {
        qint64 day = 0;
        qint64 hour = 0;
        qint64 weekend = 0;
    };

    // The stages, in build order. Those that return bool answer false when the build was cancelled.
    void restrictToVolume();
    void startHelperLanes();
    bool tallyDirectories();
    void takeBursts();
    bool attributeBursts();
    void makeActivity();
    void makeRecentFiles();
    void makeCategoriesFormatsAndAges();
    void makeLargeFiles();
    void makeEmptyFolders();
    void makeProjects();
    void makeHealth();
    void makeConversions();
    void orderProjects();
    void makeKindHistory();
    void makeTrash();
    void makeLastUse();
    void makeDuplicateFreshness();
    void makeReclaimable();
    void takeTreemap();
    void takeGrowingFastest();
    void makeInsights();
    void finish();

    // Parts of the stages.
    std::optional<QList<Shares>> burstShares();
    QList<ActivityDay> rangeDays(qint64 n) const;
    void makeHourly();
    void makeAgeBuckets();
    TreemapRoots treemapRoots() const;
    bool cancelled() { return m_relay.check(); }
    const DirectoryRecords& directories() const { return m_restricted.directories; }

    // Inputs.
    const StorageSnapshot& m_from;
    const VolumeIdentity& m_volume;
    const IntelligenceThresholds& m_thresholds;
    const VolumeInfo& m_volumeInfo;
    const QList<BulkEvent>& m_keptEvents;
    const DashboardSources& m_sources;
    const Instant m_now;
    CancelRelay m_relay;
    const QTimeZone m_zone;
    const qint64 m_today;
    const QString m_key;   // the history's key of the volume

    // The snapshot being built, and what stages hand on to later ones.
    DashboardSnapshot m_s;
    StorageSnapshot m_restricted;
    TreemapRoots m_roots;
    QList<BulkEvent> m_keptOfVolume;
    DirectoryTallies m_t;
    ProjectAnalyzer::Evidence m_projectEvidence;   // gathered by the directory pass
    QHash<qint64, qint64> m_burstsPerDay;
    QList<bool> m_attributed;
    IndexScope::Configuration m_configuration;
    QList<FileEntry> m_hugeFiles;
    // The sizable files largest first, as the build reads them; the snapshot keeps them compact.
    QList<FileEntry> m_sizableRanked;
    QList<FileEntry> m_userFiles;
    const InstalledAppsCatalog* m_apps = nullptr;
    bool m_installersGuessed = false;
    std::optional<TrashReading> m_sourceTrash;

    // Results of the helper lanes.
    CancelRelay::Result<QList<BulkEvent>> m_bursts;
    CancelRelay::Result<QMap<DashRange, GrowingFastestFigure>> m_fastest;
    CancelRelay::Result<FolderNode> m_tree;
    // The whole folder tree, for the stages that walk it; the snapshot keeps its top only.
    FolderNode m_folderTree;
    CancelRelay::Result<TreemapData> m_treemap;
    // Declared last: leaving early ends the lanes before anything they read goes.
    std::optional<BuildLane> m_tableLane;
    std::optional<BuildLane> m_treeLane;
};

} // namespace qm
