/*
 * Turns byte counts and the card's focus into the texts, flags and widths a breakdown row and the
 * mini bar are drawn from; each function works from its arguments alone.
 */
#include "Core/DiskCards/Breakdown.h"

#include "Core/Format/ChartFormat.h"

#include <algorithm>

namespace qm::Breakdown {

QString shareText(qint64 bytes, qint64 total)
{
    const double share = total < 1 ? 0.0 : double(bytes) / double(total);
    if (share > 0 && share < 0.005)
        return QStringLiteral("<") + ChartFormat::wholePercent(0.01);
    return ChartFormat::wholePercent(share);
}

RowLook look(const QString& kind, const QString& focus, bool isLargest)
{
    RowLook out;
    out.focused = !focus.isEmpty() && focus == kind;
    out.highlighted = focus.isEmpty() ? isLargest : out.focused;
    out.opacity = focus.isEmpty() || out.focused ? 1.0 : 0.5;
    return out;
}

bool drawsSparkline(qsizetype readings, qint64 trendLast)
{
    return readings >= 2 && trendLast >= 2;
}

bool drawsChange(const std::optional<KindChange>& change)
{
    return change && change->bytes() != 0;
}

qint64 changeDays(const KindChange& change)
{
    return change.to.dayIndex - change.from.dayIndex;
}

QList<double> miniWidths(const QList<qint64>& bytes, double width)
{
    qint64 total = 0;
    for (qint64 b : bytes)
        total += std::max<qint64>(b, 0);
    total = std::max<qint64>(total, 1);
    // The gaps come off before the shares are taken. For {100, 0} in a width of 102 the room is
    // 102 - 2 = 100 and the widths are 100 and 3: what the minimum adds is not taken back from the
    // other segments, so the sum can pass the bar's end.
    const double room = std::max(width - 2.0 * double(std::max<qsizetype>(bytes.size() - 1, 0)), 0.0);
    QList<double> out;
    out.reserve(bytes.size());
    for (qint64 b : bytes)
        out.append(std::max(double(std::max<qint64>(b, 0)) / double(total) * room, 3.0));
    return out;
}

} // namespace qm::Breakdown
