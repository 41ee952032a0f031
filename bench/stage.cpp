// The first run's stage at 1440 x 900 (offscreen, Qt Quick's software renderer unless the
// environment names another), with its backdrop (the silk graded on the processor under the software
// renderer) unless --bare: a page transition (page 0 to 1 and back, ten times) with motion on, the
// frames it draws and the time each takes; the same with motion off (each transition one frame); then
// the change between the privacy page and the accent page with its staged dashboard (pages 1 and 2,
// motion on): the scene arrives and leaves while the stage moves, drawing at most 30 times a second
// beside the stage's own frames; its first arrival decodes the dashboard's pictures, and is shown
// apart. Then the stage at rest for 3 s: the engine's ticks, the frames drawn (the silk's only) and the
// process's CPU. With --shots DIR, the window is also grabbed on the accent page (PNG): arriving (the
// first frame past 1.7 pages), at rest, and leaving (the first frame back past 1.5).
// Two figures per frame: the interval between frames shown within a transition (bounded below by the
// 60 Hz animation clock) and the frame's scene work (sync, which paints the changed items, and
// render), each as median and 95th percentile; with motion off, the work of the frames each change
// draws. Beside them the main thread's stalls: the longest gap between the turns of a 1 ms timer on
// the main thread, less its millisecond, and how many gaps passed 16 ms (a frame drawn, a picture
// decoded or anything else that holds the main thread shows there). At rest, the silk as the program
// shows it under this renderer and at the clip's own rate. Prints the load average beside them.
//
// With --hide NAME (repeatable) the items of that object name are hidden throughout (what a part of
// the stage costs: `onboardingThread`, `silkFrames`, `dashboardSceneItem`, `glassShadow` ...). Each
// pass also prints the process's CPU a transition (all threads), which a loaded machine's scheduling
// moves less than the frames' wall-clock work.
//
//   bench_stage [transitions] [--bare] [--shots DIR] [--hide NAME]...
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
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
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
        backdrop: true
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

// The item named `name` in the visual tree under `root` (null when there is none).
QQuickItem* stageItemNamed(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = stageItemNamed(child, name))
            return found;
    }
    return nullptr;
}

// The main thread's turns: a 1 ms timer whose gaps, less the millisecond, are the stalls.
struct StallWatch {
    QTimer timer;
    QElapsedTimer clock;
    double last = -1;
    double longest = 0;
    int over16 = 0;

    StallWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = clock.nsecsElapsed() / 1e6;
            if (last >= 0) {
                const double stall = now - last - 1;
                longest = std::max(longest, stall);
                over16 += stall > 16;
            }
            last = now;
        });
        clock.start();
        timer.start();
    }
    void reset()
    {
        last = -1;
        longest = 0;
        over16 = 0;
    }
    void print(const char* what) const
    {
        std::printf("  main-thread stalls %s: longest %.2f ms, %d over 16 ms\n", what, longest, over16);
    }
};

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
    int transitions = 10;
    bool bare = false;
    QString shots;
    QStringList hidden;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0)
            bare = true;
        else if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc)
            shots = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--hide") == 0 && i + 1 < argc)
            hidden.append(QString::fromLocal8Bit(argv[++i]));
        else
            transitions = std::max(1, std::atoi(argv[i]));
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    QByteArray qml(kStageQml);
    if (bare)
        qml.replace("backdrop: true", "backdrop: false");
    component.setData(qml, QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->show();
    // Hidden again before every transition: some items are made only as their page comes near.
    const auto hide = [&] {
        for (const QString& name : std::as_const(hidden))
            for (QQuickItem* item : window->findChildren<QQuickItem*>(name))
                item->setVisible(false);
    };
    hide();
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

    std::printf("stage 1440x900, renderer %s, %s, load %s\n", qPrintable(qEnvironmentVariable("QT_QUICK_BACKEND")),
                bare ? "no backdrop" : "with the backdrop", qPrintable(qmbench::loadAverage()));
    StallWatch stalls;

    struct Pass {
        const char* title;
        bool motion;
        int from, to;
    };
    // The staged dashboard's frames and those painted on the main thread, per scene item made.
    std::map<QQuickItem*, std::pair<int, int>> sceneCounts;
    const auto noteScene = [&] {
        if (QQuickItem* scene = stageItemNamed(window->contentItem(), QStringLiteral("dashboardSceneItem")))
            sceneCounts[scene] = {scene->property("frames").toInt(), scene->property("paintedInPlace").toInt()};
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
        stalls.reset();
        double cpu = 0;
        for (int i = 0; i < transitions; ++i) {
            hide();
            const double cpuBefore = qmbench::cpuSeconds();
            f.lastSwap = -1;
            const size_t mark = f.work.size();
            const int before = f.swapped;
            noteScene();
            stage->setProperty("step", i % 2 == 0 ? pass.to : pass.from);
            // Motion off: the frame the change asks for; on: every frame until the engine rests.
            stageSpin([&] { return !stageEngine->awake() && f.swapped > before; }, 20000);
            stageIdle(100);   // and whatever it left to draw
            cpu += qmbench::cpuSeconds() - cpuBefore;
            noteScene();
            perTransition.push_back(std::accumulate(f.work.begin() + long(mark), f.work.end(), 0.0));
            if (i == 0 && pass.to == 2) {
                // The scene's first arrival: its pictures decode (and take the accent) off the main
                // thread meanwhile; the stalls until they show are reported apart.
                QQuickItem* scene = stageItemNamed(window->contentItem(), QStringLiteral("dashboardSceneItem"));
                stageSpin([&] { return scene && scene->property("pictures").toBool(); }, 20000);
                stageIdle(300);
                std::printf("%s: first arrival, the pictures %s\n", pass.title,
                            scene && scene->property("pictures").toBool() ? "decoded" : "not there");
                stalls.print("meanwhile");
                stalls.reset();
            }
        }
        if (!motion)
            f.intervals.clear();   // a frame or two a transition: nothing to pace
        stageReport(pass.title, f, transitions);
        if (pass.to == 2) {
            noteScene();
            int frames = 0, inPlace = 0;
            for (const auto& [item, counts] : sceneCounts) {
                frames += counts.first;
                inPlace += counts.second;
            }
            std::printf("  the scene: %d frames advanced, %d pictures painted on the main thread\n", frames, inPlace);
        }
        std::printf("  work a transition  median %.2f ms  p95 %.2f ms\n", qmbench::median(perTransition),
                    stagePercentile(perTransition, 0.95));
        std::printf("  CPU a transition (all threads)  %.1f ms\n", cpu * 1000 / transitions);
        stalls.print("during the transitions");
        std::printf("  load %s\n", qPrintable(qmbench::loadAverage()));
    }

    if (!shots.isEmpty()) {
        // Grabbed between frames, at the first look past each place (a frame's step either way).
        const auto grab = [&](const char* name) {
            const QString path = shots + QLatin1Char('/') + QLatin1String(name);
            std::printf("%s at %.3f pages: %s\n", qPrintable(path), stageEngine->pos(),
                        window->grabWindow().save(path) ? "saved" : "not saved");
        };
        stage->setProperty("motion", true);
        stage->setProperty("step", 1);
        stageSpin([&] { return !stageEngine->awake(); }, 20000);
        stageIdle(300);
        stage->setProperty("step", 2);
        stageSpin([&] { return stageEngine->pos() >= 1.7; }, 20000);
        grab("accent-arriving.png");
        stageSpin([&] { return !stageEngine->awake(); }, 20000);
        stageIdle(500);
        grab("accent-rest.png");
        stage->setProperty("step", 1);
        stageSpin([&] { return stageEngine->pos() <= 1.5; }, 20000);
        grab("accent-leaving.png");
    }

    stage->setProperty("step", 0);
    stage->setProperty("motion", true);
    stageSpin([&] { return !stageEngine->awake(); }, 20000);
    stageIdle(300);
    // At rest: the silk as the program shows it, then (for comparison) at the clip's own rate. The
    // stall watch's timer stops, so that the CPU is the stage's alone.
    stalls.timer.stop();
    QQuickItem* silk = stageItemNamed(window->contentItem(), QStringLiteral("silkFrames"));
    const double shownRate = silk ? silk->property("maxRate").toDouble() : 0;
    for (const double rate : bare ? std::vector<double>{0} : std::vector<double>{shownRate, 0}) {
        if (silk)
            silk->setProperty("maxRate", rate);
        stageIdle(500);
        const int ticks = stageEngine->ticks();
        const int frames = f.swapped;
        const double cpu = qmbench::cpuSeconds();
        stageIdle(3000);
        const double spent = qmbench::cpuSeconds() - cpu;
        std::printf("at rest for 3 s%s: %d engine ticks, %d frames, %.1f ms CPU (%.1f %% of one core)\n",
                    !silk ? "" : rate > 0 ? qPrintable(QStringLiteral(", the silk at most %1 frames a second").arg(rate))
                                          : ", the silk at the clip's rate",
                    stageEngine->ticks() - ticks, f.swapped - frames, spent * 1000, spent / 3 * 100);
    }
    std::printf("load %s\n", qPrintable(qmbench::loadAverage()));
    return 0;
}
