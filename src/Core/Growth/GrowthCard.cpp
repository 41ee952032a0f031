/*
 * Turns a StorageCurve into the wording and chart input of the storage growth card. The phase
 * separates a curve that can be drawn from the three cases that have a message instead; for a
 * drawable one, headline, points, tooltip and footer each read the same curve. Chart points come
 * from the curve's context, while day looks only in its series, so a point or scrubbed day found
 * in the first but not the second gets the plainer result. Nothing is stored between calls.
 */
#include "Core/Growth/GrowthCard.h"

#include "Core/FileLists/ReclaimCard.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qm::GrowthCardText {

namespace {

QString growthCardText(const char* text) { return QCoreApplication::translate("GrowthCard", text); }

QString growthCardStamp(qint64 day) { return dayStamp(DayIndex::date(day)); }

QString growthCardDays(qint64 n)
{
    return countText(n, growthCardText("%n day"), growthCardText("%n days"));
}

qint64 growthCardWhole(double v) { return ReclaimCard::saturatingWhole(v); }

// Differences of two stored counts never wrap.
qint64 growthCardMinus(qint64 a, qint64 b)
{
    // On overflow the result sticks at the limit it passed: subtracting a positive number can only
    // run below the minimum, subtracting a negative one only above the maximum.
    qint64 out = 0;
    if (__builtin_sub_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

} // namespace

GrowthPhase phase(const StorageCurve& curve)
{
    // The order matters: growth alone is not enough, since a series of one day falls through to
    // single. Two or more days without growth end as insufficient, and an empty series counts as
    // outside only if some day was recorded.
    if (curve.growth && curve.series.size() > 1)
        return GrowthPhase::ready;
    if (curve.series.size() == 1)
        return GrowthPhase::single;
    if (curve.series.isEmpty() && curve.recordedDays >= 1)
        return GrowthPhase::outside;
    return GrowthPhase::insufficient;
}

// The pointer leads into curve.series, so it is valid only while the curve lives and its series is
// unchanged. A day that is not in the series gives null.
const StorageDay* day(const StorageCurve& curve, qint64 dayIndex)
{
    for (const StorageDay& d : curve.series)
        if (d.dayIndex == dayIndex)
            return &d;
    return nullptr;
}

std::optional<QString> disconnectedNote(const StorageCurve& curve, const std::optional<VolumeIdentity>& volume)
{
    // An unknown volume is treated like a mounted one: no note.
    if (!volume || volume->isMounted)
        return std::nullopt;
    if (!curve.latest)
        return growthCardText("%1 is not connected.").arg(volume->name);
    return growthCardText("%1 is not connected. Last reading %2.").arg(volume->name, growthCardStamp(curve.latest->dayIndex));
}

QString emptyLine() { return growthCardText("Nothing here yet — growth sources need two days of history."); }

std::optional<QString> smallTileLine(GrowthPhase phase, const std::optional<IndexReadiness::Unsettled>& unsettled)
{
    using Kind = IndexReadiness::Unsettled::Kind;
    switch (phase) {
    case GrowthPhase::ready:
        return std::nullopt;
    case GrowthPhase::single:
        return emptyLine();
    case GrowthPhase::outside:
        return growthCardText("Nothing was recorded in this period");
    case GrowthPhase::insufficient:
        // Only reasons that have a message of their own go on to insufficientMessage. For the
        // other two, or without a reason, that function would return its long general sentence, so
        // the small tile takes the short line instead.
        if (unsettled && unsettled->kind != Kind::notMounted && unsettled->kind != Kind::noRoots)
            return insufficientMessage(unsettled);
        return emptyLine();
    }
    return std::nullopt;
}

QString outsideMessage(const StorageCurve& curve)
{
    const QString tail = growthCardText("Choose a longer range, or leave Quillmoor running to record today.");
    if (!curve.latest)
        return tail;
    return growthCardText("The most recent reading is from %1, which is outside this period. %2")
        .arg(growthCardStamp(curve.latest->dayIndex), tail);
}

QString insufficientMessage(const std::optional<IndexReadiness::Unsettled>& unsettled)
{
    using Kind = IndexReadiness::Unsettled::Kind;
    if (unsettled) {
        switch (unsettled->kind) {
        case Kind::rootsPending:
        case Kind::outdatedVersion:
        case Kind::incomplete:
            return growthCardText("Readings start once the index is complete.");
        case Kind::inaccessible:
            return growthCardText("Readings start once every folder can be read — see Settings ▸ Indexing.");
        case Kind::notMounted:
        case Kind::noRoots:
            // Leaves only the switch, so these two kinds share the general sentence below with the
            // case of no reason at all.
            break;
        }
    }
    return growthCardText("Quillmoor needs at least two readings to show a storage trend. It records one each day it runs.");
}

QString singleNote(const StorageCurve& curve)
{
    return curve.growth ? growthCardText("One reading falls inside this period. Choose a longer range to see the line.")
                        : growthCardText("Growth appears once there are two days to compare.");
}

QList<LineChartPoint> points(const StorageCurve& curve)
{
    QList<LineChartPoint> out;
    out.reserve(curve.context.size());
    // The day index serves as both the point's identity and its x position, which lets tooltip and
    // gapDetail turn an id back into a date. A day listed in runStarts is marked as having a break
    // before it.
    for (const StorageDay& d : curve.context)
        out.append({d.dayIndex, double(d.dayIndex), double(d.volumeUsed), curve.runStarts.contains(d.dayIndex)});
    return out;
}

std::optional<XWindow> window(const StorageCurve& curve)
{
    if (curve.series.isEmpty())
        return std::nullopt;
    // A series of one day gives a window whose two ends are equal, so its width can be 0.
    return XWindow{double(curve.series.first().dayIndex), double(curve.series.last().dayIndex)};
}

std::optional<double> reference(const StorageCurve& curve)
{
    // The reference is the first day's used space, which says something only when a later day can
    // be compared with it.
    if (curve.series.size() < 2)
        return std::nullopt;
    return double(curve.series.first().volumeUsed);
}

ChartTooltipContent tooltip(const StorageCurve& curve, const LineChartPoint& point,
                            const std::optional<LineChartPoint>& previous)
{
    ChartTooltipContent c;
    c.title = growthCardStamp(point.id);
    // Taken from the point and not from the day looked up below, so the size appears even for a
    // point outside the series.
    c.value = ByteFormat::string(growthCardWhole(point.y));
    if (!previous) {
        c.detail = growthCardText("First reading in this period");
    } else {
        const qint64 change = growthCardWhole(point.y - previous->y);
        c.deltaText = ChartFormat::signedBytes(change);
        // Shrinking reads in teal; growing takes the chart's accent where it is drawn.
        if (change < 0)
            c.deltaTint = QColor::fromRgb(0x4FD1C5);
        // Counts the days strictly between the two readings: ids 10 and 14 give 14 − 10 − 1 = 3.
        if (point.breaksBefore)
            c.detail = growthCardText("No readings for %1").arg(growthCardDays(growthCardMinus(point.id, previous->id) - 1));
    }
    // The rows need the full stored day, so a point whose day is missing from the series has none.
    // The reading row appears only after a reindex, and the indexed row only from one file up.
    if (const StorageDay* d = day(curve, point.id)) {
        c.rows.append({growthCardText("Free"), ByteFormat::string(d->volumeFree), std::nullopt});
        if (d->reading == ReadingKind::reindex)
            c.rows.append({growthCardText("Reading"), growthCardText("After Reindex"), std::nullopt});
        if (d->indexedFiles >= 1)
            c.rows.append({growthCardText("Indexed"), growthCardText("%1 files").arg(QLocale().toString(d->indexedFiles)),
                           std::nullopt});
    }
    return c;
}

std::optional<QString> gapDetail(const LineChartPoint& earlier, const LineChartPoint& later)
{
    // Ids 10 and 14 give 3 missing days, shown as the range from 11 to 13; ids 10 and 12 give 1,
    // shown as day 11 alone. Neighbouring, equal or reversed points give less than 1 and no text.
    const qint64 missing = growthCardMinus(growthCardMinus(later.id, earlier.id), 1);
    if (missing < 1)
        return std::nullopt;
    QString text = growthCardStamp(earlier.id + 1);
    if (missing > 1)
        text += QStringLiteral(" – ") + growthCardStamp(later.id - 1);
    return text + QStringLiteral(" · ") + growthCardDays(missing);
}

QString summary(const StorageCurve& curve)
{
    if (curve.series.isEmpty())
        return {};
    const StorageDay& first = curve.series.first();
    const StorageDay& last = curve.series.last();
    // One day has nothing to be compared with, so the sentence leaves out the change.
    if (first.dayIndex == last.dayIndex)
        return growthCardText("%1 used on %2.").arg(ByteFormat::string(first.volumeUsed), growthCardStamp(first.dayIndex));
    return growthCardText("From %1 on %2 to %3 on %4, a change of %5.")
        .arg(ByteFormat::string(first.volumeUsed), growthCardStamp(first.dayIndex), ByteFormat::string(last.volumeUsed),
             growthCardStamp(last.dayIndex), ChartFormat::signedBytes(growthCardMinus(last.volumeUsed, first.volumeUsed)));
}

GrowthHeadline headline(const StorageCurve& curve, std::optional<qint64> scrubbedDay, DashRange range)
{
    GrowthHeadline h;
    // Without growth the headline is built from a default Growth. The local copy must outlive
    // `end`, which may refer to its `to` day.
    const Growth growth = curve.growth.value_or(Growth{});
    // A scrubbed day that is not in the series gives null, and the headline then falls back to the
    // whole period. A day that is found also proves the series is not empty, which the calls to
    // first() below depend on.
    const StorageDay* selected = scrubbedDay ? day(curve, *scrubbedDay) : nullptr;
    const StorageDay& end = selected ? *selected : growth.to;
    qint64 base = growth.from.volumeUsed;
    h.delta = growth.bytes;
    // While scrubbing, the change is measured from the first day of the series, and the percentage
    // must use that same day as its base. From 200 GB to a selected 210 GB the delta is 10 GB and
    // the percent 0.05.
    if (selected) {
        const StorageDay& start = curve.series.first();
        h.delta = growthCardMinus(end.volumeUsed, start.volumeUsed);
        base = start.volumeUsed;
    }
    h.used = end.volumeUsed;
    h.usedText = ByteFormat::string(end.volumeUsed);
    // With a base below 1 byte there is no ratio to form, so percent keeps its initial value.
    if (base >= 1)
        h.percent = double(h.delta) / double(base);
    h.scrubbed = selected != nullptr;
    if (selected) {
        const StorageDay& start = curve.series.first();
        h.detail = growthCardText("%1 · %2 since %3 · %4 free")
                       .arg(growthCardStamp(end.dayIndex), ChartFormat::signedBytes(h.delta), growthCardStamp(start.dayIndex),
                            ByteFormat::string(end.volumeFree));
    } else {
        // A growth of 0 days gives a rate of 0 and no division; 30 GB over 30 days gives 1 GB a
        // day.
        const double perDay = growth.days >= 1 ? double(growth.bytes) / double(growth.days) : 0.0;
        h.detail = growthCardText("%1 over %2 days · %3")
                       .arg(ChartFormat::signedBytes(h.delta), QString::number(growth.days),
                            ChartFormat::rate(perDay, range != DashRange::week));
    }
    return h;
}

QString projection(const StorageForecast& forecast)
{
    const double raw = forecast.bytesPerDay * double(forecast.horizonDays);
    const qint64 whole = growthCardWhole(raw);
    // The minimum has no positive counterpart in qint64, so std::abs on it would be undefined; the
    // maximum stands in. The sign is not lost, since it picks "freed" or "added" below.
    const qint64 amount = whole == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::abs(whole);
    const QString bytes = ByteFormat::string(amount);
    if (forecast.bytesPerDay < 0)
        return growthCardText("At this rate, about %1 would be freed over the next 30 days.").arg(bytes);
    return growthCardText("At this rate, about %1 would be added over the next 30 days.").arg(bytes);
}

QList<GrowthSourceChip> sourceChips(const QList<GrowthSource>& sources, std::optional<qint64> fromDay,
                                    std::optional<qint64> toDay)
{
    // Takes the first three sources in the order given, without sorting them. The shares are
    // measured against the biggest of these three, not of the whole list.
    const QList<GrowthSource> top = sources.mid(0, 3);
    qint64 biggest = 0;
    for (const GrowthSource& s : top)
        biggest = std::max(biggest, s.bytes == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max()
                                                                                   : std::abs(s.bytes));
    QList<GrowthSourceChip> out;
    for (const GrowthSource& s : top) {
        GrowthSourceChip chip;
        chip.kind = s.kind;
        chip.label = s.kind.label();
        chip.bytesText = ChartFormat::signedBytes(s.bytes);
        // A negative count brings its own minus sign from the locale, so only a positive one gets
        // a prefix. A missing or zero count leaves the text unset.
        if (s.files && *s.files != 0)
            chip.filesText = (*s.files > 0 ? QStringLiteral("+") : QString()) + growthCardText("%1 files").arg(QLocale().toString(*s.files));
        if (fromDay && toDay)
            chip.help = growthCardText("%1 moved by %2 between %3 and %4.")
                            .arg(chip.label, exactBytes(s.bytes), growthCardStamp(*fromDay), growthCardStamp(*toDay));
        const double magnitude = std::fabs(double(s.bytes));
        // Changes of 40, −20 and 10 give shares of 1, 0.5 and 0.25, with the second marked as not
        // growing. When all three are 0 the share is 0 and nothing is divided.
        chip.share = biggest >= 1 ? std::min(magnitude / double(biggest), 1.0) : 0.0;
        chip.growing = s.bytes >= 0;
        out.append(chip);
    }
    return out;
}

GrowthFooter footer(const StorageCurve& curve)
{
    GrowthFooter f;
    std::optional<StorageDay> baseline = curve.indexBaseline;
    // A reindex on the first day of the series leaves no earlier part of the period uncovered, so
    // no note is needed. Only the local copy is reset, not the curve's own value.
    if (baseline && !curve.series.isEmpty() && curve.series.first().dayIndex == baseline->dayIndex)
        baseline.reset();
    if (baseline) {
        // Needs both a reindex on the last day of the series and an empty source list; once there
        // are sources, the note names the date instead.
        if (!curve.series.isEmpty() && curve.series.last().dayIndex == baseline->dayIndex && curve.sources.isEmpty())
            f.baseline = growthCardText("No sources yet — the index was rebuilt today.");
        else
            f.baseline = growthCardText("Sources since the Reindex on %1").arg(growthCardStamp(baseline->dayIndex));
    }
    // The chips' help names the two days of the growth, so without growth there are no chips.
    if (curve.growth)
        f.sources = sourceChips(curve.sources, curve.growth->from.dayIndex, curve.growth->to.dayIndex);
    if (curve.insight) {
        f.insightText = curve.insight->text;
        f.insightDetail = curve.insight->detail;
    }
    if (curve.forecast)
        f.projection = projection(*curve.forecast);
    if (!curve.excluded.isEmpty()) {
        f.outliers = growthCardText("%1 outlier readings left out").arg(QLocale().toString(curve.excluded.size()));
        QStringList stamps;
        for (const StorageDay& d : curve.excluded)
            stamps.append(growthCardStamp(d.dayIndex));
        f.outliersHelp = growthCardText("Left out: %1").arg(stamps.join(QStringLiteral(", ")));
    }
    return f;
}

double rimStrength(const StorageCurve& curve)
{
    if (!curve.latest)
        return 0.3;
    // The parts are added as doubles, so two large counts cannot overflow qint64.
    const double total = double(curve.latest->volumeUsed) + double(curve.latest->volumeFree);
    if (!(total > 0))
        return 0.3;
    const double bytes = curve.growth ? std::fabs(double(curve.growth->bytes)) : 0.0;
    // A change of 5 % of the volume gives the full rim. On 1,000 GB, 20 GB gives 20 / 50 = 0.4,
    // while 10 GB gives 0.2 and is raised to 0.3. Shrinking counts the same as growing because of
    // the absolute value.
    const double r = bytes / (0.05 * total);
    return std::isfinite(r) ? std::clamp(r, 0.3, 1.0) : 0.3;
}

} // namespace qm::GrowthCardText
