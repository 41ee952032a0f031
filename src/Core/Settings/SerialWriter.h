#pragma once

// A store's own serial background writer. Every writer is registered; drainAll() at quit waits for
// the work queued on each of them. Also WriteEpoch, with which a store drops writes that a clear
// made stale.

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace qm {

class SerialQueue;

class SerialWriter {
public:
    // `label` is the store's short name ("index", "collections", "copyqueue", "shelf"); the queue is
    // labelled "<prefix>.write.<label>".
    explicit SerialWriter(const QString& label);
    ~SerialWriter();   // runs what is queued, then stops

    SerialWriter(const SerialWriter&) = delete;
    SerialWriter& operator=(const SerialWriter&) = delete;

    QString queueLabel() const;

    // Queues `work`; items of one writer run one at a time, in order, off the calling thread.
    // Work must never wait for the main thread: drainAll() blocks it.
    void run(std::function<void()> work);
    // Returns once every item queued before the call has run.
    void drain();
    // Drains every writer registered when it starts, in creation order.
    static void drainAll();

private:
    std::shared_ptr<SerialQueue> m_queue;
};

class WriteEpoch {
public:
    qint64 current() const;
    void advance();

private:
    mutable std::mutex m_lock;
    qint64 m_value = 0;
};

} // namespace qm
