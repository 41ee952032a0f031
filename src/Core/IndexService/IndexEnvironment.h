#pragma once

// The index's calls into the settings, the volumes, the history, the dashboard sources and the
// dashboard build, as replaceable functions: the application wires them to the shared services
// (src/App/IndexWiring), tests give their own. An empty function stands for "not available" and is
// never called.

#include "Core/History/HistoryStore.h"
#include "Core/Index/VolumeReader.h"
#include "Core/Dashboard/DashboardHandOff.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

struct IndexEnvironment {
    using Readings = QHash<QString, VolumeReader::Reading>;

    // Settings.
    std::function<bool()> indexingEnabled;
    std::function<bool()> indexExternalVolumes;
    std::function<int()> rescanIntervalHours;
    std::function<QString()> dashboardVolume;
    std::function<void(const QString&)> setDashboardVolume;

    // Volumes. The boot volume is read once at creation; the other two run off the main thread.
    std::function<VolumeIdentity()> bootVolume;
    std::function<QList<VolumeReader::Mounted>()> mountedVolumes;
    std::function<Readings(const QList<VolumeReader::Target>&, const Readings& known)> readVolumes;

    // History.
    std::function<qint64()> historyClearCount;
    std::function<std::optional<qint64>(const QString& key)> historyLastDay;   // day of the newest row
    std::function<void(const HistoryStore::Reading&, qint64 today, Instant now)> recordReading;
    std::function<void()> flushHistory;
    // Whether the index is settled enough to read a volume's figures.
    std::function<bool(const StorageSnapshot&, const VolumeIdentity&)> indexSettled;
    std::function<void(const VolumeInfo& boot)> lowSpaceCheck;

    // Dashboard sources (the Trash and last-used inputs).
    std::function<void(const QStringList& paths)> noteEvents;
    std::function<void()> trashMayHaveChanged;
    std::function<void()> dashboardShown;
    std::function<void(const QStringList& volumeIds)> forgetVolumes;
    std::function<void()> selectedVolumeChanged;

    // Dashboard: the build (off the main thread) and what follows a published build.
    DashboardBuild buildDashboard;
    // The published record made again for new Trash readings and last-used dates alone (off the
    // main thread); without it such a change costs a whole build.
    std::function<IndexDerived(const IndexDerived& built, const DashboardBuildInputs& inputs)> refigureDashboard;
    // Fills the inputs that live in other services (main thread, just before a build starts).
    std::function<void(DashboardBuildInputs&)> gatherDashboardInputs;
    // `prune`: the build is the newest of a finished index of the current layout, so the last-used
    // records of paths it no longer names may go.
    std::function<void(const IndexDerived&, bool prune)> dashboardPublished;
};

} // namespace qm
