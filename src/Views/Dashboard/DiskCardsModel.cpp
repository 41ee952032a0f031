/*
 * Turns the current dashboard snapshot, the index's totals and the settings into the maps, lists
 * and finished texts that the disk cards show. Nothing is kept between calls: each answer is
 * worked out afresh, and the single `changed` signal tells readers to ask again. The plan methods
 * take a tile's size and hand back layout figures to go with that data. For the activity heat map
 * the calls form a chain: activity() gives the map weekGrid() reads, its bands go to band() and
 * bandDayAt(), and the index found there goes to dayTooltip(). Presses on an insight or an age row
 * are passed on to the shared dashboard objects.
 */
#include "DiskCardsModel.h"

#include "Core/CardArt/ArtMeasures.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/FileLists/HealthLists.h"
#include "Core/DiskCards/ActivityCard.h"
#include "Core/DiskCards/Breakdown.h"
#include "Core/DiskCards/CardLayouts.h"
#include "Core/DiskCards/HourlyCard.h"
#include "Core/DiskCards/WeekBand.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Index/IndexRecords.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/AgeBucket.h"
#include "Core/Tiles/TilePieceRules.h"
#include "Core/Time/DayIndex.h"
#include "Models/FileKind.h"
#include "Theme/KindStyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace qm {

namespace {

// Looks the text up under the class's context by name, since a free function has no tr() of its
// own. No count is passed, so "%n" comes through untouched for countText to fill in.
QString diskCardsModelText(const char* text)
{
    return QCoreApplication::translate("DiskCardsModel", text);
}

// "1 file", "2 files", in the locale's digits.
QString diskCardsFiles(qint64 count)
{
    // Both forms are looked up here and countText picks between them by the count.
    return countText(count, diskCardsModelText("%n file"), diskCardsModelText("%n files"));
}

// Stands in the shared empty snapshot until the index has derived one, so callers need no null
// test. The result is a reference to shared state: use it within the call and do not store it.
const DashboardSnapshot& diskCardsSnapshot()
{
    const auto& dashboard = StorageIndex::shared().derived().dashboard;
    return dashboard ? *dashboard : DashboardSnapshot::empty();
}

// Any name not listed, "medium" included, gives the medium layout, so a misspelt variant shows up
// as a medium card and not as an error.
CardLayouts::Variant diskCardsVariant(const QString& name)
{
    if (name == QLatin1String("small"))
        return CardLayouts::Variant::small;
    if (name == QLatin1String("large"))
        return CardLayouts::Variant::large;
    if (name == QLatin1String("wide"))
        return CardLayouts::Variant::wide;
    if (name == QLatin1String("tall"))
        return CardLayouts::Variant::tall;
    return CardLayouts::Variant::medium;
}

// The range's days: the snapshot's figure, else the index's own days.
QList<ActivityDay> diskCardsDays(int range, const RangeActivity** figure)
{
    // `figure` is set on both paths. When it is not null it points into the snapshot, so it must
    // not outlive the calling method.
    const DashboardSnapshot& snapshot = diskCardsSnapshot();
    const auto it = snapshot.activity.constFind(DashRange(range));
    if (it != snapshot.activity.constEnd()) {
        *figure = &*it;
        return it->days;
    }
    *figure = nullptr;
    // The index's own days carry only day, count and bytes. The null `figure` tells callers that
    // there is no peak, no created and modified split and no bulk events to report.
    QList<ActivityDay> days;
    for (const auto& d : StorageIndex::shared().activityDays(range))
        days.append({d.day, d.count, d.bytes});
    return days;
}

} // namespace

DiskCardsModel::DiskCardsModel(QObject* parent)
    : QObject(parent)
{
    StorageIndex& index = StorageIndex::shared();
    // One signal covers every source because the answers mix them: breakdown(), for one, joins the
    // selected volume's totals with the derived kind history.
    for (auto signal : {&StorageIndex::derivedChanged, &StorageIndex::selectedVolumeChanged, &StorageIndex::snapshotChanged})
        connect(&index, signal, this, &DiskCardsModel::changed);
    AppSettings& settings = AppSettings::shared();
    // The range decides which days are read. The clock and size settings matter because hours and
    // sizes leave here as finished text, which would stay in the old form if readers were not told
    // to ask again.
    connect(&settings, &AppSettings::dashboardRangeChanged, this, &DiskCardsModel::changed);
    connect(&settings, &AppSettings::clock24HourChanged, this, &DiskCardsModel::changed);
    connect(&settings, &AppSettings::sizeUnitsChanged, this, &DiskCardsModel::changed);
}

// Gives at most the first five insights, in the snapshot's order. The same limit stands in
// pressInsight(), so change the two together.
QVariantList DiskCardsModel::insights() const
{
    const QList<Insight>& all = diskCardsSnapshot().insights;
    // Starts at 1 so that the divisions below never divide by zero. With insights of 400 and 100
    // bytes the strengths are 1.0 and 0.25; when every insight has 0 bytes each strength is 0 and
    // none is lit.
    qint64 strongest = 1;
    for (const Insight& i : all)
        strongest = std::max(strongest, i.bytes);
    QVariantList out;
    for (int k = 0; k < std::min<int>(5, int(all.size())); ++k) {
        const Insight& i = all[k];
        // "number" counts from 1 and is what insightDetail() and pressInsight() take back. "lit"
        // goes to each insight that ties for the strongest. "opens" is true just for the targets
        // for which pressInsight() returns a page: lists other than the trash.
        out.append(QVariantMap{{"number", k + 1},
                               {"title", i.text},
                               {"detail", i.detail.value_or(QString())},
                               {"evidence", i.evidence.value_or(QString())},
                               {"value", i.bytes >= 1 ? ByteFormat::string(i.bytes) : QString()},
                               {"confidence", Provenance::confidenceName(i.confidence)}, // the name a tag takes
                               {"lit", i.bytes == strongest},
                               {"opens", i.target.type == InsightTarget::Type::list && i.target.list != ListTarget::trash},
                               {"strength", double(i.bytes) / double(strongest)},
                               {"dotDiameter", CardLayouts::insightDot(double(i.bytes) / double(strongest)).diameter},
                               {"dotStrength", CardLayouts::insightDot(double(i.bytes) / double(strongest)).strength}});
    }
    return out;
}

// One row per age bucket that holds files, in the snapshot's order. The list is empty while the
// ages are not known, and ageSubtitle() and agePlan() rely on that.
QVariantList DiskCardsModel::ageRows() const
{
    const DashboardSnapshot& s = diskCardsSnapshot();
    // The largest bucket's bytes are the measure for the bars, so the fullest row has fraction
    // 1.0. Buckets of 50 GB and 25 GB give 1.0 and 0.5, whatever their shares of the whole are.
    qint64 largest = 0;
    for (const AgeFigure& f : s.ageBuckets)
        largest = std::max(largest, f.stat.bytes);
    QVariantList out;
    if (!s.ageKnown)
        return out;
    const QLocale locale;
    for (const AgeFigure& f : s.ageBuckets) {
        if (f.stat.count < 1)
            continue;
        // Ages of a year and up get the grey tint, unless the bucket is the largest, which takes
        // the green one first. The rest get an empty tint, leaving the colour to the card.
        const bool old = f.bucket == AgeBucket::oneToTwoYears || f.bucket == AgeBucket::twoToFiveYears || f.bucket == AgeBucket::older;
        out.append(QVariantMap{
            {"bucket", AgeBuckets::rawValue(f.bucket)},
            {"label", AgeBuckets::label(f.bucket)},
            {"bytes", ByteFormat::string(f.stat.bytes)},
            {"share", CardLayouts::agePercent(f.share)},
            {"files", locale.toString(f.stat.count)},
            {"fraction", largest < 1 ? 0.0 : double(f.stat.bytes) / double(largest)},
            {"lit", f.isLargest},
            {"tint", f.isLargest ? QStringLiteral("#5EE3A1") : old ? QStringLiteral("#8E8E93") : QString()},
            {"tooltip", AgeBuckets::label(f.bucket) + QStringLiteral(" · ") + diskCardsFiles(f.stat.count)
                            + QStringLiteral(" · ") + countText(f.stat.bytes, diskCardsModelText("%n byte"), diskCardsModelText("%n bytes"))},
        });
    }
    return out;
}

bool DiskCardsModel::ageKnown() const { return diskCardsSnapshot().ageKnown; }

// The share of the bucket the snapshot marks as largest, or an empty text while the ages are
// unknown or no bucket is marked. ageCaption() picks its bucket by the same test, so the figure
// and the caption speak of the same one.
QString DiskCardsModel::ageFigure() const
{
    for (const AgeFigure& f : diskCardsSnapshot().ageBuckets)
        if (f.isLargest && ageKnown())
            return CardLayouts::agePercent(f.share);
    return {};
}

QString DiskCardsModel::ageSubtitle() const
{
    const DashboardSnapshot& s = diskCardsSnapshot();
    // ageRows() is empty both when the ages are unknown and when no bucket holds a file, so this
    // one test covers the two cases.
    if (s.userContent.bytes < 1 || ageRows().isEmpty())
        return {};
    return diskCardsModelText("Of %1 of your own files, by the date they last changed.").arg(ByteFormat::string(s.userContent.bytes));
}

QString DiskCardsModel::ageMini() const
{
    const DashboardSnapshot& s = diskCardsSnapshot();
    QList<QPair<AgeBucket, qint64>> buckets;
    // Every bucket is passed on, the empty ones too, and the share is taken against the user's own
    // content, not the whole disk.
    for (const AgeFigure& f : s.ageBuckets)
        buckets.append({f.bucket, f.stat.bytes});
    return diskCardsModelText("%1 written this week").arg(CardLayouts::agePercent(ArtMeasures::freshShare(buckets, s.userContent.bytes)));
}

QString DiskCardsModel::ageCaption() const
{
    for (const AgeFigure& f : diskCardsSnapshot().ageBuckets)
        if (f.isLargest && ageKnown())
            return diskCardsModelText("last changed %1").arg(AgeBuckets::phrase(f.bucket));
    return {};
}

// Everything the activity card draws for the chosen range, in one map. It also works without a
// snapshot figure: the counts then come from the plain days, and the splits, the bulk line and the
// busiest day stay blank.
QVariantMap DiskCardsModel::activity() const
{
    const int range = int(AppSettings::shared().dashboardRange());
    const RangeActivity* figure = nullptr;
    const QList<ActivityDay> days = diskCardsDays(range, &figure);
    // The peak's day and count are taken together from the snapshot or both left unset; an unset
    // count leaves ActivityCard::peak only the days to go by.
    const std::optional<qint64> busiestDay = figure && figure->peak ? std::optional(figure->peak->day) : std::nullopt;
    const std::optional<qint64> busiestCount = figure && figure->peak ? std::optional(figure->peak->count) : std::nullopt;
    const qint64 peak = ActivityCard::peak(days, busiestCount);
    QVariantList points, mini, heat, busiest;
    qint64 total = 0;
    // One heat value per day, in the order of `days`. The position in this list is the index that
    // the bands, bandDayAt() and dayTooltip() use, so no day may be skipped here.
    for (const ActivityDay& d : days) {
        heat.append(double(d.count));
        total += d.count;
    }
    const QLocale locale;
    // Each day with what the headline says of it while it is pointed at.
    for (const ActivityCurvePoint& p : ActivityCard::curvePoints(days, figure)) {
        // Only the created count is stored by day, so the modified count is what remains of the
        // day's total: 10 files with 3 created read "created 3 · modified 7". It is held at 0
        // should the created count be the higher one.
        const qint64 created = figure ? figure->createdByDay.value(p.day, 0) : 0;
        // The share divides by the sum over the days, not by the headline's total: a day of 25
        // files in a range of 200 gives 0.125. A range with no files gives 0.
        points.append(QVariantMap{
            {"day", p.day}, {"made", p.made}, {"changed", p.changed}, {"bytes", p.bytes},
            {"count", double(p.total())},
            {"countText", locale.toString(p.total())},
            {"stamp", dayStamp(DayIndex::date(p.day))},
            {"bytesText", ByteFormat::string(p.bytes)},
            {"share", ChartFormat::percent(total > 0 ? double(p.total()) / double(total) : 0.0)},
            {"split", figure ? diskCardsModelText("created %1 · modified %2")
                                   .arg(locale.toString(created), locale.toString(std::max<qint64>(p.total() - created, 0)))
                             : QString()}});
    }
    for (double v : ActivityCard::miniValues(days))
        mini.append(v);
    // The line is made from the number of bulk events and the first of them; with no figure or no
    // events it stays empty.
    const QString bulk = figure && !figure->bulkEvents.isEmpty()
                             ? ActivityCard::bulkLine(figure->bulkEvents.size(), figure->bulkEvents.first(), QDir::homePath())
                             : QString();
    for (const ActivityDay& d : ActivityCard::busiestList(days, busiestDay))
        busiest.append(QVariantMap{{"title", weekdayStamp(DayIndex::date(d.day))},
                                   {"detail", diskCardsFiles(d.count)},
                                   {"value", ByteFormat::string(d.bytes)}});
    // The headline prefers the snapshot's own total of files touched; the sum of the days stands
    // in when the snapshot has no figure for the range.
    const qint64 shownTotal = figure ? figure->filesTouched : total;
    // A missing busiest day goes out as -1, since an unset optional has no plain form in the map.
    // weekGrid() reads "days", "offset" and "heatCounts" back by name, and a renamed key would
    // quietly read as 0 or an empty list there.
    return {
        {"days", range},
        {"points", points},
        {"busiest", busiestDay.value_or(-1)},
        {"busiestCount", busiestCount.value_or(-1)},
        {"peak", peak},
        // Where the small card's peak beam stands (0 left, 1 right), and its label.
        {"peakPosition", ActivityCard::peakPosition(days, busiestDay)},
        {"peakLabel", countText(peak, diskCardsModelText("Peak day · %n file"), diskCardsModelText("Peak day · %n files"))},
        {"total", shownTotal},
        {"totalText", locale.toString(shownTotal)},
        {"split", figure ? diskCardsModelText("created %1 · modified %2").arg(locale.toString(figure->created), locale.toString(figure->modified)) : QString()},
        {"written", ByteFormat::string(figure ? figure->bytes : 0)},
        {"busiestStamp", busiestDay ? dayStamp(DayIndex::date(*busiestDay)) : QString()},
        {"bulk", bulk},
        {"mini", mini},
        {"heatCounts", heat},
        {"offset", ActivityCard::weekdayOffset(days)},
        {"busiestList", busiest},
        {"empty", peak <= 0},
        // The legend's busiest day, and the disk's name when it is not the startup disk.
        {"busiestText", busiestDay ? countText(peak, diskCardsModelText("%n file on %1"), diskCardsModelText("%n files on %1")).arg(dayStamp(DayIndex::date(*busiestDay)))
                                   : QString()},
        {"diskName", StorageIndex::shared().selectedVolume().isBoot ? QString() : StorageIndex::shared().selectedVolume().name},
        {"accessible", diskCardsModelText("%1 over %2; the busiest day had %3.")
                           .arg(countText(shownTotal, diskCardsModelText("%n file touched"), diskCardsModelText("%n files touched")),
                                countText(days.size(), diskCardsModelText("%n day"), diskCardsModelText("%n days")), diskCardsFiles(peak))},
    };
}

// The hours of the day as counts, labels and ready sentences. Both the state with a busiest hour
// and the one with too little activity are filled in, and "hasEnough" tells the card which to
// show.
QVariantMap DiskCardsModel::hourly() const
{
    const HourlyFigure& f = diskCardsSnapshot().hourly;
    const bool twelve = !AppSettings::shared().clock24Hour();
    const QLocale locale;
    QVariantList counts, hours;
    qint64 largest = 0;
    // The fullest hour sets the top of the grid and feeds the average line's weight. It stays 0
    // when there is no activity.
    for (qint64 c : f.all) {
        counts.append(double(c));
        largest = std::max(largest, c);
    }
    // Each busy hour's value is its part of the whole day's total: 30 of 120 files gives 0.25. The
    // test for a total below 1 keeps the division from running on zero.
    for (int h : HourlyCard::busiestHours(f.all))
        hours.append(QVariantMap{{"title", HourlyCard::clock(h, twelve, locale)},
                                 {"detail", diskCardsFiles(f.all.value(h))},
                                 {"value", ChartFormat::percent(f.total < 1 ? 0.0 : double(f.all.value(h)) / double(f.total))}});
    // The grid labels stand for the fullest hour, a quarter of it and zero: 400 gives 400, 100 and
    // 0. "busiestLabel" is padded to two digits, so hour 9 reads "09:00" whichever clock is set,
    // while "pill" and "figure" follow the setting.
    return {
        {"counts", counts},
        {"largest", largest},
        {"gridLabels", QStringList{locale.toString(largest), locale.toString(largest / 4), QStringLiteral("0")}},
        {"busiest", f.busiestHour.value_or(-1)},
        {"total", f.total},
        {"hasEnough", f.hasEnough},
        {"twelveHour", twelve},
        {"pill", HourlyCard::busiestText(f, twelve, locale)},
        {"figure", f.busiestHour ? HourlyCard::hourText(*f.busiestHour, twelve, locale) : QString()},
        {"hours", hours},
        {"average", double(f.total) / 24.0},
        {"averageWeight", HourlyCard::averageWeight(f.total, largest)},
        {"hourLabels", HourlyCard::hourLabels()},
        {"busiestLabel", f.busiestHour ? QStringLiteral("%1:00").arg(*f.busiestHour, 2, 10, QLatin1Char('0')) : QString()},
        {"accessibleValue", f.hasEnough && f.busiestHour
                                ? countText(largest, diskCardsModelText("Busiest around %1:00, with %n file."),
                                            diskCardsModelText("Busiest around %1:00, with %n files."))
                                      .arg(QStringLiteral("%1").arg(*f.busiestHour, 2, 10, QLatin1Char('0')))
                                : QString()},
        // The figure: the hour's text and its caption by daypart, each hour's text for a hovered hour,
        // and while there is too little activity the count so far and what is needed.
        {"caption", f.daypart == HourlyFigure::Daypart::weekdays   ? diskCardsModelText("busiest hour · weekdays")
                    : f.daypart == HourlyFigure::Daypart::weekends ? diskCardsModelText("busiest hour · weekends")
                                                                   : diskCardsModelText("busiest hour")},
        {"hourTexts", [&] {
             // One text for each hour from 0 to 23, so the hour itself is the index into the list.
             QStringList texts;
             for (int h = 0; h < 24; ++h)
                 texts.append(HourlyCard::hourText(h, twelve, locale));
             return texts;
         }()},
        {"totalText", locale.toString(f.total)},
        {"neededCaption", diskCardsModelText("files touched so far · %1 needed").arg(QString::number(f.minimumEvents))},
        {"emptyText", diskCardsModelText("The hours you work with files show once %1 of them have been touched. So far %2.")
                          .arg(QString::number(f.minimumEvents), QString::number(f.total))},
    };
}

QVariantMap DiskCardsModel::insightsPlan(const QString& variant, double w, double h) const
{
    // The plan is copied field by field into a map whose keys are what the card reads. An added
    // field of InsightsPlan reaches the card only when it is listed here too.
    const InsightsPlan p = CardLayouts::insights(diskCardsVariant(variant), int(diskCardsSnapshot().insights.size()), w, h);
    return {{"columns", p.columns}, {"perColumn", p.perColumn}, {"shown", p.shown}, {"rowHeight", p.rowHeight},
            {"wideRows", p.wideRows}, {"evidence", p.evidence}, {"ghost", p.ghost}, {"titleLines", p.titleLines}};
}

// The second line of one insight, worded to suit the row it stands in. `number` counts from 1 as
// in insights(); a number outside the current list gives an empty text, which covers a list that
// got shorter in the meantime.
QString DiskCardsModel::insightDetail(int number, bool wideRows, bool evidence) const
{
    const QList<Insight>& all = diskCardsSnapshot().insights;
    if (number < 1 || number > all.size())
        return {};
    const Insight& i = all[number - 1];
    // Only these two fields are set, from the values insightsPlan() gave the card; the rest keep
    // their defaults, so the wording must depend on no other field of the plan.
    InsightsPlan plan;
    plan.wideRows = wideRows;
    plan.evidence = evidence;
    return CardLayouts::insightDetail(confidenceLabel(i.confidence), i.confidence == Confidence::exact, i.detail.value_or(QString()),
                                      i.evidence.value_or(QString()), plan);
}

QVariantMap DiskCardsModel::agePlan(double w, double h) const
{
    const DashboardSnapshot& s = diskCardsSnapshot();
    // Counts the rows that ageRows() really gives, not the buckets, so the empty ones take no
    // room. With none to show the plan is for placeholder rows. The extra row for files not opened
    // is planned only when the snapshot has that figure.
    const int shown = int(ageRows().size());
    const AgePlan p = shown > 0 ? CardLayouts::age(shown, w, h, s.notOpenedInYear.has_value()) : CardLayouts::ageGhosts(h);
    return {{"rows", p.rows}, {"rowHeight", p.rowHeight}, {"notOpenedRow", p.notOpenedRow}, {"detailed", p.detailed}};
}

QVariantMap DiskCardsModel::breakdownPlan(int kinds, double w, double h) const
{
    // Builds the whole breakdown to read two flags from it, so that the plan and the drawn rows
    // agree on whether there are changes and trends to make room for.
    const QVariantMap b = breakdown();
    const BreakdownPlan p = CardLayouts::breakdown(kinds, w, h, b.value("hasChange").toBool(), b.value("hasTrend").toBool());
    return {{"stacked", p.stacked}, {"diameter", p.diameter}, {"listWidth", p.listWidth}, {"listHeight", p.listHeight},
            {"rows", p.rows}, {"rowHeight", p.rowHeight}, {"compact", p.compact}, {"showsChange", p.showsChange},
            {"showsTrend", p.showsTrend}, {"showsCount", p.showsCount}};
}

// Sizes and counts come from the index's totals for the selected volume, while trends and changes
// come from the dashboard snapshot's history. A kind without history still gets its row, just with
// an empty trend.
QVariantMap DiskCardsModel::breakdown() const
{
    const StorageIndex& index = StorageIndex::shared();
    const RootTotals totals = index.snapshot().totals(index.selectedVolume().id);
    const auto categories = StorageIndex::categories(totals);
    const QMap<FileKind, KindHistory>& history = diskCardsSnapshot().kindHistory;
    qint64 totalBytes = 0, totalFiles = 0;
    // Sums each category, including those left out of the rows below, so the shares are parts of
    // the whole total and the shown ones may add up to less than it.
    for (const auto& [raw, stat] : categories) {
        totalBytes += stat.bytes;
        totalFiles += stat.count;
    }
    bool hasChange = false, hasTrend = false;
    // A single kind with a 30-day change, or with two points to draw a line between, is enough to
    // set the flag for the whole card.
    for (const KindHistory& h : history) {
        hasChange = hasChange || h.change30.has_value();
        hasTrend = hasTrend || h.points.size() >= 2;
    }
    const QLocale locale;
    QVariantList rows;
    for (const auto& [raw, stat] : categories) {
        const auto kind = FileKind::fromRawValue(raw);
        // Raw values that FileKind does not know, and folders, get no row.
        if (!kind || *kind == FileKind::folder)
            continue;
        const KindHistory h = history.value(*kind);
        QVariantList trend;
        for (const KindPoint& point : h.points)
            trend.append(double(point.bytes));
        // The number of points that fall in the month range, 0 when the history has none for it.
        // It goes to the card and also helps decide whether the sparkline is drawn.
        const qint64 trendLast = h.pointsInRange.value(DashRange::month, 0);
        QVariantMap row{{"id", raw},
                        {"label", kind->label()},
                        {"symbol", KindStyle::symbol(*kind)},
                        {"hex", KindStyle::hex(*kind)},
                        {"bytes", double(stat.bytes)},
                        {"count", double(stat.count)},
                        {"countText", locale.toString(stat.count)},
                        {"sizeText", ByteFormat::string(stat.bytes)},
                        {"shareText", Breakdown::shareText(stat.bytes, totalBytes)},
                        {"help", QStringLiteral("%1 · %2 · %3")
                                     .arg(kind->label(), diskCardsFiles(stat.count),
                                          countText(stat.bytes, diskCardsModelText("%n byte"), diskCardsModelText("%n bytes")))},
                        {"trend", trend},
                        {"trendLast", double(trendLast)},
                        {"sparkline", Breakdown::drawsSparkline(h.points.size(), trendLast)},
                        {"change", Breakdown::drawsChange(h.change30)}};
        // The change entries exist only when "change" is true, so readers check that first. The
        // change is dereferenced inside, which relies on drawsChange() turning down an unset one.
        // "changePercent" can still be missing when no percentage can be given.
        if (Breakdown::drawsChange(h.change30)) {
            row.insert("changeBytes", double(h.change30->bytes()));
            if (const auto percent = h.change30->percent())
                row.insert("changePercent", *percent);
            row.insert("changeHelp", countText(Breakdown::changeDays(*h.change30), diskCardsModelText("vs %n day ago"), diskCardsModelText("vs %n days ago")));
        }
        rows.append(row);
    }
    QString miniLabel;
    if (!rows.isEmpty() && totalBytes >= 1) {
        // Takes the first row as the largest kind, so this label depends on the order
        // StorageIndex::categories() gives and on the loop above keeping it.
        const QVariantMap largest = rows.first().toMap();
        miniLabel = largest.value("label").toString() + QLatin1Char(' ') + largest.value("shareText").toString();
    }
    return {{"totalBytes", double(totalBytes)},
            {"totalText", ByteFormat::string(totalBytes)},
            {"filesCaption", diskCardsFiles(totalFiles)},
            {"miniLabel", miniLabel},
            {"hasChange", hasChange},
            {"hasTrend", hasTrend},
            {"categories", rows}};
}

QVariantMap DiskCardsModel::headlineForm(bool small, double tileWidth, bool hasSplit, double available, double figure, double split,
                                         double side) const
{
    const auto form = ActivityCard::headlineForm(small, tileWidth, hasSplit, available, figure, split, side);
    return {{"split", form.split}, {"side", form.side}};
}

QString DiskCardsModel::shareText(double bytes, double total) const
{
    // The card holds byte counts as doubles, the number type of its script side, so they are
    // turned back into whole bytes here for the same wording as the rows.
    return Breakdown::shareText(qint64(bytes), qint64(total));
}

QVariantList DiskCardsModel::miniWidths(const QVariantList& bytes, double width) const
{
    QList<qint64> values;
    for (const QVariant& b : bytes)
        values.append(b.toLongLong());
    QVariantList out;
    for (double w : Breakdown::miniWidths(values, width))
        out.append(w);
    return out;
}

// `a` is the map activity() returned, taken back so that the grid is laid out for the very days on
// show. A key that is missing reads as 0 or an empty list.
QVariantMap DiskCardsModel::weekGrid(const QVariantMap& a, double w, double h) const
{
    const int range = a.value("days").toInt();
    // Ranges of 365 days or more are laid out with the long-range flag set; 30 days, for instance,
    // are not.
    const WeekGrid grid = ActivityCard::weekGrid(a.value("offset").toInt(), int(a.value("heatCounts").toList().size()), range >= 365, w, h);
    QVariantList bands;
    // "first" and "end" are positions in the day list with "end" left out: a band with first 0 and
    // end 30 holds days 0 to 29. band() and bandDayAt() take the three values as they are.
    for (const auto& b : grid.slices)
        bands.append(QVariantMap{{"first", b.first}, {"end", b.end}, {"leading", b.leading}});
    return {{"bands", bands}, {"columns", grid.columns}, {"side", grid.side}};
}

QString DiskCardsModel::hourTooltip(int hour) const
{
    const HourlyFigure& f = diskCardsSnapshot().hourly;
    // An hour outside the list counts as 0 files, so the tooltip still has a text.
    const qint64 c = f.all.value(hour);
    const QLocale locale;
    return HourlyCard::clock(hour, !AppSettings::shared().clock24Hour(), locale) + QStringLiteral("\n")
           + diskCardsFiles(c) + QStringLiteral("\n")
           + diskCardsModelText("%1 of the day · %2 the average")
                 .arg(ChartFormat::percent(f.total < 1 ? 0.0 : double(c) / double(f.total)), HourlyCard::againstAverage(c, f.total, locale));
}

// The month marks, weekday labels and measures around one band of the heat map. The days are read
// anew, not taken from the caller.
QVariantMap DiskCardsModel::band(int first, int end, int leading, double side) const
{
    const RangeActivity* figure = nullptr;
    const QList<ActivityDay> days = diskCardsDays(int(AppSettings::shared().dashboardRange()), &figure);
    QList<qint64> numbers;
    // The bounds are clamped to the days there are now, since the band may have been laid out for
    // a longer list before the range or the index changed.
    for (int i = std::max(first, 0); i < std::min<int>(end, int(days.size())); ++i)
        numbers.append(days[i].day);
    QVariantList marks;
    // The 3 given here must be the same in the height below and in bandDayAt(), or the marks, the
    // band's height and the day under the pointer would no longer line up.
    for (const WeekBand::MonthMark& m : WeekBand::monthMarks(numbers, leading, side, 3))
        marks.append(QVariantMap{{"column", m.column}, {"label", m.label}});
    return {{"marks", marks},
            {"weekdays", WeekBand::weekdayLabels()},
            {"fontSize", WeekBand::weekdayFontSize(side)},
            {"height", WeekBand::height(side, 3)}};
}

int DiskCardsModel::bandDayAt(int first, int end, int leading, double side, double x, double y) const
{
    // The hit is counted from the band's own start, so `first` is added to get the place in the
    // whole list: cell 5 of a band starting at 182 is day 187. A point that hits no day gives -1,
    // for which dayTooltip() returns an empty map.
    const auto at = WeekBand::dayAt(x, y, side, 3, leading, std::max(0, end - first));
    return at ? first + *at : -1;
}

QVariantMap DiskCardsModel::dayTooltip(int index) const
{
    const RangeActivity* figure = nullptr;
    const QList<ActivityDay> days = diskCardsDays(int(AppSettings::shared().dashboardRange()), &figure);
    // Catches the -1 of bandDayAt() as well as an index left over from a longer list.
    if (index < 0 || index >= days.size())
        return {};
    const ActivityDay& d = days[index];
    const QLocale locale;
    QString detail;
    // A day without files gets no detail. Otherwise it is the bytes, led by the number of bulk
    // operations when the snapshot knows of any that day.
    if (d.count >= 1) {
        const int bulk = figure ? int(figure->bulkByDay.value(d.day)) : 0;
        detail = bulk > 0 ? countText(bulk, diskCardsModelText("%n bulk operation · %1"), diskCardsModelText("%n bulk operations · %1")).arg(ByteFormat::string(d.bytes))
                          : ByteFormat::string(d.bytes);
    }
    QVariantMap tip{{"title", weekdayStamp(DayIndex::date(d.day))},
                    {"value", countText(d.count, diskCardsModelText("%n file touched"), diskCardsModelText("%n files touched"))}};
    // The key is left out, not set to an empty text, when there is no detail.
    if (!detail.isEmpty())
        tip.insert("detail", detail);
    return tip;
}

// Returns the page to open, or an empty text when the press was dealt with here or there is
// nothing to do. So an empty answer does not mean that nothing happened.
QString DiskCardsModel::pressInsight(int number) const
{
    const DashboardSnapshot& s = diskCardsSnapshot();
    if (number < 1 || number > std::min<int>(5, int(s.insights.size())))
        return {};
    const InsightTarget& target = s.insights[number - 1].target;
    if (target.type == InsightTarget::Type::card) {
        const QString piece = rawValue(target.card);
        // An absent card cannot be shown, so the press ends here without touching the setting or
        // posting a jump.
        if (StorageIndex::shared().absentCards().contains(piece))
            return {};
        // The card is switched on before the jump is posted, because the jump scrolls to the
        // card's tile and that has to be part of the grid by then.
        AppSettings::shared().setCard(target.card, true);
        DashboardJump::shared().post(piece);
        return {};
    }
    // The trash has no list page here: it is opened directly, for the volume the snapshot was made
    // from.
    if (target.list == ListTarget::trash) {
        DashboardActions::shared().openTrash(s.volume);
        return {};
    }
    return QStringLiteral("health.") + HealthLists::rawValue(target.list);
}

// The row for files left unopened for a year. An unset figure is treated as a count of 0, so it
// gets the same "Nothing over" line and no size.
QVariantMap DiskCardsModel::notOpened() const
{
    const DashboardSnapshot& s = diskCardsSnapshot();
    const CategoryStat stat = s.notOpenedInYear.value_or(CategoryStat{});
    const QLocale locale;
    const QString floor = ByteFormat::string(s.lastUsedCoverage.minimumBytes);
    // The figure's count only chooses the sentence. The second one tells how far the dates reach:
    // with 40 known dates among 120 candidates it reads "40 of 120 files". countText fills in the
    // candidates first, and arg() then puts the known dates and the size floor in %1 and %2.
    const QString line = stat.count < 1
        ? diskCardsModelText("Nothing over %1 has gone unopened for a year.").arg(floor)
        : countText(s.lastUsedCoverage.candidates, diskCardsModelText("%1 of %n file over %2 has a known last-opened date"),
                    diskCardsModelText("%1 of %n files over %2 have a known last-opened date"))
              .arg(QLocale().toString(qint64(s.lastUsed.size())), floor);
    return {{"title", diskCardsModelText("Not opened in 1+ year")},
            {"line", line},
            {"bytes", stat.count >= 1 ? ByteFormat::string(stat.bytes) : QString()},
            {"count", stat.count},
            {"list", QStringLiteral("health.") + HealthLists::rawValue(ListTarget::notOpened)}};
}

void DiskCardsModel::showAge(const QString& bucket) const
{
    // Expects the "bucket" value of an ageRows() row; a text that names no bucket is ignored.
    if (auto b = AgeBuckets::fromRawValue(bucket))
        DashboardActions::shared().showAge(*b);
}

} // namespace qm

#include "moc_DiskCardsModel.cpp"
