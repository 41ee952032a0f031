#pragma once

// What the storage-over-time card shows for one curve of the history: its phase (a line, one
// reading, readings outside the range, or too little), the texts of each phase, the chart's points,
// window, tooltips, gap labels and spoken summary, the headline figure (the whole range, or the
// scrubbed day), the rows under the chart and the three largest growth sources. Pure functions of
// their input, the locale, the time zone and the size units; main thread (the day stamps read the
// process-wide formatters). Nothing here fails: a missing reading is a phase with its text, a
// non-finite number reads as 0.

#include "Core/Charts/ChartGeometry.h"
#include "Core/Charts/LineLayout.h"
#include "Core/Dashboard/IndexReadiness.h"
#include "Core/History/StorageCurve.h"
#include "Core/Settings/SettingEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

enum class GrowthPhase { ready, single, outside, insufficient };

struct GrowthHeadline {
    qint64 used = 0;            // the figure: the used bytes of the range's end or the scrubbed day
    QString usedText;
    qint64 delta = 0;
    std::optional<double> percent; // a fraction (0.25 = 25 %)
    QString detail;
    bool scrubbed = false;
    bool operator==(const GrowthHeadline&) const = default;
};

struct GrowthSourceChip {
    FileKind kind = FileKind::other;
    QString label;          // the kind's name
    QString bytesText;      // signed
    QString filesText;      // "+1,200 files"; empty when there is no count to show
    QString help;           // tooltip; empty without both dates
    double share = 0;       // 0...1 of the largest change among the chips
    bool growing = true;
    bool operator==(const GrowthSourceChip&) const = default;
};

// The rows under the chart, each empty when it does not show.
struct GrowthFooter {
    QString baseline;
    QList<GrowthSourceChip> sources;
    QString insightText, insightDetail;
    QString projection;
    QString outliers, outliersHelp;
    bool operator==(const GrowthFooter&) const = default;
};

namespace GrowthCardText {

GrowthPhase phase(const StorageCurve& curve);
const StorageDay* day(const StorageCurve& curve, qint64 dayIndex);

// Subtitle of an unmounted volume; nothing for a mounted one or none.
std::optional<QString> disconnectedNote(const StorageCurve& curve, const std::optional<VolumeIdentity>& volume);
std::optional<QString> smallTileLine(GrowthPhase phase, const std::optional<IndexReadiness::Unsettled>& unsettled);
QString outsideMessage(const StorageCurve& curve);
QString insufficientMessage(const std::optional<IndexReadiness::Unsettled>& unsettled);
// The note under a one-reading chart.
QString singleNote(const StorageCurve& curve);
QString emptyLine();

// One point per cleaned reading of the volume, oldest first; breaks where a run starts.
QList<LineChartPoint> points(const StorageCurve& curve);
// From the range's first to its last reading; nothing for an empty range.
std::optional<XWindow> window(const StorageCurve& curve);
// Only when the range holds two or more readings: its first reading's used bytes.
std::optional<double> reference(const StorageCurve& curve);

ChartTooltipContent tooltip(const StorageCurve& curve, const LineChartPoint& point,
                            const std::optional<LineChartPoint>& previous);
// "3 Mar – 5 Mar · 3 days"; nothing for consecutive days.
std::optional<QString> gapDetail(const LineChartPoint& earlier, const LineChartPoint& later);
QString summary(const StorageCurve& curve);

GrowthHeadline headline(const StorageCurve& curve, std::optional<qint64> scrubbedDay, DashRange range);

QString projection(const StorageForecast& forecast);
GrowthFooter footer(const StorageCurve& curve);
// The first three sources; shares against the largest change among them.
QList<GrowthSourceChip> sourceChips(const QList<GrowthSource>& sources, std::optional<qint64> fromDay,
                                    std::optional<qint64> toDay);

// The small tile's backdrop: how strongly the horizon's rim is lit, 0.3...1.
double rimStrength(const StorageCurve& curve);

} // namespace GrowthCardText

} // namespace qm
