#pragma once

// The one way to hand work back to an object's thread: a worker posts a function, and it runs on
// the thread the target object lives on. Once closed (the object is going away) nothing more is
// delivered, so a late worker can never reach a destroyed object. post() may be called from any
// thread; it fails (returns false) only once the mailbox is closed.
//
// runThenPost() is the usual pairing: work on a pool, its result to `done` through the mailbox.

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>

namespace qm {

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

    // Runs `work` on `pool`, then `done` with its result on the target's thread, unless the mailbox
    // was closed (or dropped) meanwhile.
    template <class T, class Work, class Done>
    static void runThenPost(QThreadPool& pool, std::weak_ptr<Mailbox> mailbox, Work work, Done done)
    {
        pool.start([mailbox = std::move(mailbox), work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<T>(work());
            if (auto box = mailbox.lock())
                box->post([done = std::move(done), result]() mutable { done(std::move(*result)); });
        });
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
};

} // namespace qm
