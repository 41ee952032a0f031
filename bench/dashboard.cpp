// A dashboard build over a generated index: N folders (200,000 by default, or the first argument)
// in a tree of fan-out 8 holding 5 files each (1,000,000 files), with kind, extension, age and
// activity tallies, recent files and large files as a scan records them. Builds it several times (5,
// or the second argument) and prints each time, their median and the peak memory; the target is
// under 1 s and 500 MiB. Then new Trash readings and last-used dates figured into the built snapshot,
// timed, and checked against a whole build with them. The first build of a process also pays for first touching the memory its
// threads use, which later builds (as in the running program) reuse. A third argument fixes the
// clock (seconds since 2001-01-01 UTC, as the index counts them) so that two builds of the program
// can be compared over the same index: the digest printed of what a build publishes must match.
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Dashboard/DashboardSourceFigures.h"
#include "Core/Dashboard/DashboardTexts.h"
#include "Core/Time/DayIndex.h"
#include "Platform/ProcessMemory.h"
#include "support/BenchSupport.h"
#include "support/DashboardDigest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace qm;

int main(int argc, char** argv)
{
    ProcessMemory::configure();   // the allocator set up as the program sets it, before any thread
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    const QDateTime clock = argc > 3 ? DayIndex::dateFromReference(std::atof(argv[3])) : QDateTime::currentDateTimeUtc();
    const Instant now = DayIndex::referenceSeconds(clock);
    const qint64 today = DayIndex::index(clock);
    static const char* const kinds[] = {"image", "document", "audio", "video", "code", "archive", "other"};
    static const char* const exts[] = {"jpg", "pdf", "mp3", "mov", "cpp", "zip", "bin"};

    const VolumeIdentity volume{QStringLiteral("boot"), QStringLiteral("Disk"), QStringLiteral("/"), true, true};
    StorageSnapshot snapshot;
    snapshot.version = 8;
    snapshot.complete = true;
    snapshot.roots = {IndexRoot{QStringLiteral("/home/u"), volume, false}};
    QStringList paths{QStringLiteral("/home/u")};
    paths.reserve(count);
    for (int i = 1; i < count; ++i)
        paths.append(paths[(i - 1) / 8] + QStringLiteral("/d%1").arg(i));
    std::srand(11);
    qint64 files = 0;
    for (int i = 0; i < count; ++i) {
        DirectoryAggregate& a = snapshot.directories[paths[i]];
        for (int f = 0; f < 5; ++f) {
            const int k = std::rand() % 7;
            const qint64 bytes = 1000 + std::rand() % 5'000'000;
            const QString kind = QString::fromLatin1(kinds[k]);
            a.byKind[kind].add(1, bytes);
            a.byExtension[kind + QLatin1Char('|') + QString::fromLatin1(exts[k])].add(1, bytes);
            const qint64 age = std::rand() % 500;
            if (age < 400)
                a.ageByDay[today - age].add(1, bytes);
            else
                a.ageBeyondWindow[QStringLiteral("older")].add(1, bytes);
            if (age < 365) {
                a.touchedByDay[today - age] += 1;
                a.bytesTouchedByDay[today - age] += bytes;
                a.touchedByHour[std::rand() % 24] += 1;
            }
            if (age < 30) {
                a.arrivedTouchByDay[today - age] += 1;
                a.recent.append(FileEntry{paths[i] + QStringLiteral("/f%1").arg(f), bytes, now - age * 86400, now - age * 86400, kind, false});
            }
            ++files;
        }
        if (i % 20 == 0)
            a.sizable.append(FileEntry{paths[i] + QStringLiteral("/big"), 100'000'000 + std::rand() % 900'000'000,
                                       now - (std::rand() % 1000) * 86400.0, now - 86400.0 * 1000, QStringLiteral("video"), false});
        for (int c = 1; c <= 8; ++c) {
            const int child = i * 8 + c;
            if (child < count)
                a.subfolders.append(QStringLiteral("d%1").arg(child));
        }
    }
    snapshot.rebuildTotals();
    qmbench::report(QStringLiteral("folders"), count, {});
    qmbench::report(QStringLiteral("files"), double(files), {});
    const qint64 before = qmbench::peakRssBytes();
    qmbench::report(QStringLiteral("peak RSS after fixture"), double(before) / 1048576.0, "MiB");

    DashboardSources sources;
    sources.home = QStringLiteral("/home/u");
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::optional<DashboardSnapshot> result;
    QByteArray firstDigest;
    std::vector<double> times;
    std::vector<double> cpuTimes;
    // The process's CPU time (every thread's) beside the wall time: on a shared machine the wall time
    // of a build on several threads grows with what else runs, its CPU time much less.
    const auto cpuMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (int run = 0; run < runs; ++run) {
        result.reset();
        QElapsedTimer timer;
        const double cpuBefore = cpuMs();
        timer.start();
        result = DashboardSnapshot::build(snapshot, volume, {}, VolumeInfo{QStringLiteral("Disk"), 1, 1}, std::nullopt,
                                          {}, sources, now);
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpuTimes.push_back(cpuMs() - cpuBefore);
        qmbench::report(QStringLiteral("dashboard build, run %1").arg(run + 1), times.back(), "ms");
        qmbench::report(QStringLiteral("  its CPU time (all threads)"), cpuTimes.back(), "ms");
        if (run == 0 && result)
            firstDigest = qmbench::DashboardDigest::of(*result);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    qmbench::report(QStringLiteral("dashboard build (median of %1)").arg(runs), times[times.size() / 2], "ms");
    qmbench::report(QStringLiteral("dashboard build CPU time (median of %1)").arg(runs), cpuTimes[cpuTimes.size() / 2], "ms");
    std::printf("load average: %s\n", qPrintable(qmbench::loadAverage()));
    const qint64 after = qmbench::peakRssBytes();
    qmbench::report(QStringLiteral("peak RSS after build"), double(after) / 1048576.0, "MiB");
    qmbench::report(QStringLiteral("peak RSS added by the build"), double(after - before) / 1048576.0, "MiB");
    if (result) {
        const QByteArray last = qmbench::DashboardDigest::of(*result);
        std::printf("digest of what the build publishes: %s%s\n", last.constData(),
                    last == firstDigest ? "" : " (the first build's differs!)");
    }
    // The largest stages on their own (best of three), for comparison.
    auto best = [](auto&& stage) {
        double fastest = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            stage();
            const double ms = timer.nsecsElapsed() / 1e6;
            fastest = i == 0 ? ms : std::min(fastest, ms);
        }
        return fastest;
    };
    FolderNode tree;
    qmbench::report(QStringLiteral("folder tree alone"), best([&] { tree = FolderNode::build(snapshot); }), "ms");
    qmbench::report(QStringLiteral("treemap alone"),
                    best([&] { TreemapBuilder::build(tree, QStringLiteral("/home/u"), {}, {}); }), "ms");
    qmbench::report(QStringLiteral("folder table and growing-fastest figures alone"), best([&] {
                        const DirectoryTable table(snapshot.directories);
                        GrowingFastestBuilder::build(table, QStringLiteral("/home/u"), {}, result ? result->today : 0, {});
                    }),
                    "ms");
    if (result) {
        // New Trash readings and last-used dates (every candidate's, half of them over a year old)
        // figured into the built snapshot, beside a whole build with them: the time, and whether the
        // figures they feed come out the same.
        DashboardSources later = sources;
        TrashReading trash;
        trash.volume = volume.id;
        trash.state = TrashReading::State::measured;
        trash.stat = CategoryStat{120, 7'000'000'000};
        later.trash.insert(volume.id, trash);
        for (qsizetype i = 0; i < result->lastUsedCandidateFiles.size(); ++i)
            later.lastUsed.insert(result->lastUsedCandidateFiles[i].path, now - (i % 2 ? 400 : 10) * 86400.0);
        later.lastUsedChecked = result->lastUsedCandidateFiles.size();
        DashboardSnapshot refigured;
        const double refigureMs = best([&] {
            refigured = *result;
            DashboardSourceFigures::refigure(refigured, later);
            DashboardTexts::pack(refigured);
        });
        const std::optional<DashboardSnapshot> whole = DashboardSnapshot::build(
            snapshot, volume, {}, VolumeInfo{QStringLiteral("Disk"), 1, 1}, std::nullopt, {}, later, now);
        const bool same = whole && refigured.trash == whole->trash && refigured.health == whole->health
                          && refigured.reclaimable == whole->reclaimable && refigured.lastUsed == whole->lastUsed
                          && refigured.lastUsedCoverage == whole->lastUsedCoverage
                          && refigured.notOpenedInYear == whole->notOpenedInYear
                          && refigured.notOpenedInYearList == whole->notOpenedInYearList
                          && refigured.largestFilesFigure == whole->largestFilesFigure
                          && refigured.insights == whole->insights;
        qmbench::report(QStringLiteral("Trash and last-used dates of %1 candidates figured in (best of three)")
                            .arg(result->lastUsedCandidateFiles.size()),
                        refigureMs, "ms");
        std::printf("  the same figures as a whole build with them: %s (not opened in a year: %lld files)\n",
                    same ? "yes" : "NO", refigured.notOpenedInYear ? (long long)refigured.notOpenedInYear->count : -1LL);
        qmbench::report(QStringLiteral("indexed files"), double(result->indexed.count), {});
        qmbench::report(QStringLiteral("recent files"), double(result->recent.size()), {});
        qmbench::report(QStringLiteral("treemap folders"), double(result->treemap.links.size()), {});
    }
    return result ? 0 : 1;
}
