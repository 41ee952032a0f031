/*
 * Paces the ticker's lists: offer() shows a list or stores it, fire() shows the stored one, and
 * both go through apply(), which restarts the minute.
 */
#include "TickerSettle.h"

namespace qm {

TickerSettle::Outcome TickerSettle::offer(const QList<TickerQuote>& quotes)
{
    if (quotes == (m_pending ? *m_pending : m_shown))
        return Outcome::unchanged;
    const qint64 now = m_clock();
    // Applied at 100,000 ms and offered at 130,000 ms, 30,000 ms remain.
    const qint64 remaining = m_lastApplied ? *m_lastApplied + settleMs - now : 0;
    if (m_shown.isEmpty() || remaining <= 0) {
        // A timer still running finds nothing waiting and does nothing.
        apply(quotes, now);
        return Outcome::shown;
    }
    m_pending = quotes;
    if (m_timerDueMs)
        return Outcome::waiting;
    m_timerDueMs = remaining;
    return Outcome::schedule;
}

bool TickerSettle::fire()
{
    m_timerDueMs.reset();
    if (!m_pending)
        return false;
    // A copy, because apply() empties m_pending before it reads its argument.
    const QList<TickerQuote> next = *m_pending;
    apply(next, m_clock());
    return true;
}

bool TickerSettle::refresh()
{
    const bool changed = fire();
    // Must follow fire(), whose apply() sets the time again.
    m_lastApplied.reset();
    return changed;
}

void TickerSettle::apply(const QList<TickerQuote>& quotes, qint64 now)
{
    m_pending.reset();
    m_lastApplied = now;
    m_shown = quotes;
}

} // namespace qm
