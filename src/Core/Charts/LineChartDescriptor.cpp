/*
 * Converts a line layout into a description for assistive technologies, then into one spoken text.
 * of() copies what is needed out of the layout, make() builds axes and series from that copy, and
 * spoken() reads only the finished description.
 */
#include "Core/Charts/LineChartDescriptor.h"

#include <QLocale>

#include <algorithm>

namespace qm {

namespace {

QString lineChartDescriptorNumber(double value)
{
    return QLocale().toString(value, 'g', 6);
}

} // namespace

LineChartDescriptor LineChartDescriptor::of(const LineLayout& layout, std::optional<LineChartAccessibility> accessibility)
{
    // windowRuns goes with sorted: its indices count the windowed points, not all of them.
    return {layout.sorted, layout.windowRuns, layout.domainLow, layout.domainHigh, layout.ticks, std::move(accessibility)};
}

ChartDescription LineChartDescriptor::make() const
{
    ChartDescription d;
    double lo = 0, hi = 1;
    if (!points.isEmpty()) {
        const auto [least, most] = std::minmax_element(points.cbegin(), points.cend(),
                                                       [](const LineChartPoint& a, const LineChartPoint& b) { return a.x < b.x; });
        lo = least->x;
        // A single point at x = 5 gives the axis 5 ... 6.
        hi = std::max(most->x, lo + 1);
    }
    const LineChartAccessibility* a = accessibility ? &*accessibility : nullptr;
    auto textOr = [](const std::function<QString(double)>& f) {
        // The fallback keeps valueText callable, which spoken() relies on without checking.
        return f ? f : std::function<QString(double)>(lineChartDescriptorNumber);
    };
    d.x = {a ? a->xAxisTitle : QString(), lo, hi, {}, textOr(a ? a->xLabel : nullptr)};
    d.y = {a ? a->yAxisTitle : QString(), domainLow, domainHigh, ticks, textOr(a ? a->yLabel : nullptr)};
    if (a) {
        d.title = a->title;
        d.summary = a->summary;
    }
    const int count = int(points.size());
    // Fewer than two runs become one series over all points, so even an empty chart has a series.
    QList<IndexRange> spans = runs.size() >= 2 ? runs : QList<IndexRange>{IndexRange{0, count}};
    for (const IndexRange& run : spans) {
        ChartDescription::Series series{a ? a->title : QString(), true, {}};
        // Run ends are exclusive and clamped to the points present.
        for (int i = std::max(run.start, 0); i < std::min(run.end, count); ++i)
            series.points.append(QPointF(points[i].x, points[i].y));
        d.series.append(series);
    }
    return d;
}

QString ChartDescription::spoken() const
{
    QStringList parts;
    if (title && !title->isEmpty())
        parts << *title;
    if (summary && !summary->isEmpty())
        parts << *summary;
    auto axis = [](const Axis& axis) {
        const QString range = QStringLiteral("%1 – %2").arg(axis.valueText(axis.low), axis.valueText(axis.high));
        return axis.title.isEmpty() ? range : axis.title + QLatin1Char(' ') + range;
    };
    parts << axis(x) + QStringLiteral("; ") + axis(y);
    qsizetype total = 0;
    for (const Series& s : series)
        total += s.points.size();
    // Gives "1 point", "7 points" or "7 points in 2 runs".
    QString shape = total == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(total);
    if (series.size() > 1)
        shape += QStringLiteral(" in %1 runs").arg(series.size());
    parts << shape;
    return parts.join(QStringLiteral(". "));
}

} // namespace qm
