// The batch-rename preview of 10,000 files: the engine's run on a worker for four pipelines (a
// literal find, a numbered pattern, a regular expression with a template, a date inserted through
// ICU), then the sheet's own model doing the same from the main thread, with the longest gap the
// main thread's 1 ms ticker saw while the preview was computed and its 10,000 rows applied. No
// Debian tool previews a batch rename, so there is no peer figure.
#include "BatchRename/BatchRenameModel.h"
#include "Core/Rename/RenameEngine.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace qm;

namespace {

constexpr int kFiles = 10000;

RenameStep stepOf(RenameStep::Kind kind, const std::function<void(RenameStep&)>& edit)
{
    RenameStep s = RenameStep::make(kind);
    edit(s);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = dir.path() + QStringLiteral("/IMG_%1 holiday.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        paths.append(path);
    }
    std::printf("files: %d, load %s\n", kFiles, qPrintable(qmbench::loadAverage()));

    const QList<std::pair<QString, QList<RenameStep>>> pipelines = {
        {QStringLiteral("literal find"), {stepOf(RenameStep::Kind::find, [](auto& s) { s.find = " holiday"; s.replace = "-trip"; })}},
        {QStringLiteral("pattern {name}-{nnn}"), {stepOf(RenameStep::Kind::pattern, [](auto& s) { s.text = "{name}-{nnn}"; })}},
        {QStringLiteral("regex with $1"), {stepOf(RenameStep::Kind::find, [](auto& s) {
             s.find = "IMG_(\\d+) (\\w+)"; s.replace = "$2-$1"; s.useRegex = true; })}},
        {QStringLiteral("insert date (ICU)"), {stepOf(RenameStep::Kind::insertDate, [](auto&) {})}},
    };
    for (const auto& [label, steps] : pipelines) {
        std::vector<double> times;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            const auto preview = RenamePreview::from(RenameEngine::preview(steps, paths));
            times.push_back(t.nsecsElapsed() / 1e9);
            if (preview.changing.size() != kFiles)
                std::printf("  %s: only %lld changing\n", qPrintable(label), qlonglong(preview.changing.size()));
        }
        qmbench::report(QStringLiteral("engine preview, ") + label + QStringLiteral(" (median of 3)"), qmbench::median(times), "s");
    }

    // The sheet's model: the run on the pool, the rows applied on the main thread. The ticker's
    // worst gap over an idle second first: on a loaded machine the scheduler alone makes gaps.
    BatchRenameModel model;
    QElapsedTimer sinceTick;
    qint64 worstGapNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstGapNs = std::max(worstGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    {
        QElapsedTimer idle;
        idle.start();
        sinceTick.start();
        ticker.start();
        while (idle.elapsed() < 1000)
            app.processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        qmbench::report(QStringLiteral("longest main-thread gap, idle second (scheduler noise)"), worstGapNs / 1e6, "ms");
        worstGapNs = 0;
    }
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    // Also the main thread's own CPU time per turn of the loop, which the scheduler cannot inflate.
    const auto threadCpuNs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    qint64 worstTurnCpuNs = 0;
    qint64 before = threadCpuNs();
    model.setPaths(paths);
    model.setPipeline(pipelines[1].second);
    worstTurnCpuNs = threadCpuNs() - before;
    while (model.isCalculating() || model.result().changing.size() != kFiles) {
        before = threadCpuNs();
        app.processEvents(QEventLoop::AllEvents, 5);
        worstTurnCpuNs = std::max(worstTurnCpuNs, threadCpuNs() - before);
    }
    ticker.stop();
    qmbench::report(QStringLiteral("sheet model: edit to preview shown (0.15 s wait included)"), wall.nsecsElapsed() / 1e9, "s");
    qmbench::report(QStringLiteral("longest main-thread gap while previewing"), worstGapNs / 1e6, "ms");
    qmbench::report(QStringLiteral("most main-thread CPU in one turn of the loop"), worstTurnCpuNs / 1e6, "ms");
    qmbench::report(QStringLiteral("peak memory"), qmbench::peakRssBytes() / 1048576.0, "MiB");
    return 0;
}
