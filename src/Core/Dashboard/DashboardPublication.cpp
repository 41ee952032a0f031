/*
 * Turns a dashboard snapshot into the record the index reads, either from a full build or by
 * redoing some figures on an earlier result. Both routes end in publish(), which copies the
 * index's figures out and then puts the whole snapshot behind a shared const pointer. A stopped
 * build goes through it too, so its record holds a snapshot with isBuilt false rather than a null
 * pointer.
 */
#include "Core/Dashboard/DashboardPublication.h"

#include "Core/Dashboard/DashboardSourceFigures.h"
#include "Core/Dashboard/DashboardTexts.h"
#include "Core/Time/DayIndex.h"

namespace qm::DashboardPublication {

IndexDerived publish(DashboardSnapshot snapshot)
{
    IndexDerived d;
    d.volume = snapshot.volume;
    d.today = snapshot.today;
    d.isBuilt = snapshot.isBuilt;
    d.onDiskTotal = snapshot.onDisk.total;
    for (const Insight& insight : snapshot.insights)
        d.insights.append(insight.text);
    // A new record starts with "versions" in this set, so without the clear a snapshot that has
    // that card would still report it absent.
    d.absentCards.clear();
    for (DashboardCard card : snapshot.absentCards)
        d.absentCards.insert(rawValue(card));
    auto year = snapshot.activity.constFind(DashRange::year);
    if (year != snapshot.activity.cend()) {
        for (const ActivityDay& day : year->days)
            d.yearActivity.append(day);
    }
    for (auto it = snapshot.activityWindows.cbegin(); it != snapshot.activityWindows.cend(); ++it)
        d.activityWindows.insert(int(it.key()), *it);
    d.bulkEvents = snapshot.bulkEvents;
    d.lastUsedCandidates = snapshot.lastUsedCandidates;
    // Must come after the copies above: the move leaves the snapshot's lists unspecified, so
    // nothing may be read from it afterwards.
    d.dashboard = std::make_shared<const DashboardSnapshot>(std::move(snapshot));
    return d;
}

const DashboardSnapshot& snapshotOf(const IndexDerived& derived)
{
    return derived.dashboard ? *derived.dashboard : DashboardSnapshot::empty();
}

IndexDerived build(const DashboardBuildInputs& inputs, const CancelToken& stop)
{
    const CancelCheck stopped = pollOf(stop);
    DashboardSources sources;
    sources.history = inputs.history;
    sources.trash = inputs.trash;
    sources.lastUsed = inputs.lastUsed;
    sources.lastUsedChecked = inputs.lastUsedChecked;
    sources.home = inputs.home;
    sources.duplicates = inputs.duplicates;
    sources.installedApps = InstalledAppsCache::shared().current(DayIndex::dateFromReference(inputs.now));
    if (stopped())
        return publish(DashboardSnapshot::empty());
    std::optional<DashboardSnapshot> snapshot =
        DashboardSnapshot::build(inputs.snapshot, inputs.volume, inputs.thresholds, inputs.volumeInfo, std::nullopt,
                                 inputs.keptEvents, sources, inputs.now, stopped);
    if (!snapshot)
        return publish(DashboardSnapshot::empty());
    return publish(std::move(*snapshot));
}

IndexDerived refigure(const IndexDerived& built, const DashboardBuildInputs& inputs)
{
    // A default record has no pointer and a stopped build's record has an unbuilt snapshot, so
    // both are tested.
    if (!built.dashboard || !built.dashboard->isBuilt)
        return built;
    DashboardSources sources;
    sources.trash = inputs.trash;
    sources.lastUsed = inputs.lastUsed;
    sources.lastUsedChecked = inputs.lastUsedChecked;
    sources.home = inputs.home;
    // Works on a copy, since the shared snapshot is const and others may still hold it.
    DashboardSnapshot snapshot = *built.dashboard;
    DashboardSourceFigures::refigure(snapshot, sources);
    // Only the lists made again have texts of their own; the rest stay shared with the record before.
    DashboardTexts::pack(snapshot);
    return publish(std::move(snapshot));
}

} // namespace qm::DashboardPublication
