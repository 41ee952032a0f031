#pragma once

// Pure questions asked of the daily readings: per-kind change, growth sources, this week against the
// weeks before, and the one growth sentence shown with a storage curve.

#include "Core/History/StorageDay.h"
#include "Models/FileKind.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// Text of a signed byte count in the user's size units ("+1.2 GB", "−300 MB", "0 bytes").
using SignedByteText = std::function<QString(qint64)>;

struct KindChange {
    FileKind kind;
    StorageDay from;
    StorageDay to;
    qint64 bytes() const;
    std::optional<double> percent() const;
    bool operator==(const KindChange&) const = default;
};

struct KindPoint {
    qint64 dayIndex = 0;
    qint64 bytes = 0;
    std::optional<qint64> files;
    bool operator==(const KindPoint&) const = default;
};

struct GrowthSource {
    FileKind kind;
    qint64 bytes = 0;
    std::optional<qint64> files;
    bool operator==(const GrowthSource&) const = default;
};

struct GrowthSources {
    StorageDay from;
    StorageDay to;
    QList<GrowthSource> sources;
    bool operator==(const GrowthSources&) const = default;
};

struct GrowthInsight {
    QString text;
    QString detail;
    bool operator==(const GrowthInsight&) const = default;
};

struct RateComparison {
    double recentPerDay = 0;
    double usualPerDay = 0;
    qint64 recentBytes = 0;
    bool operator==(const RateComparison&) const = default;
};

namespace GrowthAnalysis {

// Growth figures below this many bytes are not worth a sentence.
inline constexpr qint64 insightFloorBytes = 500'000'000;

std::optional<KindChange> kindChange(const QList<StorageDay>& completeRows, FileKind kind, qint64 window,
                                     qint64 today);
std::optional<GrowthSources> growthSources(const QList<StorageDay>& completeRows, qint64 window, qint64 today);
QList<GrowthSource> sources(const StorageDay& from, const StorageDay& to);
std::optional<RateComparison> rateComparison(const QList<StorageDay>& days, qint64 today, qint64 window);
std::optional<GrowthInsight> insight(const QList<StorageDay>& days, qint64 today, qint64 window,
                                     const SignedByteText& format,
                                     const std::optional<StorageDay>& indexBaseline);
QList<KindPoint> kindSeries(const QList<StorageDay>& completeRows, FileKind kind);

// Short day label: "3 Mar" in the current year, "3 Mar 2025" otherwise.
QString dayStamp(qint64 day);

} // namespace GrowthAnalysis

} // namespace qm
