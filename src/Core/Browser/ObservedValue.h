#pragma once

#include <QObject>

#include <utility>

namespace qm {

// Stores `value` in a field and answers whether it changed, for a setter that updates several fields
// before it sends their signals (a listener of the first must find the others current).
template <typename T, typename V>
bool assignChanged(T& field, V&& value)
{
    if (field == value)
        return false;
    field = std::forward<V>(value);
    return true;
}

// Stores `value` in an observed field and emits `signal` only when it really changed; the
// browser's parts kept in their own source files share this rule.
template <typename Owner, typename T, typename Signal>
bool storeObserved(Owner* owner, T& field, const T& value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(owner->*signal)();
    return true;
}

} // namespace qm
