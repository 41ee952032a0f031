#pragma once

// Watches one piece of system state that Linux announces poorly (the time zone, the mount table):
// the state is read as a signature, and changed() is emitted when a new reading differs from the
// last. A wake-up source (a file descriptor the kernel marks ready) triggers a reading once a burst
// has settled; a slow poll backs it up, and check() reads at once. Lives on the thread that made it
// (the main thread); a wake-up source that cannot be opened leaves the poll alone, never an error.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <functional>

class QTimer;

namespace qm {

class ChangeWatch : public QObject {
    Q_OBJECT
public:
    using Read = std::function<QByteArray()>;

    ChangeWatch(Read read, std::chrono::milliseconds settle, std::chrono::milliseconds poll, QObject* parent = nullptr);
    ~ChangeWatch() override;

    // Reads the state again; emits changed() when it differs from the last reading.
    void check();

Q_SIGNALS:
    void changed();

protected:
    // Wakes on `fd` (which the watch then owns and closes) becoming ready as `type`. `drain` consumes
    // what the kernel reported and answers whether it concerns the state; if so a reading follows
    // once the burst settled. A negative `fd` is ignored.
    void wakeOn(int fd, QSocketNotifier::Type type, std::function<bool(int fd)> drain);
    // Runs after a change was read and before changed() is emitted.
    virtual void beforeReport() {}

private:
    void woken();

    Read m_read;
    QByteArray m_last;
    int m_fd = -1;
    std::function<bool(int)> m_drain;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_settle = nullptr;
    QTimer* m_poll = nullptr;
};

} // namespace qm
