/*
 * Turns hour counts into the texts and column heights of a time-of-day chart, and eases a clock
 * dial between its two faces. The HourlyCard functions keep no state; busiestText builds on clock,
 * which builds its 12-hour windows on hourText. ClockTurn holds both ends of a turn and its start
 * time: morph only reads them, so an animated turn stays marked as turning until settleIfDone is
 * called late enough.
 */
#include "Core/DiskCards/HourlyCard.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

QString hourlyCardText(const char* text)
{
    return QCoreApplication::translate("HourlyCard", text);
}

} // namespace

namespace HourlyCard {

QString hourText(int hour, bool twelveHour, const QLocale& locale)
{
    // The remainder of a negative hour is negative, so adding 24 and wrapping again brings -1 to
    // 23.
    hour = ((hour % 24) + 24) % 24;
    if (!twelveHour)
        return QString::asprintf("%02d:00", hour);
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    QString period = hour > 11 ? locale.pmText() : locale.amText();
    if (period.isEmpty())
        period = hour > 11 ? QStringLiteral("PM") : QStringLiteral("AM");
    return QStringLiteral("%1:00 %2").arg(shown).arg(period);
}

QString clock(int hour, bool twelveHour, const QLocale& locale)
{
    const int end = (hour + 1) % 24;
    if (!twelveHour)
        return QString::asprintf("%02d:00\u2013%02d:00", hour, end);
    return hourText(hour, true, locale) + QStringLiteral("\u2013") + hourText(end, true, locale);
}

QString busiestText(const HourlyFigure& figure, bool twelveHour, const QLocale& locale)
{
    if (!figure.busiestHour)
        return {};
    const QString window = clock(*figure.busiestHour, twelveHour, locale);
    if (figure.daypart == HourlyFigure::Daypart::weekdays)
        return hourlyCardText("Busiest %1 · weekdays").arg(window);
    if (figure.daypart == HourlyFigure::Daypart::weekends)
        return hourlyCardText("Busiest %1 · weekends").arg(window);
    return hourlyCardText("Busiest %1").arg(window);
}

QString againstAverage(qint64 count, qint64 total, const QLocale& locale)
{
    const double average = double(total) / 24.0;
    if (!(average > 0))
        return QStringLiteral("\u2014");
    return locale.toString(double(count) / average, 'f', 1) + QStringLiteral("\u00D7");
}

double weight(qint64 count, qint64 largest)
{
    if (count <= 0 || largest <= 0)
        return 0;
    // The root lifts small counts beside the peak: 25 of 100 gives 0.5 · 0.84 = 0.42 instead of
    // 0.21.
    return std::sqrt(double(count) / double(largest)) * 0.84;
}

double averageWeight(qint64 total, qint64 largest)
{
    return weight(qint64(std::llround(double(total) / 24.0)), largest);
}

QStringList hourLabels()
{
    QStringList out;
    for (int h = 0; h < 24; h += 3)
        out.append(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    return out;
}

QList<int> busiestHours(const QList<qint64>& counts)
{
    QList<int> hours;
    for (int h = 0; h < counts.size() && h < 24; ++h)
        if (counts[h] > 0)
            hours.append(h);
    // The hours were added in ascending order, so the stable sort keeps the earlier one first on a
    // tie.
    std::stable_sort(hours.begin(), hours.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    return hours.mid(0, 4);
}

std::optional<int> hourAt(double x, double w)
{
    // The columns start 40 points in: at w = 280 a slot is 10 wide and x = 65 is hour 2. The
    // minimum of 1 avoids dividing by zero in a narrow chart.
    const double slot = std::max(w - 40, 1.0) / 24;
    const double h = std::floor((x - 40) / slot);
    if (!std::isfinite(h) || h < 0 || h > 23)
        return std::nullopt;
    return int(h);
}

} // namespace HourlyCard

double ClockTurn::morph(double now) const
{
    if (!m_started)
        return m_to;
    double t = (now - *m_started) / duration;
    // The negated test also sends a NaN time to the start of the turn.
    if (!(t > 0))
        t = 0;
    t = std::min(t, 1.0);
    const double e = t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
    return m_from + e * (m_to - m_from);
}

void ClockTurn::setTwelveHour(bool twelveHour, double now, bool animate)
{
    const double goal = twelveHour ? 1 : 0;
    if (!animate) {
        m_from = m_to = goal;
        m_started.reset();
        return;
    }
    // Read the position before the ends change, so a turn reversed halfway goes on from there
    // without a jump.
    m_from = morph(now);
    m_to = goal;
    m_started = now;
}

void ClockTurn::settleIfDone(double now)
{
    // settle is longer than duration, so morph has already reached m_to and clearing the start
    // moves nothing.
    if (m_started && now - *m_started >= settle) {
        m_from = m_to;
        m_started.reset();
    }
}

} // namespace qm
