#pragma once

// One band of the activity card's heat map: a row of month names over 7 rows of day squares (Monday
// at the top, one column per week) with the weekday initials on the left. Where a day's square
// stands, which day lies under the pointer (none over the labels, an empty leading cell or past the
// last day; the gap after a square counts as the square), the month labels (at least 30 points
// apart) and the weekday initials (Monday, Wednesday, Friday and Sunday only). Pure; names come from
// the locale handed in.

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm::WeekBand {

constexpr double labelColumn = 20;   // the weekday initials' column
constexpr double monthRow = 17;      // the month names' row and the gap below it

struct MonthMark {
    int column = 0;
    QString label;
    bool operator==(const MonthMark&) const = default;
};

int columns(int leading, int count);
double height(double side, double spacing);
// The top-left corner of day `index`'s square in the band.
QPointF cell(int index, int leading, double side, double spacing);
// The day (index into the band's days) under the pointer at (x, y), or none.
std::optional<int> dayAt(double x, double y, double side, double spacing, int leading, int count);
// Month labels over the band of `days` (day numbers, oldest first).
QList<MonthMark> monthMarks(const QList<qint64>& days, int leading, double side, double spacing,
                            const QLocale& locale = QLocale());
// Seven initials for the rows Monday ... Sunday; Tuesday, Thursday and Saturday empty.
QStringList weekdayLabels(const QLocale& locale = QLocale());
// The initials' font size for a square side: 0.7 x side within 6...8.5.
double weekdayFontSize(double side);

} // namespace qm::WeekBand
