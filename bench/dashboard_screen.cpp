// The dashboard screen's own work over a large index: reading the stored layout and packing the
// sixteen tiles at the window's width (what every layout of the screen does), a drag's reorder probe,
// and opening the jump menu (all seventeen headline figures) from the snapshot of an index of
// 1,000,000 files (200,000 folders of 5 files; the first argument changes the folder count). Prints
// the median of 200 runs of each; the targets are well under a 16 ms frame.
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/DashboardContents.h"
#include "Core/DashboardGrid/GridDesign.h"
#include "Core/DashboardGrid/GridLayout.h"
#include "Core/Time/DayIndex.h"
#include "support/BenchSupport.h"
#include "support/FiveFileFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <vector>

using namespace qm;

namespace {

template <typename F>
double dashboardScreenMedianMs(int runs, F&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return qmbench::median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 200000;
    const Instant now = DayIndex::referenceSeconds(QDateTime::currentDateTimeUtc());
    const VolumeIdentity volume{QStringLiteral("boot"), QStringLiteral("Disk"), QStringLiteral("/"), true, true};
    const StorageSnapshot snapshot = qmbench::fiveFileFolders(QStringLiteral("/home/u"), folders, volume);
    qmbench::report(QStringLiteral("indexed files"), double(snapshot.totalFiles()), {});
    QElapsedTimer build;
    build.start();
    DashboardSources sources;
    sources.home = QStringLiteral("/home/u");
    const auto dashboard = DashboardSnapshot::build(snapshot, volume, {}, VolumeInfo{QStringLiteral("Disk"), 1'000'000'000'000, 400'000'000'000},
                                                    std::nullopt, {}, sources, now);
    qmbench::report(QStringLiteral("snapshot build (once, for the figures)"), build.nsecsElapsed() / 1e6, "ms");
    if (!dashboard)
        return 1;

    const QStringList keys = GridDesign::designedKeys();
    const QSet<QString> shown(keys.begin(), keys.end());
    const QStringList stored{QStringLiteral("age|3|2"), QStringLiteral("growth|8|2"), QStringLiteral("hero|6|1")};
    double height = 0;
    qmbench::report(QStringLiteral("layout: read the stored layout and pack at 1400 (median of 200)"),
                    dashboardScreenMedianMs(200, [&] { height += GridLayout::height(GridLayout::pack(GridDesign::tiles(stored, shown), 1400)); }), "ms");
    const QList<GridTile> tiles = GridDesign::tiles(stored, shown);
    qmbench::report(QStringLiteral("drag: one reorder probe at 1400 (median of 200)"),
                    dashboardScreenMedianMs(200, [&] { (void)GridDesign::reorder(tiles, QStringLiteral("age"), {100, 300}, 1400, 16, true); }), "ms");

    DashboardFigureInputs inputs;
    inputs.dashboard = std::make_shared<const DashboardSnapshot>(*dashboard);
    inputs.selectedInfo = dashboard->onDisk;
    inputs.indexedBytes = dashboard->indexed.bytes;
    int length = 0;
    qmbench::report(QStringLiteral("jump menu: all 17 figures (median of 200)"), dashboardScreenMedianMs(200, [&] {
                        for (const DashboardEntry& e : DashboardContents::allEntries())
                            length += int(DashboardContents::figure(e, inputs).size());
                    }), "ms");
    qmbench::report(QStringLiteral("peak RSS"), double(qmbench::peakRssBytes()) / 1048576.0, "MiB");
    return height > 0 && length > 0 ? 0 : 1;
}
