#pragma once

// The figures of projects, rebuildable build output and reclaimable space that the dashboard build
// asks their own builders for. Until those builders exist, each call answers its empty value.

#include "Core/Dashboard/FolderNode.h"
#include "Core/Index/IndexRecords.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Sources/InstalledApps.h"
#include "Core/Trash/TrashReader.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

struct DuplicateFigures;
struct DuplicateFreshness;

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
    bool operator==(const DetectedProject&) const = default;
};

namespace ProjectAnalyzer {
QList<DetectedProject> detect(const StorageSnapshot& snapshot, const FolderNode& tree);
} // namespace ProjectAnalyzer

struct RebuildableFolder {
    QString path;
    QString volume;
    QString kind;
    qint64 bytes = 0;
    qint64 files = 0;
    std::optional<QString> link;   // the project the folder belongs to
    bool operator==(const RebuildableFolder&) const = default;
};

struct RebuildableSummary {
    CategoryStat total;
    QList<RebuildableFolder> folders;
    QMap<QString, CategoryStat> byKind;
    QMap<QString, CategoryStat> byProject;
    CategoryStat unlinked;

    static RebuildableSummary empty() { return {}; }
    // The folders linked to the project at `projectPath`.
    QList<RebuildableFolder> foldersOf(const QString& projectPath) const;
    bool operator==(const RebuildableSummary&) const = default;
};

namespace RebuildableAnalysis {
RebuildableSummary collect(const QHash<QString, DirectoryAggregate>& directories, const QString& volume,
                           const QList<DetectedProject>& projectsByDepth, const QString& home);
} // namespace RebuildableAnalysis

struct ReclaimRow {
    QString id;
    CategoryStat stat;
    Confidence confidence = Confidence::exact;
    bool operator==(const ReclaimRow&) const = default;
};

struct ReclaimableSnapshot {
    QList<ReclaimRow> rows;
    CategoryStat total;
    Confidence confidence = Confidence::computed;
    Confidence weakest = Confidence::exact;
    qint64 oldDownloadDays = 30;
    qint64 screenRecordingDays = 14;

    static ReclaimableSnapshot empty() { return {}; }
    bool operator==(const ReclaimableSnapshot&) const = default;
};

namespace ReclaimableBuilder {

struct Inputs {
    QHash<QString, DirectoryAggregate> directories;
    QList<FileEntry> sizable;
    RebuildableSummary rebuildable;
    QStringList emptyFolders;
    const DuplicateFigures* duplicates = nullptr;
    std::optional<TrashReading> trash;
    const InstalledAppsCatalog* apps = nullptr;
    IntelligenceThresholds thresholds;
    bool listsAvailable = false;
    const DuplicateFreshness* freshness = nullptr;
    IndexScope::Configuration configuration = IndexScope::Configuration::stored();
    QStringList downloadsFolders;
    QSet<QString> inaccessible;
    Instant now = 0;
};

ReclaimableSnapshot build(const Inputs& inputs);
QList<FileEntry> emptyFiles(const QHash<QString, DirectoryAggregate>& directories, int limit);
const QSet<QString>& installerExtensions();

} // namespace ReclaimableBuilder

} // namespace qm
