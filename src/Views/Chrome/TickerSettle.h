#pragma once

#include "TickerQuote.h"

#include <QList>

#include <functional>
#include <optional>

namespace qm {

// When the ticker may show a new list of facts: at most once a minute. The first list, and any
// list that replaces an empty one, shows at once; a list equal to the one waiting (or, when none
// waits, to the one shown) changes nothing; otherwise the newest list waits until a minute after
// the last change, and a burst of lists within that minute shows only its last; coming back into
// view (refresh) shows the newest list at once. The owner starts
// its one-shot timer for `timerDueMs()` when offer() asks for one and calls fire() when it ends.
// The clock is injected (milliseconds); pure, main thread only.
class TickerSettle {
public:
    using Clock = std::function<qint64()>;
    static constexpr qint64 settleMs = 60'000;

    enum class Outcome {
        unchanged,   // nothing to do
        shown,       // the list is shown now
        waiting,     // the list waits; a timer runs already
        schedule,    // the list waits; start the one-shot timer for timerDueMs()
    };

    explicit TickerSettle(Clock clock) : m_clock(std::move(clock)) {}

    Outcome offer(const QList<TickerQuote>& quotes);
    // The timer ended: the waiting list (if any) is shown. Returns whether it changed the shown one.
    bool fire();
    // What the strip tells comes back into view (the dashboard was hidden, its figures held): the
    // waiting list shows now and the next list shows at once too (it carries the figures held
    // meanwhile); the minute's pacing starts again after that. Returns whether the shown list changed.
    bool refresh();

    const QList<TickerQuote>& shown() const { return m_shown; }
    const std::optional<QList<TickerQuote>>& pending() const { return m_pending; }
    bool timerRunning() const { return m_timerDueMs.has_value(); }
    // The delay the owner's timer was asked to wait, while it runs.
    std::optional<qint64> timerDueMs() const { return m_timerDueMs; }

private:
    Clock m_clock;
    QList<TickerQuote> m_shown;
    std::optional<QList<TickerQuote>> m_pending;
    std::optional<qint64> m_lastApplied;   // none: the distant past
    std::optional<qint64> m_timerDueMs;

    void apply(const QList<TickerQuote>& quotes, qint64 now);
};

} // namespace qm
