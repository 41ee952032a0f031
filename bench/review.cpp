// The duplicates review at scale: rebuilding the rows from a scan's groups and one search keystroke
// (the visible list filtered and ordered again) at 10,000 and 50,000 groups, and the re-check of
// 10,000 marked copies in 5,000 groups (each group one kept copy and two marked ones, real files of
// one byte in a temporary folder, removed afterwards). Medians of 5 rounds in milliseconds.
//
//   bench_review [folder=/tmp]

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Time/DayIndex.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace qm;
using namespace qmbench;

namespace {

const QStringList g_reviewBenchWords{QStringLiteral("holiday"), QStringLiteral("invoice"), QStringLiteral("track"),
                                     QStringLiteral("scan"),    QStringLiteral("render"),  QStringLiteral("backup")};
const QStringList g_reviewBenchKinds{QStringLiteral("image"), QStringLiteral("audio"), QStringLiteral("video"),
                                     QStringLiteral("document"), QStringLiteral("archive")};

QList<DuplicateGroup> reviewBenchGroups(int count, const QString& root = QStringLiteral("/home/ann"))
{
    QList<DuplicateGroup> groups;
    groups.reserve(count);
    for (int i = 0; i < count; ++i) {
        DuplicateGroup g;
        g.id = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
        g.bytes = 1000 + (i * 7919) % 5'000'000;
        const QString name = g_reviewBenchWords[i % g_reviewBenchWords.size()] + QString::number(i);
        const QString kind = g_reviewBenchKinds[i % g_reviewBenchKinds.size()];
        for (const char* folder : {"Pictures", "Downloads", "Desktop"})
            g.entries.append({root + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') + name, g.bytes,
                              double(i), double(i), kind});
        groups.append(g);
    }
    return groups;
}

double reviewBenchMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    std::printf("load average: %s\n", qPrintable(loadAverage()));

    for (int count : {10000, 50000}) {
        const QList<DuplicateGroup> groups = reviewBenchGroups(count);
        std::vector<double> rebuilds, keystrokes;
        for (int round = 0; round < 5; ++round) {
            DuplicateReview review;
            rebuilds.push_back(reviewBenchMs([&] { review.rebuild(groups); }));
            review.setSearch(QStringLiteral("invoi"));
            review.refilter();
            keystrokes.push_back(reviewBenchMs([&] {
                review.setSearch(QStringLiteral("invoic"));
                review.refilter();
            }));
        }
        report(QStringLiteral("rebuild, %1 groups").arg(count), median(rebuilds), QStringLiteral("ms"));
        report(QStringLiteral("search keystroke, %1 groups").arg(count), median(keystrokes), QStringLiteral("ms"));
    }

    // The re-check before a move: 5,000 groups of three one-byte files, two marked in each.
    QTemporaryDir dir(base + QStringLiteral("/qm-bench-review-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qPrintable(base));
        return 1;
    }
    QList<DuplicateGroup> groups = reviewBenchGroups(5000, dir.path());
    for (const char* folder : {"Pictures", "Downloads", "Desktop"})
        QDir(dir.path()).mkpath(QLatin1String(folder));
    for (DuplicateGroup& g : groups) {
        g.bytes = 1;
        for (FileEntry& e : g.entries) {
            QFile f(e.path);
            if (!f.open(QIODevice::WriteOnly) || f.write("x", 1) != 1)
                return 1;
            f.close();
            e.bytes = 1;
            e.modified = DayIndex::referenceSeconds(QFileInfo(e.path).lastModified().toUTC());
        }
    }
    std::vector<double> plans;
    qsizetype ready = 0;
    for (int round = 0; round < 5; ++round) {
        DuplicateReview review;
        review.rebuild(groups);
        review.markAllDuplicates();
        QElapsedTimer t;
        t.start();
        bool done = false;
        review.plan([&](DuplicateReview::TrashPlan plan) {
            ready = plan.ready.size();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        plans.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(QStringLiteral("plan of %1 marked copies in 5,000 groups").arg(ready), median(plans), QStringLiteral("ms"));
    return 0;
}
