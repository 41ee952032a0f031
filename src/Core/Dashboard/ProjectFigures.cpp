/*
 * Answers the queries for projects, rebuildable output and reclaimable space without reading a
 * record. The build of the reclaimable snapshot only carries two day limits over from the
 * thresholds and leaves the other fields at their defaults. The one selection made here is among
 * folders a summary already holds.
 */
#include "Core/Dashboard/ProjectFigures.h"

namespace qm {

// Projects, rebuildable output, reclaimable rows: their builders are not part of
// this area yet, so they answer their empty values.

QList<DetectedProject> ProjectAnalyzer::detect(const StorageSnapshot&, const FolderNode&)
{
    return {};
}

QList<RebuildableFolder> RebuildableSummary::foldersOf(const QString& projectPath) const
{
    QList<RebuildableFolder> out;
    for (const RebuildableFolder& folder : folders) {
        if (folder.link && *folder.link == projectPath)
            out.append(folder);
    }
    return out;
}

RebuildableSummary RebuildableAnalysis::collect(const QHash<QString, DirectoryAggregate>&, const QString&,
                                                const QList<DetectedProject>&, const QString&)
{
    return RebuildableSummary::empty();
}

ReclaimableSnapshot ReclaimableBuilder::build(const Inputs& inputs)
{
    ReclaimableSnapshot snapshot;
    snapshot.oldDownloadDays = inputs.thresholds.oldDownloadDays;
    snapshot.screenRecordingDays = inputs.thresholds.screenRecordingDays;
    return snapshot;
}

QList<FileEntry> ReclaimableBuilder::emptyFiles(const QHash<QString, DirectoryAggregate>&, int)
{
    return {};
}

const QSet<QString>& ReclaimableBuilder::installerExtensions()
{
    // Created on the first call and shared by later ones, so the returned reference stays valid.
    // Entries are lower case and have no dot.
    static const QSet<QString> set{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                   QStringLiteral("zip")};
    return set;
}

} // namespace qm
