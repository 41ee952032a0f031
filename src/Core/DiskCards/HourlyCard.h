#pragma once

// The time-of-day card's texts and figures (clock windows in the 24- or 12-hour clock, the count
// against the hourly average, the bar weights, the busiest hours) and the clock dial's turn between
// its two faces (a cubic in-out over 1.1 s from wherever the dial stands). Pure: the locale and the
// times are handed in, so the same input gives the same text on any thread.

#include "Core/History/ActivityFigures.h"

#include <QList>
#include <QStringList>
#include <QLocale>
#include <QString>

#include <optional>

namespace qm {

namespace HourlyCard {

// "14:00", or "2:00 PM" (the locale's AM/PM texts; "AM"/"PM" when it has none).
QString hourText(int hour, bool twelveHour, const QLocale& locale = QLocale());
// "23:00–00:00", or "11:00 PM–12:00 AM".
QString clock(int hour, bool twelveHour, const QLocale& locale = QLocale());
// "Busiest 23:00–00:00 · weekdays".
QString busiestText(const HourlyFigure& figure, bool twelveHour, const QLocale& locale = QLocale());
// 30 of 240 -> "3.0×"; no average -> "—".
QString againstAverage(qint64 count, qint64 total, const QLocale& locale = QLocale());
// Height share of a column, √(c/m)·0.84; 0 when either is not above 0.
double weight(qint64 count, qint64 largest);
// Height share of the hourly average: the weight of total / 24 rounded (halves away from zero).
double averageWeight(qint64 total, qint64 largest);
// The labels under the hours 0, 3, ... 21: "00", "03", ... "21" (always the 24-hour numbers).
QStringList hourLabels();
// Up to four busiest hours with files, most first, the earlier hour first on a tie.
QList<int> busiestHours(const QList<qint64>& counts);
// The hour under the pointer's x in a chart w wide; none beside the columns.
std::optional<int> hourAt(double x, double w);

} // namespace HourlyCard

// The dial's turn: `morph` 0 is the 24-hour face, 1 the 12-hour face. Times in seconds.
class ClockTurn {
public:
    static constexpr double duration = 1.1;
    static constexpr double settle = 1.15;

    explicit ClockTurn(bool twelveHour = false) : m_from(twelveHour ? 1 : 0), m_to(m_from) {}
    double morph(double now) const;
    // The face changed: turn from where the dial stands now, or jump without animations.
    void setTwelveHour(bool twelveHour, double now, bool animate);
    // After `settle` seconds of a turn the dial rests at its target.
    void settleIfDone(double now);
    bool turning() const { return m_started.has_value(); }

private:
    double m_from = 0, m_to = 0;
    std::optional<double> m_started;
};

} // namespace qm
