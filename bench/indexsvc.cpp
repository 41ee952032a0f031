// The live index: (1) the time from a change in a folder of many entries to its updated record, with
// the event latency and the settle time set to zero so that only the event path, the re-measurement
// and the fold are timed; (2) the time and memory to save and to load an index of many folders.
// (3) From the start of a fresh program to the stored index published, and on to its dashboard built,
// in a process of its own (`--start <index file> <home>`), so that its time and peak memory are
// those of a launch and not of this process's earlier work.
// Arguments: [entries in the changed folder, default 10,000] [folders in the index, default 500,000].
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Index/IndexFile.h"
#include "Core/Index/IndexJournal.h"
#include "Core/IndexService/StorageIndex.h"
#include "Platform/FileEvents.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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
        // The parts of a load, one by one, in this process (whose heap the save has warmed).
        t.restart();
        IndexFile::LoadResult loaded = IndexFile::load(store);
        qmbench::report(QStringLiteral("  read and decode, in this process"), t.elapsed() / 1000.0, QStringLiteral("s"));
        t.restart();
        loaded.snapshot.sanitise();
        qmbench::report(QStringLiteral("  sanitise, in this process"), t.elapsed() / 1000.0, QStringLiteral("s"));
        t.restart();
        loaded.snapshot.rebuildTotals();
        qmbench::report(QStringLiteral("  totals, in this process"), t.elapsed() / 1000.0, QStringLiteral("s"));
    }
    // A launch: a program of its own loads the index and builds its dashboard.
    QProcess launch;
    launch.setProcessChannelMode(QProcess::ForwardedChannels);
    launch.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), store, home});
    if (!launch.waitForFinished(1200000) || launch.exitCode() != 0)
        qWarning("the launch did not finish");
}

double seconds(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// The launch itself, in a fresh process: start to published, the load's steps, and the dashboard.
int startAndPublish(const QString& store, const QString& home)
{
    StorageIndex::Options options = optionsFor(home, store);
    // The journal is folded into the file a second after the last change: the quit below meets a fold
    // under way.
    options.timing.journalQuiet = 1000ms;
    options.environment.buildDashboard = [](const DashboardBuildInputs& inputs, const CancelToken& stop) {
        return DashboardPublication::build(inputs, stop);
    };
    QElapsedTimer t;
    t.start();
    StorageIndex index(options);
    const qint64 constructed = t.nsecsElapsed();
    // The window keeps running while the index loads: the longest wait for a turn of the main loop.
    qint64 longestTurnGap = 0;
    QElapsedTimer gap;
    gap.start();
    spinUntil([&] {
        longestTurnGap = std::max(longestTurnGap, gap.restart());
        return index.isLoaded();
    }, 1200000);
    const double published = seconds(t);
    const qint64 publishedPeak = qmbench::peakRssBytes();
    const IndexStore::LoadSteps& steps = index.loadSteps();
    qmbench::report(QStringLiteral("start to published"), published, QStringLiteral("s"));
    qmbench::report(QStringLiteral("  read and decode"), steps.read, QStringLiteral("s"));
    qmbench::report(QStringLiteral("  folder rules (sanitise)"), steps.rules, QStringLiteral("s"));
    qmbench::report(QStringLiteral("  file lists out of the heap"), steps.lists, QStringLiteral("s"));
    qmbench::report(QStringLiteral("  totals"), steps.totals, QStringLiteral("s"));
    qmbench::report(QStringLiteral("  hand-off to the main thread"), steps.handOff, QStringLiteral("s"));
    qmbench::report(QStringLiteral("main thread blocked by creating the index"), constructed / 1e6, QStringLiteral("ms"));
    qmbench::report(QStringLiteral("longest main-loop gap while loading"), double(longestTurnGap), QStringLiteral("ms"));
    qmbench::report(QStringLiteral("peak memory, start to published"), publishedPeak / 1048576.0, QStringLiteral("MiB"));
    qmbench::report(QStringLiteral("folders loaded"), double(index.snapshot().directories.size()), QStringLiteral(""));
    t.restart();
    spinUntil([&] { return index.derived().isBuilt; }, 1200000);
    qmbench::report(QStringLiteral("published to dashboard built"), seconds(t), QStringLiteral("s"));
    qmbench::report(QStringLiteral("peak memory, start to dashboard built"), qmbench::peakRssBytes() / 1048576.0,
                    QStringLiteral("MiB"));
    // The dashboard hidden from here on: the changes below are held, not published, so that no
    // dashboard build runs beside the quit measured at the end.
    index.setDashboardOnScreen(false);
    {
        // One measured folder folded into the large index: the main thread's share, then the whole.
        IncrementalScanner::Measured measured;
        measured.insert(home + QStringLiteral("/folder1"), index.snapshot().directories.value(home + QStringLiteral("/folder1")));
        bool applied = false;
        t.restart();
        index.fold(std::move(measured), [&](bool) { applied = true; });
        qmbench::report(QStringLiteral("fold of one folder, main thread blocked"), t.nsecsElapsed() / 1e6,
                        QStringLiteral("ms"));
        spinUntil([&] { return applied; }, 600000);
        qmbench::report(QStringLiteral("fold of one folder, to held (dashboard hidden)"), seconds(t), QStringLiteral("s"));
    }
    const QString journal = IndexJournal::pathFor(store);
    index.writerDrain();
    qmbench::report(QStringLiteral("journal after one change"), IndexJournal::size(journal) / 1024.0,
                    QStringLiteral("KiB"));
    // Quit after a change, while the quiet moment's fold of the journal into the file runs: the quit
    // stops the fold and appends the change.
    spinUntil([] { return false; }, 1500);
    {
        IncrementalScanner::Measured measured;
        measured.insert(home + QStringLiteral("/folder2"), index.snapshot().directories.value(home + QStringLiteral("/folder1")));
        bool applied = false;
        index.fold(std::move(measured), [&](bool) { applied = true; });
        spinUntil([&] { return applied; }, 600000);
    }
    const QByteArray fileBefore = QFileInfo(store).lastModified().toString(Qt::ISODateWithMs).toUtf8();
    resetPeak();
    const qint64 beforeFlush = qmbench::rssBytes();
    t.restart();
    index.flush();
    qmbench::report(QStringLiteral("quit after a change (flush), %1 folders").arg(index.snapshot().directories.size()),
                    seconds(t), QStringLiteral("s"));
    qmbench::report(QStringLiteral("quit after a change, peak memory above the loaded index"),
                    (qmbench::peakRssBytes() - beforeFlush) / 1048576.0, QStringLiteral("MiB"));
    qmbench::report(QStringLiteral("journal at quit"), IndexJournal::size(journal) / 1024.0, QStringLiteral("KiB"));
    std::printf("index file %s by the quit\n",
                QFileInfo(store).lastModified().toString(Qt::ISODateWithMs).toUtf8() == fileBefore ? "untouched"
                                                                                                    : "rewritten");
    return index.derived().isBuilt ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--start")
        return startAndPublish(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 500000;
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/quillmoor-bench-XXXXXX"));
    changeLatency(base.path(), entries);
    loadAndSave(base.path(), folders);
    return 0;
}
