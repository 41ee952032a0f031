// Runs the index's real walk over a folder, unpaced, with all cores and again with two, writes the
// index file and reads it back, and runs du, ncdu and gdu over the same folder in the same run, on the
// same cores, in alternating turns: the median wall and CPU seconds and peak memory of each, and the
// median of the walk's paired ratios to each, with the load of each round.
//
//   bench_index <folder> [--keep <index file path>] [--paced] [--rounds N] [--cores a,b]
//                                           the walk and the peers in N rounds (default 3), each
//                                           round in another order; the pinned pass on the cores
//                                           given (default the last two)
//   bench_index <folder> --walk-only [--at <ISO date>] [--keep <index file>]
//                                           one unpaced walk and nothing else (for profiling), and
//                                           with --keep the file written beside it; with --at the
//                                           walk's clock is fixed, so that the files two builds keep
//                                           can be compared byte for byte
//   bench_index <folder> --walk-only --names [--rounds N]
//                                           the walk feeding the palette's name table as a first
//                                           start's does, in turns with the walk alone (N rounds,
//                                           default 3), and the table ordered from the feed
//   bench_index <folder> --walk-only --watched [--rounds N]
//                                           the walk adding the folder watches a first start's
//                                           walk adds (the change follower's stream fed, its rule
//                                           for which folders deserve one), in turns with the walk
//                                           alone (N rounds, default 3): wall and CPU of each
//   bench_index <folder> --walk-only --rounds N [--cores a,b]
//                                           the walk (a fresh process) and ncdu in N rounds of turns
//                                           pinned to the cores given, nothing else: the quick check
//                                           of the walk's CPU beside ncdu's
//   bench_index --file <index file> [<out>] [--mapped]
//                                           read an index file and write it again (for profiling;
//                                           kept at <out> when given, to compare the bytes); with
//                                           --mapped its file lists first moved into a mapping, as
//                                           the program's load leaves them
//   bench_index --read <index file>         read an index file, nothing else (status 0 when it loads)
//
// Peak memory of a walk is the process's high-water mark, reset before each walk; the peers' are
// their own (wait4). Quote the machine's load beside the figures: it is printed at the start and end.

#include "Core/Index/FileListStore.h"
#include "Core/Index/IndexFile.h"
#include "Core/Index/NameTable.h"
#include "Core/Index/StorageScanner.h"
#include "Core/IndexService/IncrementalScanner.h"
#include "Platform/FileEvents.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

using namespace qm;

namespace {

struct Figures {
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
};

struct Run {
    Figures figures;
    StorageSnapshot snapshot;
};

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void printLoad(const char* when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s", when, f.readLine().constData());
}

Run scanOnce(const QString& folder, double breath, const QDateTime& at = {}, NameTable::Feed* names = nullptr,
             FileEvents* watches = nullptr)
{
    StorageScanner::setStoredBreath(breath);
    const VolumeIdentity volume{"/", "File System", "/", true, true};
    const QList<IndexRoot> roots{IndexRoot{folder, volume, false}};
    ScanContext context(IndexScope::Configuration({}, {}, false, QDir::homePath()), {}, roots, {}, QStringList{},
                        LocalClock::around(at.isValid() ? at : QDateTime::currentDateTimeUtc()));
    if (at.isValid())
        context.wall.read = [at] { return at; };
    if (names)
        context.folderNames = [names](const QString& path, const std::vector<ListedName>& listed) {
            names->folderRead(path, listed);
        };
    if (watches)
        context.folderWatches = watches->feed();
    Run run;
    resetPeak();
    const double cpu0 = qmbench::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    StorageScanner::scan(roots, std::nullopt, nullptr, false, context, [&](const ScanEvent& e) {
        if (e.kind == ScanEvent::Kind::finished)
            run.snapshot = e.snapshot;   // shared, not copied
    });
    run.figures.wall = timer.nsecsElapsed() / 1e9;
    run.figures.cpu = qmbench::cpuSeconds() - cpu0;
    run.figures.peakMiB = qmbench::peakRssBytes() / 1048576.0;
    return run;
}

double threadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The file written from the walked snapshot, its wall and CPU seconds and peak memory (the walked
// index held) beside the walk's, with the load.
bool writeBesideWalk(const Run& walk, const QString& path)
{
    printLoad("before the write");
    resetPeak();
    const double cpu = qmbench::cpuSeconds();
    const double ownCpu = threadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!IndexFile::save(path, walk.snapshot)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    const Figures write{timer.nsecsElapsed() / 1e9, qmbench::cpuSeconds() - cpu, qmbench::peakRssBytes() / 1048576.0};
    const double saving = threadCpuSeconds() - ownCpu;
    printLoad("after the write");
    qmbench::report("index file: write", write.wall, "s");
    qmbench::report("index file: write, CPU", write.cpu, "s");
    // What runs on one thread only (sorting, numbering, the offset table): with cores to spare, the
    // wall time cannot fall below it.
    qmbench::report("index file: write, the saving thread's CPU", saving, "s");
    qmbench::report("index file: peak memory while writing (the walked index held)", write.peakMiB, "MiB");
    std::printf("index file: write beside the walk: wall %.3f s vs %.3f s, CPU %.3f s vs %.3f s, peak %.1f MiB vs "
                "%.1f MiB (%.2fx the walk's)\n",
                write.wall, walk.figures.wall, write.cpu, walk.figures.cpu, write.peakMiB, walk.figures.peakMiB,
                write.peakMiB / walk.figures.peakMiB);
    return true;
}

// Runs a program with its output thrown away, on this process's cores, under GNU time, and gives its
// own wall, CPU and peak memory (a child's peak counts the memory of the process it was started from,
// so it is started from the small `time` process, not from this one); nothing when it is missing or fails.
std::optional<Figures> runPeer(const QString& program, const QStringList& args)
{
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/bin/time")))
        return std::nullopt;
    QTemporaryDir temp;
    const QString out = temp.path() + QStringLiteral("/figures");
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("/usr/bin/time"), QStringList{"-f", "%e %U %S %M", "-o", out, found} + args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> v = f.readAll().trimmed().split(' ');
    if (v.size() != 4)
        return std::nullopt;
    return Figures{v[0].toDouble(), v[1].toDouble() + v[2].toDouble(), v[3].toDouble() / 1024.0};
}

bool pinTo(const std::vector<int>& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores)
        CPU_SET(c, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

QString runText(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The walk (a fresh process of this program) and each peer in turns (qmbench::inTurns): medians of
// each, and the median of the walk's ratios to each peer within a round. Only ncdu beside it unless
// `allPeers`.
void contest(const QString& title, const QString& folder, int rounds, bool allPeers = true)
{
    struct Contestant {
        QString program;
        QStringList args;
    };
    QStringList labels{QStringLiteral("walk"), QStringLiteral("du -s"), QStringLiteral("ncdu -0 -o /dev/null"),
                       QStringLiteral("gdu -n -p")};
    std::vector<Contestant> all{
        {QCoreApplication::applicationFilePath(), {folder, QStringLiteral("--walk-only")}},
        {QStringLiteral("du"), {"-s", folder}},
        {QStringLiteral("ncdu"), {"-0", "-o", "/dev/null", folder}},
        {QStringLiteral("gdu"), {"-n", "-p", folder}},
    };
    if (!allPeers) {
        labels = QStringList{labels[0], labels[2]};
        all = {all[0], all[2]};
    }
    std::vector<std::vector<std::optional<Figures>>> figures(static_cast<std::size_t>(rounds),
                                                            std::vector<std::optional<Figures>>(all.size()));
    std::size_t calls = 0;
    const auto cpu = qmbench::inTurns(title, labels, rounds, [&](int i) -> std::optional<double> {
        const auto run = runPeer(all[std::size_t(i)].program, all[std::size_t(i)].args);
        figures[calls++ / all.size()][std::size_t(i)] = run;
        return run ? std::optional<double>(run->cpu) : std::nullopt;
    });
    auto pick = [&](double Figures::*field) {
        std::vector<std::vector<std::optional<double>>> out;
        for (const auto& round : figures) {
            out.emplace_back();
            for (const auto& f : round)
                out.back().push_back(f ? std::optional<double>((*f).*field) : std::nullopt);
        }
        return out;
    };
    qmbench::reportTurns(title + QStringLiteral(", CPU"), labels, cpu, QStringLiteral("s"));
    qmbench::reportTurns(title + QStringLiteral(", wall"), labels, pick(&Figures::wall), QStringLiteral("s"));
    qmbench::reportTurns(title + QStringLiteral(", peak memory"), labels, pick(&Figures::peakMiB), QStringLiteral("MiB"));
}

// The last two cores the machine has online (the first ones take most of the system's own work).
std::vector<int> lastTwoCores()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 2)
        return {0};
    return {int(count - 2), int(count - 1)};
}

std::vector<int> parseCores(const QString& text)
{
    std::vector<int> cores;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        cores.push_back(part.toInt());
    return cores;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [--keep <index file>] [--paced] | <folder> --walk-only | --file <index>\n",
                     argv[0]);
        return 2;
    }
    if (argc > 2 && QByteArray(argv[1]) == "--read") {
        // Ends without taking the read index apart: a program that reads it keeps it.
        const IndexFile::LoadResult read = IndexFile::load(QString::fromLocal8Bit(argv[2]));
        std::fflush(stdout);
        ::_exit(read.loaded ? 0 : 1);
    }
    if (argc > 2 && QByteArray(argv[1]) == "--file") {
        const QString path = QString::fromLocal8Bit(argv[2]);
        QElapsedTimer timer;
        timer.start();
        auto loaded = IndexFile::load(path);
        qmbench::report("index file: read", timer.nsecsElapsed() / 1e9, "s");
        qmbench::report("index file: peak memory after reading", qmbench::peakRssBytes() / 1048576.0, "MiB");
        QTemporaryDir temp;
        const bool mapped = QByteArray(argv[argc - 1]) == "--mapped";
        if (mapped) {
            timer.restart();
            const qsizetype lists = FileListStore::map(loaded.snapshot, temp.path());
            FileListStore::letPagesGo();
            qmbench::report("index file: file lists moved into a mapping", double(lists), "");
            qmbench::report("index file: moving them took", timer.nsecsElapsed() / 1e9, "s");
        }
        qmbench::report("index file: resident once read (the loaded index held)", qmbench::rssBytes() / 1048576.0, "MiB");
        const QString out = argc > 3 && QByteArray(argv[3]) != "--mapped" ? QString::fromLocal8Bit(argv[3])
                                                                            : temp.path() + "/" + IndexFile::fileName();
        resetPeak();
        const qint64 held = qmbench::peakRssBytes();
        printLoad("before the write");
        const double cpu = qmbench::cpuSeconds();
        const double ownCpu = threadCpuSeconds();
        timer.restart();
        const bool saved = IndexFile::save(out, loaded.snapshot);
        printLoad("after the write");
        qmbench::report("index file: write", timer.nsecsElapsed() / 1e9, "s");
        qmbench::report("index file: write, CPU", qmbench::cpuSeconds() - cpu, "s");
        qmbench::report("index file: write, the saving thread's CPU", threadCpuSeconds() - ownCpu, "s");
        qmbench::report("index file: peak memory while writing, above the index held",
                        (qmbench::peakRssBytes() - held) / 1048576.0, "MiB");
        if (!saved)
            std::printf("index file written: NO\n");
        qmbench::report("index file: peak memory after writing", qmbench::peakRssBytes() / 1048576.0, "MiB");
        return loaded.loaded && saved ? 0 : 1;
    }
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QString keep;
    QDateTime at;
    bool paced = false;
    int rounds = 3;
    bool roundsGiven = false;
    std::vector<int> cores = lastTwoCores();
    for (int i = 2; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (QByteArray(argv[i]) == "--at" && i + 1 < argc)
            at = QDateTime::fromString(QString::fromLocal8Bit(argv[++i]), Qt::ISODate);
        else if (QByteArray(argv[i]) == "--paced")
            paced = true;
        else if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            roundsGiven = true;
        }
        else if (QByteArray(argv[i]) == "--cores" && i + 1 < argc)
            cores = parseCores(QString::fromLocal8Bit(argv[++i]));
    }
    if (argc > 3 && QByteArray(argv[2]) == "--walk-only" && QByteArray(argv[3]) == "--names") {
        printLoad("at the start");
        std::vector<double> alone, fed, ordering;
        for (int round = 0; round < (roundsGiven ? rounds : 3); ++round) {
            alone.push_back(scanOnce(folder, 0).figures.wall);
            NameTable::Feed feed({folder}, {});
            fed.push_back(scanOnce(folder, 0, {}, &feed).figures.wall);
            QElapsedTimer timer;
            timer.start();
            NameTable table;
            table.adopt(feed);
            ordering.push_back(timer.nsecsElapsed() / 1e9);
            qmbench::report("names in the table", double(table.count()), "");
        }
        qmbench::report("unpaced walk alone: wall (median)", qmbench::median(alone), "s");
        qmbench::report("unpaced walk feeding the name table: wall (median)", qmbench::median(fed), "s");
        qmbench::report("name table ordered from the feed (median)", qmbench::median(ordering), "s");
        printLoad("at the end");
        return 0;
    }
    if (argc > 3 && QByteArray(argv[2]) == "--walk-only" && QByteArray(argv[3]) == "--watched") {
        printLoad("at the start");
        std::vector<double> aloneWall, aloneCpu, watchedWall, watchedCpu;
        for (int round = 0; round < (roundsGiven ? rounds : 3); ++round) {
            const Figures alone = scanOnce(folder, 0).figures;
            aloneWall.push_back(alone.wall);
            aloneCpu.push_back(alone.cpu);
            // The stream as the change follower makes it for a first index: its rule, fed by the walk.
            const VolumeIdentity volume{"/", "File System", "/", true, true};
            const ScanContext context(IndexScope::Configuration({}, {}, false, QDir::homePath()), {},
                                      {IndexRoot{folder, volume, false}}, {}, QStringList{}, LocalClock::around(QDateTime::currentDateTimeUtc()));
            FileEvents::Options options;
            options.roots = {folder};
            options.watches = [context](const QString& f) { return IncrementalScanner::deservesWatch(f, context); };
            options.handler = [](const QStringList&) {};
            options.awaitsFeed = true;
            const std::unique_ptr<FileEvents> stream = FileEvents::create(std::move(options));
            if (!stream) {
                std::printf("no file events stream (inotify)\n");
                return 1;
            }
            const Figures watched = scanOnce(folder, 0, {}, nullptr, stream.get()).figures;
            stream->feedEnded(true);
            watchedWall.push_back(watched.wall);
            watchedCpu.push_back(watched.cpu);
            qmbench::report("folders watched", double(stream->watchCount()), "");
        }
        qmbench::report("unpaced walk alone: wall (median)", qmbench::median(aloneWall), "s");
        qmbench::report("unpaced walk alone: CPU (median)", qmbench::median(aloneCpu), "s");
        qmbench::report("unpaced walk adding the watches: wall (median)", qmbench::median(watchedWall), "s");
        qmbench::report("unpaced walk adding the watches: CPU (median)", qmbench::median(watchedCpu), "s");
        printLoad("at the end");
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--walk-only" && roundsGiven) {
        QStringList pinned;
        for (int c : cores)
            pinned.append(QString::number(c));
        if (!pinTo(cores)) {
            std::printf("could not pin to cores %s\n", qPrintable(pinned.join(u',')));
            return 1;
        }
        printLoad("at the start");
        contest(QStringLiteral("cores %1").arg(pinned.join(u',')), folder, rounds, false);
        printLoad("at the end");
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--walk-only") {
        const Run run = scanOnce(folder, 0, at);
        const struct mallinfo2 heap = ::mallinfo2();
        qmbench::report("unpaced walk: wall", run.figures.wall, "s");
        qmbench::report("unpaced walk: CPU", run.figures.cpu, "s");
        qmbench::report("unpaced walk: peak memory", run.figures.peakMiB, "MiB");
        qmbench::report("unpaced walk: heap in use at its end", double(heap.uordblks + heap.hblkhd) / 1048576.0, "MiB");
        qmbench::report("unpaced walk: CPU per file", run.figures.cpu / double(std::max<qint64>(1, run.snapshot.totalFiles())) * 1e6,
                        "us");
        const bool written = keep.isEmpty() || writeBesideWalk(run, keep);
        // Ends without taking the walked index apart, as --read does: the program keeps what it walks.
        std::fflush(stdout);
        ::_exit(written ? 0 : 1);
    }

    std::printf("index benchmark over %s\n", qPrintable(folder));
    printLoad("at the start");
    // Warm the cache for everyone below, without growing this process.
    qmbench::timeCommand("du", {"-s", folder});

    QTemporaryDir temp;
    const QString indexPath = keep.isEmpty() ? temp.path() + "/" + IndexFile::fileName() : keep;
    qint64 files = 0;
    qint64 bytes = 0;
    {
        Run fast = scanOnce(folder, 0);
        files = fast.snapshot.totalFiles();
        bytes = fast.snapshot.totalBytes();
        qmbench::report("files", double(files), "");
        qmbench::report("folders with records", double(fast.snapshot.directories.size()), "");
        qmbench::report("folders", double(fast.snapshot.folderCount + 1), "");
        qmbench::report("bytes", double(bytes), "B");
        qmbench::report("unpaced walk: files per second", files / fast.figures.wall, "files/s");
        // Flat across trees of different sizes when the walk's cost grows linearly with the tree.
        qmbench::report("unpaced walk: CPU per file", fast.figures.cpu / double(std::max<qint64>(1, files)) * 1e6, "us");

        if (!writeBesideWalk(fast, indexPath))
            return 1;
        qmbench::report("index file: size", double(QFileInfo(indexPath).size()), "B");
    }
    // Read back in a fresh process of this program, as a start of the program reads it: this one
    // keeps the heap the walk grew.
    if (const auto read = runPeer(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), indexPath})) {
        qmbench::report("index file: read (a fresh process)", read->wall, "s");
        qmbench::report("index file: read, CPU", read->cpu, "s");
        qmbench::report("index file: peak memory while reading", read->peakMiB, "MiB");
    } else {
        std::printf("index file reads back: NO\n");
    }

    // The walk in a fresh process and the peers in turns, on all cores, then pinned to two.
    contest(QStringLiteral("all cores"), folder, rounds);
    QStringList pinned;
    for (int c : cores)
        pinned.append(QString::number(c));
    if (pinTo(cores))
        contest(QStringLiteral("cores %1").arg(pinned.join(u',')), folder, rounds);
    else
        std::printf("could not pin to cores %s\n", qPrintable(pinned.join(u',')));

    if (paced) {
        const Run run = scanOnce(folder, 0.025);
        qmbench::report("default intensity walk: wall", run.figures.wall, "s");
        qmbench::report("default intensity walk: CPU", run.figures.cpu, "s");
        qmbench::report("default intensity walk: files per second", run.snapshot.totalFiles() / run.figures.wall,
                        "files/s");
    }

    // du's apparent size counts the folders' own sizes too; the index counts files only.
    const qint64 du = runText("du", {"--apparent-size", "-s", "-B1", folder}).section('\t', 0, 0).toLongLong();
    qint64 folderBytes = 0;
    for (const QString& line : runText("find", {folder, "-type", "d", "-printf", "%s\\n"}).split('\n', Qt::SkipEmptyParts))
        folderBytes += line.toLongLong();
    std::printf("du --apparent-size -s -B1: %lld, of which folders %lld, files %lld; index bytes %lld: %s\n",
                (long long)du, (long long)folderBytes, (long long)(du - folderBytes), (long long)bytes,
                du - folderBytes == bytes ? "equal" : "DIFFERENT");
    if (!keep.isEmpty())
        std::printf("index file kept at %s\n", qPrintable(indexPath));
    printLoad("at the end");
    return 0;
}
