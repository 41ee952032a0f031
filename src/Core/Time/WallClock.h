#pragma once

// The wall clock as something a service is given: an empty `read` is the real clock; tests set their
// own to fix or step the time. Copied freely and read from any thread (a walk reads it on its worker),
// so a test's `read` must be safe to call from several threads. It cannot fail.

#include "Core/Time/DayIndex.h"

#include <QDateTime>

#include <functional>

namespace qm {

struct WallClock {
    std::function<QDateTime()> read;

    QDateTime now() const { return read ? read() : QDateTime::currentDateTimeUtc(); }
    // Seconds since the reference date (see DayIndex), as the index stamps its records.
    double reference() const { return DayIndex::referenceSeconds(now()); }
};

} // namespace qm
