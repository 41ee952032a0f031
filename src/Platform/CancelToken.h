#pragma once

// The one way to cancel work: the owner keeps a CancelToken, hands a copy to the work, and calls
// cancel() when the result is no longer wanted; the work checks isCancelled() once per entry (or
// every few hundred) and returns early. Any thread may cancel or check; the flag only ever goes from
// false to true, so a stale read costs at most one more entry of work. An empty token never cancels.
//
// A builder that is polled rather than handed a token takes a `CancelCheck`: the poll of a token
// (pollOf), or a relay of one (the dashboard build's CancelRelay answers its helper threads' polls).

#include <atomic>
#include <functional>
#include <memory>

namespace qm {

class CancelFlag {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

using CancelToken = std::shared_ptr<CancelFlag>;

inline CancelToken makeCancelToken() { return std::make_shared<CancelFlag>(); }

// Whether `token` was cancelled; false for an empty token.
inline bool isCancelled(const CancelToken& token) { return token && token->isCancelled(); }

// A poll answering true once the token is cancelled.
using CancelCheck = std::function<bool()>;
inline CancelCheck pollOf(CancelToken token)
{
    return [token = std::move(token)] { return isCancelled(token); };
}

} // namespace qm
