/*
 * Maps days to squares in a seven-row, week-per-column grid and back, and picks the month and
 * weekday labels around it. cell and dayAt are inverses sharing the same pitch, label margins and
 * `leading` (the empty squares before day 0), so a change to one needs the same change in the
 * other.
 */
#include "WeekBand.h"

#include "Core/Time/DayIndex.h"

#include <algorithm>
#include <cmath>

namespace qm::WeekBand {

int columns(int leading, int count)
{
    // Adding 6 rounds up to whole weeks: 3 leading and 30 days give 39 / 7 = 5 columns.
    return std::max((std::max(leading, 0) + std::max(count, 0) + 6) / 7, 1);
}

double height(double side, double spacing)
{
    return 7 * side + monthRow + 6 * spacing;
}

QPointF cell(int index, int leading, double side, double spacing)
{
    const int m = index + leading;
    return {(side + spacing) * (m / 7) + labelColumn, (side + spacing) * (m % 7) + monthRow};
}

std::optional<int> dayAt(double x, double y, double side, double spacing, int leading, int count)
{
    const double pitch = side + spacing;
    if (!(pitch > 0) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const double column = std::floor((x - labelColumn) / pitch);
    const double row = std::floor((y - monthRow) / pitch);
    // The upper bound on the column keeps the conversion to int and the multiplication by 7 in
    // range.
    if (column < 0 || row < 0 || row > 6 || column > 1e6)
        return std::nullopt;
    const int index = 7 * int(column) + int(row) - leading;
    if (index < 0 || index >= count)
        return std::nullopt;
    return index;
}

QList<MonthMark> monthMarks(const QList<qint64>& days, int leading, double side, double spacing, const QLocale& locale)
{
    QList<MonthMark> marks;
    if (days.isEmpty())
        return marks;
    // The gap is counted in columns: a pitch of 14 gives 30 / 14, rounded up to 3.
    const int gap = std::max(int(std::ceil(30 / std::max(side + spacing, 1.0))), 2);
    int last = -10, previous = -1;
    const int n = columns(leading, int(days.size()));
    for (int c = 0; c < n; ++c) {
        const int i = 7 * c - leading;
        if (i >= days.size())
            continue;
        // The first column can start before day 0, so its month is read from the first real day
        // instead.
        const QDate date = DayIndex::date(days[std::max(i, 0)]).date();
        const int month = date.month();
        if (month != previous && c - last >= gap) {
            marks.append({c, locale.monthName(month, QLocale::ShortFormat)});
            last = c;
        }
        // Updated even when the label was left out: a month that begins too close to the last
        // label gets none, rather than one on a later week.
        previous = month;
    }
    return marks;
}

QStringList weekdayLabels(const QLocale& locale)
{
    QStringList out;
    for (int d = 1; d <= 7; ++d) // Qt: Monday 1 ... Sunday 7
        out.append(d % 2 == 1 || d == 7 ? locale.dayName(d, QLocale::NarrowFormat) : QString());
    return out;
}

double weekdayFontSize(double side)
{
    return std::min(std::max(0.7 * side, 6.0), 8.5);
}

} // namespace qm::WeekBand
