// Opens folders of 1,000, 10,000 and 100,000 files in the folder pane (list and grid) under the
// offscreen platform and prints, per folder and layout: time from the open to the first rows drawn,
// time until every row is in the view's model, the frames while scrolling from top to bottom half a
// screen at a time (longest, 95th percentile, mean, each also as the frame's own CPU time, which a
// busy machine does not inflate), how many delegates scrolling made, and the peak memory of the
// process that showed it. `ls -l` of the same folder is timed in the same run (median of 5).
// QM_BENCH_VERBOSE=1 names each frame over 150 ms; QM_BENCH_VERBOSE=N (over 1) each over N ms.
//   bench_folder_view [largest count]          generated folders (1,000 / 10,000 / 100,000 by default)
//   bench_folder_view --case FOLDER list|grid  one folder in one layout (the parent runs these, so that
//                                              each gets its own peak memory)
#include "FolderView/FolderListModel.h"
#include "FolderView/MainPaneModel.h"

#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "support/BenchSupport.h"
#include "Views/Shell/ListViewport.h"
#include "Views/Shell/Support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <ctime>

using namespace qm;

namespace {

bool generate(const QString& dir, int count)
{
    QDir().mkpath(dir);
    if (!qmbench::generateFlatFolder(dir, count))
        return false;
    // A few folders among the files, as in a real download or project folder.
    for (int i = 0; i < std::max(1, count / 500); ++i)
        QDir().mkpath(dir + QStringLiteral("/Folder %1").arg(i));
    return true;
}

// CPU time of this thread, in ms: a frame's own work, whatever else the machine was doing.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double currentRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return -1;
}

bool spinUntil(const std::function<bool()>& done, int seconds)
{
    QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Outside a running event loop, objects the views delete later wait for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// One folder in one layout, in this process.
int runCase(const QString& folder, const QString& layout)
{
    AppSettings::shared().setHasCompletedFirstLaunch(true);
    BrowserSettings values;
    values.openDashboardOnLaunch = false;
    const QString start = QDir::homePath();
    Browser browser(start, [values] { return values; });
    browser.setViewMode(layout == QLatin1String("grid") ? ViewMode::grid : ViewMode::list);
    spinUntil([&] { return !browser.isListing(); }, 30);
    MainPaneModel::setDefaultBrowser(&browser);
    // As the application: the rows on screen steer the browser's media probes and picture warm-up.
    registerShellQmlTypes();
    ListViewport::shared().addListener([&browser](const ListViewport::Band& band) {
        browser.viewportChanged({band.visibleFirst, band.visibleLast, band.first, band.last, band.direction});
    });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nMainPane { width: 1200; height: 900 }", QUrl(QStringLiteral("bench.qml")));
    std::unique_ptr<QQuickItem> pane(qobject_cast<QQuickItem*>(component.create()));
    if (!pane) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1200, 900);
    pane->setParentItem(window.contentItem());
    window.show();
    if (!spinUntil([&] { return window.isExposed(); }, 10))
        return 1;
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    spinUntil([&] { return frames > 0; }, 10);

    auto* model = pane->property("paneModel").value<MainPaneModel*>();
    const auto view = [&]() -> QQuickItem* {
        return pane->findChild<QQuickItem*>(layout == QLatin1String("grid") ? QStringLiteral("fileGrid") : QStringLiteral("fileList"));
    };
    const auto firstRowMade = [&] {
        QQuickItem* v = view();
        if (!v || !v->isVisible())
            return false;
        if (v->metaObject()->indexOfMethod("cellAt(QVariant)") >= 0) {   // a grid of rows of cells
            QVariant cell;
            QMetaObject::invokeMethod(v, "cellAt", Q_RETURN_ARG(QVariant, cell), Q_ARG(QVariant, 0));
            return cell.value<QQuickItem*>() != nullptr;
        }
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(v, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, 0));
        return item != nullptr;
    };

    const int expected = int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size());
    // The open: from the navigation to the first frame that holds a row, then to the whole folder.
    QElapsedTimer timer;
    timer.start();
    double firstShown = -1;
    bool rowAtFrame = false;
    QObject::connect(&window, &QQuickWindow::afterAnimating, [&] { rowAtFrame = firstRowMade(); });
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        if (firstShown < 0 && rowAtFrame)
            firstShown = timer.nsecsElapsed() / 1e6;
    });
    double firstInModel = -1;
    QObject::connect(model->rows(), &FolderListModel::countChanged, [&] {
        if (firstInModel < 0 && model->rows()->rowCount() > 0)
            firstInModel = timer.nsecsElapsed() / 1e6;
    });
    double rowsState = -1, delegateMade = -1;
    QObject::connect(model, &MainPaneModel::stateChanged, [&] {
        if (rowsState < 0 && model->stateKind() == QLatin1String("rows") && model->rows()->rowCount() > 0)
            rowsState = timer.nsecsElapsed() / 1e6;
    });
    QObject::connect(&window, &QQuickWindow::afterAnimating, [&] {
        if (delegateMade < 0 && rowAtFrame)
            delegateMade = timer.nsecsElapsed() / 1e6;
    });
    browser.navigate(folder);
    if (!spinUntil([&] { return firstShown >= 0; }, 120)) {
        std::fprintf(stderr, "no rows shown\n");
        return 1;
    }
    if (!spinUntil([&] { return !browser.isListing() && model->rows()->rowCount() == expected; }, 300)) {
        std::fprintf(stderr, "listing incomplete: %d of %d rows\n", model->rows()->rowCount(), expected);
        return 1;
    }
    const int framesBefore = frames;
    window.requestUpdate();
    spinUntil([&] { return frames > framesBefore; }, 10);
    const double allRows = timer.nsecsElapsed() / 1e6;
    const FolderListModel::Counters counters = model->rows()->counters();

    qmbench::report(QStringLiteral("memory after the open"), currentRss() / 1e6, QStringLiteral("MB"));
    // Scrolling: one screen at a time, each step timed from the move to the frame that shows it.
    QQuickItem* flick = view();
    double longest = 0;
    double total = 0;
    int steps = 0;
    std::vector<double> times;
    double longestCpu = 0;
    double totalCpu = 0;
    // How many delegates (list rows, grid cells) scrolling made: few when they are reused. A list
    // row or grid row is seen when it joins the view's content; a grid row brings its cells along and
    // may grow more later.
    int delegatesMade = 0;
    std::vector<QMetaObject::Connection> watches;   // let go before the pane goes
    auto* content = flick->property("contentItem").value<QQuickItem*>();
    const bool grid = flick->metaObject()->indexOfMethod("cellAt(QVariant)") >= 0;   // rows of cells
    const QList<QQuickItem*> initial = content->childItems();
    QSet<QQuickItem*> seen(initial.begin(), initial.end());
    const auto follow = [&](QQuickItem* row) {
        // A cell drawn through a layer brings the layer's own item beside it, and a row's repaint
        // area stands beside its cells: neither is a delegate.
        const auto isLayer = [](QQuickItem* c) { return c->inherits("QQuickShaderEffectSource") || c->inherits("qm::RepaintArea"); };
        auto cells = std::make_shared<QSet<QQuickItem*>>();
        for (QQuickItem* c : row->childItems())
            if (!isLayer(c))
                cells->insert(c);
        watches.push_back(QObject::connect(row, &QQuickItem::childrenChanged, row, [&delegatesMade, row, cells, isLayer] {
            for (QQuickItem* c : row->childItems())
                if (!isLayer(c) && !cells->contains(c)) {
                    cells->insert(c);
                    ++delegatesMade;
                }
        }));
        return int(cells->size()) - 1;   // its cells, less the Repeater
    };
    if (grid)
        for (QQuickItem* row : initial)
            follow(row);
    watches.push_back(QObject::connect(content, &QQuickItem::childrenChanged, content, [&] {
        for (QQuickItem* child : content->childItems())
            if (!seen.contains(child)) {
                seen.insert(child);
                // A row drawn through a layer brings the layer's own item beside it: not a delegate.
                if (child->inherits("QQuickShaderEffectSource"))
                    continue;
                delegatesMade += grid ? follow(child) : 1;
            }
    }));
    int arrangedDuringScroll = 0;
    const QMetaObject::Connection arranged =
        QObject::connect(&browser, &Browser::visibleItemsChanged, [&] { ++arrangedDuringScroll; });
    const FolderListModel::Counters atStart = model->rows()->counters();
    // Half a screen per frame: a fast wheel or flick; a jump of a whole screen is rarer (the scroll
    // bar dragged) and costs about twice as much.
    const qreal page = flick->height() * 0.5;
    const int verboseOver = qEnvironmentVariableIsSet("QM_BENCH_VERBOSE")
        ? (qEnvironmentVariableIntValue("QM_BENCH_VERBOSE") > 1 ? qEnvironmentVariableIntValue("QM_BENCH_VERBOSE") : 150)
        : 0;
    while (!flick->property("atYEnd").toBool()) {
        const int before = frames;
        QElapsedTimer frame;
        frame.start();
        const double cpuBefore = threadCpuMs();
        flick->setProperty("contentY", flick->property("contentY").toReal() + page);
        window.update();
        if (!spinUntil([&] { return frames > before; }, 10))
            break;
        const double ms = frame.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs() - cpuBefore;
        longestCpu = std::max(longestCpu, cpu);
        totalCpu += cpu;
        if (verboseOver > 0 && std::max(ms, cpu) > verboseOver)
            std::printf("  long frame at step %d: %.0f ms, own CPU %.0f ms (arrangements so far %d, resets %d, patched rows %d)\n",
                        steps, ms, cpu, arrangedDuringScroll, model->rows()->counters().resets - atStart.resets,
                        model->rows()->counters().patches - atStart.patches);
        longest = std::max(longest, ms);
        times.push_back(ms);
        total += ms;
        ++steps;
    }

    QObject::disconnect(arranged);
    qmbench::report(QStringLiteral("arrangements while scrolling"), arrangedDuringScroll, QString());
    for (const QMetaObject::Connection& c : watches)
        QObject::disconnect(c);
    qmbench::report(QStringLiteral("delegates made while scrolling"), delegatesMade, QString());
    qmbench::report(QStringLiteral("memory after scrolling"), currentRss() / 1e6, QStringLiteral("MB"));
    {
        int shown = 0;
        for (QQuickItem* child : content->childItems())
            shown += child->isVisible() ? 1 : 0;
        qmbench::report(QStringLiteral("delegates alive / visible"), content->childItems().size() + shown / 1e4, QString());
    }
    const QString tag = QStringLiteral("%1 %2 rows").arg(layout).arg(expected);
    qmbench::report(tag + QStringLiteral(": first rows in the model"), firstInModel, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": rows state"), rowsState, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": first delegate at a frame"), delegateMade, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": first rows shown"), firstShown, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": all rows in the view"), allRows, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": longest scrolling frame"), longest, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": longest scrolling frame, own CPU time"), longestCpu, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": mean scrolling frame"), steps ? total / steps : 0, QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": mean scrolling frame, own CPU time"), steps ? totalCpu / steps : 0, QStringLiteral("ms"));
    std::sort(times.begin(), times.end());
    qmbench::report(tag + QStringLiteral(": 95th percentile scrolling frame"),
                    times.empty() ? 0 : times[times.size() * 95 / 100], QStringLiteral("ms"));
    qmbench::report(tag + QStringLiteral(": scrolling steps"), steps, QString());
    qmbench::report(tag + QStringLiteral(": model resets / inserts"), counters.resets + counters.inserts / 1000.0,
                    QStringLiteral("(resets.inserts/1000)"));
    qmbench::report(tag + QStringLiteral(": peak memory"), qmbench::peakRssBytes() / 1e6, QStringLiteral("MB"));
    pane.reset();
    MainPaneModel::setDefaultBrowser(nullptr);
    return 0;
}

// The median of a few runs of `ls -l` (after one warm-up run).
std::optional<double> timeLs(const QString& folder)
{
    const QStringList args{QStringLiteral("-l"), folder};
    if (!qmbench::timeCommand(QStringLiteral("ls"), args))
        return std::nullopt;
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        if (const auto t = qmbench::timeCommand(QStringLiteral("ls"), args))
            runs.push_back(*t);
    if (runs.empty())
        return std::nullopt;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 3 && QByteArray(argv[1]) == "--case") {
        qputenv("QSG_RENDER_LOOP", "basic"); // frames are drawn on this thread, so each is timed whole
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runCase(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    }

    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100'000;
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/bench-folder-view-XXXXXX"));
    if (!temp.isValid())
        return 1;
    // The cases run with their own home and settings, never the user's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto point = [&](const char* name, const QString& sub) {
        const QString path = temp.path() + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        env.insert(QString::fromLatin1(name), path);
    };
    point("HOME", QStringLiteral("home"));
    point("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    point("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    point("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    point("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QList<int> counts;
    for (int n = 1000; n <= largest; n *= 10)
        counts.append(n);
    for (const int count : std::as_const(counts)) {
        const QString folder = temp.path() + QStringLiteral("/folder-%1").arg(count);
        QElapsedTimer made;
        made.start();
        if (!generate(folder, count))
            return 1;
        std::printf("\n%d files (+%d folders), generated in %.0f ms\n", count, std::max(1, count / 500),
                    made.nsecsElapsed() / 1e6);
        if (const auto ls = timeLs(folder))
            qmbench::report(QStringLiteral("ls -l %1 entries (median of 5)").arg(count), *ls * 1000, QStringLiteral("ms"));
        for (const char* layout : {"list", "grid"}) {
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--case"), folder, QString::fromLatin1(layout)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                std::printf("%s %d: the case failed (exit %d)\n", layout, count, child.exitCode());
        }
    }
    return 0;
}
