#pragma once

// The figures of projects, rebuildable build output and reclaimable space that the dashboard build
// asks their builders for: the project folders of a volume (ProjectAnalyzer), its rebuildable build output
// linked to those projects (RebuildableAnalysis), and, through ReclaimModel.h, the space that could be
// reclaimed. Every builder here is a pure function of its inputs, run on the dashboard build's thread;
// none reports an error: what cannot be read simply adds nothing.

#include "Core/Dashboard/FolderNode.h"
#include "Core/Dashboard/ReclaimModel.h"
#include "Core/Index/IndexRecords.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Sources/InstalledApps.h"
#include "Core/Trash/TrashReader.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <functional>
#include <optional>

namespace qm {

// A folder that holds one piece of work. `kind` is a ProjectKind raw value ("video", "audio",
// "photo", "design", "code").
struct DetectedProject {
    QString path;
    QString name;
    QString kind;
    QStringList signals;
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 subfolders = 0;
    std::optional<qint64> lastActivityDay;
    CategoryStat rebuildable;
    QStringList rebuildableFolders;

    // "active today", "active 3 days ago", "last active 4 Mar", ... for today's day number.
    QString activityLabel(qint64 today) const;
    bool operator==(const DetectedProject&) const = default;
};

namespace ProjectKinds {
inline constexpr std::array<const char*, 5> all = {"video", "audio", "photo", "design", "code"};
// "Video", "Audio", "Photography", "Design", "Development"; empty for any other text.
QString label(const QString& kind);
} // namespace ProjectKinds

namespace ProjectAnalyzer {
struct ExtensionSignals {
    std::optional<QString> video;
    std::optional<QString> audio;
    std::optional<QString> photo;
    qint64 raw = 0;
    qint64 design = 0;
    bool any() const { return video || audio || photo || raw != 0 || design != 0; }
};
// What detection reads of the folder records, gathered record by record: by a pass of its own
// (`read`), or by a pass over the records that reads them anyway (the dashboard's tallies), so that
// the walk over the folder tree looks up no record but the few that can make or stop a project.
struct Evidence {
    QHash<QString, ExtensionSignals> signals;
    // Records of build output, with a repository or with project markers.
    QHash<QString, const DirectoryAggregate*> marked;

    void add(const QString& path, const DirectoryAggregate& record);
    static Evidence read(const DirectoryRecords& directories);
};
// Projects of the snapshot, largest first (equal sizes in the order found). `home` names the folders
// that are never projects (the home folder, its XDG folders, its caches). `evidence`, when given, was
// gathered from the snapshot's records, which must outlive the call.
QList<DetectedProject> detect(const StorageSnapshot& snapshot, const FolderNode& tree, const QString& home,
                              const Evidence* evidence = nullptr);
QList<DetectedProject> detect(const StorageSnapshot& snapshot, const FolderNode& tree);
QHash<QString, ExtensionSignals> readSignals(const StorageSnapshot& snapshot);
// The innermost project at or above `path` in a list that runs longest path first; none outside all.
const DetectedProject* containing(const QString& path, const QList<DetectedProject>& projectsByDepth);
// The latest day a file changed below `node`, build output left out.
std::optional<qint64> lastActivity(const FolderNode& node, const StorageSnapshot& snapshot);
} // namespace ProjectAnalyzer

namespace RebuildableKinds {
QString rawValue(RebuildableKind kind);
std::optional<RebuildableKind> fromRawValue(const QString& raw);
QString label(RebuildableKind kind);
// The kind a build-output folder is, by its path (names compared exactly, case included).
RebuildableKind classify(const QString& path, const QString& home);
} // namespace RebuildableKinds

struct ProjectLink {
    enum class How { workspacePath, enclosingProject, folderName };
    QString project;
    How how = How::enclosingProject;
    bool operator==(const ProjectLink&) const = default;
};

struct RebuildableFolder {
    QString path;
    QString volume;
    RebuildableKind kind = RebuildableKind::other;
    qint64 bytes = 0;
    qint64 files = 0;
    std::optional<ProjectLink> link;
    bool operator==(const RebuildableFolder&) const = default;
};

struct RebuildableSummary {
    CategoryStat total;
    QList<RebuildableFolder> folders;   // largest first, equal sizes by path
    QMap<RebuildableKind, CategoryStat> byKind;
    QMap<QString, CategoryStat> byProject;
    CategoryStat unlinked;

    static RebuildableSummary empty() { return {}; }
    // The folders linked to the project at `projectPath`.
    QList<RebuildableFolder> foldersOf(const QString& projectPath) const;
    bool operator==(const RebuildableSummary&) const = default;
};

namespace RebuildableAnalysis {
RebuildableSummary collect(const DirectoryRecords& directories, const QString& volume,
                           const QList<DetectedProject>& projectsByDepth, const QString& home);
// The project a build-output folder belongs to; `workspace` is the folder its record names.
std::optional<ProjectLink> link(const QString& path, const std::optional<QString>& workspace,
                                const QList<DetectedProject>& projectsByDepth);
} // namespace RebuildableAnalysis

struct DuplicateFigures;
struct DuplicateFreshness;

// The seven rows of space that could be freed, from the figures of one dashboard build. Runs on the
// build's thread; `isCancelled` (when given) is polled per duplicate copy and every 1,024 folder
// records, and a cancelled build gets the rows gathered so far (the dashboard build discards them).
namespace ReclaimableBuilder {

struct Inputs {
    DirectoryRecords directories;
    QList<FileEntry> sizable;
    RebuildableSummary rebuildable;
    QList<FolderNode> emptyFolders;
    const DuplicateFigures* duplicates = nullptr;   // nullptr reads as no scan
    std::optional<TrashReading> trash;
    const InstalledAppsCatalog* apps = nullptr;
    IntelligenceThresholds thresholds;
    bool listsAvailable = false;
    const DuplicateFreshness* freshness = nullptr;
    IndexScope::Configuration configuration = IndexScope::Configuration::stored();
    QStringList downloadsFolders;
    QSet<QString> inaccessible;
    Instant now = 0;
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::function<bool()> isCancelled;
};

inline constexpr qsizetype itemLimit = 500;

ReclaimableSnapshot build(const Inputs& inputs);
// The Trash row of a volume's reading (none: not measured).
ReclaimRow trashRow(const std::optional<TrashReading>& trash);
// The total and the weakest confidence of the measured rows.
void total(ReclaimableSnapshot& snapshot);
// The newest `limit` zero-byte files of the records, newest modification first.
QList<FileEntry> emptyFiles(const DirectoryRecords& directories, int limit);
const QSet<QString>& installerExtensions();
// Largest first, equal sizes by path (when `sorted`), then at most 500.
QList<ReclaimItem> capped(QList<ReclaimItem> items, bool sorted);
// The nearest member of `set` that encloses `path` (never `path` itself).
std::optional<QString> root(const QString& path, const QSet<QString>& set);

} // namespace ReclaimableBuilder

} // namespace qm
