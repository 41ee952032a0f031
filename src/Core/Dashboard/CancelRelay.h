#pragma once

// Cancellation for a build whose stages run on helper threads. The caller's check need not be
// thread-safe, so only the calling thread ever calls it: helper threads ask for a poll, and the
// calling thread answers every poll asked for, once each, whenever it waits for a helper's result.
// A build therefore calls the check exactly as often as its stages poll, whatever the threads' timing.
// Once a check answers true the build is given up: helpers see that at their next poll and the
// caller's check is not called again. A helper that fails (out of memory) gives the build up too,
// and the calling thread rethrows its exception where it waits.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace qm {

class CancelRelay {
public:
    explicit CancelRelay(const std::function<bool()>& check) : m_check(check) {}
    CancelRelay(const CancelRelay&) = delete;
    CancelRelay& operator=(const CancelRelay&) = delete;

    // Calling thread: the caller's check, unless the build was already given up.
    bool check();
    // Any thread: asks the calling thread for one poll; true when the build was given up.
    bool poll();
    // The poll of helper threads as a check to hand to a builder.
    std::function<bool()> helperCheck()
    {
        return [this] { return poll(); };
    }
    bool givenUp() const { return m_givenUp.load(std::memory_order_acquire); }
    void giveUp() { m_givenUp.store(true, std::memory_order_release); }
    // Helper thread: the work failed; the first failure is kept.
    void fail(std::exception_ptr error);

    // One result of a helper thread.
    template <typename T>
    class Result {
        friend class CancelRelay;
        std::optional<T> m_value;
    };

    // Helper thread: hands a result over.
    template <typename T>
    void deliver(Result<T>& result, T value)
    {
        {
            std::lock_guard lock(m_mutex);
            result.m_value.emplace(std::move(value));
        }
        m_changed.notify_all();
    }

    // Calling thread: the result, answering the helpers' polls while it waits.
    template <typename T>
    const T& await(Result<T>& result)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_pending > 0) {
                int asked = std::exchange(m_pending, 0);
                lock.unlock();
                while (asked-- > 0 && !check()) {
                }
                lock.lock();
                continue;
            }
            if (m_error)
                std::rethrow_exception(m_error);
            if (result.m_value)
                return *result.m_value;
            m_changed.wait(lock);
        }
    }

    // Calling thread: the result moved out, answering the helpers' polls while it waits; the result
    // is taken once, and not awaited again.
    template <typename T>
    T take(Result<T>& result)
    {
        await(result);
        return std::move(*result.m_value);
    }

private:
    const std::function<bool()>& m_check;
    std::atomic<bool> m_givenUp{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pending = 0;
    std::exception_ptr m_error;
};

// A helper thread of one build. Leaving the build early gives the build up and waits for the
// thread, so nothing outlives what it reads; a helper must deliver every result it owes even when
// the build was given up (unless it fails), so that nothing waits forever.
class BuildLane {
public:
    BuildLane(CancelRelay& relay, std::function<void()> work)
        : m_relay(relay), m_thread([&relay, work = std::move(work)] {
              try {
                  work();
              } catch (...) {
                  relay.fail(std::current_exception());
              }
          })
    {
    }
    BuildLane(const BuildLane&) = delete;
    BuildLane& operator=(const BuildLane&) = delete;
    ~BuildLane()
    {
        if (!m_thread.joinable())
            return;
        if (!m_finished)
            m_relay.giveUp();
        m_thread.join();
    }
    // Calling thread, once all of the lane's results were awaited.
    void finish()
    {
        m_finished = true;
        m_thread.join();
    }

private:
    CancelRelay& m_relay;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace qm
