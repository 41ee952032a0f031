/*
 * Runs queued closures one at a time on a single thread. async() appends under m_mutex and wakes
 * run(), which takes the front item and runs it with the mutex released, so an item may queue
 * further work. Called on the queue's own thread, sync() runs its work at once and drain()
 * returns, since waiting there would never end.
 */
#include "Platform/SerialQueue.h"

#include <pthread.h>

namespace qm {

SerialQueue::SerialQueue(QString label)
    : m_label(std::move(label))
{
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work)
{
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    async([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        // Notified with the lock held, so the waiter cannot return and destroy this mutex and
        // condition, which live on its stack, before the call is over.
        doneCondition.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
}

void SerialQueue::drain()
{
    if (isCurrent())
        return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_work.empty() && !m_busy; });
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::run()
{
    // Linux limits thread names to 15 characters; the label in code stays whole.
    const QByteArray name = m_label.toUtf8().right(15);
    pthread_setname_np(pthread_self(), name.constData());
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            // Stopping ends the loop only once the queue is empty, so items queued earlier still
            // run.
            if (m_work.empty()) {
                if (m_stopping)
                    return;
                continue;
            }
            work = std::move(m_work.front());
            m_work.pop_front();
            // Set under the same lock as the pop, so drain() never sees an empty queue while an
            // item has yet to run.
            m_busy = true;
        }
        work();
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            if (m_work.empty())
                m_idle.notify_all();
        }
    }
}

} // namespace qm
