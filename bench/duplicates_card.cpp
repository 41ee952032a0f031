// The duplicates card's picture costs on the main thread, raster painter, offscreen platform:
//  - one frame of the scan field at 1200 x 700 points at pixel ratio 2 (target: under 10 ms), for each
//    stage, live moments spread over 6 s (median of 60 frames), with the pages' pictures and the soft
//    layer kept (as the card draws it) and everything drawn afresh; the kept way also in the whole
//    process's CPU time (the raster painter hands wide fills to helper threads);
//  - building the field's layout for a new size (target: under 2 ms; median of 60 sizes);
//  - the vector fan of pages at 600 x 340 (median of 30).
//   bench_duplicates_card [--only sizing|sampling|hashing [rounds]] [--save <folder>]
// `--only` draws only that stage's kept frames, `rounds` times over (default 20), and prints their
// median: a run for a profiler. `--save` writes the kept frames of every stage at 0.5, 2.5 and 4.5 s
// (drawn in turn from the first moment, as the card draws them) to PNG files there, to compare builds.
#include "Core/DuplicateCard/ScanFieldLayout.h"
#include "Core/Tiles/DashboardLight.h"
#include "Dashboard/DuplicateFanPainter.h"
#include "Dashboard/ScanFieldPainter.h"
#include "support/BenchSupport.h"
#include "support/ScanFieldFrames.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string>
#include <vector>

using namespace qm;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const DashboardLight light = DashboardLight::resolve(AccentChoice::purple, 10, false);
    const char* names[] = {"sizing", "sampling", "hashing"};
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--save")) {
        for (int stage = 0; stage < 3; ++stage) {
            const std::vector<QImage> frames = qmbench::scanFieldFrames(stage, {5, 25, 45});
            for (std::size_t n = 0; n < frames.size(); ++n)
                if (!frames[n].save(QStringLiteral("%1/%2-%3.png").arg(args[2], QLatin1String(names[stage])).arg(n)))
                    return 1;
        }
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--only")) {
        const int stage = int(std::find(std::begin(names), std::end(names), args[2].toStdString()) - std::begin(names));
        if (stage > 2)
            return 2;
        std::vector<double> all;
        for (int round = 0, rounds = args.size() > 3 ? args[3].toInt() : 20; round < rounds; ++round) {
            const qmbench::ScanFieldTimes times = qmbench::scanFieldFrameTimes(stage, false);
            all.insert(all.end(), times.kept.begin(), times.kept.end());
        }
        qmbench::report(QStringLiteral("scan field frame 1200x700@2x, %1, pages kept (CPU)").arg(args[2]), qmbench::median(all), QStringLiteral("ms"));
        return 0;
    }
    for (int stage = 0; stage < 3; ++stage) {
        const qmbench::ScanFieldTimes times = qmbench::scanFieldFrameTimes(stage);
        qmbench::report(QStringLiteral("scan field frame 1200x700@2x, %1, pages kept (CPU)").arg(QLatin1String(names[stage])), qmbench::median(times.kept), QStringLiteral("ms"));
        qmbench::report(QStringLiteral("scan field frame 1200x700@2x, %1, drawn afresh (CPU)").arg(QLatin1String(names[stage])), qmbench::median(times.afresh), QStringLiteral("ms"));
        qmbench::report(QStringLiteral("scan field frame 1200x700@2x, %1, pages kept (process CPU)").arg(QLatin1String(names[stage])), qmbench::median(times.keptProcess), QStringLiteral("ms"));
    }

    std::vector<double> build;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ScanField::Layout l = ScanField::build(QSizeF(1200 + i, 700));
        build.push_back(timer.nsecsElapsed() / 1e6);
        if (l.tiles.isEmpty())
            return 1;
    }
    qmbench::report(QStringLiteral("scan field layout build 1200x700"), qmbench::median(build), QStringLiteral("ms"));

    QImage fan(QSize(1200, 680), QImage::Format_ARGB32_Premultiplied);
    fan.setDevicePixelRatio(2);
    std::vector<double> fanMs;
    for (int i = 0; i < 30; ++i) {
        fan.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        QPainter p(&fan);
        DuplicateFanPainter::paint(p, QSizeF(600, 340), QRectF(300, 16, 284, 158), 1, light);
        p.end();
        fanMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    qmbench::report(QStringLiteral("vector fan 600x340@2x"), qmbench::median(fanMs), QStringLiteral("ms"));
    return 0;
}
