// The control panel's costs on the main thread, under the offscreen platform:
//  - the operations section and the paste sheet opened over a copy queue of 5,000 entries: time from
//    making the view to its first frame (target: under 100 ms each), median of 5;
//  - a copy of one 2 GiB file (sparse source) through the file-operation queue with the section
//    showing: how often the job's row changed per second (target: at most 10), the copy's wall time,
//    and `cp` of the same file in the same run.
//   bench_panel [bytes]     the copied file's size (default 2 GiB)
#include "Chrome/ChromeSources.h"
#include "CopyQueue/MemoryCopyQueue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Operations/OperationsModel.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <vector>

using namespace qm;

namespace {

// Milliseconds from making `qml` to its first frame on screen.
double openTime(QQmlEngine& engine, const QByteArray& qml)
{
    QQuickWindow window;
    window.resize(520, 560);
    window.show();
    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    while (!window.isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    swapped = false;
    QElapsedTimer timer;
    timer.start();
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\n" + qml, QUrl());
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
    if (!item) {
        qWarning("%s", qPrintable(component.errorString()));
        return -1;
    }
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(window.size()));
    window.requestUpdate();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const qint64 bytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : (qint64(2) << 30);
    QTemporaryDir tmp;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::printf("load: %s\n", qPrintable(qmbench::loadAverage()));

    MemoryCopyQueue queued;
    QStringList paths;
    for (int i = 0; i < 5000; ++i)
        paths.append(tmp.path() + QStringLiteral("/queued %1.txt").arg(i));
    queued.add(paths);
    CopyQueueLink::setCurrent(&queued);
    for (const auto& [label, qml] : {std::pair{QStringLiteral("operations section, 5,000 queued"), QByteArray("OperationsSection {}")},
                                     std::pair{QStringLiteral("paste sheet, 5,000 queued"), QByteArray("CopyQueueSheet {}")}}) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i)
            times.push_back(openTime(engine, qml));
        qmbench::report(label + QStringLiteral(" open to first frame (median of 5)"), qmbench::median(times), QStringLiteral("ms"));
    }
    CopyQueueLink::setCurrent(nullptr);

    // The long copy with the section showing.
    const QString source = tmp.path() + QStringLiteral("/big.bin");
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            std::printf("cannot make the %lld-byte source\n", bytes);
            return 1;
        }
    }
    QDir().mkpath(tmp.path() + QStringLiteral("/into"));
    FileOperationQueue queue;
    OperationsModel model(&queue);
    QElapsedTimer timer;
    timer.start();
    const qint64 before = model.jobs()->rowUpdates();
    queue.submit(FileOperationKind::copy, {source}, tmp.path() + QStringLiteral("/into"));
    while (!queue.hasActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (queue.hasActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 updates = model.jobs()->rowUpdates() - before;
    qmbench::report(QStringLiteral("copy of %1 bytes: wall").arg(bytes), seconds, QStringLiteral("s"));
    qmbench::report(QStringLiteral("job row changes"), double(updates), QStringLiteral("changes"));
    qmbench::report(QStringLiteral("job row changes per second"), seconds > 0 ? updates / seconds : 0, QStringLiteral("/s"));
    QFile::remove(tmp.path() + QStringLiteral("/into/big.bin"));
    if (const auto cp = qmbench::timeCommand(QStringLiteral("cp"), {source, tmp.path() + QStringLiteral("/cp.bin")}))
        qmbench::report(QStringLiteral("cp of the same file"), *cp, QStringLiteral("s"));
    return 0;
}
