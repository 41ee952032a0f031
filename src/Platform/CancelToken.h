#pragma once

#include <atomic>
#include <memory>

namespace qm {

// Shared flag that tells background work to stop. Set from any thread (normally the main thread),
// read by the worker once per entry, or once per chunk of a long copy. Once set it never clears.
class CancelFlag {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

using CancelToken = std::shared_ptr<CancelFlag>;

inline CancelToken makeCancelToken() { return std::make_shared<CancelFlag>(); }

} // namespace qm
