/*
 * Joins the storage index to the application's shared services. It fills an environment of
 * callbacks for settings, volumes, history, alerts and the dashboard build, and gives the index a
 * factory that makes this environment. The callbacks for the Trash and last-used dates share one
 * source coordinator, which reports its own changes back to the index. Installing also forwards
 * three kinds of settings change to the index, if there is one at that moment.
 */
#include "App/IndexWiring.h"
#include "Platform/WorkPool.h"

#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Alerts/FileAlerts.h"
#include "Core/Alerts/LowSpaceAlert.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Duplicates/DuplicateCoordinator.h"
#include "Core/Dashboard/IndexReadiness.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingsChanges.h"
#include "Core/Sources/LastUsedStore.h"
#include "Core/Sources/SourceCoordinator.h"
#include "Platform/ProcessMemory.h"

#include <QThreadPool>

#include <memory>
#include <utility>

namespace qm {

IndexEnvironment IndexWiring::environment()
{
    IndexEnvironment env;
    // The settings callbacks look the value up at each call instead of capturing it here, so a
    // setting changed later is seen the next time the index asks.
    env.indexingEnabled = [] { return AppSettings::shared().indexingEnabled(); };
    env.indexExternalVolumes = [] { return AppSettings::shared().indexExternalVolumes(); };
    env.rescanIntervalHours = [] { return AppSettings::shared().rescanIntervalHours(); };
    env.dashboardVolume = [] { return AppSettings::shared().dashboardVolume(); };
    env.setDashboardVolume = [](const QString& id) { AppSettings::shared().setDashboardVolume(id); };

    env.bootVolume = [] { return VolumeReader::boot(); };
    env.mountedVolumes = [] { return VolumeReader::readMounted(); };
    env.readVolumes = [](const QList<VolumeReader::Target>& targets, const IndexEnvironment::Readings& known) {
        return VolumeReader::readInfo(targets, known, StorageScanner::nowReference());
    };

    env.historyClearCount = [] { return HistoryStore::shared().clearCount(); };
    env.historyLastDay = [](const QString& key) -> std::optional<qint64> {
        const QList<StorageDay> rows = HistoryStore::shared().rows(key);
        // No rows must give nullopt, since last() on an empty list is invalid and a day index of 0
        // would read as a real day.
        if (rows.isEmpty())
            return std::nullopt;
        return rows.last().dayIndex;
    };
    env.recordReading = [](const HistoryStore::Reading& reading, qint64 today, Instant now) {
        HistoryStore::shared().record(reading, today, now);
    };
    env.flushHistory = [] { HistoryStore::shared().flush(); };
    env.indexSettled = [](const StorageSnapshot& snapshot, const VolumeIdentity& volume) {
        // The check answers with an optional, and an empty one counts as settled.
        return !IndexReadiness::check(snapshot, volume).has_value();
    };

    // The Trash and last-used inputs of the dashboard live as long as the index that made them.
    std::shared_ptr<SourceCoordinator> sources = SourceCoordinator::makeForIndex(&LastUsedStore::shared());
    sources->setWatchesTrashFolders(true);
    // Captures nothing on purpose: a copy of `sources` held in its own callback would keep the
    // coordinator alive for ever. It goes through the existing index instead, and a change that
    // comes while there is none is dropped.
    sources->onChange = [] {
        if (auto* index = StorageIndex::existing())
            index->dashboardSourcesChanged();
    };
    sources->disks = [] {
        auto* index = StorageIndex::existing();
        return index ? index->volumes() : QList<VolumeIdentity>{};
    };
    // These callbacks copy the shared pointer, and those copies keep the coordinator alive after
    // this function returns. A capture by reference would dangle.
    env.noteEvents = [sources](const QStringList& paths) { sources->noteEvents(paths); };
    env.trashMayHaveChanged = [sources] { sources->noteTrashChanged(); };
    env.dashboardShown = [sources] { sources->refreshTrashIfActive(); };
    env.forgetVolumes = [sources](const QStringList& ids) { sources->forget(ids); };
    env.selectedVolumeChanged = [sources] { sources->noteDiskSelected(); };
    env.gatherDashboardInputs = [sources](DashboardBuildInputs& inputs) {
        inputs.thresholds = AppSettings::shared().thresholds();
        // The caller must have set historyKey before this runs, because both history lookups
        // depend on it.
        inputs.history = HistoryStore::shared().rows(inputs.historyKey);
        inputs.keptEvents = HistoryStore::shared().bulkEvents(inputs.historyKey);
        inputs.trash = sources->trashReadings();
        inputs.lastUsed = sources->lastUsedDates();
        // With no check on record, lastUsedChecked keeps whatever the caller put there.
        if (const auto checked = sources->lastUsedChecked())
            inputs.lastUsedChecked = *checked;
        // The live scan's figures, else the remembered stamp's: the reclaim rows and the freshness.
        inputs.duplicates = DuplicateCoordinator::current();
    };
    env.buildDashboard = [](const DashboardBuildInputs& inputs, const CancelToken& stop) {
        return DashboardPublication::build(inputs, stop);
    };
    // Works from an already built result and fresh inputs, and unlike the full build it takes no
    // cancel token.
    env.refigureDashboard = [](const IndexDerived& built, const DashboardBuildInputs& inputs) {
        return DashboardPublication::refigure(built, inputs);
    };
    env.lowSpaceCheck = [](const VolumeInfo& boot) { LowSpaceAlert::evaluate(boot); };
    // Runs after a build, in order: alerts, history, sources, memory. A result without a dashboard
    // skips only the alerts; the other steps still run.
    env.dashboardPublished = [sources](const IndexDerived& derived, bool prune) {
        // The storage alerts look at every finished dashboard (they keep to the startup volume).
        if (derived.dashboard)
            FileAlerts::evaluate(*derived.dashboard, AlertEnvironment::current().currentTime());
        if (!derived.bulkEvents.isEmpty())
            HistoryStore::shared().recordBulk(derived.bulkEvents, StorageScanner::nowReference());
        // The first argument is true for the startup volume even when it is not marked as mounted;
        // it is false only for another volume that is not mounted.
        sources->dashboardPublished(derived.volume.isBoot || derived.volume.isMounted, derived.lastUsedCandidates, prune);
        // The build's working memory and the dashboard it replaced are free now: hand them back,
        // off the main thread, or the program shows the build's peak all day.
        workPool().start([] { ProcessMemory::returnFreed(); });
    };
    return env;
}

void IndexWiring::install()
{
    // The environment is made when the factory is called, not now, and each call makes a new
    // coordinator.
    StorageIndex::setSharedOptions([] {
        StorageIndex::Options options;
        options.environment = environment();
        return options;
    });
    // The index follows the settings it acts on; a change before the index exists waits for it to
    // read them when it is made.
    static bool subscribed = false;
    // exchange() returns the old value while setting the flag, so the first call goes on and later
    // ones stop here. Without it a second install would connect again and each settings change
    // would reach the index twice.
    if (std::exchange(subscribed, true))
        return;
    SettingsChanges& changes = SettingsChanges::shared();
    QObject::connect(&changes, &SettingsChanges::indexRulesChanged, &changes, [] {
        if (auto* index = StorageIndex::existing())
            index->ruleConfigurationChanged();
    });
    QObject::connect(&changes, &SettingsChanges::indexDerivedInputsChanged, &changes, [] {
        if (auto* index = StorageIndex::existing())
            index->rebuildDerived();
    });
    QObject::connect(&changes, &SettingsChanges::indexedVolumesChanged, &changes, [] {
        if (auto* index = StorageIndex::existing())
            index->refreshRoots();
    });
}

} // namespace qm
