#pragma once

// The activity card's figures and layouts: the compact bars (at most 45 buckets), the busiest days,
// where the peak beam stands, the weekday of the first day, the heat map's bands of week columns, the
// days split into created and otherwise changed files, and the curves chart's value axis and
// geometry (square-root axis, one column per day, the pointer's day). Pure, any thread; empty input
// gives the empty layout, never a division by zero.

#include "Core/Dashboard/DashboardSnapshot.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct ActivityCurvePoint {
    qint64 day = 0;
    qint64 made = 0;
    qint64 changed = 0;
    qint64 bytes = 0;
    qint64 total() const { return made + changed; }
    bool operator==(const ActivityCurvePoint&) const = default;
};

struct WeekGrid {
    int bands = 1;
    int columns = 1;   // week columns per band
    int side = 4;      // cell side
    struct Band {
        int first = 0;     // index into the days
        int end = 0;       // one past the last
        int leading = 0;   // empty cells before the first day (band 0 only)
    };
    QList<Band> slices;
};

// The value axis of the curves chart: its top and the three rules above the baseline.
struct ActivityScale {
    qint64 top = 1;
    explicit ActivityScale(qint64 highest);
    QList<qint64> rules() const;
    // Top rule first, then 4/9, 1/9 and "0"; a rule equal to the one below it reads empty.
    QStringList labels() const;
};

// The geometry of one drawing of the curves chart.
struct ActivityCurvesGeometry {
    static constexpr double gutter = 42;
    static constexpr double headroom = 38;
    double width = 0, height = 0;
    int count = 0;
    qint64 top = 1;
    double plotWidth = 1, baseline = 1, plotHeight = 0, slot = 1, gap = 1.5, columnWidth = 2;

    ActivityCurvesGeometry(const QList<ActivityCurvePoint>& points, double w, double h);
    double centreX(int i) const { return gutter + slot * (i + 0.5); }
    double columnTop(qint64 total) const;
    // The drawn height of a column at `reveal` (0...1): never below 3.
    double drawnHeight(qint64 total, double reveal) const;
    // The column under the pointer's x, or none beside every column.
    std::optional<int> columnAt(double x) const;
    // Every `stride`-th column carries a day label (and the hovered one).
    int labelStride() const;
    // The columns whose day labels stand at rest: every labelStride()-th one; while column `focus`
    // is pointed at (-1: none) its own label stands out, so the resting labels its text would touch
    // (with less than 4 points between) step aside, its own included. `textWidth` gives the width
    // of a column's label text.
    QList<int> restingLabels(const std::function<double(int)>& textWidth, int focus) const;
};

namespace ActivityCard {

QList<double> miniValues(const QList<ActivityDay>& days);
// Busiest day first, then by count (later day first on a tie); only days with files; at most four.
QList<ActivityDay> busiestList(const QList<ActivityDay>& days, std::optional<qint64> busiestDay);
double peakPosition(const QList<ActivityDay>& days, std::optional<qint64> busiestDay);
// Monday = 0 ... Sunday = 6 of the first day's date; 0 for no days.
int weekdayOffset(const QList<ActivityDay>& days);
WeekGrid weekGrid(int offset, int count, bool year, double width, double height);
QList<ActivityCurvePoint> curvePoints(const QList<ActivityDay>& days, const RangeActivity* figure);
// The figure's peak count, else the largest count; 0 for none.
qint64 peak(const QList<ActivityDay>& days, std::optional<qint64> busiestCount);

// Which headline row shows: the split text needs the side figures beside it. Both need a tile that
// is not small and (when its width is known, above 0) at least 400 points wide for the split, 500 for
// the side figures; then the first row that fits `available` wins: number, split and side figures;
// number and side figures; the number alone. Widths are of the number with its caption, the split
// text and the side figures.
struct HeadlineForm {
    bool split = false;
    bool side = false;
    bool operator==(const HeadlineForm&) const = default;
};
HeadlineForm headlineForm(bool small, double tileWidth, bool hasSplit, double available, double figure, double split, double side);

// The bulk row: "Includes N bulk operations: F files in D (kind)", the folder with the home folder
// written as "~".
QString bulkLine(qsizetype operations, const BulkEvent& event, const QString& home);

} // namespace ActivityCard

} // namespace qm
