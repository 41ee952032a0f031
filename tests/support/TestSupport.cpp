/*
 * Helpers that let tests wait for asynchronous work, run a private D-Bus daemon and handle files
 * in the process's sandbox. waitUntil turns the event loop until a condition holds, and
 * startPrivateBus and settledGrab build on it; drainGlobalPool instead blocks on the thread pools
 * and then delivers posted events itself. makeTempDir places its folders under sandboxRoot, which
 * reads a variable the test entry must have set before. File access comes in two kinds, by QString
 * through Qt and by raw bytes through system calls.
 */
#include "TestSupport.h"
#include "Platform/WorkPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QThreadPool>

#if defined(QM_TEST_GUI)
#include <QImage>
#include <QQuickWindow>
#endif

#include <algorithm>
#include <atomic>
#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmtest {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        // Asks once more, since the condition may have come true since the check above.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents leaves deferred deletes queued when no event loop runs around it, so
        // without this an object given to deleteLater would outlive the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void spin(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QString privateBusConfig() { return QStringLiteral(QM_TEST_BUS_CONFIG); }

QString startPrivateBus(QProcess& daemon, std::chrono::milliseconds timeout)
{
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + privateBusConfig(),
                                                 QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray line;
    // The address may arrive in pieces, so output is gathered until a newline. A daemon that exits
    // also ends the wait; the last newline check tells the two apart. Starting and listening each
    // get the full timeout.
    const bool listening = daemon.waitForStarted(int(timeout.count())) && waitUntil([&] {
        line += daemon.readAllStandardOutput();
        return line.contains('\n') || daemon.state() == QProcess::NotRunning;
    }, timeout) && line.contains('\n');
    if (!listening) {
        daemon.kill();
        daemon.waitForFinished();
        return {};
    }
    return QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
}

bool drainGlobalPool(std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    // The program's work pool and Qt's (pictures painted for the introduction).
    QThreadPool* pools[] = {&qm::workPool(), QThreadPool::globalInstance()};
    const auto busy = [&] {
        return std::any_of(std::begin(pools), std::end(pools), [](QThreadPool* pool) { return pool->activeThreadCount() > 0; });
    };
    do {
        for (QThreadPool* pool : pools) {
            // A negative time would mean no limit to waitForDone, hence the floor of 0. The call
            // blocks this thread, so results posted to it stay queued until the delivery below.
            if (!pool->waitForDone(int(std::max<qint64>(deadline.remainingTime(), 0))))
                return false;
        }
        QCoreApplication::sendPostedEvents();
    } while (busy() && !deadline.hasExpired());
    return !busy();
}

#if defined(QM_TEST_GUI)
QImage settledGrab(QQuickWindow* window, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    if (!waitUntil([&] { return window->isExposed(); }, timeout))
        return {};
    QImage last = window->grabWindow();
    int alike = 1;
    while (alike < 3 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QImage next = window->grabWindow();
        // A differing grab starts a new run: pictures A, B, B, B count 1, 1, 2, 3 and end the
        // loop.
        alike = next == last ? alike + 1 : 1;
        last = std::move(next);
    }
    return last;
}
#endif

QString sandboxRoot()
{
    return qEnvironmentVariable("QM_TEST_SANDBOX");
}

QString makeTempDir(const QString& hint)
{
    // One counter serves all hints: a first call with "a" and a second with "b" give a-0 and b-1.
    static std::atomic<int> counter{0};
    const QString path = QStringLiteral("%1/tmp/%2-%3").arg(sandboxRoot(), hint).arg(counter++);
    QDir().mkpath(path);
    return path;
}

QStringList entryNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readFileBytes(const QString& path)
{
    return readFile(path);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

bool writeNativeFile(const QByteArray& path, const QByteArray& bytes)
{
    // For "/a/b/c" this makes "/a", then "/a/b". Results are ignored because mkdir also fails on a
    // folder that exists; a parent still absent makes open fail.
    for (qsizetype at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1))
        ::mkdir(path.left(at).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close stands first so the descriptor is closed even after a short write.
    return ::close(fd) == 0 && written;
}

QList<QByteArray> nativeEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        // Copies the name, as the next readdir may reuse the entry's storage.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &m_before);
    // Ignored before the limit drops, so no write can meet the limit while the signal would still
    // end the process. Only the soft limit is lowered, which lets the destructor raise it again
    // without privileges.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_before;
    limit.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit goes back before the handler, for the same reason. Both are process-wide, so
    // overlapping guards must end in the reverse order of their making.
    setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_handler);
}

} // namespace qmtest
