// The tray panel's costs on the main thread, offscreen platform, software frames:
//  - opening the compact dashboard with every card shown, over the published index of 1,000,000
//    files (200,000 folders of 5; the first argument changes the folder count) and its dashboard:
//    from making the view to its first frame, median of 5 openings (target: under 300 ms);
//  - one frame of the duplicates card's scan field at 1200 x 700 points at pixel ratio 2, each stage,
//    live moments over 6 s, median of 60: as the card draws it (the still pages kept as pictures per
//    size) and drawn afresh (target: under 10 ms as the card draws it).
//   bench_tray_panel [folders]
#include "Core/DuplicateCard/ScanFieldLayout.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tiles/DashboardLight.h"
#include "ScanFieldPainter.h"
#include "support/BenchSupport.h"
#include "support/PublishedIndex.h"
#include "support/ScanFieldFrames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qm;

namespace {

void trayPanelSpin(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Milliseconds from making the panel's view to its first frame on screen.
double trayPanelOpen(QQmlEngine& engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nWindow { width: 1030; height: 860; color: \"black\"\n"
                      "MenuBarDashboard { height: parent.height } }",
                      QUrl());
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return -1;
    }
    bool swapped = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] { swapped = true; });
    window->show();
    trayPanelSpin([&] { return swapped; });
    return timer.nsecsElapsed() / 1e6;
}

void trayPanelField()
{
    const char* names[] = {"sizing", "sampling", "hashing"};
    for (int stage = 0; stage < 3; ++stage) {
        const qmbench::ScanFieldTimes times = qmbench::scanFieldFrameTimes(stage);
        qmbench::report(QStringLiteral("scan field frame, %1, as the card draws it (CPU, median of 60)").arg(names[stage]), qmbench::median(times.kept), QStringLiteral("ms"));
        qmbench::report(QStringLiteral("scan field frame, %1, drawn afresh (CPU, median of 60)").arg(names[stage]), qmbench::median(times.afresh), QStringLiteral("ms"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir base;
    // The settings and the index of this run live in a folder of their own.
    qputenv("HOME", base.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (base.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (base.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base.path() + "/cache").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("bench_tray_panel  load %s\n", qPrintable(qmbench::loadAverage()));
    const int folders = argc > 1 ? std::atoi(argv[1]) : 200000;

    const qmbench::PublishedIndex published = qmbench::publishFiveFileFolders(base.path(), folders);
    qmbench::report(QStringLiteral("indexed files"), double(published.files), {});

    for (DashboardCard card : allCases<DashboardCard>())
        AppSettings::shared().setCard(card, true);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    trayPanelOpen(engine); // the first opening also compiles the views' types: not counted
    std::vector<double> opens;
    for (int i = 0; i < 5; ++i)
        opens.push_back(trayPanelOpen(engine));
    qmbench::report(QStringLiteral("open the tray panel, every card, to its first frame (median of 5)"),
                    qmbench::median(opens), QStringLiteral("ms"));

    trayPanelField();
    StorageIndex::dropShared();
    return 0;
}
