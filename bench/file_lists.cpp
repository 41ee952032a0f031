// The dashboard's file lists, timed: a treemap layout of 61 weights on a memo miss and on a hit, a
// reclaim list of 500 items built on a cache miss, the kind and huge lists over 200,000 sizable
// entries (a kind with 10 matches and one with 300 or more), and 500 listed files moved to the Trash through
// the queue (one job, followed to its end) beside trash-put of 500 files of the same kind, in turns,
// in the same run. Everything happens under a temporary XDG_DATA_HOME, which the run deletes.
#include "Core/FileLists/FileListSheet.h"
#include "Core/FileLists/HealthLists.h"
#include "Core/FileLists/ReclaimLists.h"
#include "Core/FileLists/Treemap.h"
#include "Core/Operations/FileOperationQueue.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using namespace qm;

namespace {

QStringList benchFileListsMake(const QString& dir, int count)
{
    QDir().mkpath(dir);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString path = dir + QStringLiteral("/file%1.bin").arg(i);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1000, 'x'));
        out.append(path);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/data")));
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 500;
    std::printf("load: %s\n", qPrintable(qmbench::loadAverage()));

    // Treemap: 61 weights, falling sizes, in a card-sized rectangle.
    QList<double> weights;
    for (int i = 0; i < 61; ++i)
        weights.append(1e9 / (i + 1));
    std::vector<double> miss, hit;
    for (int round = 0; round < 200; ++round) {
        Treemap::clearMemo();
        QElapsedTimer t;
        t.start();
        Treemap::layout(weights, QRectF(0, 0, 640, 380));
        miss.push_back(t.nsecsElapsed() / 1000.0);
        t.restart();
        Treemap::layout(weights, QRectF(0, 0, 640, 380));
        hit.push_back(t.nsecsElapsed() / 1000.0);
    }
    qmbench::report(QStringLiteral("treemap layout, 61 weights, miss (median)"), qmbench::median(miss), QStringLiteral("us"));
    qmbench::report(QStringLiteral("treemap layout, 61 weights, hit (median)"), qmbench::median(hit), QStringLiteral("us"));

    // A reclaim list of 500 items, built on a miss.
    DashboardSnapshot snapshot;
    ReclaimRow row = ReclaimRow::plain(ReclaimCategory::rebuildable, ReclaimStatus::measured);
    for (int i = 0; i < 500; ++i)
        row.items.append(ReclaimItem{QStringLiteral("/home/u/p%1/node_modules").arg(i), 1000000 - i, distantPast, true,
                                     Confidence::exact, ReclaimEvidence::buildOutput(RebuildableKind::nodeModules)});
    row.stat = {812, 0};
    std::vector<double> build;
    for (int round = 0; round < 50; ++round) {
        ReclaimLists lists;
        snapshot.builtAt = round;
        QElapsedTimer t;
        t.start();
        lists.list(row, snapshot, [](qint64 b) { return QString::number(b); });
        build.push_back(t.nsecsElapsed() / 1000.0);
    }
    qmbench::report(QStringLiteral("reclaim list, 500 items, miss (median)"), qmbench::median(build), QStringLiteral("us"));

    // Kind and health lists over 200,000 sizable entries, largest first: ten images among videos
    // (the walk reads every kind), and the videos (it stops at the 300th).
    DashboardSnapshot sizable;
    for (int i = 0; i < 200'000; ++i) {
        const bool image = i % 20'000 == 7;
        sizable.sizableByBytes.append(FileEntry{QStringLiteral("/home/u/Media/f%1.%2").arg(i).arg(image ? "png" : "mkv"),
                                                10'000'000'000 - i, 0, 0,
                                                image ? QStringLiteral("image") : QStringLiteral("video")});
    }
    sizable.hugeList = sizable.sizableByBytes.toList().mid(0, 2000);
    HealthLists::Inputs inputs;
    inputs.configuration = IndexScope::Configuration({}, {}, false, QStringLiteral("/home/u"));
    inputs.format = [](qint64 b) { return QString::number(b); };
    const auto timeList = [&](const QString& what, const std::function<FilteredFileList()>& make, int expected) {
        std::vector<double> times;
        for (int round = 0; round < 20; ++round) {
            QElapsedTimer t;
            t.start();
            const FilteredFileList list = make();
            times.push_back(t.nsecsElapsed() / 1000.0);
            if (list.items.size() != expected)
                std::printf("%s: %lld items, expected %d\n", qPrintable(what), qlonglong(list.items.size()), expected);
        }
        qmbench::report(what, qmbench::median(times), QStringLiteral("us"));
    };
    timeList(QStringLiteral("kind list over 200,000 entries, 10 matches (median)"),
             [&] { return HealthLists::kindList(FileKind::image, sizable, inputs); }, 10);
    timeList(QStringLiteral("kind list over 200,000 entries, 300 matches (median)"),
             [&] { return HealthLists::kindList(FileKind::video, sizable, inputs); }, 300);
    timeList(QStringLiteral("huge list of 2,000 entries, 300 listed (median)"),
             [&] { return HealthLists::list(ListTarget::huge, sizable, inputs); }, 300);

    // 500 files to the Trash: the sheet's one queue job, beside trash-put of as many files.
    FileOperationQueue queue;
    ReclaimLists lists;
    int turn = 0;
    const auto byRound = qmbench::inTurns(QStringLiteral("move %1 files to the Trash").arg(files),
                                          {QStringLiteral("quillmoor queue"), QStringLiteral("trash-put")}, 3,
                                          [&](int who) -> std::optional<double> {
        const QStringList paths = benchFileListsMake(root.path() + QStringLiteral("/round%1").arg(turn++), files);
        if (who == 1)
            return qmbench::timeCommand(QStringLiteral("trash-put"), paths);
        FileListSheet sheet(queue, lists);
        FilteredFileList list{QStringLiteral("reclaim.oldDownloads"), {}, {}, {}, {}};
        for (const QString& path : paths)
            list.items.append(FilteredFile{path, 1000, false, {}, {}});
        sheet.setList(list);
        sheet.selectAllOrNone();
        QElapsedTimer t;
        t.start();
        sheet.trash();
        while (sheet.isMoving())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (sheet.moved() != files)
            return std::nullopt;
        return t.nsecsElapsed() / 1e9;
    });
    qmbench::reportTurns(QStringLiteral("move %1 files to the Trash").arg(files),
                         {QStringLiteral("quillmoor queue"), QStringLiteral("trash-put")}, byRound, QStringLiteral("s"));
    return 0;
}
