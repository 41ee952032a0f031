/*
 * Checks how daily storage readings are cleaned and what the curve built from them reports. Rows
 * are made in memory, with day numbers as plain integers and today passed in, so no result depends
 * on the clock. One group of tests calls the cleaning steps directly: leaving out spikes, dropping
 * incomplete rows and splitting the history into runs at gaps. The other hands raw rows to
 * build(), which applies that cleaning itself and then derives growth, forecast and sources from
 * the rows inside the window.
 */
#include "Core/History/StorageCurve.h"

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::day;
using qmtest::withKinds;

namespace {
const qint64 GB = 1'000'000'000;
// build() needs a function that turns byte counts into text; this one is free of locale and units.
const SignedByteText plain = [](qint64 b) { return QStringLiteral("<%1>").arg(b); };

// Reduces rows to their day numbers, so a failed comparison prints short lists and keeps the
// order.
QList<qint64> daysOf(const QList<StorageDay>& rows)
{
    QList<qint64> out;
    for (const auto& r : rows)
        out.append(r.dayIndex);
    return out;
}
} // namespace

// A reading is left out only if the days directly before and after it exist, agree with each
// other, and both lie far from it. 100, 200, 100 on days 1 to 3 drops day 2; with the return on
// day 4 it stays. In 100, 300, 130 the neighbours are too far apart to vouch for a normal level.
TEST(StorageHistoryCleaning, OutlierRule)
{
    using RK = ReadingKind;
    const struct {
        const char* name;
        QList<StorageDay> rows;
        QList<qint64> excluded;
    } cases[] = {
        {"single spike comes back", {day(1, 100 * GB), day(2, 200 * GB), day(3, 100 * GB)}, {2}},
        {"return two days later", {day(1, 100 * GB), day(2, 200 * GB), day(4, 100 * GB)}, {}},
        {"reindex never left out", {day(1, 100 * GB), day(2, 200 * GB, RK::reindex), day(3, 100 * GB)}, {}},
        {"two unusual in a row", {day(1, 100 * GB), day(2, 200 * GB), day(3, 200 * GB), day(4, 100 * GB)}, {}},
        {"zero neighbour protects", {day(1, 0), day(2, 200 * GB), day(3, 100 * GB)}, {}},
        {"fewer than three", {day(1, 100 * GB), day(2, 200 * GB)}, {}},
        {"within a quarter", {day(1, 100 * GB), day(2, 124 * GB), day(3, 100 * GB)}, {}},
        {"neighbours disagree", {day(1, 100 * GB), day(2, 300 * GB), day(3, 130 * GB)}, {}},
        {"spike at the ends stays", {day(1, 300 * GB), day(2, 100 * GB), day(3, 100 * GB), day(4, 300 * GB)}, {}},
    };
    const StorageHistoryRules rules;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cleaned = StorageHistoryCleaning::clean(c.rows, rules);
        EXPECT_EQ(daysOf(cleaned.excluded), c.excluded);
        // No row may vanish: it is either plotted or listed as excluded.
        EXPECT_EQ(cleaned.plotted.size() + cleaned.excluded.size(), c.rows.size());
    }
}

TEST(StorageHistoryCleaning, CompleteGapsAndRuns)
{
    StorageDay legacyEmpty = day(5, GB, ReadingKind::legacy);
    // A legacy row without a file count is treated as incomplete. The one on day 6 keeps the count
    // that day() gives it and stays.
    legacyEmpty.indexedFiles = 0;
    const StorageDay legacyCounted = day(6, GB, ReadingKind::legacy);
    EXPECT_EQ(daysOf(StorageHistoryCleaning::complete({day(4, GB), legacyEmpty, legacyCounted})),
              (QList<qint64>{4, 6}));

    const QList<StorageDay> rows{day(10, GB), day(14, GB), day(15, GB), day(21, GB)};
    // The limit counts the missing days between two readings. From 10 to 14 three are missing and
    // the run goes on; from 15 to 21 five are missing and a new run starts. The first reading of
    // the history is not listed as a start.
    EXPECT_EQ(StorageHistoryCleaning::runStarts(rows, 3), (QSet<qint64>{21}));
    // The nearest case over the limit: four days are missing.
    EXPECT_EQ(StorageHistoryCleaning::runStarts({day(10, GB), day(15, GB)}, 3), (QSet<qint64>{15}));
    EXPECT_TRUE(StorageHistoryCleaning::gaps({day(10, GB)}, 3).isEmpty());
}

TEST(StorageCurveBuilder, EmptyAndSingleReading)
{
    const auto none = StorageCurveBuilder::build({}, 30, 100, {}, {}, plain);
    EXPECT_TRUE(none.context.isEmpty());
    EXPECT_FALSE(none.growth || none.indexBaseline || none.insight || none.forecast || none.latest);
    EXPECT_EQ(none.recordedDays, 0);
    EXPECT_EQ(none.span, 0);

    StorageDay legacyEmpty = day(40, GB, ReadingKind::legacy);
    legacyEmpty.indexedFiles = 0;
    // The 7-day window ending on day 100 holds only day 99, and one reading gives neither growth
    // nor forecast. The span takes in both ends: 99 - 10 + 1 = 90.
    const auto one = StorageCurveBuilder::build({day(10, GB), legacyEmpty, day(99, 2 * GB)}, 7, 100, "v", {}, plain);
    EXPECT_EQ(one.series.size(), 1);
    EXPECT_FALSE(one.growth.has_value());
    EXPECT_FALSE(one.forecast.has_value());
    EXPECT_EQ(one.span, 90);           // the whole cleaned history, beyond the window
    EXPECT_EQ(one.recordedDays, 3);    // the legacy row still counts as handed in
    EXPECT_EQ(one.context.size(), 2);
    EXPECT_EQ(one.volume, QStringLiteral("v"));
}

TEST(StorageCurveBuilder, GrowthFilesComparability)
{
    StorageDay a = day(95, 10 * GB);
    StorageDay b = day(100, 12 * GB);
    b.indexedFiles = 150;
    auto curve = StorageCurveBuilder::build({a, b}, 7, 100, {}, {}, plain);
    ASSERT_TRUE(curve.growth);
    EXPECT_EQ(curve.growth->bytes, 2 * GB);
    // day() gives 100 files unless told otherwise, so 150 - 100 = 50.
    EXPECT_EQ(curve.growth->files, 50);
    EXPECT_EQ(curve.growth->days, 5);
    // Counts made by different index versions cannot be compared, so the file growth falls to 0
    // while the bytes still count.
    b.indexVersion = 7;
    curve = StorageCurveBuilder::build({a, b}, 7, 100, {}, {}, plain);
    EXPECT_EQ(curve.growth->files, 0);
    EXPECT_EQ(curve.growth->bytes, 2 * GB);
}

TEST(StorageCurveBuilder, ForecastNeedsALongEnoughLatestRun)
{
    const struct {
        const char* name;
        QList<qint64> days;
        qint64 window;
        bool forecast;
        qint64 readings;
    } cases[] = {
        {"14 consecutive readings", {}, 30, true, 14},
        {"13 readings", {}, 30, false, 0},
        {"7-day window never", {}, 7, false, 0},
        {"run after a gap too short", {}, 60, false, 0},
    };
    const StorageHistoryRules rules;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<StorageDay> rows;
        const qint64 today = 200;
        // The rows are chosen by how the case name begins, so renaming a case changes its data.
        int count = QString(c.name).startsWith("13") ? 13 : 14;
        // More than enough readings, which leaves the short window as the reason for no forecast.
        if (QString(c.name).startsWith("7-day"))
            count = 30;
        // Prepending keeps the oldest first. Today holds 100 GB + count, and each day back is 1 GB
        // less, which gives the slope of 1 GB a day checked below.
        for (int i = 0; i < count; ++i)
            rows.prepend(day(today - i, 100 * GB + (count - i) * GB));
        if (QString(c.name).startsWith("run after")) {
            // 20 earlier readings, then a gap, then only 10 readings in the latest run.
            rows = {};
            // Days 150 to 169, then 191 to 200: thirty readings in the window, but only ten after
            // the gap, short of the fourteen needed.
            for (int i = 0; i < 20; ++i)
                rows.append(day(today - 50 + i, 100 * GB));
            for (int i = 0; i < 10; ++i)
                rows.append(day(today - 9 + i, 100 * GB + i * GB));
        }
        const auto curve = StorageCurveBuilder::build(rows, c.window, today, {}, rules, plain);
        EXPECT_EQ(curve.forecast.has_value(), c.forecast);
        if (c.forecast) {
            EXPECT_EQ(curve.forecast->readings, c.readings);
            EXPECT_DOUBLE_EQ(curve.forecast->bytesPerDay, double(GB));
            EXPECT_EQ(curve.forecast->horizonDays, 30);
        }
    }
}

TEST(StorageCurveBuilder, ForecastRestsOnTheLatestRun)
{
    QList<StorageDay> rows{day(10, 50 * GB), day(14, 50 * GB), day(15, 50 * GB)};
    // Days 21 to 34, growing by 2 GB a day. Mixing in the flat 50 GB readings before the gap would
    // change the slope.
    for (int i = 0; i < 14; ++i)
        rows.append(day(21 + i, 60 * GB + i * 2 * GB));
    const auto curve = StorageCurveBuilder::build(rows, 90, 34, {}, {}, plain);
    EXPECT_EQ(curve.runStarts, (QSet<qint64>{21}));
    ASSERT_TRUE(curve.forecast);
    EXPECT_EQ(curve.forecast->readings, 14);
    EXPECT_DOUBLE_EQ(curve.forecast->bytesPerDay, 2.0 * GB);
}

TEST(StorageCurveBuilder, SourcesRunFromTheLatestReindex)
{
    const QMap<QString, qint64> k0{{"video", 10 * GB}, {"image", 5 * GB}};
    const QMap<QString, qint64> k1{{"video", 12 * GB}, {"image", 5 * GB}};
    const QMap<QString, qint64> k2{{"video", 13 * GB}, {"image", 8 * GB}};
    const QList<StorageDay> rows{withKinds(day(94, 20 * GB), k0),
                                 withKinds(day(97, 22 * GB, ReadingKind::reindex), k1),
                                 withKinds(day(100, 26 * GB), k2)};
    auto curve = StorageCurveBuilder::build(rows, 7, 100, {}, {}, plain);
    ASSERT_TRUE(curve.indexBaseline);
    EXPECT_EQ(curve.indexBaseline->dayIndex, 97);
    // From day 97 to 100, image grows from 5 to 8 GB and video from 12 to 13, largest first.
    // Measured from day 94, both would show 3 GB.
    ASSERT_EQ(curve.sources.size(), 2);
    EXPECT_EQ(curve.sources[0].kind, FileKind::image);
    EXPECT_EQ(curve.sources[0].bytes, 3 * GB);
    EXPECT_EQ(curve.sources[1].bytes, 1 * GB);

    // Rebuilt today: the baseline is the latest row with kinds, so there is nothing to compare.
    QList<StorageDay> rebuilt = rows;
    rebuilt.last().reading = ReadingKind::reindex;
    curve = StorageCurveBuilder::build(rebuilt, 7, 100, {}, {}, plain);
    EXPECT_TRUE(curve.sources.isEmpty());
}
