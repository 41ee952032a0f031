// The running program's memory at idle, and what each part of it holds. Starts the storage index on a
// stored index file as the program does (read, decode, sanitise and totals off the main thread, then
// the dashboard built off the main thread and published, the folders watched), waits until it is
// idle and prints the resident memory, the heap in use and the heap the allocator keeps free. Then it
// makes each part once more on its own and prints the heap it holds: the folder records, the whole
// dashboard, inside the dashboard the folder tree and the treemap, and the folder watcher.
// Arguments: <index file> <home folder the index was made of> [--stages] (the 1M-file tree of
// bench_treegen and the index file the program wrote for it; the file is read, never written). With
// --stages it only loads and builds, one after the other, and prints what each leaves resident.
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Index/IndexFile.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Time/DayIndex.h"
#include "Platform/FileEvents.h"
#include "Platform/ProcessMemory.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

using namespace qm;

namespace {

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

// Bytes handed out by malloc and not yet freed, in every arena and in mapped blocks.
qint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Bytes the allocator holds free in its arenas (kept for reuse, resident where touched).
qint64 heapHeldFree()
{
    return qint64(::mallinfo2().fordblks);
}

bool spinUntil(const std::function<bool()>& done, int seconds)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void memoryLines(const QString& when)
{
    qmbench::report(when + QStringLiteral(": resident"), mib(qmbench::rssBytes()), QStringLiteral("MiB"));
    qmbench::report(when + QStringLiteral(": heap in use"), mib(heapInUse()), QStringLiteral("MiB"));
    qmbench::report(when + QStringLiteral(": heap held free"), mib(heapHeldFree()), QStringLiteral("MiB"));
}

// The heap `make` leaves in use while its result is held.
template <typename Make>
auto heldBy(const QString& label, Make&& make)
{
    const qint64 before = heapInUse();
    auto result = make();
    qmbench::report(label, mib(heapInUse() - before), QStringLiteral("MiB"));
    return result;
}

// The dashboard built once more from the running index, and the two large structures inside it.
void dashboardParts(const StorageIndex& index, const QString& home)
{
    DashboardBuildInputs inputs;
    inputs.snapshot = index.snapshot();
    inputs.volume = index.selectedVolume();
    const QDateTime now = QDateTime::currentDateTime();
    inputs.now = DayIndex::referenceSeconds(now);
    inputs.today = DayIndex::index(now);
    inputs.home = home;
    inputs.volumeInfo = index.selectedInfo();
    const IndexDerived derived = heldBy(QStringLiteral("  the published dashboard, whole"), [&] {
        return DashboardPublication::build(inputs, makeCancelToken());
    });
    const DashboardSnapshot& dashboard = DashboardPublication::snapshotOf(derived);
    qmbench::report(QStringLiteral("  treemap nodes"), double(dashboard.treemap.byPath.size()), QString());
    const FolderNode tree = heldBy(QStringLiteral("  of it: the folder tree"), [&] { return FolderNode::build(index.snapshot()); });
    heldBy(QStringLiteral("  of it: the treemap beside that tree"),
           [&] { return TreemapBuilder::build(tree, home, {}, inputs.thresholds); });
}

// The load and the build one after the other on a pool thread, with the free heap handed back after
// each: the resident memory above the heap in use is what each stage leaves scattered.
void stages(const QString& store, const QString& home)
{
    QThreadPool pool;
    static StorageSnapshot records;
    pool.start([&] {
        IndexFile::LoadResult loaded = IndexFile::load(store);
        loaded.snapshot.sanitise();
        loaded.snapshot.rebuildTotals();
        records = std::move(loaded.snapshot);
    });
    pool.waitForDone();
    ProcessMemory::returnFreed();
    memoryLines(QStringLiteral("loaded alone, free heap handed back"));
    DashboardBuildInputs inputs;
    inputs.snapshot = records;
    inputs.volume = VolumeReader::boot();
    const QDateTime now = QDateTime::currentDateTime();
    inputs.now = DayIndex::referenceSeconds(now);
    inputs.today = DayIndex::index(now);
    inputs.home = home;
    static IndexDerived derived;
    pool.start([&] { derived = DashboardPublication::build(inputs, makeCancelToken()); });
    pool.waitForDone();
    ProcessMemory::returnFreed();
    memoryLines(QStringLiteral("dashboard built, free heap handed back"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_idle <index file> <home folder>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString home = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quillmoor-bench-XXXXXX"));
    const QString store = scratch.path() + QStringLiteral("/storage-index.plist");
    if (!QFile::copy(file, store)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    const VolumeIdentity boot = VolumeReader::boot();
    memoryLines(QStringLiteral("at start"));
    if (argc > 3 && qstrcmp(argv[3], "--stages") == 0) {
        stages(store, home);
        // Ends holding both, so that a heap profiler (heaptrack) lists what they hold as not freed.
        std::fflush(stdout);
        std::_Exit(0);
    }

    StorageIndex::Options options;
    options.storeFile = store;
    options.home = home;
    options.selfStarting = false;
    options.roots = QList<IndexRoot>{IndexRoot{home, boot, false}};
    options.environment.bootVolume = [boot] { return boot; };
    options.environment.buildDashboard = [](const DashboardBuildInputs& inputs, const CancelToken& stop) {
        return DashboardPublication::build(inputs, stop);
    };
    // As the program does once a dashboard is published.
    double handBackMs = 0;
    options.environment.dashboardPublished = [&handBackMs](const IndexDerived&, bool) {
        QElapsedTimer handBack;
        handBack.start();
        ProcessMemory::returnFreed();
        handBackMs = handBack.nsecsElapsed() / 1e6;
    };
    QElapsedTimer t;
    t.start();
    auto index = std::make_unique<StorageIndex>(options);
    index->setDashboardOnScreen(true);
    if (!spinUntil([&] { return index->isLoaded() && index->derived().isBuilt; }, 1800)) {
        std::fprintf(stderr, "the index did not load and build its dashboard\n");
        return 1;
    }
    qmbench::report(QStringLiteral("loaded and dashboard published"), t.elapsed() / 1000.0, QStringLiteral("s"));
    qmbench::report(QStringLiteral("folder records"), double(index->snapshot().directories.size()), QString());
    qmbench::report(QStringLiteral("handing the build's free heap back took"), handBackMs, QStringLiteral("ms"));
    spinUntil([&] { return index->watcher() && index->watcher()->isReady(); }, 600);
    spinUntil([] { return false; }, 2);
    memoryLines(QStringLiteral("idle"));
    qmbench::report(QStringLiteral("idle: peak resident so far"), mib(qmbench::peakRssBytes()), QStringLiteral("MiB"));
    // What stays resident of the free heap once it is handed back: pages shared with live blocks.
    QElapsedTimer trim;
    trim.start();
    ProcessMemory::returnFreed();
    qmbench::report(QStringLiteral("idle, handing the free heap back took"), trim.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    qmbench::report(QStringLiteral("idle, free heap handed back: resident"), mib(qmbench::rssBytes()),
                    QStringLiteral("MiB"));

    // Each part made once more beside the running index: the heap it holds on its own.
    std::printf("parts, made again one at a time (heap held):\n");
    {
        const StorageSnapshot records = heldBy(QStringLiteral("  folder records, read as the index reads them"), [&] {
            IndexFile::LoadResult loaded = IndexFile::load(store);
            loaded.snapshot.sanitise();
            loaded.snapshot.rebuildTotals();
            return std::move(loaded.snapshot);
        });
    }
    dashboardParts(*index, home);
    index.reset();
    ProcessMemory::returnFreed();
    memoryLines(QStringLiteral("after the index is gone"));
    // The index's folder watcher, made again once the index's own watches are gone (the system
    // limits the watches of a user).
    {
        FileEvents::Options watch;
        watch.roots = {home};
        watch.handler = [](const QStringList&) {};
        const auto watcher = heldBy(QStringLiteral("  the folder watcher over the home"), [&] {
            auto made = FileEvents::create(watch);
            spinUntil([&] { return !made || made->isReady(); }, 600);
            return made;
        });
        qmbench::report(QStringLiteral("  folders watched"), watcher ? watcher->watchCount() : 0, QString());
    }
    return 0;
}
