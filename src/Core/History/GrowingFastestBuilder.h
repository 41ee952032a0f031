#pragma once

// Per dashboard range, the folders under the primary index root that took on the most data, net of
// bursts of bulk arrivals.

#include "Core/History/BulkEvent.h"
#include "Core/History/DirectoryTable.h"
#include "Core/Index/IndexRecords.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Settings/SettingEnums.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace qm {

struct GrowingFastestEntry {
    QString path;
    QString name;
    int level = 1;
    qint64 bytes = 0;
    qint64 newFiles = 0;
    qint64 touchedFiles = 0;
    double share = 0;
    QList<FileEntry> topNewFiles;
    QList<BulkEvent> bulkEvents;
    QList<qint64> dailyBytes;

    const QString& id() const { return path; }
    bool operator==(const GrowingFastestEntry&) const = default;
};

struct GrowingFastestFigure {
    DashRange range = DashRange::week;
    qint64 total = 0;
    QList<GrowingFastestEntry> entries;
    Confidence confidence = Confidence::observed;
    bool operator==(const GrowingFastestFigure&) const = default;
};

namespace GrowingFastestBuilder {

inline constexpr int maximumEntries = 12;
inline constexpr int topFiles = 3;

// One figure per range. `isCancelled`, when given, is polled at fixed points; a cancelled build
// returns the empty figures.
QMap<DashRange, GrowingFastestFigure> build(const DirectoryTable& table, const QString& primaryRoot,
                                            const QList<BulkEvent>& bulkEvents, qint64 today,
                                            const IntelligenceThresholds& thresholds,
                                            const std::function<bool()>& isCancelled = {});

// Bytes changed in the folder's tree per bucket of days, oldest first, with its bursts taken out.
QList<qint64> series(int node, const DirectoryTable& table, qint64 today, qint64 days,
                     const QList<BulkEvent>& bulk, const QHash<QString, qint64>& taken);

} // namespace GrowingFastestBuilder

} // namespace qm
