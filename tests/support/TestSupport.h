#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QImage;
class QProcess;
class QQuickWindow;

#include <sys/resource.h>

#include <chrono>
#include <functional>

namespace qmtest {

// Spins the Qt event loop until `condition` holds or `timeout` passes; returns whether it held.
// The limit only bounds a failing test (a passing one returns as soon as the condition holds), so
// it is generous: on a machine running eight window tests beside a build, a frame or a worker's
// result can take seconds.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Spins the event loop for `duration`, letting timers and queued calls run.
void spin(std::chrono::milliseconds duration);

// Waits until the program's work pool and Qt's global pool (where pictures are painted) have no task
// running and every result their tasks posted to the main thread has been delivered (a delivered
// result may start more work: that is waited for too).
// The sync point for "a stale result, when it lands, changes nothing". Timers are not waited for.
bool drainGlobalPool(std::chrono::milliseconds timeout = std::chrono::seconds(20));

// For the view tests (GUI test mains only): the window's picture once it stopped changing, that is
// once fades and slides have finished (three grabs in a row alike); after `timeout` the last grab,
// for a window that never rests. A null image when the window is not exposed by then.
QImage settledGrab(QQuickWindow* window, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Private session buses (D-Bus) run with the tests' own configuration, support/private-bus.conf: it
// names no service folders, so a call on such a bus never starts a program of the machine's (its
// portal, its notification daemon) and only what the test puts on the bus answers. The path for
// `dbus-daemon --config-file` and `dbus-run-session --config-file`.
QString privateBusConfig();
// Starts `daemon` as such a bus and returns its address once it listens; empty when dbus-daemon is
// missing or gave no address within `timeout` (the daemon is then killed). Main thread; the caller
// ends the daemon.
QString startPrivateBus(QProcess& daemon, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The per-process sandbox that HOME and the XDG folders point into.
QString sandboxRoot();

// A fresh empty folder inside the sandbox, unique per call.
QString makeTempDir(const QString& hint = QStringLiteral("t"));

// Writes `bytes` to `path`, creating parent folders; returns success.
bool writeFile(const QString& path, const QByteArray& bytes);
// The whole file's bytes (empty when it cannot be read).
QByteArray readFileBytes(const QString& path);

// The whole content of `path`; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Every entry of `folder` by name (hidden and special files too), sorted.
QStringList entryNames(const QString& folder);

// The same by a path's own bytes, for names that are not UTF-8 (Qt's file classes would write
// "d\xef\xbf\xbd" for "d\xff"): parent folders made as needed.
bool writeNativeFile(const QByteArray& path, const QByteArray& bytes);
// The entry names of `folder` as bytes, sorted; empty when it cannot be listed.
QList<QByteArray> nativeEntries(const QByteArray& folder);

// While it lives, files this process writes hold at most `bytes` (root too): a longer write is cut
// short or fails with EFBIG, as on a full disk, instead of raising SIGXFSZ. Skip when !isSet().
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

} // namespace qmtest
