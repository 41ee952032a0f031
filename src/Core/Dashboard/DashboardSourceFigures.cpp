/*
 * Writes the figures that depend on Trash readings and last-used dates into a snapshot, then
 * derives the insights from them. `refigure` fixes the order: `applyTrash`, `applyLastUse`, then
 * `insightFigures`, which reads the `s.trash.reading` and `s.notOpenedInYear` that the first two
 * wrote. The functions keep no state of their own; what one hands to the next lies in the
 * snapshot.
 */
#include "Core/Dashboard/DashboardSourceFigures.h"

#include "Core/Dashboard/DashboardBuilder.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Time/DayIndex.h"

#include <QTimeZone>

#include <algorithm>

#include <unistd.h>

namespace qm::DashboardSourceFigures {

std::optional<TrashReading> shownTrash(const VolumeIdentity& volume, const std::optional<TrashReading>& own,
                                       const QString& home, Instant now)
{
    if (own || volume.isMounted)
        return own;
    TrashReading reading;
    reading.volume = volume.id;
    reading.path = TrashReader::trashPath(volume, home + QStringLiteral("/.local/share"), uint(getuid()));
    reading.state = TrashReading::State::unavailable;
    reading.readAt = DayIndex::dateFromReference(now);
    return reading;
}

HealthPlate trashPlate(const std::optional<TrashReading>& own)
{
    HealthPlate plate{HealthReading::trash, own ? own->stat : std::nullopt, Confidence::exact, false, false};
    if (own) {
        // Both flags come from the one `state`, so a reading is never denied and partial at once.
        plate.needsPermission = own->state == TrashReading::State::denied;
        plate.isPartial = own->state == TrashReading::State::partial;
    }
    return plate;
}

void applyTrash(DashboardSnapshot& s, const VolumeIdentity& volume, const QHash<QString, TrashReading>& readings,
                const QString& home, Instant now)
{
    const auto found = readings.constFind(volume.id);
    const std::optional<TrashReading> own =
        found != readings.cend() ? std::optional<TrashReading>(*found) : std::nullopt;
    // The plates go back to the order they are made in, the Trash's is replaced, and they are
    // ordered again: as a build orders them.
    QList<HealthPlate> plates = s.health.plates;
    std::stable_sort(plates.begin(), plates.end(),
                     [](const HealthPlate& a, const HealthPlate& b) { return int(a.reading) < int(b.reading); });
    for (HealthPlate& plate : plates) {
        // Only a plate that is already there is replaced: a snapshot without a Trash plate gains
        // none.
        if (plate.reading == HealthReading::trash)
            plate = trashPlate(own);
    }
    s.health.plates = FileHealth::ordered(plates);
    // The health part takes the volume's own reading only, while the card below may show the
    // unavailable one.
    s.health.trash = own ? own->stat : std::nullopt;
    s.trash.reading = shownTrash(volume, own, home, now);
    s.trashByVolume = readings;
    bool hasRow = false;
    for (ReclaimRow& row : s.reclaimable.rows) {
        if (row.category == ReclaimCategory::trash) {
            // Made from `s.trash.reading`, so the card must be set before this loop. The old row's
            // share is still in the total until `total` runs again below.
            row = ReclaimableBuilder::trashRow(s.trash.reading);
            hasRow = true;
        }
    }
    if (hasRow)
        ReclaimableBuilder::total(s.reclaimable);
}

void applyLastUse(DashboardSnapshot& s, const QHash<QString, Instant>& lastUsed, std::optional<qint64> checked,
                  const IntelligenceThresholds& thresholds, Instant now, const QTimeZone& zone)
{
    // Starts from empty so that dates of an earlier run don't linger. Dates in `lastUsed` for
    // paths that are no candidates are left out.
    s.lastUsed.clear();
    for (const FileEntry& e : std::as_const(s.lastUsedCandidateFiles)) {
        const auto date = lastUsed.constFind(e.path);
        if (date != lastUsed.cend())
            s.lastUsed.insert(e.path, *date);
    }
    // Without a `checked` count, the dates just kept stand in for it, so this must follow the
    // loop: 3 dates among 10 candidates give 3 of 10.
    s.lastUsedCoverage = {checked.value_or(s.lastUsed.size()), s.lastUsedCandidates.size(), thresholds.lastUsedMinimumBytes};
    s.largestFilesFigure.setLastOpened(s.lastUsed, now);
    s.notOpenedInYear.reset();
    s.notOpenedInYearList.clear();
    // With no dates at all the figure stays nullopt; with dates but none old enough it becomes an
    // empty stat.
    if (s.lastUsed.isEmpty())
        return;
    // A calendar year in `zone`, not a fixed number of days: 29 February goes back to 28 February.
    const QDateTime yearAgoDate = DayIndex::dateFromReference(now).toTimeZone(zone).addYears(-1);
    const Instant yearAgo = yearAgoDate.isValid() ? DayIndex::referenceSeconds(yearAgoDate) : distantPast;
    CategoryStat stat;
    for (const FileEntry& e : std::as_const(s.lastUsedCandidateFiles)) {
        const auto date = s.lastUsed.constFind(e.path);
        // A candidate without a date is unknown rather than unopened, so it isn't counted. Neither
        // is one last used exactly a year ago.
        if (date == s.lastUsed.cend() || !(*date < yearAgo))
            continue;
        stat.add(1, e.bytes);
        // The list stops at the limit but the stat above has counted the file already, so the stat
        // can exceed the list.
        if (s.notOpenedInYearList.size() < DashboardBuilder::listLimit)
            s.notOpenedInYearList.append(e);
    }
    s.notOpenedInYear = stat;
}

InsightFigures insightFigures(const DashboardSnapshot& s, const VolumeIdentity& volume,
                              const IntelligenceThresholds& thresholds, const QList<FileEntry>& huge,
                              bool installersGuessed, qint64 zeroByte, const QString& home)
{
    InsightFigures f;
    f.rebuildable = s.rebuildable;
    f.rebuildableFolders = s.rebuildableSummary.folders.size();
    f.trash = s.trash.reading ? s.trash.reading->stat : std::nullopt;
    f.trashIsPartial = s.trash.reading && s.trash.reading->state == TrashReading::State::partial;
    f.volumeName = volume.name;
    f.oldDownloads = s.rawReadings.oldDownloads.stat;
    f.installers = s.rawReadings.installers.stat;
    f.installersGuessed = installersGuessed;
    f.screenRecordings = s.rawReadings.screenRecordings.stat;
    f.stale = s.stale;
    f.notOpened = s.notOpenedInYear;
    f.huge = s.huge;
    // Takes the first names as they come, so `huge` must be sorted by the caller; a list of two
    // gives two names.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, huge.size()); ++i)
        f.hugeNames.append(huge[i].name());
    f.conversions = s.conversions;
    f.versionFamilies = s.versionFamilies.size();
    f.versionFamiliesCouldFree = s.versionFamiliesCouldFree;
    f.versionsPresent = f.versionFamilies >= thresholds.versionFamiliesMinimum;
    auto month = s.growingFastest.constFind(DashRange::month);
    // The test for emptiness guards `constFirst`, which needs at least one entry.
    if (month != s.growingFastest.cend() && !month->entries.isEmpty()) {
        const GrowingFastestEntry& e = month->entries.constFirst();
        f.growingFastest = InsightFigures::GrowingFastest{e.name, e.path, e.bytes, 30};
    }
    const auto monthActivity = s.activity.constFind(DashRange::month);
    if (monthActivity != s.activity.cend() && !monthActivity->bulkEvents.isEmpty())
        f.bulkEvent = monthActivity->bulkEvents.constFirst();
    f.zeroByte = zeroByte;
    f.emptyFolders = s.emptyFolders.size();
    f.home = home;
    return f;
}

void refigure(DashboardSnapshot& s, const DashboardSources& sources)
{
    if (!s.isBuilt)
        return;
    // `s.volume` and `s.thresholds` are passed by reference out of the snapshot being changed,
    // which holds only as long as neither function writes to them.
    applyTrash(s, s.volume, sources.trash, sources.home, s.builtAt);
    applyLastUse(s, sources.lastUsed, sources.lastUsedChecked, s.thresholds, s.builtAt, QTimeZone::systemTimeZone());
    // The installers plate says whether their count was a guess; the huge list starts with the largest.
    const bool installersGuessed = std::any_of(s.health.plates.cbegin(), s.health.plates.cend(), [](const HealthPlate& p) {
        // Still readable after `applyTrash`, which puts new content only into the Trash plate.
        return p.reading == HealthReading::installers && p.confidence == Confidence::guessed;
    });
    const InsightFigures figures =
        insightFigures(s, s.volume, s.thresholds, s.hugeList, installersGuessed, s.health.emptyFiles, sources.home);
    s.insights = InsightBuilder::build(figures, s.thresholds, [](qint64 bytes) { return ByteFormat::string(bytes); });
}

} // namespace qm::DashboardSourceFigures
