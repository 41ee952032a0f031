#pragma once

#include <QObject>

#include <functional>
#include <mutex>

namespace qm {

// Hands work from worker threads to an object's thread. Once closed (the object is going away)
// nothing more is delivered, so a late worker can never reach a destroyed object.
class Mailbox {
public:
    explicit Mailbox(QObject* target) : m_target(target) {}

    void close()
    {
        std::lock_guard guard(m_mutex);
        m_target = nullptr;
    }

    // Queues `work` to run on the target's thread; false when the mailbox is closed.
    bool post(std::function<void()> work)
    {
        std::lock_guard guard(m_mutex);
        if (!m_target)
            return false;
        QMetaObject::invokeMethod(m_target, std::move(work), Qt::QueuedConnection);
        return true;
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
};

} // namespace qm
