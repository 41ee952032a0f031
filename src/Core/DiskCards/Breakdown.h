#pragma once

// The breakdown card's rows and its mini share bar, apart from any drawing: the share text of a kind
// (under half a percent reads as "<" and the one-percent text), how a row looks for the card's
// focused kind, which columns a row fills or keeps clear (sparkline, change badge), the days a change
// spans, and the widths of the mini bar's segments (every kind at least 3 points wide). Pure, any
// thread; a zero total or an empty list gives the empty forms, never a division by zero.

#include "Core/History/GrowthAnalysis.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm::Breakdown {

// The share of `bytes` in `total` as a whole percent; "<1%" (the locale's one-percent text after
// "<") for a share above 0 and below 0.005; the zero text when `total` is below 1.
QString shareText(qint64 bytes, qint64 total);

// A row as the card's focus leaves it. `focus` is the focused kind's raw value ("" for none).
struct RowLook {
    bool focused = false;      // the focus is this kind: the label turns semibold
    bool highlighted = false;  // the focused row, or the largest while nothing is focused
    double opacity = 1;        // half for every row but the focused one while a kind is focused
    bool operator==(const RowLook&) const = default;
};
RowLook look(const QString& kind, const QString& focus, bool isLargest);

// The sparkline needs two readings and a window of at least two: otherwise a clear box holds the
// column.
bool drawsSparkline(qsizetype readings, qint64 trendLast);
// The change badge needs a change of some bytes: otherwise a clear box holds the column.
bool drawsChange(const std::optional<KindChange>& change);
// The days between a change's two readings (its help text: "vs N days ago").
qint64 changeDays(const KindChange& change);

// Widths of the mini bar's segments in a bar `width` points wide with 2 points between segments:
// each kind's share of the room, at least 3 points (the capsule clips what passes the end).
QList<double> miniWidths(const QList<qint64>& bytes, double width);

} // namespace qm::Breakdown
