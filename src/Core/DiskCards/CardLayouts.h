#pragma once

// How the insights, breakdown and file age cards fit their rows into the room they are given: row
// counts, row heights, columns and the list flags. Plain arithmetic on sizes, any thread; sizes below
// a row still give one row, never a division by zero.

#include <QList>
#include <QString>

namespace qm {

struct InsightsPlan {
    int columns = 1;
    int perColumn = 0;
    int shown = 0;          // rows per column
    double rowHeight = 0;
    bool wideRows = false;  // one-line title with its provenance
    bool evidence = false;  // room for the detail line
    bool ghost = false;     // the empty layout: `shown` ghost rows
    int titleLines = 2;     // 1 on wide rows, else 3 from 90 points of row height, else 2
    bool operator==(const InsightsPlan&) const = default;
};

struct BreakdownPlan {
    bool stacked = false;
    double diameter = 0;
    double listWidth = 0;
    double listHeight = 0;
    int rows = 1;
    double rowHeight = 0;
    bool compact = false, showsChange = false, showsTrend = false, showsCount = false;
    bool operator==(const BreakdownPlan&) const = default;
};

struct AgePlan {
    int rows = 1;
    double rowHeight = 0;
    bool notOpenedRow = false;
    bool detailed = false;
    bool operator==(const AgePlan&) const = default;
};

namespace CardLayouts {

enum class Variant { small, medium, large, wide, tall };

// `count` insights (only the first five are laid out) in a main area of w × h.
InsightsPlan insights(Variant variant, int count, double w, double h);
// The detail line of an insight row: the confidence's label (narrow rows only, and never for a
// measured figure), the detail, and the evidence when the rows have room for it, joined by " · ";
// empty parts are skipped.
QString insightDetail(const QString& confidenceLabel, bool exact, const QString& detail, const QString& evidence,
                      const InsightsPlan& plan);
// The glow dot of an insight row for its weight (its bytes over the strongest insight's, clamped to
// 0...1): {diameter 6...12, strength 0.4...1}.
struct InsightDot {
    double diameter = 6;
    double strength = 0.4;
    bool operator==(const InsightDot&) const = default;
};
InsightDot insightDot(double weight);
// `kinds` categories in w × h; `hasChange`/`hasTrend`: some kind has a 30-day change / history.
BreakdownPlan breakdown(int kinds, double w, double h, bool hasChange, bool hasTrend);
// `shown` age ranges in w × h; `hasNotOpened`: the not-opened figure exists.
AgePlan age(int shown, double w, double h, bool hasNotOpened);
// The empty age card's ghost rows: count and height.
AgePlan ageGhosts(double h);
// A share of the age card as a whole percent; a share above 0 but under half a percent reads "<1%"
// (the locale's form), so a range holding files never reads as none.
QString agePercent(double share);

} // namespace CardLayouts

} // namespace qm
