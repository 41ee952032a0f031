/*
 * Maps a window of day numbers onto a pixel width. ticks first calls DayMarks::follow, then builds
 * candidate labels from the cached marks, weighs them by pixels per day and lets stronger labels
 * dim weaker ones nearby. strip lays out segments from monthStarts and does not touch the cache.
 * The marks live in one function-level static without a lock, which ties this code to one thread.
 */
#include "Core/Growth/ZoomAxis.h"

#include "Core/Time/DayIndex.h"

#include <QHash>
#include <QLocale>
#include <QTimeZone>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qm {

namespace {

// firstDay, monthName and store are derived from locale and zone, so they are replaced together
// whenever either one changes.
struct ZoomAxisMarks {
    QString locale;
    QByteArray zone;
    Qt::DayOfWeek firstDay = Qt::Monday;
    std::unique_ptr<icu::SimpleDateFormat> monthName;
    QHash<qint64, DayMark> store;
};

ZoomAxisMarks& zoomAxisMarks()
{
    static ZoomAxisMarks marks;
    return marks;
}

std::unique_ptr<icu::SimpleDateFormat> zoomAxisMonthFormat(const QString& localeName, const QByteArray& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::createCanonical(localeName.toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (!generator || U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMM"), status);
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // ICU calls do nothing once status holds a failure, so this single check covers both the
    // pattern lookup and the constructor.
    if (U_FAILURE(status))
        return nullptr;
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
    format->setTimeZone(*tz);
    return format;
}

void zoomAxisRefresh(ZoomAxisMarks& m)
{
    const QLocale locale;
    const QString name = locale.name();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // A missing formatter also fails this test, so each later call tries to build it again and
    // empties the store.
    if (m.monthName && name == m.locale && zone == m.zone)
        return;
    m.locale = name;
    m.zone = zone;
    m.firstDay = locale.firstDayOfWeek();
    m.monthName = zoomAxisMonthFormat(name, zone);
    m.store.clear();
}

double zoomAxisWeight(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

} // namespace

void DayMarks::follow() { zoomAxisRefresh(zoomAxisMarks()); }

int DayMarks::storeSize() { return int(zoomAxisMarks().store.size()); }

DayMark DayMarks::mark(qint64 day)
{
    ZoomAxisMarks& m = zoomAxisMarks();
    // Only a missing formatter triggers a refresh here. A changed locale or zone goes unnoticed
    // until follow runs, so call that before reading a series of marks.
    if (!m.monthName)
        zoomAxisRefresh(m);
    if (const auto it = m.store.constFind(day); it != m.store.constEnd())
        return *it;
    const QDateTime noon = DayIndex::date(day);
    const QDate date = noon.toLocalTime().date();
    DayMark mark;
    mark.isMonthStart = date.day() == 1;
    mark.isWeekStart = date.dayOfWeek() == int(m.firstDay);
    mark.number = date.isValid() ? QString::number(date.day()) : QStringLiteral("0");
    if (m.monthName) {
        icu::UnicodeString text;
        m.monthName->format(UDate(noon.toMSecsSinceEpoch()), text);
        mark.month = QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    } else {
        mark.month = QLocale().monthName(date.month(), QLocale::ShortFormat);
    }
    // Tested before the insert, so the store peaks at 2001 marks and then starts over with this
    // one.
    if (m.store.size() > 2000)
        m.store.clear();
    m.store.insert(day, mark);
    return mark;
}

QList<double> ZoomAxis::monthStarts(double low, double high)
{
    QList<double> out;
    if (!std::isfinite(low) || !std::isfinite(high) || std::fabs(low) > 1e8)
        return {low};
    const QDate first = DayIndex::date(qint64(std::floor(low))).toLocalTime().date();
    QDate month(first.year(), first.month(), 1);
    while (month.isValid() && out.size() < 40) {
        // Noon leaves room for a clock change of an hour without landing on a neighbouring day.
        const qint64 day = DayIndex::index(month.startOfDay().addSecs(12 * 3600));
        if (double(day) > high)
            break;
        out.append(double(day));
        month = month.addMonths(1);
    }
    if (out.isEmpty())
        out.append(low);
    return out;
}

QList<AxisSegment> ZoomAxis::strip(double width, double low, double high)
{
    QList<AxisSegment> out;
    if (!(width > 0))
        return out;
    const double span = std::max(high - low, 1.0);
    const QList<double> starts = monthStarts(low, high);
    for (int i = 0; i < starts.size(); ++i) {
        // With 10 pixels per day, low 10, width 310 and month starts at days 0 and 31, the first
        // segment has x 0 and width 210 - 0 - 6 = 204, the second x 210 and width 94.
        const double x = std::max((starts[i] - low) / span * width, 0.0);
        const double next = i + 1 < starts.size() ? width * (starts[i + 1] - low) / span : width;
        out.append({x, std::max(std::min(next, width) - x - 6, 4.0), i + 1 == starts.size()});
    }
    return out;
}

QList<AxisTick> ZoomAxis::ticks(double width, double low, double high)
{
    if (!(width > 0) || !std::isfinite(low) || !std::isfinite(high) || std::fabs(low) > 1e8 || std::fabs(high) > 1e8)
        return {};
    DayMarks::follow();
    const double span = std::max(high - low, 1.0);
    const double ppd = width / span;
    // Each weight ramps from 0 to 1: days between 22 and 36 pixels per day, weeks between 60 and
    // 76 per week, months between 22 and 36 per month. At 10 pixels per day D is 0, K is 0.625 and
    // M is 1.
    const double D = zoomAxisWeight((ppd - 22) / 14);
    const double K = zoomAxisWeight((7 * ppd - 60) / 16);
    const double M = zoomAxisWeight((30.4 * ppd - 22) / 14);
    // This also bounds the loop below: beyond it a day has more than 22 / 30.4, about 0.72,
    // pixels.
    if (D + K + M <= 0)
        return {};
    QList<AxisTick> candidates;
    for (qint64 d = qint64(std::ceil(low)); d <= qint64(std::floor(high)); ++d) {
        const DayMark mark = DayMarks::mark(d);
        AxisTick t;
        t.day = d;
        double weight = D;
        if (mark.isMonthStart) {
            t.text = mark.month;
            t.priority = 2;
            weight = std::max({D, K, M});
        } else if (mark.isWeekStart) {
            t.text = mark.number;
            t.priority = 1;
            weight = std::max(K, D);
        } else {
            t.text = mark.number;
        }
        if (weight <= 0.02)
            continue;
        t.x = width * (double(d) - low) / span;
        t.opacity = weight;
        candidates.append(t);
    }
    // Stronger labels must be accepted first, since a label is dimmed only by those already
    // accepted. The result keeps this order, so it does not run left to right.
    std::stable_sort(candidates.begin(), candidates.end(), [](const AxisTick& a, const AxisTick& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.day < b.day;
    });
    QList<AxisTick> accepted;
    for (AxisTick t : candidates) {
        for (const AxisTick& a : accepted) {
            if (a.opacity <= 0.3)
                continue;
            // Up to 18 pixels away a neighbour counts fully, from 30 on not at all. At 24 pixels
            // closeness is 0.5, so a fully opaque neighbour halves this label.
            const double closeness = 1 - std::clamp((std::fabs(a.x - t.x) - 18) / 12, 0.0, 1.0);
            t.opacity *= 1 - a.opacity * closeness;
        }
        if (t.opacity > 0.02)
            accepted.append(t);
    }
    return accepted;
}

bool ZoomAxis::fades(double shownLow, double shownHigh, double newLow, double newHigh, bool motion)
{
    if (!motion)
        return false;
    const double shownSpan = shownHigh - shownLow;
    const double change = std::fabs((newHigh - newLow) - shownSpan);
    // A pan keeps the span, so change stays near 0. Going from 30 to 40 days changes it by 10,
    // above the limit of 9, and fades.
    return shownSpan > 1 ? change > 0.3 * shownSpan : change > 0.3;
}

} // namespace qm
