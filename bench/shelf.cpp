// The shelf's costs on the main thread, under the offscreen platform:
//  - the Shelf section opened over an active shelf of 10,000 files: time from making the view to its
//    first frame (target: under 100 ms), median of 5;
//  - 1,000 files dropped on the shelf: main-thread time of the drop until the paths are stored
//    (target: under 200 ms), median of 5, and until the section lists them.
//   bench_shelf [files]     the shelf's size (default 10,000)
#include "Core/Browser/DragSession.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Platform/Defaults.h"
#include "ShelfPanel/ShelfDrop.h"
#include "ShelfPanel/ShelfSectionModel.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <vector>

using namespace qm;

namespace {

template <class F>
bool shelfBenchUntil(F done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Milliseconds from making the Shelf section to its first frame on screen.
double shelfBenchOpen(QQmlEngine& engine)
{
    QQuickWindow window;
    window.resize(340, 640);
    window.show();
    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    shelfBenchUntil([&] { return window.isExposed(); });
    QCoreApplication::processEvents();
    swapped = false;
    QElapsedTimer timer;
    timer.start();
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nShelfSection {}", QUrl());
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
    if (!item) {
        qWarning("%s", qPrintable(component.errorString()));
        return -1;
    }
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(window.size()));
    window.requestUpdate();
    shelfBenchUntil([&] { return swapped; });
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The shelf and its settings live in a throwaway home, never the user's.
    QTemporaryDir tmp;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, (tmp.path() + QLatin1Char('/') + QLatin1String(variable)).toUtf8());
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::printf("load: %s\n", qPrintable(qmbench::loadAverage()));

    const QString files = tmp.path() + QStringLiteral("/files");
    const QString dropped = tmp.path() + QStringLiteral("/dropped");
    QDir().mkpath(files);
    QDir().mkpath(dropped);
    if (!qmbench::generateFlatFolder(files, count) || !qmbench::generateFlatFolder(dropped, 1000)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    QStringList paths;
    for (const QString& name : QDir(files).entryList(QDir::Files))
        paths.append(files + QLatin1Char('/') + name);
    QList<QUrl> drop;
    for (const QString& name : QDir(dropped).entryList(QDir::Files))
        drop.append(QUrl::fromLocalFile(dropped + QLatin1Char('/') + name));

    ShelfStore& shelf = ShelfStore::shared();
    shelf.clear();
    shelf.add(paths);
    if (!shelfBenchUntil([&] { return shelf.activeItems().size() == paths.size(); })) {
        std::fprintf(stderr, "the shelf did not settle\n");
        return 1;
    }
    std::vector<double> opens;
    for (int i = 0; i < 5; ++i)
        opens.push_back(shelfBenchOpen(engine));
    qmbench::report(QStringLiteral("Shelf section, %1 files: first frame (median of 5)").arg(paths.size()),
                    qmbench::median(opens), QStringLiteral("ms"));

    std::vector<double> drops;
    std::vector<double> listed;
    for (int i = 0; i < 5; ++i) {
        shelf.clear();
        shelf.add(paths);
        shelfBenchUntil([&] { return shelf.activeItems().size() == paths.size(); });
        ShelfSectionModel model;
        QElapsedTimer timer;
        timer.start();
        const qsizetype before = shelf.active()->paths.size();
        ShelfDrop::drop(&shelf, drop);
        shelfBenchUntil([&] { return shelf.active()->paths.size() == before + drop.size(); });
        drops.push_back(double(timer.nsecsElapsed()) / 1e6);
        shelfBenchUntil([&] { return model.count() == before + drop.size(); });
        listed.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    qmbench::report(QStringLiteral("1,000 files dropped on a shelf of %1: stored (median of 5)").arg(paths.size()),
                    qmbench::median(drops), QStringLiteral("ms"));
    qmbench::report(QStringLiteral("1,000 files dropped: listed in the section (median of 5)"), qmbench::median(listed),
                    QStringLiteral("ms"));
    shelf.clear();
    shelf.drainWrites();
    return 0;
}
