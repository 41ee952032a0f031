/*
 * Turns the drag of one row into row offsets and, at release, a single request to reorder. move()
 * records the drag in m_state, and the static functions derive the target and the other rows'
 * shifts from it. Changes of m_state go through setState(), which announces a new target only when
 * it differs from the last. The list itself is not reordered here.
 */
#include "Views/Sidebar/LibraryReorder.h"

#include <algorithm>
#include <cmath>

namespace qm {

int LibraryReorder::targetIndex(const State& state, int count)
{
    // A row dragged from 1 by 65 points gives 65 / 42 = 1.55, so two steps and target 3; in a list
    // of three it is held at 2.
    const int steps = int(std::round(state.translation / slot));   // std::round: halves away from zero
    return std::clamp(state.from + steps, 0, std::max(0, count - 1));
}

double LibraryReorder::offset(const std::optional<State>& state, int count, int index, const QString& id)
{
    if (!state)
        return 0;
    if (state->id == id)
        return state->translation;
    const int target = targetIndex(*state, count);
    const int from = state->from;
    if (from < target && index > from && index <= target)
        return -slot;
    if (target < from && index >= target && index < from)
        return slot;
    return 0;
}

double LibraryReorder::clampTranslation(double translation, int index, int count)
{
    const double lowest = -double(index) * slot;
    const double highest = double(std::max(0, count - 1 - index)) * slot;
    const double clamped = std::min(std::max(translation, lowest), highest);
    return clamped == 0 ? 0.0 : clamped;   // never a negative zero
}

void LibraryReorder::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
    // The library changed under a drag: the recorded index may no longer be the row's.
    if (m_state)
        cancel();
}

void LibraryReorder::setState(std::optional<State> state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
    const int target = targetIndex();
    if (target != m_lastTarget) {
        m_lastTarget = target;
        Q_EMIT targetIndexChanged();
    }
}

void LibraryReorder::move(const QString& id, int index, double translation)
{
    if (index < 0 || index >= m_count)
        return;
    // The starting index stays that of the drag's first move, whatever index later moves carry.
    State next = m_state && m_state->id == id ? *m_state : State{id, index, 0};
    next.translation = clampTranslation(translation, next.from, m_count);
    setState(next);
}

void LibraryReorder::release()
{
    if (!m_state)
        return;
    const int from = m_state->from;
    const int to = targetIndex(*m_state, m_count);
    // Cleared before the request, so its listeners already see no drag; from and to are read
    // beforehand.
    setState(std::nullopt);
    Q_EMIT reorderRequested(from, to);
}

void LibraryReorder::cancel()
{
    if (m_state)
        setState(std::nullopt);
}

} // namespace qm

#include "moc_LibraryReorder.cpp"
