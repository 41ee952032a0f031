/*
 * Fits card rows into a given height: a function first counts how many rows of the smallest height
 * go in, then stretches those rows over the room up to a cap. Each one fills its plan from the
 * arguments and keeps no state. insightDetail() reads the plan made by insights(), so its text
 * follows the row height and column width chosen there.
 */
#include "Core/DiskCards/CardLayouts.h"
#include "Core/Format/ChartFormat.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

namespace qm::CardLayouts {

namespace {

int cardLayoutsWhole(double v)
{
    // Clamped before the cast because converting an out-of-range double to int is undefined; NaN
    // and infinity become 0, which the callers' lower bound turns into one row.
    return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0;
}

} // namespace

InsightsPlan insights(Variant variant, int count, double w, double h)
{
    const double cap = variant == Variant::large || variant == Variant::wide ? 88 : variant == Variant::tall ? 100 : 66;
    InsightsPlan plan;
    if (count <= 0) {
        const double c = h - 34;
        plan.ghost = true;
        // The last row needs no gap below it, hence the + 8. For h = 250, c is 216 and 224 / 60
        // gives 3 rows of (216 - 16) / 3 = 66.7 points, cut to 66 where that is the cap.
        plan.shown = std::clamp(cardLayoutsWhole((c + 8) / 60), 1, 5);
        plan.perColumn = plan.shown;
        plan.rowHeight = std::min(std::max((c - 8.0 * (plan.shown - 1)) / plan.shown, 52.0), cap);
        return plan;
    }
    const int n = std::min(count, 5);
    const bool wide = variant == Variant::wide;
    // Rounds up: five insights in two columns need three rows.
    auto perColumnOf = [n](int columns) { return (n + columns - 1) / columns; };
    auto heightOf = [h, cap](int shown, double minimum) {
        return std::min(std::max((h - 8.0 * (shown - 1)) / shown, minimum), cap);
    };
    plan.columns = wide ? 2 : 1;
    plan.perColumn = perColumnOf(plan.columns);
    int fit = std::max(cardLayoutsWhole((h + 8) / 60), 1);
    plan.shown = std::min(fit, plan.perColumn);
    double minimum = 52;
    plan.rowHeight = heightOf(plan.shown, minimum);
    // Two columns that cannot show all their rows are first tried with rows of at least 44 points
    // instead of 52.
    if (wide && plan.shown < plan.perColumn) {
        fit = std::max(cardLayoutsWhole((h + 8) / 52), 1);
        plan.shown = std::min(fit, plan.perColumn);
        minimum = 44;
        plan.rowHeight = heightOf(plan.shown, minimum);
    }
    // If rows are still left out, columns are added until all fit or each insight has its own
    // column. With n = 5 and h = 100, fit is 108 / 52 = 2; two columns need 3 rows, three need 2,
    // so it stops at three with rows of (100 - 8) / 2 = 46.
    if (wide && plan.columns < n && plan.shown < plan.perColumn) {
        fit = std::max(cardLayoutsWhole((h + 8) / (minimum + 8)), 1);
        do {
            ++plan.columns;
            plan.perColumn = perColumnOf(plan.columns);
            plan.shown = std::min(fit, plan.perColumn);
        } while (plan.columns < n && plan.shown < plan.perColumn);
        plan.rowHeight = heightOf(plan.shown, minimum);
    }
    const double columnWidth = (w - 12.0 * (plan.columns - 1)) / plan.columns;
    plan.wideRows = columnWidth > 420;
    plan.evidence = plan.rowHeight >= 72;
    plan.titleLines = plan.wideRows ? 1 : plan.rowHeight >= 90 ? 3 : 2;
    return plan;
}

QString insightDetail(const QString& confidenceLabel, bool exact, const QString& detail, const QString& evidence,
                      const InsightsPlan& plan)
{
    QStringList parts;
    if (!plan.wideRows && !exact && !confidenceLabel.isEmpty())
        parts.append(confidenceLabel);
    if (!detail.isEmpty())
        parts.append(detail);
    if (plan.evidence && !evidence.isEmpty())
        parts.append(evidence);
    return parts.join(QStringLiteral(" \u00B7 "));
}

InsightDot insightDot(double weight)
{
    const double r = std::isfinite(weight) ? std::clamp(weight, 0.0, 1.0) : 0.0;
    return {6 + 6 * r, 0.4 + 0.6 * r};
}

BreakdownPlan breakdown(int kinds, double w, double h, bool hasChange, bool hasTrend)
{
    BreakdownPlan plan;
    plan.stacked = w < 340 || h >= 480;
    double base = 0, cap = 0;
    if (plan.stacked) {
        plan.diameter = std::min({std::max(0.44 * h, 110.0), 0.66 * w, 250.0});
        plan.listWidth = w;
        plan.listHeight = h - plan.diameter - 16;
        base = w < 400 ? 24 : 30;
        cap = 44;
    } else {
        plan.diameter = std::min({std::max(0.33 * w, 120.0), h - 8, 196.0});
        plan.listWidth = w - plan.diameter - 24;
        plan.listHeight = h;
        base = plan.listWidth < 400 ? 24 : 30;
        cap = 40;
    }
    // Six kinds at w = 300, h = 400: the diameter of 176 leaves 208 for the list, enough for 8
    // rows of 24. Only 6 exist, so each grows to 208 / 6 = 34.7, below the cap of 44.
    plan.rows = kinds <= 0 ? 1 : std::clamp(cardLayoutsWhole(plan.listHeight / base), 1, kinds);
    plan.rowHeight = std::min(std::max(base, plan.listHeight / plan.rows), cap);
    plan.compact = plan.listWidth < 400;
    plan.showsChange = hasChange && plan.listWidth >= 470;
    plan.showsTrend = hasTrend && plan.listWidth >= 520;
    // The count needs the widest list, but also shows in a narrower one when neither the change
    // nor the trend takes the space.
    plan.showsCount = plan.listWidth >= 600 || (!plan.showsChange && !plan.showsTrend);
    return plan;
}

AgePlan age(int shown, double w, double h, bool hasNotOpened)
{
    AgePlan plan;
    plan.notOpenedRow = hasNotOpened && h > 190;
    const double room = plan.notOpenedRow ? h - 56 : h;
    // A row of 28 and a gap of 4 make the 32. With the not-opened row at h = 200 the room is 144,
    // which gives four rows of 33. The max(shown, 1) keeps the clamp's upper bound from falling
    // below its lower one.
    plan.rows = std::clamp(cardLayoutsWhole((room + 4) / 32), 1, std::max(shown, 1));
    plan.rowHeight = std::clamp((room - 4.0 * (plan.rows - 1)) / plan.rows, 28.0, 54.0);
    plan.detailed = w > 430;
    return plan;
}

AgePlan ageGhosts(double h)
{
    AgePlan plan;
    plan.rows = std::clamp(cardLayoutsWhole((h - 34 + 6) / 40), 1, 5);
    plan.rowHeight = std::clamp((h - 34 - 6.0 * (plan.rows - 1)) / plan.rows, 34.0, 44.0);
    return plan;
}

QString agePercent(double share)
{
    if (share > 0 && share < 0.005)
        return QStringLiteral("<") + ChartFormat::wholePercent(0.01);
    return ChartFormat::wholePercent(share);
}

} // namespace qm::CardLayouts
