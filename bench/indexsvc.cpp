// The live index: (1) the time from a change in a folder of many entries to its updated record, with
// the event latency and the settle time set to zero so that only the event path, the re-measurement
// and the fold are timed; (2) the time and memory to save and to load an index of many folders.
// Arguments: [entries in the changed folder, default 10,000] [folders in the index, default 500,000].
#include "Core/Index/IndexFile.h"
#include "Core/IndexService/StorageIndex.h"
#include "Platform/FileEvents.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>

using namespace qm;
using namespace std::chrono_literals;

namespace {

const VolumeIdentity boot{QStringLiteral("boot"), QStringLiteral("Disk"), QStringLiteral("/"), true, true};

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void writeBytes(const QString& path, qint64 size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(size, 'x'));
}

StorageIndex::Options optionsFor(const QString& root, const QString& store)
{
    StorageIndex::Options o;
    o.storeFile = store;
    o.home = root;
    o.selfStarting = false;
    o.roots = QList<IndexRoot>{IndexRoot{root, boot, false}};
    o.timing.eventLatency = 0ms;
    o.timing.settle = 0ms;
    o.timing.refreshSpacing = 0ms;
    o.environment.bootVolume = [] { return boot; };
    return o;
}

void changeLatency(const QString& base, int entries)
{
    const QString root = base + QStringLiteral("/tree");
    const QString big = root + QStringLiteral("/big");
    QDir().mkpath(big);
    for (int i = 0; i < entries; ++i)
        writeBytes(big + QStringLiteral("/file%1.txt").arg(i), 100 + i % 900);
    for (int i = 0; i < 50; ++i) {
        const QString other = root + QStringLiteral("/other/d%1").arg(i);
        QDir().mkpath(other);
        writeBytes(other + QStringLiteral("/f.txt"), 10);
    }

    StorageIndex index(optionsFor(root, base + QStringLiteral("/latency-index.plist")));
    spinUntil([&] { return index.isLoaded(); }, 60000);
    bool finished = false;
    QObject::connect(&index, &StorageIndex::scanFinished, [&] { finished = true; });
    index.rescanEverything(true);
    spinUntil([&] { return finished && !index.isScanning(); }, 600000);
    spinUntil([&] { return index.watcher() && index.watcher()->isReady(); }, 60000);

    QList<double> times;
    for (int round = 0; round < 7; ++round) {
        const qint64 before = index.snapshot().directories.value(big).totalBytes();
        QElapsedTimer t;
        t.start();
        writeBytes(big + QStringLiteral("/added%1.bin").arg(round), 12345);
        if (!spinUntil([&] { return index.snapshot().directories.value(big).totalBytes() == before + 12345; }, 60000)) {
            qWarning("change %d was not seen", round);
            continue;
        }
        times.append(t.nsecsElapsed() / 1e6);
        spinUntil([] { return false; }, 200);   // let the event of the write's close pass
    }
    std::sort(times.begin(), times.end());
    qmbench::report(QStringLiteral("change to updated record, folder of %1 entries, median").arg(entries),
                    times.isEmpty() ? -1 : times[times.size() / 2], QStringLiteral("ms"));
    qmbench::report(QStringLiteral("change to updated record, fastest"), times.isEmpty() ? -1 : times.first(),
                    QStringLiteral("ms"));
    qmbench::report(QStringLiteral("change to updated record, slowest"), times.isEmpty() ? -1 : times.last(),
                    QStringLiteral("ms"));
}

StorageSnapshot syntheticIndex(const QString& home, int count)
{
    StorageSnapshot snapshot;
    snapshot.roots = {IndexRoot{home, boot, false}};
    QStringList paths{home};
    paths.reserve(count);
    for (int i = 1; i < count; ++i)
        paths.append(paths[(i - 1) / 8] + QStringLiteral("/folder%1").arg(i));
    static const char* kinds[] = {"document", "image", "code", "other", "audio"};
    std::srand(11);
    const double now = StorageScanner::nowReference();
    for (int i = 0; i < count; ++i) {
        DirectoryAggregate& a = snapshot.directories[paths[i]];
        const int files = 1 + std::rand() % 20;
        for (int k = 0; k < 2; ++k) {
            const QString kind = QString::fromLatin1(kinds[(i + k) % 5]);
            a.byKind[kind].add(files, qint64(files) * (1000 + std::rand() % 100000));
            a.byExtension[kind + QStringLiteral("|txt")].add(files, 5000);
        }
        for (int d = 0; d < 4; ++d)
            a.ageByDay[qint64(std::rand() % 400)].add(1, 4096);
        a.touchedByDay[qint64(std::rand() % 400)] += 1;
        if (i % 10 == 0) {
            FileEntry e;
            e.path = paths[i] + QStringLiteral("/large.bin");
            e.bytes = 80000000;
            e.modified = now - 86400;
            e.arrived = now - 86400;
            a.notable.append(e);
        }
        if (i > 0 && i < count)
            snapshot.directories[paths[(i - 1) / 8]].subfolders.append(paths[i].section(QLatin1Char('/'), -1));
    }
    snapshot.complete = true;
    snapshot.version = StorageSnapshot::currentVersion;
    snapshot.scannedAt = now;
    snapshot.fullyScannedAt = now;
    snapshot.rebuildTotals();
    return snapshot;
}

void loadAndSave(const QString& base, int folders)
{
    const QString home = base + QStringLiteral("/home");
    QDir().mkpath(home);
    const QString store = base + QStringLiteral("/storage-index.plist");
    QElapsedTimer t;
    t.start();
    {
        const StorageSnapshot snapshot = syntheticIndex(home, folders);
        qmbench::report(QStringLiteral("build a synthetic index of %1 folders").arg(folders), t.elapsed() / 1000.0,
                        QStringLiteral("s"));
        const qint64 held = qmbench::peakRssBytes();
        {
            // The parts of a save: encoding alone, then the whole save below.
            t.restart();
            const QByteArray bytes = IndexFile::encode(snapshot);
            qmbench::report(QStringLiteral("  encode"), t.elapsed() / 1000.0, QStringLiteral("s"));
        }
        resetPeak();
        t.restart();
        IndexFile::save(store, snapshot);
        qmbench::report(QStringLiteral("save"), t.elapsed() / 1000.0, QStringLiteral("s"));
        qmbench::report(QStringLiteral("save, peak memory above the index held"),
                        (qmbench::peakRssBytes() - held) / 1048576.0, QStringLiteral("MiB"));
    }
    qmbench::report(QStringLiteral("index file size"), QFileInfo(store).size() / 1048576.0, QStringLiteral("MiB"));

    {
        // The parts of a load, one by one.
        t.restart();
        IndexFile::LoadResult loaded = IndexFile::load(store);
        qmbench::report(QStringLiteral("  read and decode"), t.elapsed() / 1000.0, QStringLiteral("s"));
        t.restart();
        loaded.snapshot.sanitise();
        qmbench::report(QStringLiteral("  sanitise"), t.elapsed() / 1000.0, QStringLiteral("s"));
        t.restart();
        loaded.snapshot.rebuildTotals();
        qmbench::report(QStringLiteral("  totals"), t.elapsed() / 1000.0, QStringLiteral("s"));
    }
    resetPeak();
    const qint64 before = qmbench::peakRssBytes();
    t.restart();
    StorageIndex index(optionsFor(home, store));
    const qint64 constructed = t.nsecsElapsed();
    // The window keeps running while the index loads: count how often the main loop got a turn.
    int turns = 0;
    qint64 longestTurnGap = 0;
    QElapsedTimer gap;
    gap.start();
    spinUntil([&] {
        ++turns;
        longestTurnGap = std::max(longestTurnGap, gap.restart());
        return index.isLoaded();
    }, 600000);
    qmbench::report(QStringLiteral("load (read, decode, sanitise, totals) to published"), t.elapsed() / 1000.0,
                    QStringLiteral("s"));
    qmbench::report(QStringLiteral("main thread blocked by creating the index"), constructed / 1e6,
                    QStringLiteral("ms"));
    qmbench::report(QStringLiteral("longest main-loop gap while loading"), double(longestTurnGap),
                    QStringLiteral("ms"));
    qmbench::report(QStringLiteral("load, peak memory"), (qmbench::peakRssBytes() - before) / 1048576.0,
                    QStringLiteral("MiB"));
    qmbench::report(QStringLiteral("folders loaded"), double(index.snapshot().directories.size()),
                    QStringLiteral(""));
    resetPeak();
    const qint64 beforeFlush = qmbench::peakRssBytes();
    t.restart();
    index.flush();
    qmbench::report(QStringLiteral("flush at quit"), t.elapsed() / 1000.0, QStringLiteral("s"));
    qmbench::report(QStringLiteral("flush, peak memory above the loaded index"),
                    (qmbench::peakRssBytes() - beforeFlush) / 1048576.0, QStringLiteral("MiB"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 500000;
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/quillmoor-bench-XXXXXX"));
    changeLatency(base.path(), entries);
    loadAndSave(base.path(), folders);
    return 0;
}
