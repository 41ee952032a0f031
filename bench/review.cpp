// The duplicates review at scale: rebuilding the rows from a scan's groups and one search keystroke
// (the visible list filtered and ordered again) at 10,000 and 50,000 groups, and the re-check of
// 10,000 marked copies in 5,000 groups (each group one kept copy and two marked ones, real files of
// one byte in a temporary folder, removed afterwards). Medians of 5 rounds in milliseconds. Then the
// longest frame while the review's list of 10,000 groups (all open) scrolls by 60 points a frame
// through 400 frames, rendered offscreen (run with QT_QPA_PLATFORM=offscreen).
//
//   bench_review [folder=/tmp]

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Views/Duplicates/DuplicateReviewScreen.h"
#include "Core/Time/DayIndex.h"
#include "support/BenchSupport.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// Synthetic duplicate groups drive the review code in four timed stages, all run from main on the
// GUI thread. One generator makes every data set: purely in memory for rebuild, search and
// scrolling, or with a real root folder whose files main then writes for the plan stage. Calls
// that finish before returning are timed by a small wrapper, while the plan and the frames end in
// a callback or signal, so their timing loops pump events until a flag is set. Setup steps stay
// outside the clocks.
Q_IMPORT_QML_PLUGIN(QuillmoorPlugin)

using namespace qm;
using namespace qmbench;

namespace {

// Six words and five kinds are picked by index modulo, so the pairs repeat every 30 groups. Group
// 7 gets "invoice7" and the kind "video". The searches in main aim at "invoice", which names one
// group in six (1,667 of 10,000).
const QStringList g_reviewBenchWords{QStringLiteral("holiday"), QStringLiteral("invoice"), QStringLiteral("track"),
                                     QStringLiteral("scan"),    QStringLiteral("render"),  QStringLiteral("backup")};
const QStringList g_reviewBenchKinds{QStringLiteral("image"), QStringLiteral("audio"), QStringLiteral("video"),
                                     QStringLiteral("document"), QStringLiteral("archive")};

// Creates no files: the entries are only paths under `root`, so a caller that needs them on disk
// has to write them. The output depends on nothing but the arguments, which keeps rounds
// comparable.
QList<DuplicateGroup> reviewBenchGroups(int count, const QString& root = QStringLiteral("/home/ann"))
{
    QList<DuplicateGroup> groups;
    groups.reserve(count);
    for (int i = 0; i < count; ++i) {
        DuplicateGroup g;
        // The index in hexadecimal, zero-padded to 64 digits, so each group has its own id: 255
        // becomes 62 zeros followed by "ff".
        g.id = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'));
        // Spreads the sizes so that neighbouring groups are out of size order: group 1000 gives
        // 7,919,000 % 5,000,000 + 1000 = 2,920,000. The product stays within int at 50,000 groups
        // (about 396 million); a much larger count would need a wider type.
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

// Counts only what `work` does before it returns; anything it leaves to the event loop is missed.
double reviewBenchMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// The longest and the median frame, in ms, of the review's list scrolling through `groups` open groups.
std::pair<double, double> reviewBenchFrames(const QList<DuplicateGroup>& groups)
{
    DuplicateScanner::Environment senv;
    senv.floor = [] { return qint64(0); };
    senv.now = [] { return DayIndex::referenceSeconds(QDateTime::currentDateTimeUtc()); };
    // The resolver ignores its input and hands back the prepared groups, so the two made-up paths
    // scanned below never have to be duplicates. It holds its own copy of the list.
    senv.resolve = [groups](const QList<FileEntry>&, const ContentMatcher::Report&, const CancelToken&) { return groups; };
    DuplicateScanner scanner(senv);
    FileOperationQueue queue;
    DuplicateReview::Environment renv;
    // These lambdas and the screen's environment refer to the locals here, so the scanner and
    // queue are declared before the review and the screen, and are destroyed after them.
    renv.scanner = [&]() -> DuplicateScanner& { return scanner; };
    renv.queue = [&]() -> FileOperationQueue& { return queue; };
    renv.now = [] { return QDateTime::currentDateTimeUtc(); };
    DuplicateReview review(renv);
    scanner.scan({{QStringLiteral("/x/1"), 1}, {QStringLiteral("/x/2"), 1}});
    while (scanner.isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Done only once the scan has stopped running; the rows read next supply the ids to expand.
    review.sync(false);
    QSet<QString> open;
    for (const DuplicateRow& row : review.rows())
        open.insert(row.id);
    review.setExpandedSet(open);
    DuplicateReviewScreen::Environment env = DuplicateReviewScreen::Environment::standard();
    env.review = &review;
    env.scanner = &scanner;
    env.queue = &queue;
    DuplicateReviewScreen screen(env, nullptr);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\n"
                      "ListView { property DuplicateReviewScreen screen; spacing: 16; reuseItems: true;"
                      " model: screen.groups; delegate: DuplicateGroupRow { width: ListView.view.width; screen: ListView.view.screen } }",
                      QUrl());
    // The screen is passed as an initial property because the model binding reads `screen.groups`
    // during creation.
    std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("screen"), QVariant::fromValue(static_cast<QObject*>(&screen))}})));
    if (!list) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        // Negative times stand for a list that could not be made; main prints them like any other
        // result.
        return {-1, -1};
    }
    QQuickWindow window;
    window.resize(1000, 700);
    list->setParentItem(window.contentItem());
    list->setSize({1000, 700});
    window.show();
    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    const auto frame = [&] {
        // Cleared before the update is requested, so a swap from an earlier frame can't end the
        // wait.
        swapped = false;
        window.update();
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    // Draws the first view untimed, leaving the creation of the initial rows out of the figures.
    frame();
    std::vector<double> frames;
    for (int i = 0; i < 400; ++i) {
        QElapsedTimer t;
        // Started before the move, so work done inside the property change counts as well as the
        // drawing. The 400 steps cover 24,000 points.
        t.start();
        list->setProperty("contentY", list->property("contentY").toDouble() + 60);
        frame();
        frames.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {*std::max_element(frames.begin(), frames.end()), median(frames)};
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    std::printf("load average: %s\n", qPrintable(loadAverage()));

    for (int count : {10000, 50000}) {
        const QList<DuplicateGroup> groups = reviewBenchGroups(count);
        std::vector<double> rebuilds, keystrokes;
        for (int round = 0; round < 5; ++round) {
            // A fresh review each round, so no rebuild profits from the one before.
            DuplicateReview review;
            rebuilds.push_back(reviewBenchMs([&] { review.rebuild(groups); }));
            // The shorter text is applied untimed first; the measured step is then one more letter
            // typed into an already filtered list.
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
    // These names must match the folders used by the generator, or opening the files below fails.
    for (const char* folder : {"Pictures", "Downloads", "Desktop"})
        QDir(dir.path()).mkpath(QLatin1String(folder));
    for (DuplicateGroup& g : groups) {
        g.bytes = 1;
        for (FileEntry& e : g.entries) {
            QFile f(e.path);
            if (!f.open(QIODevice::WriteOnly) || f.write("x", 1) != 1)
                return 1;
            // Closing flushes the buffered byte, so the modification time read next is the final
            // one. Size and time then replace the generated values, making the entries agree with
            // the disk.
            f.close();
            e.bytes = 1;
            e.modified = DayIndex::referenceSeconds(QFileInfo(e.path).lastModified().toUTC());
        }
    }
    std::vector<double> plans;
    // Keeps the last round's count: 5,000 × 2 = 10,000 when every marked copy passes.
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
        // Keeps `review` and the captured flag alive until the callback has run; if it already ran
        // inside `plan`, the loop is skipped.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        plans.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(QStringLiteral("plan of %1 marked copies in 5,000 groups").arg(ready), median(plans), QStringLiteral("ms"));
    const auto [longest, typical] = reviewBenchFrames(reviewBenchGroups(10000));
    report(QStringLiteral("longest frame scrolling 10,000 open groups"), longest, QStringLiteral("ms"));
    report(QStringLiteral("median frame scrolling 10,000 open groups"), typical, QStringLiteral("ms"));
    return 0;
}
