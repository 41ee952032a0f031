/*
 * Carries the duplicate results to the parts that show or remember them. resultsChanged() records
 * the review's live scan as a stamp and then asks the index to rebuild; current() collects the
 * live scan and the stamp for such a build and lets figures() choose between them. The live scan
 * wins over the stamp, and the exclusions come from the settings in both cases.
 */
#include "Core/Duplicates/DuplicateCoordinator.h"

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

namespace qm {

void DuplicateCoordinator::resultsChanged()
{
    // Recorded before the rebuild below, so a build that reads the stamp finds the new one. While
    // a scan runs liveScan() gives nothing, and this leaves the stored stamp as it is.
    if (const std::optional<LiveDuplicateScan> live = DuplicateReview::shared().liveScan(DuplicateScanner::shared()))
        DuplicateScanStampStore::shared().record(DuplicateScanStamp::make(*live));
    // Only an index that exists rebuilds; the coordinator never brings one up.
    if (StorageIndex* index = StorageIndex::existing())
        index->rebuildDerived();
}

DuplicateFigures DuplicateCoordinator::figures(const std::optional<LiveDuplicateScan>& live,
                                               const std::optional<DuplicateScanStamp>& stamp)
{
    DuplicateFigures f;
    const QStringList folders = AppSettings::shared().duplicateExcludedFolders();
    const QStringList extensions = AppSettings::shared().duplicateExcludedExtensions();
    if (live) {
        f.source = DuplicateFigures::Source::live;
        f.reclaimable = live->reclaimable;
        f.groupCount = live->groupCount;
        f.extraFiles = live->extraFiles;
        f.finishedAt = live->finishedAt;
        f.filesAtScan = live->filesAtScan;
        f.candidateFloor = live->floor;
        f.extraCopies = live->extraCopies;
    } else if (stamp) {
        f.source = DuplicateFigures::Source::remembered;
        f.reclaimable = stamp->reclaimable;
        f.groupCount = stamp->groupCount;
        f.extraFiles = stamp->extraFiles;
        f.finishedAt = stamp->finishedAt;
        f.filesAtScan = stamp->filesAtScan;
        f.candidateFloor = stamp->floor;
        for (const ExtraCopy& copy : stamp->extraCopies) {
            // The stamp holds a list, in which a path could occur twice; the first entry counts.
            if (!f.extraCopies.contains(copy.path))
                f.extraCopies.insert(copy.path, copy.bytes);
        }
        f.extraCopiesTruncated = stamp->extraCopiesTruncated;
    } else {
        return DuplicateFigures::none();
    }
    f.excludedFolders = folders;
    f.excludedExtensions = extensions;
    return f;
}

DuplicateFigures DuplicateCoordinator::current()
{
    std::optional<LiveDuplicateScan> live;
    // Both objects must exist already, so reading the figures creates neither; the stamp stands in
    // for them.
    if (DuplicateReview* review = DuplicateReview::existing(); review && DuplicateScanner::existing())
        live = review->liveScan(*DuplicateScanner::existing());
    return figures(live, DuplicateScanStampStore::shared().stamp());
}

} // namespace qm
