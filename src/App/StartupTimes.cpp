#include "App/StartupTimes.h"

#include <QFile>
#include <QQuickItem>

#include <cstdio>

#include <time.h>
#include <unistd.h>

namespace qm {

bool StartupTimes::requested()
{
    return qEnvironmentVariable("QUILLMOOR_PRINT_STARTUP_TIMES") == QLatin1String("1");
}

double StartupTimes::sinceProcessStart()
{
    // Field 22 of /proc/self/stat: the start, in clock ticks after boot (the boot-time clock).
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');   // the name may hold spaces
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble();   // field 22, counting from the state (3)
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

void StartupTimes::watchIfRequested(QQuickWindow* window)
{
    if (!window || !requested())
        return;
    new StartupTimes(window);
}

StartupTimes::StartupTimes(QQuickWindow* window) : QObject(window), m_window(window)
{
    // A row counts when it was there as the frame was prepared, and is reported when that frame shows.
    connect(window, &QQuickWindow::afterAnimating, this, [this] { m_rowAtFrame = rowShown(); });
    // frameSwapped may come from the render thread: handled on this one.
    connect(window, &QQuickWindow::frameSwapped, this, &StartupTimes::frameShown, Qt::QueuedConnection);
}

namespace {
// The visible item of that name under `under`, by the visual tree (items made by loaders need not be
// QObject children of the window's content).
QQuickItem* visibleItem(QQuickItem* under, const QString& name)
{
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = visibleItem(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

bool StartupTimes::rowShown() const
{
    if (!m_window)
        return false;
    for (const char* name : {"fileList", "fileGrid"}) {
        QQuickItem* view = visibleItem(m_window->contentItem(), QString::fromLatin1(name));
        if (!view)
            continue;
        QVariant cell;
        if (QByteArray(name) == "fileGrid")
            QMetaObject::invokeMethod(view, "cellAt", Q_RETURN_ARG(QVariant, cell), Q_ARG(QVariant, 0));
        else {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, 0));
            cell = QVariant::fromValue(item);
        }
        if (cell.value<QQuickItem*>())
            return true;
    }
    return false;
}

void StartupTimes::frameShown()
{
    const double ms = sinceProcessStart();
    if (!m_windowPrinted) {
        m_windowPrinted = true;
        std::fprintf(stderr, "quillmoor-startup: window %.0f\n", ms);
    }
    if (m_rowAtFrame) {
        std::fprintf(stderr, "quillmoor-startup: first-row %.0f\n", ms);
        std::fflush(stderr);
        deleteLater();   // done: no more work per frame
    }
}

} // namespace qm

#include "moc_StartupTimes.cpp"
