#pragma once

// The index the window benches open their views over: the five-file folders (FiveFileFolders.h)
// under `base`/home, saved to `base`/storage-index.plist and loaded by the shared StorageIndex with
// its dashboard built, neither scanning nor following file events. Returns once the index is loaded
// and its dashboard published, with the counts the benches print. Main thread; header-only (the
// benches that use it link the index service and the dashboard).

#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Index/IndexFile.h"
#include "Core/IndexService/StorageIndex.h"
#include "support/FiveFileFolders.h"

#include <QCoreApplication>
#include <QDir>

namespace qmbench {

struct PublishedIndex {
    qm::StorageIndex& index;
    qint64 files = 0;
    qint64 folders = 0;
};

inline PublishedIndex publishFiveFileFolders(const QString& base, int folders)
{
    const QString home = base + QStringLiteral("/home");
    QDir().mkpath(home);
    const QString store = base + QStringLiteral("/storage-index.plist");
    qint64 files = 0;
    qint64 folderCount = 0;
    {
        const qm::VolumeIdentity volume{QStringLiteral("boot"), QStringLiteral("Disk"), QStringLiteral("/"), true, true};
        const qm::StorageSnapshot snapshot = fiveFileFolders(home, folders, volume);
        files = snapshot.totalFiles();
        folderCount = snapshot.folderCount;
        qm::IndexFile::save(store, snapshot);
    }
    qm::StorageIndex::Options options;
    options.storeFile = store;
    options.home = home;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.environment.buildDashboard = [](const qm::DashboardBuildInputs& inputs, const qm::CancelToken& stop) {
        return qm::DashboardPublication::build(inputs, stop);
    };
    qm::StorageIndex& index = qm::StorageIndex::resetShared(options);
    index.setDashboardOnScreen(true);
    while (!(index.isLoaded() && index.derived().isBuilt))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return {index, files, folderCount};
}

} // namespace qmbench
