#pragma once

#include <atomic>
#include <memory>

namespace qm {

// Shared flag that tells background work to stop; checked once per entry.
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
