#pragma once

#include <QObject>

namespace qm {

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
