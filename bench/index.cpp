// Runs the index's real walk over a folder, unpaced and at the default intensity, writes the index file
// to a temporary folder, and times du, ncdu and gdu over the same folder in the same run.
//
//   bench_index <folder> [--keep <index file path> | --walk-only]

#include "Core/Index/IndexFile.h"
#include "Core/Index/StorageScanner.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace qm;

namespace {

struct Run {
    double wall = 0;
    double cpu = 0;
    StorageSnapshot snapshot;
};

Run scanOnce(const QString& folder, double breath)
{
    StorageScanner::setStoredBreath(breath);
    const VolumeIdentity volume{"/", "File System", "/", true, true};
    const QList<IndexRoot> roots{IndexRoot{folder, volume, false}};
    const ScanContext context(IndexScope::Configuration({}, {}, false, QDir::homePath()), {}, roots, {},
                              QStringList{}, LocalClock::around(QDateTime::currentDateTimeUtc()));
    Run run;
    const double cpu0 = qmbench::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    StorageScanner::scan(roots, std::nullopt, nullptr, false, context, [&](const ScanEvent& e) {
        if (e.kind == ScanEvent::Kind::finished)
            run.snapshot = e.snapshot;
    });
    run.wall = timer.nsecsElapsed() / 1e9;
    run.cpu = qmbench::cpuSeconds() - cpu0;
    return run;
}

QString runText(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [--keep <index file>]\n", argv[0]);
        return 2;
    }
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QString keep;
    if (argc > 3 && QByteArray(argv[2]) == "--keep")
        keep = QString::fromLocal8Bit(argv[3]);
    if (argc > 2 && QByteArray(argv[1]) == "--file") {
        // For profiling: read an index file, then write it again.
        const QString path = QString::fromLocal8Bit(argv[2]);
        QElapsedTimer timer;
        timer.start();
        const auto loaded = IndexFile::load(path);
        qmbench::report("index file: read", timer.nsecsElapsed() / 1e9, "s");
        qmbench::report("index file: peak memory after reading", qmbench::peakRssBytes() / 1048576.0, "MiB");
        QTemporaryDir temp;
        timer.restart();
        IndexFile::save(temp.path() + "/" + IndexFile::fileName(), loaded.snapshot);
        qmbench::report("index file: write", timer.nsecsElapsed() / 1e9, "s");
        qmbench::report("index file: peak memory after writing", qmbench::peakRssBytes() / 1048576.0, "MiB");
        return loaded.loaded ? 0 : 1;
    }
    if (argc > 2 && QByteArray(argv[2]) == "--walk-only") {
        // For profiling: one unpaced walk and nothing else.
        const Run run = scanOnce(folder, 0);
        qmbench::report("unpaced walk: wall", run.wall, "s");
        qmbench::report("unpaced walk: CPU", run.cpu, "s");
        return 0;
    }

    std::printf("index benchmark over %s\n", qPrintable(folder));
    // Warm the cache for everyone below, without growing this process.
    qmbench::timeCommand("du", {"-s", folder});

    const Run fast = scanOnce(folder, 0);
    qmbench::report("unpaced walk: peak memory", qmbench::peakRssBytes() / 1048576.0, "MiB");
    const qint64 files = fast.snapshot.totalFiles();
    qmbench::report("unpaced walk: files", double(files), "");
    qmbench::report("unpaced walk: folders with records", double(fast.snapshot.directories.size()), "");
    qmbench::report("unpaced walk: folders", double(fast.snapshot.folderCount + 1), "");
    qmbench::report("unpaced walk: bytes", double(fast.snapshot.totalBytes()), "B");
    qmbench::report("unpaced walk: wall", fast.wall, "s");
    qmbench::report("unpaced walk: CPU", fast.cpu, "s");
    qmbench::report("unpaced walk: files per second", files / fast.wall, "files/s");

    {
        const Run paced = scanOnce(folder, 0.025);
        qmbench::report("default intensity walk: wall", paced.wall, "s");
        qmbench::report("default intensity walk: CPU", paced.cpu, "s");
        qmbench::report("default intensity walk: files per second", paced.snapshot.totalFiles() / paced.wall,
                        "files/s");
    }

    QTemporaryDir temp;
    const QString indexPath = keep.isEmpty() ? temp.path() + "/" + IndexFile::fileName() : keep;
    QElapsedTimer timer;
    timer.start();
    if (!IndexFile::save(indexPath, fast.snapshot)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(indexPath));
        return 1;
    }
    qmbench::report("index file: write", timer.nsecsElapsed() / 1e9, "s");
    qmbench::report("index file: size", double(QFileInfo(indexPath).size()), "B");
    timer.restart();
    const auto loaded = IndexFile::load(indexPath);
    qmbench::report("index file: read", timer.nsecsElapsed() / 1e9, "s");
    std::printf("index file reads back: %s\n", loaded.loaded ? "yes" : "NO");
    qmbench::report("peak memory after writing and reading", qmbench::peakRssBytes() / 1048576.0, "MiB");

    struct Tool {
        const char* label;
        const char* program;
        QStringList args;
    } tools[] = {{"du -s", "du", {"-s", folder}},
                 {"ncdu -0 -o /dev/null", "ncdu", {"-0", "-o", "/dev/null", folder}},
                 {"gdu -n -p", "gdu", {"-n", "-p", folder}}};
    for (const Tool& t : tools) {
        const auto seconds = qmbench::timeCommand(t.program, t.args);
        if (!seconds) {
            std::printf("%s: not available\n", t.label);
            continue;
        }
        qmbench::report(QString("%1: wall").arg(t.label), *seconds, "s");
        qmbench::report(QString("unpaced walk / %1").arg(t.label), fast.wall / *seconds, "x");
    }

    // du's apparent size counts the folders' own sizes too; the index counts files only.
    const qint64 du = runText("du", {"--apparent-size", "-s", "-B1", folder}).section('\t', 0, 0).toLongLong();
    qint64 folderBytes = 0;
    for (const QString& line : runText("find", {folder, "-type", "d", "-printf", "%s\\n"}).split('\n', Qt::SkipEmptyParts))
        folderBytes += line.toLongLong();
    std::printf("du --apparent-size -s -B1: %lld, of which folders %lld, files %lld; index bytes %lld: %s\n",
                (long long)du, (long long)folderBytes, (long long)(du - folderBytes),
                (long long)fast.snapshot.totalBytes(), du - folderBytes == fast.snapshot.totalBytes() ? "equal" : "DIFFERENT");
    if (!keep.isEmpty())
        std::printf("index file kept at %s\n", qPrintable(indexPath));
    return 0;
}
