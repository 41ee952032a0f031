// The line chart's frame time for 365 and 3,650 daily points: at rest (the cached curve and the
// overlay), during a redraw (the curve drawn again every frame), and while the pointer sweeps (a
// reading and its tooltip move; the curve is not drawn again). Then the process's idle CPU over a
// few seconds with the storage charts shown and hidden, and the frames the dashboard's ground (its
// drifting lights) asks for with its CPU. Runs offscreen at a device pixel ratio of 1.
//
//   bench_charts --program [<quillmoor program>] [--seconds N] [--pointer X,Y[,S] | --pointer outside] [--shown-only]
//                          [--other-active]
// measures the real program instead: its window offscreen, with a scratch home, ten years of daily
// storage readings and the index on, started once with the dashboard open and once without; after
// the index is stored and the window has settled, the process's CPU over N seconds (default 30), as
// `ps -o time` would count it. With --pointer (under an X server, e.g. xvfb-run -a) the window is a
// real one and the pointer rests at X,Y, fractions of the window (0.45,0.5 is over the first cards
// of the designed layout in a 1600x1000 screen), moved there with xdotool after S wheel steps down
// (the page scrolls with momentum: a screenshot shows where the pointer came to rest). The window
// holds the keyboard focus, as the active window does; "outside" parks the pointer off the window.
// --shown-only skips the start without the dashboard. --other-active (with --pointer) then opens a
// small window of another program (xmessage) and gives it the focus, so the program's window is
// shown but not the active one.

#include "ChartVisibility.h"
#include "Core/History/HistoryStore.h"
#include "Core/Time/DayIndex.h"
#include "LineChartItem.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/PropertyList.h"
#include "support/BenchSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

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

// CPU ticks (user + system) a process has used so far, from /proc; -1 when it is gone.
qint64 chartsBenchTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// One start of the real program in `scratch`: waits until its index is stored, lets it settle, then
// reports its CPU over `seconds`. False when it did not come up.
bool chartsBenchRun(const QString& binary, const QString& scratch, bool dashboard, int seconds, const QString& pointer,
                    bool otherActive)
{
    const QString config = scratch + QStringLiteral("/config");
    const QString data = scratch + QStringLiteral("/data");
    QVariantMap defaults;
    defaults.insert(QStringLiteral("QVR.settings.firstLaunchCompleted"), true);
    defaults.insert(QStringLiteral("QVR.settings.openDashboard"), dashboard);
    defaults.insert(QStringLiteral("QVR.settings.indexing"), true);
    if (!OwnFileWriter::writeFile(config + QStringLiteral("/Quillmoor/defaults.plist"), PropertyList::encode(defaults)))
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), scratch + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), scratch + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), pointer.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(scratch + QStringLiteral("/out.log"), QIODevice::Append);
    program.setStandardErrorFile(scratch + QStringLiteral("/err.log"), QIODevice::Append);
    // Started on a folder it shows that folder; without one it opens as the settings say.
    program.start(binary, dashboard ? QStringList() : QStringList{scratch + QStringLiteral("/home")});
    if (!program.waitForStarted(30000))
        return false;
    const QString indexFile = data + QStringLiteral("/Quillmoor/storage-index.plist");
    for (int i = 0; i < 600 && QFileInfo(indexFile).size() <= 0 && program.state() == QProcess::Running; ++i)
        program.waitForFinished(500);
    program.waitForFinished(5000); // the window settles: entrance animations end
    if (!pointer.isEmpty()) {
        // The pointer over the window at the given fractions of its size, as a person rests it there.
        // The window holds the keyboard focus (as the active window of a desktop does) and, with a
        // third number, the page is first scrolled that many wheel steps down under the pointer;
        // "outside" parks the pointer off the window.
        const QStringList at = pointer.split(QLatin1Char(','));
        const bool outside = pointer == QStringLiteral("outside");
        const QString script = QStringLiteral("w=$(xdotool search --sync --onlyvisible --pid %1 | head -n 1); "
                                              "xdotool windowfocus --sync $w; "
                                              "eval $(xdotool getwindowgeometry --shell $w); "
                                              "xdotool mousemove $((X + WIDTH * %2 / 100)) $((Y + HEIGHT * %3 / 100)); "
                                              "for i in $(seq 1 %4); do xdotool click 5; sleep 0.1; done; sleep 1; "
                                              "xdotool mousemove $((X + WIDTH * %2 / 100)) $((Y + HEIGHT * %3 / 100 + 1))")
                                   .arg(program.processId())
                                   .arg(outside ? 105 : int(at.value(0).toDouble() * 100))
                                   .arg(outside ? 105 : int(at.value(1).toDouble() * 100))
                                   .arg(at.value(2).toInt());
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        program.waitForFinished(2000);
        const QString shot = QDir::tempPath() + QStringLiteral("/quillmoor-charts-pointer-%1.png").arg(dashboard ? "dashboard" : "folder");
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        std::printf("the screen with the pointer resting: %s\n", qPrintable(shot));
    }
    QProcess other;
    if (otherActive && !pointer.isEmpty()) {
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("another window")});
        if (other.waitForStarted(10000)) {
            QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                     // xmessage names no process id on its window: found by its class
                                                     QStringLiteral("w=$(timeout 20 xdotool search --sync --onlyvisible --class xmessage | head -n 1); "
                                                                    "xdotool windowfocus --sync $w")});
            program.waitForFinished(2000);
        }
    }
    const qint64 before = chartsBenchTicks(program.processId());
    program.waitForFinished(seconds * 1000);
    const qint64 after = chartsBenchTicks(program.processId());
    const bool ran = program.state() == QProcess::Running && before >= 0 && after >= 0;
    if (ran)
        report(QStringLiteral("the real program at rest, dashboard %1%2, CPU").arg(dashboard ? "shown" : "not shown", pointer.isEmpty() ? "" : pointer == QStringLiteral("outside") ? ", window focused, pointer off it" : other.state() == QProcess::Running ? ", another window active" : ", pointer resting on the window"),
               double(after - before) / double(::sysconf(_SC_CLK_TCK)) / seconds * 100.0, QStringLiteral("% of one core"));
    if (other.state() == QProcess::Running) {
        other.kill();
        other.waitForFinished(10000);
    }
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(60000))
        program.kill();
    return ran;
}

int chartsBenchProgram(QString binary, int seconds, const QString& pointer, bool shownOnly, bool otherActive)
{
    if (binary.isEmpty())
        binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/App/quillmoor");
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quillmoor-charts-XXXXXX"));
    const QString root = scratch.path();
    for (const QString& folder : {QStringLiteral("/config/Quillmoor"), QStringLiteral("/data/Quillmoor"), QStringLiteral("/cache"),
                                  QStringLiteral("/run"), QStringLiteral("/home/Documents")})
        QDir().mkpath(root + folder);
    QFile::setPermissions(root + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!generateFlatFolder(root + QStringLiteral("/home/Documents"), 200))
        return 1;
    // Ten years of daily readings of the startup volume, up to yesterday.
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    QList<StorageDay> days;
    double used = 200e9;
    for (qint64 day = today - 3650; day < today; ++day) {
        used += double((day % 17) - 7) * 0.2e9;
        StorageDay row;
        row.dayIndex = day;
        row.recordedAt = DayIndex::referenceSeconds(DayIndex::date(day));
        row.volumeUsed = qint64(used);
        row.volumeFree = qint64(1000e9 - used);
        row.reading = ReadingKind::daily;
        row.indexVersion = 8;
        days.append(row);
    }
    if (!OwnFileWriter::writeFile(root + QStringLiteral("/data/Quillmoor/storage-history.plist"), HistoryStore::encodeRows(days)))
        return 1;
    std::printf("bench_charts --program %s, %d s each; %s\n", qPrintable(binary), seconds, qPrintable(loadAverage()));
    for (bool dashboard : {true, false})
        if ((dashboard || !shownOnly) && !chartsBenchRun(binary, root, dashboard, seconds, pointer, otherActive)) {
            std::fprintf(stderr, "the program did not come up (see %s)\n", qPrintable(root));
            scratch.setAutoRemove(false);
            return 1;
        }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--program") {
        QCoreApplication app(argc, argv);
        QStringList args = app.arguments().mid(2);
        int seconds = 30;
        if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at >= 0 && at + 1 < args.size()) {
            seconds = std::max(1, args[at + 1].toInt());
            args.remove(at, 2);
        }
        QString pointer;
        if (const qsizetype at = args.indexOf(QStringLiteral("--pointer")); at >= 0 && at + 1 < args.size()) {
            pointer = args[at + 1];
            args.remove(at, 2);
        }
        const bool shownOnly = args.removeAll(QStringLiteral("--shown-only")) > 0;
        const bool otherActive = args.removeAll(QStringLiteral("--other-active")) > 0;
        return chartsBenchProgram(args.value(0), seconds, pointer, shownOnly, otherActive);
    }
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
    window.reset();

    // The dashboard's ground alone (its drifting lights) in an active 1200x800 window: the frames it
    // asks for and the CPU over 5 s once its lights have faded in. `--ground <window.qml>` measures
    // another ground instead (a Window holding it), to compare a changed one with this one.
    const qsizetype groundAt = app.arguments().indexOf(QStringLiteral("--ground"));
    QQmlComponent ground(&engine);
    if (groundAt > 0 && groundAt + 1 < app.arguments().size())
        ground.loadUrl(QUrl::fromLocalFile(app.arguments().at(groundAt + 1)));
    else
        ground.setData("import QtQuick\nimport Quillmoor\nWindow { width: 1200; height: 800; color: \"black\"\n"
                       "DashboardBackdrop { anchors.fill: parent } }",
                       QUrl());
    std::unique_ptr<QQuickWindow> groundWindow(qobject_cast<QQuickWindow*>(ground.create()));
    if (!groundWindow) {
        std::fprintf(stderr, "%s\n", qPrintable(ground.errorString()));
        return 1;
    }
    groundWindow->show();
    groundWindow->requestActivate();
    int frames = 0;
    QObject::connect(groundWindow.get(), &QQuickWindow::frameSwapped, groundWindow.get(), [&frames] { ++frames; });
    spin(3000);
    frames = 0;
    const double groundBefore = cpuSeconds();
    spin(5000);
    report(QStringLiteral("dashboard ground at rest, window active: frames"), frames / 5.0, QStringLiteral("a second"));
    report(QStringLiteral("dashboard ground at rest, window active: CPU"), (cpuSeconds() - groundBefore) / 5.0 * 100.0,
           QStringLiteral("% of one core"));
    return 0;
}
