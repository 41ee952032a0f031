#pragma once

// What the top bar's reindex button and disk pill derive from the index: the ring's fraction (none
// while the number to expect is unknown, else at most 0.97 and drawn at least 0.03), the volumes in
// the pill's menu (mounted first, each group in the index's order), their titles (" — Not
// connected" after an unplugged one) and whether each can be chosen. Pure, any thread.

#include "Core/Index/IndexRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

class DashboardStatus {
public:
    static std::optional<double> reindexFraction(qint64 progress, qint64 totalFiles);
    // The arc actually drawn for a fraction.
    static double drawnFraction(double fraction) { return std::max(fraction, 0.03); }
    static QList<VolumeIdentity> volumeChoices(const QList<VolumeIdentity>& volumes);
    static QString volumeTitle(const VolumeIdentity& volume);
    static bool volumeChoosable(const VolumeIdentity& volume, const QString& selectedId);
    // The pill's bar: at least a 3 pt stub.
    static double usageWidth(qint64 used, qint64 total, double width);
};

} // namespace qm
