// The first run's stage at 1440 x 900 (offscreen, Qt Quick's software renderer unless the
// environment names another): a page transition (page 0 to 1 and back, ten times) with motion on,
// the frames it draws and the time each takes; the same with motion off (each transition one
// frame); then the stage at rest for 3 s: the engine's ticks and the frames drawn (both should be 0).
// Two figures per frame: the interval between frames shown within a transition (bounded below by the
// 60 Hz animation clock) and the frame's scene work (sync, which paints the changed items, and
// render), each as median and 95th percentile; with motion off, the work of the frames each
// change draws. Then the change between the privacy page and the accent page with its staged
// dashboard (pages 1 and 2, motion on): the scene arrives and leaves while the stage moves, drawing
// at most 30 times a second beside the stage's own frames. Prints the load average beside them, and
// the process's CPU over the 3 s at rest.
//
//   bench_stage [transitions]
#include "StageEngine.h"
#include "support/BenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

using namespace qm;

namespace {

const char* kStageQml = R"(
import QtQuick
import Quillmoor
Window {
    width: 1440; height: 900; color: "black"
    OnboardingStage {
        objectName: "stage"
        anchors.fill: parent
        OnboardingPage {
            page: 0
            OnboardingPill { anchors.horizontalCenter: parent.horizontalCenter; y: 160; title: "Welcome"; pageY: 0.2
                StageScrub { kind: StageLook.Up; y: 0.2 } }
            OnboardingHeading { x: 220; y: 210; width: 1000; size: 64; maxWidth: 780
                runs: [{text: "Welcome to", accent: false}, {text: "Quillmoor.", accent: true}] }
            OnboardingGlass { x: 420; y: 400; width: 600; height: 340; radius: 16; pageY: 0.9
                StageContext.anchor: "heroWindowBottom"
                StageScrub { kind: StageLook.Rise; y: 0.5 } }
        }
        OnboardingPage {
            page: 1
            OnboardingPill { x: 160; y: 180; symbol: "lock"; title: "Privacy"; pageY: 0.2
                StageContext.anchor: "pill1"
                StageScrub { kind: StageLook.Up; y: 0.2 } }
            OnboardingHeading { x: 160; y: 230; width: 560; size: 52; maxWidth: 520; leading: true
                runs: [{text: "Nothing,", accent: false}, {text: "unless you ask it to.", accent: true}] }
            Item { objectName: "eclipse"; x: 900; y: 200; width: 380; height: 380; StageContext.anchor: "eclipse" }
            Column {
                x: 160; y: 430; spacing: 14
                Repeater {
                    model: 3
                    OnboardingGlass { required property int index; width: 560; height: 96; radius: 20; pageY: 0.7
                        StageScrub { kind: StageLook.Sides; y: 0.55 + 0.1 * index; x: 0.3 } }
                }
            }
        }
        OnboardingPage {
            page: 2
            OnboardingPersonalizePage { anchors.fill: parent }
        }
    }
}
)";

struct FrameClock {
    QElapsedTimer clock;
    double lastSwap = -1;
    double syncStart = -1;
    std::vector<double> intervals;
    std::vector<double> work;
    int swapped = 0;
};

double stagePercentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

// Runs the event loop until `done` (looked at every 2 ms) or `limitMs` passed.
void stageSpin(const std::function<bool()>& done, int limitMs)
{
    if (done())
        return;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() >= limitMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// Runs the event loop for `ms` without looking at anything.
void stageIdle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void stageReport(const char* title, const FrameClock& f, int transitions)
{
    std::printf("%s: %d transitions, %zu frames\n", title, transitions, f.work.size());
    if (!f.intervals.empty())
        std::printf("  frame interval  median %.2f ms  p95 %.2f ms\n", qmbench::median(f.intervals),
                    stagePercentile(f.intervals, 0.95));
    std::printf("  frame work      median %.2f ms  p95 %.2f ms\n", qmbench::median(f.work), stagePercentile(f.work, 0.95));
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int transitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kStageQml, QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->show();
    auto* stage = window->findChild<QQuickItem*>(QStringLiteral("stage"));
    auto* stageEngine = stage->property("engine").value<StageEngine*>();

    FrameClock f;
    f.clock.start();
    QObject::connect(window.get(), &QQuickWindow::beforeSynchronizing, window.get(),
                     [&] { f.syncStart = f.clock.nsecsElapsed() / 1e6; }, Qt::DirectConnection);
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
        const double now = f.clock.nsecsElapsed() / 1e6;
        ++f.swapped;
        if (f.syncStart >= 0)
            f.work.push_back(now - f.syncStart);
        if (f.lastSwap >= 0)
            f.intervals.push_back(now - f.lastSwap);
        f.lastSwap = now;
        f.syncStart = -1;
    }, Qt::DirectConnection);
    stageSpin([&] { return f.swapped >= 3; }, 20000);

    std::printf("stage 1440x900, renderer %s, load %s\n", qPrintable(qEnvironmentVariable("QT_QUICK_BACKEND")),
                qPrintable(qmbench::loadAverage()));

    struct Pass {
        const char* title;
        bool motion;
        int from, to;
    };
    const Pass passes[] = {{"motion on", true, 0, 1}, {"motion off", false, 0, 1}, {"accent page and its scene, motion on", true, 1, 2}};
    for (const Pass& pass : passes) {
        const bool motion = pass.motion;
        stage->setProperty("motion", motion);
        stage->setProperty("step", pass.from);
        stageSpin([&] { return !stageEngine->awake(); }, 20000);
        f = FrameClock{std::move(f.clock)};
        std::vector<double> perTransition;   // the work of all of a transition's frames
        stageIdle(100);
        for (int i = 0; i < transitions; ++i) {
            f.lastSwap = -1;
            const size_t mark = f.work.size();
            const int before = f.swapped;
            stage->setProperty("step", i % 2 == 0 ? pass.to : pass.from);
            // Motion off: the frame the change asks for; on: every frame until the engine rests.
            stageSpin([&] { return !stageEngine->awake() && f.swapped > before; }, 20000);
            stageIdle(100);   // and whatever it left to draw
            perTransition.push_back(std::accumulate(f.work.begin() + long(mark), f.work.end(), 0.0));
        }
        if (!motion)
            f.intervals.clear();   // a frame or two a transition: nothing to pace
        stageReport(pass.title, f, transitions);
        std::printf("  work a transition  median %.2f ms  p95 %.2f ms\n", qmbench::median(perTransition),
                    stagePercentile(perTransition, 0.95));
        std::printf("  load %s\n", qPrintable(qmbench::loadAverage()));
    }

    stage->setProperty("step", 0);
    stage->setProperty("motion", true);
    stageSpin([&] { return !stageEngine->awake(); }, 20000);
    stageIdle(300);
    const int ticks = stageEngine->ticks();
    const int frames = f.swapped;
    const double cpu = qmbench::cpuSeconds();
    stageIdle(3000);
    std::printf("at rest for 3 s: %d engine ticks, %d frames, %.1f ms CPU\n", stageEngine->ticks() - ticks,
                f.swapped - frames, (qmbench::cpuSeconds() - cpu) * 1000);
    std::printf("load %s\n", qPrintable(qmbench::loadAverage()));
    return 0;
}
