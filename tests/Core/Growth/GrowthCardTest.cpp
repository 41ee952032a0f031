// The storage-over-time card's texts and figures, without a window.
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/DateStamps.h"
#include "Core/Growth/GrowthCard.h"
#include "Core/Time/DayIndex.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>
#include <limits>

using namespace qm;
using Kind = IndexReadiness::Unsettled::Kind;

namespace {

// Read once at start-up, so every offset in these tests counts back from the same day.
const qint64 kToday = DayIndex::index(QDateTime::currentDateTime());

// The default free space of 50,000,000,000 bytes is also what the "first day" headline case
// expects to read back, so changing it breaks that case.
StorageDay growthDay(qint64 day, qint64 used, qint64 free = 50'000'000'000)
{
    StorageDay d;
    d.dayIndex = day;
    d.volumeUsed = used;
    d.volumeFree = free;
    return d;
}

// Expected dates go through dayStamp itself, so the tests pin where a date stands in a sentence
// and not how a date is spelled.
QString stamp(qint64 day) { return dayStamp(DayIndex::date(day)); }

// A range of readings with a growth from the first to the last.
StorageCurve growthCurve(const QList<StorageDay>& series)
{
    // The series is the range itself and the context is the wider list the chart's points come
    // from. They start out equal, and a test that needs a reading before the range prepends it to
    // the context alone.
    StorageCurve c;
    c.context = series;
    c.series = series;
    c.recordedDays = series.size();
    // An empty list has no last element to take, so the latest reading then stays unset.
    if (!series.isEmpty())
        c.latest = series.last();
    // A growth needs two readings. Its day count is the distance between the first and last day,
    // not the number of readings: days -3, -2 and 0 give 3.
    if (series.size() > 1)
        c.growth = Growth{series.first(), series.last(), series.last().volumeUsed - series.first().volumeUsed, 0,
                          series.last().dayIndex - series.first().dayIndex};
    return c;
}

// The default locale is shared by the whole process, and expected texts such as "1,200 files" need
// US English grouping. Each test therefore sets it first and hands the system's locale back
// afterwards.
class GrowthCardTexts : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

} // namespace

// Phases and the texts of the main slot and the small tile, against why the index is not settled.
TEST_F(GrowthCardTexts, PhasesAndReadinessTexts)
{
    const QString twoReadings = QStringLiteral("Quillmoor needs at least two readings to show a storage trend. It records one each day it runs.");
    const QString complete = QStringLiteral("Readings start once the index is complete.");
    const QString readable = QStringLiteral("Readings start once every folder can be read — see Settings ▸ Indexing.");
    const QString empty = QStringLiteral("Nothing here yet — growth sources need two days of history.");
    StorageCurve none;
    // Three days are recorded but the series stays empty, which is what tells "outside" from
    // "insufficient": readings exist, just none in the range.
    StorageCurve outside;
    outside.recordedDays = 3;
    const StorageCurve single = growthCurve({growthDay(kToday, 10)});
    const StorageCurve ready = growthCurve({growthDay(kToday - 1, 10), growthDay(kToday, 20)});
    // Two readings whose growth is missing still count as insufficient, so the number of readings
    // alone does not make the card ready.
    StorageCurve twoWithout = ready;
    twoWithout.growth.reset();
    EXPECT_EQ(GrowthCardText::phase(none), GrowthPhase::insufficient);
    EXPECT_EQ(GrowthCardText::phase(outside), GrowthPhase::outside);
    EXPECT_EQ(GrowthCardText::phase(single), GrowthPhase::single);
    EXPECT_EQ(GrowthCardText::phase(ready), GrowthPhase::ready);
    EXPECT_EQ(GrowthCardText::phase(twoWithout), GrowthPhase::insufficient);

    struct Case {
        // No value stands for a call without any reason, which must read the same as a reason that
        // has no text of its own.
        std::optional<Kind> unsettled;
        QString main, small;
    };
    // Three kinds promise readings once the index is complete, and an inaccessible folder points
    // to the settings. An unmounted volume and missing roots fall back to the same general texts
    // as no reason at all.
    const Case cases[] = {
        {std::nullopt, twoReadings, empty},    {Kind::rootsPending, complete, complete},
        {Kind::outdatedVersion, complete, complete}, {Kind::incomplete, complete, complete},
        {Kind::inaccessible, readable, readable},    {Kind::notMounted, twoReadings, empty},
        {Kind::noRoots, twoReadings, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.main + " / " + c.small).toStdString());
        std::optional<IndexReadiness::Unsettled> why;
        if (c.unsettled)
            why = IndexReadiness::Unsettled{*c.unsettled, {}};
        // Only the insufficient phase depends on the reason. The three phases checked after it
        // must answer alike for every row of the table.
        EXPECT_EQ(GrowthCardText::insufficientMessage(why), c.main);
        EXPECT_EQ(GrowthCardText::smallTileLine(GrowthPhase::insufficient, why), c.small);
        // A ready card has figures to show, so the tile gets no line in their place.
        EXPECT_EQ(GrowthCardText::smallTileLine(GrowthPhase::ready, why), std::nullopt);
        EXPECT_EQ(GrowthCardText::smallTileLine(GrowthPhase::single, why), empty);
        EXPECT_EQ(GrowthCardText::smallTileLine(GrowthPhase::outside, why), QStringLiteral("Nothing was recorded in this period"));
    }
    // This curve has no latest reading, so the sentence that names its date is left out and only
    // the advice remains.
    EXPECT_EQ(GrowthCardText::outsideMessage(none), QStringLiteral("Choose a longer range, or leave Quillmoor running to record today."));
    // The same curve now carries a reading, which the outside message and the disconnected note
    // below must both name.
    outside.latest = growthDay(kToday - 100, 10);
    EXPECT_EQ(GrowthCardText::outsideMessage(outside),
              "The most recent reading is from " + stamp(kToday - 100)
                  + ", which is outside this period. Choose a longer range, or leave Quillmoor running to record today.");
    EXPECT_EQ(GrowthCardText::singleNote(single), QStringLiteral("Growth appears once there are two days to compare."));

    // The volume's name contains tag characters, and the note is expected to repeat them exactly
    // as they are.
    VolumeIdentity volume{QStringLiteral("u"), QStringLiteral("<b>Backup</b>"), {}, false, false};
    EXPECT_EQ(GrowthCardText::disconnectedNote(none, volume), QStringLiteral("<b>Backup</b> is not connected."));
    EXPECT_EQ(GrowthCardText::disconnectedNote(outside, volume),
              "<b>Backup</b> is not connected. Last reading " + stamp(kToday - 100) + ".");
    // A mounted volume gets no note, even though the curve still has a last reading that could be
    // named.
    volume.isMounted = true;
    EXPECT_EQ(GrowthCardText::disconnectedNote(outside, volume), std::nullopt);
}

// Tooltips compare with the point before among all points; rows only for a reading of the range;
// gap labels and the spoken summary.
TEST_F(GrowthCardTexts, TooltipsGapsAndSummary)
{
    // The reading kind and the file count each add a tooltip row to the one for free space, which
    // makes the three rows checked below.
    StorageDay reindexed = growthDay(kToday, 3'000'000'000, 7'000'000'000);
    reindexed.reading = ReadingKind::reindex;
    reindexed.indexedFiles = 1200;
    StorageCurve curve = growthCurve({growthDay(kToday - 4, 2'000'000'000), reindexed});
    // Prepending keeps the context in day order, so points[0] is the reading outside the range,
    // points[1] the range's first and points[2] its last.
    curve.context.prepend(growthDay(kToday - 10, 1'000'000'000));
    // A run that starts today must show up as a break before today's point.
    curve.runStarts = {kToday};
    const QList<LineChartPoint> points = GrowthCardText::points(curve);
    // The lines below index into the list, so a wrong size has to end the test here.
    ASSERT_EQ(points.size(), 3);
    EXPECT_TRUE(points[2].breaksBefore);
    // The window follows the series and not the context: it opens 4 days back, although a point
    // exists 10 days back.
    EXPECT_EQ(GrowthCardText::window(curve), (XWindow{double(kToday - 4), double(kToday)}));

    // Without an earlier point there is nothing to compare with, so a sentence takes the place of
    // the change.
    const ChartTooltipContent first = GrowthCardText::tooltip(curve, points[0], std::nullopt);
    EXPECT_EQ(first.detail, QStringLiteral("First reading in this period"));
    EXPECT_FALSE(first.deltaText.has_value());
    EXPECT_TRUE(first.rows.isEmpty()); // outside the range: no rows

    // The change is 3,000,000,000 - 2,000,000,000 against the point before. Days -3, -2 and -1 lie
    // between the two points, hence 3 days without readings.
    const ChartTooltipContent last = GrowthCardText::tooltip(curve, points[2], points[1]);
    EXPECT_EQ(last.title, stamp(kToday));
    EXPECT_EQ(last.deltaText, ChartFormat::signedBytes(1'000'000'000));
    EXPECT_EQ(last.detail, QStringLiteral("No readings for 3 days"));
    ASSERT_EQ(last.rows.size(), 3);
    EXPECT_EQ(last.rows[0].value, ByteFormat::string(7'000'000'000));
    EXPECT_EQ(last.rows[1].value, QStringLiteral("After Reindex"));
    EXPECT_EQ(last.rows[2].value, QStringLiteral("1,200 files"));

    // A hostile point: a NaN height reads as 0 bytes, an infinite change saturates.
    const LineChartPoint nan{kToday, double(kToday), std::nan(""), false};
    EXPECT_EQ(GrowthCardText::tooltip(curve, nan, std::nullopt).value, ByteFormat::string(0));
    // 1e300 is far beyond what a qint64 can hold, so the change must stop at the largest value
    // instead of being cast out of range.
    const LineChartPoint huge{kToday, double(kToday), 1e300, false};
    EXPECT_EQ(GrowthCardText::tooltip(curve, huge, points[1]).deltaText,
              ChartFormat::signedBytes(std::numeric_limits<qint64>::max()));

    // The gap label is checked by day alone, so the height stays 0.
    const auto point = [](qint64 d) { return LineChartPoint{d, double(d), 0, false}; };
    // The gap between two points: none for consecutive days, else its missing days and their count
    // in the right number.
    struct GapCase {
        qint64 earlier;
        std::optional<QString> label;
    } gaps[] = {
        {kToday - 1, std::nullopt},
        {kToday - 2, stamp(kToday - 1) + " · 1 day"},
        {kToday - 3, stamp(kToday - 2) + " – " + stamp(kToday - 1) + " · 2 days"},
        {kToday - 4, stamp(kToday - 3) + " – " + stamp(kToday - 1) + " · 3 days"},
    };
    // The count is the day distance less one: a point 4 days back leaves 3 missing days. A single
    // missing day is written as one date, without a range, and in the singular.
    for (const GapCase& g : gaps) {
        SCOPED_TRACE(kToday - g.earlier);
        EXPECT_EQ(GrowthCardText::gapDetail(point(g.earlier), point(kToday)), g.label);
    }

    // The sentence starts at the range's first reading, 2,000,000,000 bytes, and not at the older
    // one of 1,000,000,000 in the context.
    EXPECT_EQ(GrowthCardText::summary(curve), "From " + ByteFormat::string(2'000'000'000) + " on " + stamp(kToday - 4) + " to "
                                                  + ByteFormat::string(3'000'000'000) + " on " + stamp(kToday)
                                                  + ", a change of " + ChartFormat::signedBytes(1'000'000'000) + ".");
    EXPECT_EQ(GrowthCardText::summary(growthCurve({growthDay(kToday, 5)})), ByteFormat::string(5) + " used on " + stamp(kToday) + ".");
    EXPECT_EQ(GrowthCardText::summary(StorageCurve{}), QString());
    // The reference is the range's first height. With a single reading there is none.
    EXPECT_EQ(GrowthCardText::reference(curve), 2'000'000'000.0);
    EXPECT_EQ(GrowthCardText::reference(growthCurve({growthDay(kToday, 5)})), std::nullopt);
}

// The headline over the range, the scrubbed first day (no change, no percent), a gap day (range
// form), an empty series, a zero base and the rate's unit by range.
TEST_F(GrowthCardTexts, HeadlineForms)
{
    // The growth is 1,000,000,000 on a base of 4,000,000,000, hence 0.25. Day -1 is missing on
    // purpose for the gap case, and only the last reading has its own free space, so a headline
    // taking it from the wrong day would show.
    const StorageCurve curve = growthCurve({growthDay(kToday - 3, 4'000'000'000), growthDay(kToday - 2, 4'500'000'000),
                                            growthDay(kToday, 5'000'000'000, 9'000'000'000)});
    struct Case {
        const char* name;
        std::optional<qint64> scrub;
        DashRange range;
        qint64 used, delta;
        std::optional<double> percent;
        QString detail;
    };
    const QString rangeDetail = ChartFormat::signedBytes(1'000'000'000) + " over 3 days · ";
    // Both ranges pass the same daily figure, 1e9 / 3, and differ only in the flag given to the
    // rate: true for the month, false for the week. A scrubbed day with a reading is compared with
    // the range's first day.
    const Case cases[] = {
        {"range", std::nullopt, DashRange::month, 5'000'000'000, 1'000'000'000, 0.25,
         rangeDetail + ChartFormat::rate(1e9 / 3, true)},
        {"week rate per day", std::nullopt, DashRange::week, 5'000'000'000, 1'000'000'000, 0.25,
         rangeDetail + ChartFormat::rate(1e9 / 3, false)},
        {"first day", kToday - 3, DashRange::month, 4'000'000'000, 0, 0.0,
         stamp(kToday - 3) + " · " + ChartFormat::signedBytes(0) + " since " + stamp(kToday - 3) + " · "
             + ByteFormat::string(50'000'000'000) + " free"},
        {"gap day", kToday - 1, DashRange::month, 5'000'000'000, 1'000'000'000, 0.25,
         rangeDetail + ChartFormat::rate(1e9 / 3, true)},
        {"last day", kToday, DashRange::month, 5'000'000'000, 1'000'000'000, 0.25,
         stamp(kToday) + " · " + ChartFormat::signedBytes(1'000'000'000) + " since " + stamp(kToday - 3) + " · "
             + ByteFormat::string(9'000'000'000) + " free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrowthHeadline h = GrowthCardText::headline(curve, c.scrub, c.range);
        EXPECT_EQ(h.used, c.used);
        EXPECT_EQ(h.delta, c.delta);
        // Comparing doubles exactly works here because 0.25 and 0 have exact binary forms.
        EXPECT_EQ(h.percent, c.percent);
        EXPECT_EQ(h.detail, c.detail);
    }
    // The badge shows no percent for a zero change (|percent| below 0.0001) nor against a zero base.
    StorageCurve fromZero = growthCurve({growthDay(kToday - 1, 0), growthDay(kToday, 10)});
    // Growing from 0 to 10 bytes has no percentage, as it would divide by zero.
    EXPECT_EQ(GrowthCardText::headline(fromZero, std::nullopt, DashRange::month).percent, std::nullopt);
    // A span of zero days must give a rate of 0 and not a division by zero.
    StorageCurve noDays = curve;
    noDays.growth->days = 0;
    EXPECT_TRUE(GrowthCardText::headline(noDays, std::nullopt, DashRange::month).detail.endsWith(ChartFormat::rate(0, true)));
    EXPECT_EQ(GrowthCardText::headline(StorageCurve{}, kToday, DashRange::month).used, 0); // nothing to select
}

// The rows under the chart: the baseline line, the projection, the outliers, the top three sources.
TEST_F(GrowthCardTexts, FooterRowsAndSources)
{
    // The first, middle and last readings serve in turn as the index baseline, each with a
    // different footer text.
    StorageCurve curve = growthCurve({growthDay(kToday - 5, 10), growthDay(kToday - 2, 20), growthDay(kToday, 30)});
    // With neither a baseline nor excluded readings, the footer equals a default one.
    EXPECT_EQ(GrowthCardText::footer(curve), GrowthFooter{});
    curve.indexBaseline = curve.series.first();
    EXPECT_EQ(GrowthCardText::footer(curve).baseline, QString()); // on the range's first day
    curve.indexBaseline = curve.series[1];
    EXPECT_EQ(GrowthCardText::footer(curve).baseline, "Sources since the Reindex on " + stamp(kToday - 2));
    // A baseline on the last day leaves no later reading to compare with, so the text says there
    // are no sources yet.
    curve.indexBaseline = curve.series.last();
    EXPECT_EQ(GrowthCardText::footer(curve).baseline, QStringLiteral("No sources yet — the index was rebuilt today."));

    struct Projection {
        double perDay;
        QString text;
    };
    // The amount is the daily rate times 30, so 1e8 gives 3,000,000,000. The sign only chooses
    // between "freed" and "added", with zero counted as added. NaN reads as 0, and a huge rate
    // stops at the largest qint64.
    const Projection projections[] = {
        {-1e8, "At this rate, about " + ByteFormat::string(3'000'000'000) + " would be freed over the next 30 days."},
        {1e8, "At this rate, about " + ByteFormat::string(3'000'000'000) + " would be added over the next 30 days."},
        {0, "At this rate, about " + ByteFormat::string(0) + " would be added over the next 30 days."},
        {std::nan(""), "At this rate, about " + ByteFormat::string(0) + " would be added over the next 30 days."},
        {-1e300, "At this rate, about " + ByteFormat::string(std::numeric_limits<qint64>::max())
                     + " would be freed over the next 30 days."},
    };
    for (const Projection& p : projections) {
        SCOPED_TRACE(p.text.toStdString());
        EXPECT_EQ(GrowthCardText::projection({p.perDay, 30, 20}), p.text);
    }

    // One excluded reading feeds both texts: the line gives the count, the help lists the dates.
    curve.excluded = {growthDay(kToday - 3, 999)};
    EXPECT_EQ(GrowthCardText::footer(curve).outliers, QStringLiteral("1 outlier readings left out"));
    EXPECT_EQ(GrowthCardText::footer(curve).outliersHelp, "Left out: " + stamp(kToday - 3));

    // The fourth source is by far the largest. If the scale took in all five, the first share
    // would be about 0.04 instead of 1.
    const QList<GrowthSource> five = {{FileKind::video, 4'000, 1200}, {FileKind::image, -2'000, -3},
                                      {FileKind::code, 1'000, 0},     {FileKind::audio, 90'000, 1},
                                      {FileKind::other, 5, std::nullopt}};
    const QList<GrowthSourceChip> chips = GrowthCardText::sourceChips(five, kToday - 5, kToday);
    ASSERT_EQ(chips.size(), 3); // the first three, biggest over those three only
    EXPECT_EQ(chips[0].share, 1.0);
    // Shares compare sizes without their sign: 2,000 / 4,000 is 0.5, and the shrinking shows only
    // in the growing flag.
    EXPECT_EQ(chips[1].share, 0.5);
    EXPECT_FALSE(chips[1].growing);
    EXPECT_EQ(chips[0].filesText, QStringLiteral("+1,200 files"));
    EXPECT_EQ(chips[1].filesText, QStringLiteral("-3 files"));
    // A file change of zero gives no text, not "+0 files".
    EXPECT_EQ(chips[2].filesText, QString());
    EXPECT_EQ(chips[0].help, "Video moved by 4,000 bytes between " + stamp(kToday - 5) + " and " + stamp(kToday) + ".");
    // The help sentence names two dates, so without the first one it is left out.
    EXPECT_EQ(GrowthCardText::sourceChips(five, std::nullopt, kToday)[0].help, QString());
    // The largest change is 0 here, so the share must be 0 and not 0 / 0. No change counts as
    // growing.
    const QList<GrowthSource> flat = {{FileKind::video, 0, std::nullopt}};
    EXPECT_EQ(GrowthCardText::sourceChips(flat, kToday - 1, kToday)[0].share, 0.0);
    EXPECT_TRUE(GrowthCardText::sourceChips(flat, kToday - 1, kToday)[0].growing);
}
