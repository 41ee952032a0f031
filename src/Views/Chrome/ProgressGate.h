#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace qm {

// Passes a stream of progress counts on at most once per interval: the first value goes at once,
// later ones within the interval wait and only the newest of them is delivered when the interval
// is over. The status bar and the disk meter read the index's scan count through one, so a fast
// scan redraws them about ten times a second at most. The clock is injected (milliseconds,
// monotonic); main thread only.
class ProgressGate : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;
    ProgressGate(int intervalMs, Clock clock, QObject* parent = nullptr);

    // A new count; `deliver` is called now or when the interval ends (only the last one counts).
    void offer(qint64 value);
    // Forget anything waiting (a scan ended).
    void reset();
    // Deliver what waits if its time has come (the timer calls it; tests call it with a fake clock).
    void poll();

    qint64 delivered() const { return m_delivered; }
    bool hasWaiting() const { return m_waiting; }

Q_SIGNALS:
    void deliver(qint64 value);

private:
    int m_interval;
    Clock m_clock;
    QTimer m_timer;
    qint64 m_lastAt = 0;
    bool m_everDelivered = false;
    bool m_waiting = false;
    qint64 m_pending = 0;
    qint64 m_delivered = 0;

    void send(qint64 value, qint64 now);
};

} // namespace qm
