#pragma once

// For dashboard views: an index of the fixture's own empty folder that does not start scanning by
// itself, so a view shows its cards at once, whatever the machine's home holds; the same index
// publishing a snapshot the fixture made; and a wait on the event loop for a fixture's condition.

#include "ViewRegistry.h"

#include "Core/Dashboard/DashboardPublication.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>

namespace qm::viewshot {

// Runs the event loop until `ready` holds (looked at every 20 ms) or `ms` have passed.
inline void waitFor(const std::function<bool()>& ready, int ms)
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (ready())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
}

// Resets the shared index over `folder` (not scanning, not following the disk) with a dashboard
// build that publishes `snapshot`, and returns once the index has published it.
inline void publishingIndex(const QString& folder, std::shared_ptr<const DashboardSnapshot> snapshot)
{
    AppSettings::shared().setHasCompletedFirstLaunch(true);
    StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = folder + QStringLiteral("/index/storage-index.plist");
    options.home = folder;
    options.environment.buildDashboard = [snapshot](const DashboardBuildInputs&, const CancelToken&) {
        return DashboardPublication::publish(*snapshot);
    };
    StorageIndex::resetShared(options);
    StorageIndex& index = StorageIndex::shared();
    QTimer::singleShot(0, [&index] { index.rebuildDerived(); });
    waitFor([&index] { return index.isLoaded() && index.derived().dashboard != nullptr; }, 15000);
}

inline void quietIndex(Fixture& f)
{
    StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = f.folder + QStringLiteral("/index/storage-index.plist");
    options.home = f.folder;
    StorageIndex::resetShared(options);
}

} // namespace qm::viewshot
