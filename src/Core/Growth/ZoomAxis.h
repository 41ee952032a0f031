#pragma once

// The day axis under the storage chart: a strip of the calendar months in view and a row of labels
// that follows the zoom (month names when wide, then week starts, then every day), each label fading
// in with the room per day and giving way to a stronger label close by. `DayMarks` keeps, per day
// number, whether it starts a month or a week and its two texts; the marks follow the locale (month
// names from ICU's "MMM" skeleton, the first weekday from QLocale) and the time zone: a change of
// either drops every kept mark. Main thread; nothing fails (zero width gives no ticks).

#include <QList>
#include <QString>

namespace qm {

struct DayMark {
    bool isMonthStart = false;
    bool isWeekStart = false;
    QString number; // day of the month
    QString month;  // abbreviated month name
    bool operator==(const DayMark&) const = default;
};

namespace DayMarks {
// The mark of a local day number, kept (at most 2000 marks before the store is emptied).
DayMark mark(qint64 day);
// Drops the kept marks when the locale or the time zone changed since the last look.
void follow();
int storeSize(); // tests
} // namespace DayMarks

struct AxisTick {
    qint64 day = 0;
    double x = 0;
    QString text;
    double opacity = 0;
    int priority = 0; // 2 month start, 1 week start, 0 other day
    bool operator==(const AxisTick&) const = default;
};

struct AxisSegment {
    double x = 0;     // the month start's centre (dot), pinned to 0 when it lies before the window
    double width = 0; // the segment's width; it starts at x + 3
    bool last = false;
};

namespace ZoomAxis {
QList<AxisTick> ticks(double width, double low, double high);
// Day numbers of the first days of the months from the month of `low` up to `high` (at most 40).
QList<double> monthStarts(double low, double high);
QList<AxisSegment> strip(double width, double low, double high);
// Whether a change of window fades the axis (a zoom) rather than replacing it at once (a pan).
bool fades(double shownLow, double shownHigh, double newLow, double newHigh, bool motion);
} // namespace ZoomAxis

} // namespace qm
