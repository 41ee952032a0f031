// Opening the settings window's index and analysis panes over a large index, offscreen platform,
// software frames: the Indexing, Activity & History and Storage Intelligence panes (and Dashboard and
// Performance for comparison), each from choosing it in the window to its first frame, over the
// published index of 1,000,000 files in 200,000 folders (the first argument changes the folder count)
// and its dashboard; median of 5 openings after a first one that compiles the types (target: under
// 50 ms each), as wall time and as the CPU time the process spent on it (the latter holds on a loaded
// machine, where the wall time also counts the waits for a core).
//   bench_settings_panes [folders]
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "support/BenchSupport.h"
#include "support/PublishedIndex.h"
#include "Views/Shell/Support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace qm;

namespace {

void settingsPanesSpin(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct PaneOpening {
    double wallMs = 0;
    double cpuMs = 0;
};

// From choosing `pane` in the shown window to the next frame on screen: wall and process CPU time.
PaneOpening settingsPaneOpen(QQuickWindow& window, QObject& model, const QString& pane)
{
    model.setProperty("pane", QStringLiteral("general"));
    bool swapped = false;
    const auto link = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    settingsPanesSpin([&] { return swapped; });
    swapped = false;
    QElapsedTimer timer;
    const double cpuBefore = qmbench::cpuSeconds();
    timer.start();
    model.setProperty("pane", pane);
    settingsPanesSpin([&] { return swapped; });
    const PaneOpening opening{timer.nsecsElapsed() / 1e6, (qmbench::cpuSeconds() - cpuBefore) * 1e3};
    QObject::disconnect(link);
    return opening;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir base;
    qputenv("HOME", base.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (base.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (base.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base.path() + "/cache").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("bench_settings_panes  load %s\n", qPrintable(qmbench::loadAverage()));
    const int folders = argc > 1 ? std::atoi(argv[1]) : 200000;

    const qmbench::PublishedIndex published = qmbench::publishFiveFileFolders(base.path(), folders);
    qmbench::report(QStringLiteral("indexed files"), double(published.files), {});
    qmbench::report(QStringLiteral("indexed folders"), double(published.folders), {});

    registerShellQmlTypes();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nWindow { width: 900; height: 660; visible: true\n"
                      "property alias model: view.model\nSettingsView { id: view; anchors.fill: parent } }",
                      QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    QObject* model = window->property("model").value<QObject*>();
    for (const char* pane : {"indexing", "history", "intelligence", "dashboard", "performance"}) {
        const QString name = QString::fromLatin1(pane);
        settingsPaneOpen(*window, *model, name);   // the first opening compiles the pane's types: not counted
        std::vector<double> walls, cpus;
        for (int i = 0; i < 5; ++i) {
            const PaneOpening opening = settingsPaneOpen(*window, *model, name);
            walls.push_back(opening.wallMs);
            cpus.push_back(opening.cpuMs);
        }
        qmbench::report(QStringLiteral("open the %1 pane to its first frame (median of 5)").arg(name), qmbench::median(walls),
                        QStringLiteral("ms"));
        qmbench::report(QStringLiteral("  CPU time of that opening (median of 5)"), qmbench::median(cpus), QStringLiteral("ms"));
    }
    window.reset();
    StorageIndex::dropShared();
    return 0;
}
