#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qm {

// One worker thread that runs its work items in the order they were queued.
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();                      // finishes the queued work, then stops the thread

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }

    void async(std::function<void()> work);
    // Runs `work` on the queue and waits for it (and for everything queued before it).
    void sync(const std::function<void()>& work);
    // Waits until everything queued so far has run.
    void drain();
    // Whether the caller is running on this queue's thread.
    bool isCurrent() const;

private:
    void run();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_work;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace qm
