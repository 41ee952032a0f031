#pragma once

// The storage index's figures for the interface, worked out from the snapshot and the published
// dashboard record: the "last indexed" label, the protected folders the index could not read, the
// activity of the last days and the categories of a volume's totals. Plain functions on values, for
// any thread; missing figures count as none, so they cannot fail.

#include "Core/Dashboard/DashboardHandOff.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

class IndexFigures {
public:
    struct DayFigure {
        qint64 day = 0;
        qint64 count = 0;
        qint64 bytes = 0;
        bool operator==(const DayFigure&) const = default;
    };

    static QString lastIndexedLabel(std::optional<Instant> lastIndexed, bool isScanning, Instant now);
    static QStringList blockedFolders(const StorageSnapshot& snapshot);
    // The last `days` days of activity, oldest first; `today` is asked only when the record was never
    // built and its year is short.
    static QList<DayFigure> activityDays(const IndexDerived& derived, int days, const std::function<qint64()>& today);
    // What changed in the last `inLastDays` days (the record's window, else the sum of the days).
    static CategoryStat modified(const IndexDerived& derived, int inLastDays, const std::function<qint64()>& today);
    // The kinds with files, largest first.
    static QList<QPair<QString, CategoryStat>> categories(const RootTotals& totals);
};

} // namespace qm
