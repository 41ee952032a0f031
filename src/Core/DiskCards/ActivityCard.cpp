/*
 * Computes what the activity card draws from its daily counts: axis scale, column geometry,
 * condensed series, week grid and headline choices. ActivityCurvesGeometry finds the highest
 * total, takes its top from ActivityScale and derives the plot and slot sizes that its other
 * methods read. The scale's rules fit the square-root height in columnTop, so the two must change
 * together. The functions in ActivityCard keep no state between calls.
 */
#include "Core/DiskCards/ActivityCard.h"

#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QLocale>

#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

qint64 activityCardRound(double v)
{
    return qint64(std::round(v));   // halves away from zero
}

qint64 activityCardTwoDigits(double v)
{
    if (v < 10)
        return activityCardRound(v);
    // The power of ten of the second digit: 1234 gives q = 100, and 12.34 rounds to 12, so the
    // result is 1200.
    const double q = std::pow(10.0, std::floor(std::log10(v)) - 1);
    return qint64(q * std::round(v / q));
}

// 15000 -> "15K" in English, "15.000" in German: the locale's compact notation, from ICU.
QString activityCardCompact(qint64 value)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(QLocale().name().toUtf8().constData());
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(locale)
                                        .notation(icu::number::Notation::compactShort())
                                        .formatInt(value, status)
                                        .toString(status);
    if (U_FAILURE(status))
        return QLocale().toString(value);
    // QString copies the UTF-16 units, so the result outlives the local ICU string.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

ActivityScale::ActivityScale(qint64 highest)
{
    const double b = double(std::max<qint64>(highest, 1));
    const double p = std::pow(10.0, std::floor(std::log10(b)));
    const double steps[] = {1, 1.5, 2, 3, 4, 5, 6, 8, 10};
    for (double m : steps) {
        // Takes the first step that reaches the highest value: 130 has p = 100, passes over 100
        // and stops at 150. The tiny slack keeps an exact match from failing on rounding.
        if (b <= p * m * (1 + 1e-12)) {
            top = qint64(std::llround(p * m));
            return;
        }
    }
    top = qint64(std::llround(p * 10));
}

QList<qint64> ActivityScale::rules() const
{
    // Ninths, because columnTop draws square roots: 1/9 and 4/9 of the top sit at one third and
    // two thirds of the height. A top of 300 gives 33, 130 and 300.
    return {activityCardTwoDigits(top / 9.0), activityCardTwoDigits(top * 4 / 9.0), top < 10 ? top : activityCardTwoDigits(double(top))};
}

QStringList ActivityScale::labels() const
{
    QStringList out{QStringLiteral("0")};
    qint64 previous = 0;
    const QLocale locale;
    for (qint64 rule : rules()) {
        // A rule that rounds to the same number as the one below is blanked, not dropped, so the
        // list keeps four entries: the 0 and three rules. A top of 1 has rules 0, 0, 1 and reads
        // 1, blank, blank, 0 from the top down.
        if (rule == previous)
            out.append(QString());
        else if (rule < 10000)
            out.append(locale.toString(rule));
        else
            out.append(activityCardCompact(rule));
        previous = rule;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

ActivityCurvesGeometry::ActivityCurvesGeometry(const QList<ActivityCurvePoint>& points, double w, double h)
    : width(w), height(h), count(int(points.size()))
{
    qint64 highest = 0;
    for (const auto& p : points)
        highest = std::max(highest, p.total());
    top = ActivityScale(highest).top;
    plotWidth = std::max(w - gutter, 1.0);
    baseline = std::max(h - 16, 1.0);
    plotHeight = baseline - headroom;
    slot = plotWidth / std::max(count, 1);
    gap = std::clamp(slot * 0.08, 1.5, 4.0);
    columnWidth = std::max(slot - gap, 2.0);
}

double ActivityCurvesGeometry::columnTop(qint64 total) const
{
    const double c = double(std::clamp<qint64>(total, 0, top));
    // A quarter of the top is drawn half as high, which keeps quiet days visible beside a busy
    // one.
    return baseline - plotHeight * std::sqrt(c / double(top));
}

double ActivityCurvesGeometry::drawnHeight(qint64 total, double reveal) const
{
    return std::max((baseline - columnTop(total)) * std::clamp(reveal, 0.0, 1.0), 3.0);
}

std::optional<int> ActivityCurvesGeometry::columnAt(double x) const
{
    const double i = std::floor((x - gutter) / slot);
    // Tested before the cast, since converting NaN or an out-of-range double to int is undefined.
    if (!std::isfinite(i) || i < 0 || i >= count)
        return std::nullopt;
    return int(i);
}

int ActivityCurvesGeometry::labelStride() const
{
    // Room for one label per 64 points, at least two: 90 columns over 640 points give 10 labels, a
    // stride of 9. The floor of 1 keeps the loop in restingLabels moving.
    return std::max(int(std::ceil(count / std::max(plotWidth / 64, 2.0))), 1);
}

QList<int> ActivityCurvesGeometry::restingLabels(const std::function<double(int)>& textWidth, int focus) const
{
    QList<int> out;
    const bool pointed = focus >= 0 && focus < count;
    const double focusHalf = pointed ? textWidth(focus) / 2 : 0;
    for (int i = 0; i < count; i += labelStride()) {
        // Leaves out the pointed column's own label too, its distance being 0.
        if (pointed && std::abs(centreX(i) - centreX(focus)) < textWidth(i) / 2 + focusHalf + 4)
            continue;
        out.append(i);
    }
    return out;
}

namespace ActivityCard {

QList<double> miniValues(const QList<ActivityDay>& days)
{
    QList<double> out;
    const qsizetype n = days.size();
    if (n <= 45) {
        for (const auto& d : days)
            out.append(double(d.count));
        return out;
    }
    // Rounded up, so at most 45 sums come out: 100 days make buckets of 3 and 34 sums, the last
    // holding one day.
    const qsizetype bucket = (n + 44) / 45;
    for (qsizetype i = 0; i < n; i += bucket) {
        double sum = 0;
        for (qsizetype j = i; j < std::min(i + bucket, n); ++j)
            sum += double(days[j].count);
        out.append(sum);
    }
    return out;
}

QList<ActivityDay> busiestList(const QList<ActivityDay>& days, std::optional<qint64> busiestDay)
{
    QList<ActivityDay> out;
    for (const auto& d : days)
        if (d.count > 0)
            out.append(d);
    // Equal counts put the later day first; a busiest day with no activity was already filtered
    // out above.
    std::stable_sort(out.begin(), out.end(), [&](const ActivityDay& a, const ActivityDay& b) {
        const bool aFirst = busiestDay && a.day == *busiestDay, bFirst = busiestDay && b.day == *busiestDay;
        if (aFirst != bFirst)
            return aFirst;
        if (a.count != b.count)
            return a.count > b.count;
        return a.day > b.day;
    });
    return out.mid(0, 4);
}

double peakPosition(const QList<ActivityDay>& days, std::optional<qint64> busiestDay)
{
    if (days.isEmpty() || days.first().day >= days.last().day)
        return 0.5;
    qint64 day = busiestDay.value_or(days.first().day);
    if (!busiestDay) {
        qint64 best = -1;
        for (const auto& d : days)
            if (d.count > best) {
                best = d.count;
                day = d.day;
            }
    }
    return std::clamp(double(day - days.first().day) / double(days.last().day - days.first().day), 0.14, 0.86);
}

int weekdayOffset(const QList<ActivityDay>& days)
{
    if (days.isEmpty())
        return 0;
    return DayIndex::date(days.first().day).date().dayOfWeek() - 1;   // Monday 1 ... Sunday 7
}

WeekGrid weekGrid(int offset, int count, bool year, double width, double height)
{
    const int weeks = std::max((offset + count + 6) / 7, 1);
    const double cap = year ? 26 : 30;
    double best = 0;
    int bestBands = 1, bestColumns = weeks;
    for (int b = 1; b <= 6; ++b) {
        const int c = (weeks + b - 1) / b;
        const double byWidth = std::min((width - 20 - 3.0 * (c - 1)) / c, cap);
        const double byHeight = (((height - 14.0 * (b - 1)) / b) - 13 - 4 - 18) / 7;
        const double side = std::min(byWidth, byHeight);
        // More bands must gain over half a point of side, so near ties keep fewer bands.
        if (best + 0.5 < side) {
            best = side;
            bestBands = b;
            bestColumns = c;
        }
    }
    WeekGrid grid;
    grid.columns = bestColumns;
    grid.side = std::max(int(std::floor(best)), 4);
    for (int k = 0; k < bestBands; ++k) {
        // Day indexes, not cells: the offset's blank cells belong to the first band. With offset 2
        // and 3 columns, 30 days split into 0 to 19 and 19 to 30, ends excluded.
        const int first = std::max(k * bestColumns * 7 - offset, 0);
        const int end = std::min((k + 1) * bestColumns * 7 - offset, count);
        if (first < end)
            grid.slices.append({first, end, k == 0 ? offset : 0});
    }
    grid.bands = std::max(int(grid.slices.size()), 1);
    return grid;
}

QList<ActivityCurvePoint> curvePoints(const QList<ActivityDay>& days, const RangeActivity* figure)
{
    QList<ActivityCurvePoint> out;
    out.reserve(days.size());
    for (const auto& d : days) {
        const qint64 created = figure ? figure->createdByDay.value(d.day, 0) : 0;
        // Keeps both parts at 0 or more and the created part within the count: a count of 5 with 8
        // created gives 5 and 0.
        const qint64 made = std::clamp<qint64>(created, 0, std::max<qint64>(d.count, 0));
        out.append({d.day, made, std::max<qint64>(d.count - made, 0), d.bytes});
    }
    return out;
}

qint64 peak(const QList<ActivityDay>& days, std::optional<qint64> busiestCount)
{
    if (busiestCount)
        return *busiestCount;
    qint64 best = 0;
    for (const auto& d : days)
        best = std::max(best, d.count);
    return best;
}

HeadlineForm headlineForm(bool small, double tileWidth, bool hasSplit, double available, double figure, double split, double side)
{
    const bool splitAllowed = !small && (tileWidth <= 0 || tileWidth >= 400) && hasSplit;
    const bool sideAllowed = !small && (tileWidth <= 0 || tileWidth >= 500);
    // Row spacing 24, a spacer of at least 8 and 22 points after the side figures.
    const double withSide = figure + 24 + 8 + 24 + side + 22;
    // When space runs out the split goes first, then the side figures.
    if (splitAllowed && sideAllowed && withSide + split + 24 <= available)
        return {true, true};
    if (sideAllowed && withSide <= available)
        return {false, true};
    return {};
}

QString bulkLine(qsizetype operations, const BulkEvent& event, const QString& home)
{
    QString folder = event.directory;
    // The slash stops /home/ab from matching a home of /home/a.
    if (!home.isEmpty() && (folder == home || folder.startsWith(home + QLatin1Char('/'))))
        folder = QStringLiteral("~") + folder.mid(home.size());
    const QLocale locale;
    // The four-text arg fills its places in one pass, so a %1 inside a folder name stays as it is.
    return QCoreApplication::translate("ActivityCard", "Includes %1 bulk operations: %2 files in %3 (%4)")
        .arg(locale.toString(qint64(operations)), locale.toString(event.files), folder, BulkKinds::label(event.kind));
}

} // namespace ActivityCard

} // namespace qm
