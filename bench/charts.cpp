// The line chart's frame time for 365 and 3,650 daily points: at rest (the cached curve and the
// overlay), during a redraw (the curve drawn again every frame), and while the pointer sweeps (a
// reading and its tooltip move; the curve is not drawn again). Then the process's idle CPU over a
// few seconds with the storage charts shown and hidden. Runs offscreen at a device pixel ratio of 1.

#include "ChartVisibility.h"
#include "LineChartItem.h"
#include "support/BenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace qm;
using namespace qmbench;

namespace {

QList<LineChartPoint> dailyPoints(int count)
{
    QList<LineChartPoint> out;
    double used = 200e9;
    for (int i = 0; i < count; ++i) {
        used += (i % 17 - 7) * 0.2e9;
        out.append({i, double(20000 + i), used, i == count / 3}); // one gap a third of the way
    }
    return out;
}

double msSince(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nWindow { width: 900; height: 300; color: \"black\"\n"
                      "LineChartItem { objectName: \"chart\"; anchors.fill: parent; byteScale: true; monthlyDots: true } }",
                      QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->show();
    auto* chart = window->findChild<LineChartItem*>(QStringLiteral("chart"));
    std::printf("bench_charts  load %s\n", qPrintable(loadAverage()));

    for (int count : {365, 3650}) {
        chart->setPoints(dailyPoints(count));
        chart->setSelection({});
        QImage frame(900, 300, QImage::Format_ARGB32_Premultiplied);
        auto paintOnce = [&] {
            frame.fill(Qt::black);
            QPainter p(&frame);
            chart->paint(&p);
        };
        paintOnce(); // warm the layout and the curve
        const int frames = 60;
        std::vector<double> rest, redraw, sweep;
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer t;
            t.start();
            paintOnce();
            rest.push_back(msSince(t));
        }
        for (int i = 0; i < frames; ++i) {
            chart->setReveal(i % 2 ? 1.0 : 0.999); // a new reveal draws the curve again
            QElapsedTimer t;
            t.start();
            paintOnce();
            redraw.push_back(msSince(t));
        }
        chart->setReveal(1);
        paintOnce();
        const int rendersBefore = chart->curveRenders();
        for (int i = 0; i < frames; ++i) {
            const QPointF at(60 + (840.0 * i) / frames, 150);
            QHoverEvent move(QEvent::HoverMove, at, at, at);
            QElapsedTimer t;
            t.start();
            QCoreApplication::sendEvent(chart, &move);
            paintOnce();
            sweep.push_back(msSince(t));
        }
        const QString label = QStringLiteral("%1 points").arg(count);
        report(label + ", frame at rest", median(rest), QStringLiteral("ms"));
        report(label + ", frame during a redraw", median(redraw), QStringLiteral("ms"));
        report(label + ", frame while the pointer sweeps", median(sweep), QStringLiteral("ms"));
        report(label + ", curve redraws during the sweep", chart->curveRenders() - rendersBefore, QStringLiteral("times"));
    }

    // Idle: the window stays up, nothing changes; shown (on screen, motion allowed) and hidden.
    for (bool shown : {true, false}) {
        ChartVisibility::shared().setOnScreen(shown);
        spin(500);
        const double before = cpuSeconds();
        spin(3000);
        report(QStringLiteral("idle CPU, storage charts %1").arg(shown ? "shown" : "hidden"),
               (cpuSeconds() - before) / 3.0 * 100.0, QStringLiteral("% of one core"));
    }
    return 0;
}
