/*
 * Feeds hand-made daily rows to the cleaning rules and to the curve builder and checks what comes
 * out. The cleaning tests call each step directly; the builder tests go through build, where the
 * same rules show again as rows missing from the context and as the run a forecast rests on. Rows
 * go in oldest first, and today is a fixed day number, so no result hangs on the date of the run.
 */
#include "Core/History/StorageCurve.h"

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::day;
using qmtest::withKinds;

namespace {
const qint64 kGB = 1'000'000'000;
// Puts the bare byte count in angle brackets, with no units, rounding or locale.
const SignedByteText plainBytes = [](qint64 b) { return QStringLiteral("<%1>").arg(b); };

QList<qint64> daysOf(const QList<StorageDay>& rows)
{
    QList<qint64> out;
    for (const auto& r : rows)
        out.append(r.dayIndex);
    return out;
}
} // namespace

TEST(StorageHistoryCleaning, OutlierRule)
{
    using RK = ReadingKind;
    // In the first case day 2 is twice as high as both neighbours, which agree and lie one day
    // either side, so it is left out. Every other case keeps all its rows: for instance 124
    // against 100 GB is a change of 24%, under a quarter, and neighbours at 100 and 130 GB are too
    // far apart to judge the row between them.
    const struct {
        const char* name;
        QList<StorageDay> rows;
        QList<qint64> excluded;
    } cases[] = {
        {"single spike comes back", {day(1, 100 * kGB), day(2, 200 * kGB), day(3, 100 * kGB)}, {2}},
        {"return two days later", {day(1, 100 * kGB), day(2, 200 * kGB), day(4, 100 * kGB)}, {}},
        {"reindex never left out", {day(1, 100 * kGB), day(2, 200 * kGB, RK::reindex), day(3, 100 * kGB)}, {}},
        {"two unusual in a row", {day(1, 100 * kGB), day(2, 200 * kGB), day(3, 200 * kGB), day(4, 100 * kGB)}, {}},
        {"zero neighbour protects", {day(1, 0), day(2, 200 * kGB), day(3, 100 * kGB)}, {}},
        {"fewer than three", {day(1, 100 * kGB), day(2, 200 * kGB)}, {}},
        {"within a quarter", {day(1, 100 * kGB), day(2, 124 * kGB), day(3, 100 * kGB)}, {}},
        {"neighbours disagree", {day(1, 100 * kGB), day(2, 300 * kGB), day(3, 130 * kGB)}, {}},
        {"spike at the ends stays", {day(1, 300 * kGB), day(2, 100 * kGB), day(3, 100 * kGB), day(4, 300 * kGB)}, {}},
    };
    const StorageHistoryRules rules;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cleaned = StorageHistoryCleaning::clean(c.rows, rules);
        EXPECT_EQ(daysOf(cleaned.excluded), c.excluded);
        // Each row must land in one list or the other; cleaning may not lose any.
        EXPECT_EQ(cleaned.plotted.size() + cleaned.excluded.size(), c.rows.size());
    }
}

TEST(StorageHistoryCleaning, CompleteGapsAndRuns)
{
    // A legacy row is incomplete only when it counted no files; day 6 keeps the helper's 100 and
    // stays.
    StorageDay legacyEmpty = day(5, kGB, ReadingKind::legacy);
    legacyEmpty.indexedFiles = 0;
    const StorageDay legacyCounted = day(6, kGB, ReadingKind::legacy);
    EXPECT_EQ(daysOf(StorageHistoryCleaning::complete({day(4, kGB), legacyEmpty, legacyCounted})),
              (QList<qint64>{4, 6}));

    // Days 10 to 14 leave three days without a reading, which a limit of 3 still allows; 15 to 21
    // leaves five, so 21 starts a run. In the next check 10 to 15 leaves four, already too many.
    // The first row is not reported as a start.
    const QList<StorageDay> rows{day(10, kGB), day(14, kGB), day(15, kGB), day(21, kGB)};
    EXPECT_EQ(StorageHistoryCleaning::runStarts(rows, 3), (QSet<qint64>{21}));
    EXPECT_EQ(StorageHistoryCleaning::runStarts({day(10, kGB), day(15, kGB)}, 3), (QSet<qint64>{15}));
    EXPECT_TRUE(StorageHistoryCleaning::gaps({day(10, kGB)}, 3).isEmpty());
}

TEST(StorageCurveBuilder, EmptyAndSingleReading)
{
    const auto none = StorageCurveBuilder::build({}, 30, 100, {}, {}, plainBytes);
    EXPECT_TRUE(none.context.isEmpty());
    EXPECT_FALSE(none.growth || none.indexBaseline || none.insight || none.forecast || none.latest);
    EXPECT_EQ(none.recordedDays, 0);
    EXPECT_EQ(none.span, 0);

    StorageDay legacyEmpty = day(40, kGB, ReadingKind::legacy);
    legacyEmpty.indexedFiles = 0;
    // The window of 7 days up to day 100 holds only day 99, so there is one point and nothing to
    // compare it with. The span counts both ends: 99 - 10 + 1 = 90.
    const auto one = StorageCurveBuilder::build({day(10, kGB), legacyEmpty, day(99, 2 * kGB)}, 7, 100, "v", {}, plainBytes);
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
    StorageDay a = day(95, 10 * kGB);
    StorageDay b = day(100, 12 * kGB);
    b.indexedFiles = 150;
    auto curve = StorageCurveBuilder::build({a, b}, 7, 100, {}, {}, plainBytes);
    ASSERT_TRUE(curve.growth);
    EXPECT_EQ(curve.growth->bytes, 2 * kGB);
    EXPECT_EQ(curve.growth->files, 50);
    EXPECT_EQ(curve.growth->days, 5);
    // File counts from index versions 8 and 7 are not compared, so file growth falls to 0 while
    // the 2 GB of byte growth stands.
    b.indexVersion = 7;
    curve = StorageCurveBuilder::build({a, b}, 7, 100, {}, {}, plainBytes);
    EXPECT_EQ(curve.growth->files, 0);
    EXPECT_EQ(curve.growth->bytes, 2 * kGB);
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
        // The start of the case's name picks its rows, so renaming a case can change what it
        // tests. The 7-day case gets 30 readings, which leaves the window as the reason for having
        // no forecast.
        int count = QString(c.name).startsWith("13") ? 13 : 14;
        if (QString(c.name).startsWith("7-day"))
            count = 30;
        for (int i = 0; i < count; ++i)
            rows.prepend(day(today - i, 100 * kGB + (count - i) * kGB));
        if (QString(c.name).startsWith("run after")) {
            // 20 earlier readings, then a gap, then only 10 readings in the latest run.
            rows = {};
            // Days 150 to 169, then 191 to 200: 30 readings in all, but the latest run has 10,
            // short of the 14 needed.
            for (int i = 0; i < 20; ++i)
                rows.append(day(today - 50 + i, 100 * kGB));
            for (int i = 0; i < 10; ++i)
                rows.append(day(today - 9 + i, 100 * kGB + i * kGB));
        }
        const auto curve = StorageCurveBuilder::build(rows, c.window, today, {}, rules, plainBytes);
        EXPECT_EQ(curve.forecast.has_value(), c.forecast);
        if (c.forecast) {
            EXPECT_EQ(curve.forecast->readings, c.readings);
            EXPECT_DOUBLE_EQ(curve.forecast->bytesPerDay, double(kGB));
            EXPECT_EQ(curve.forecast->horizonDays, 30);
        }
    }
}

TEST(StorageCurveBuilder, ForecastRestsOnTheLatestRun)
{
    // Day 21 opens a run of exactly 14 readings, rising 2 GB a day. Counting the flat 50 GB rows
    // before it would change both the reading count and the slope.
    QList<StorageDay> rows{day(10, 50 * kGB), day(14, 50 * kGB), day(15, 50 * kGB)};
    for (int i = 0; i < 14; ++i)
        rows.append(day(21 + i, 60 * kGB + i * 2 * kGB));
    const auto curve = StorageCurveBuilder::build(rows, 90, 34, {}, {}, plainBytes);
    EXPECT_EQ(curve.runStarts, (QSet<qint64>{21}));
    ASSERT_TRUE(curve.forecast);
    EXPECT_EQ(curve.forecast->readings, 14);
    EXPECT_DOUBLE_EQ(curve.forecast->bytesPerDay, 2.0 * kGB);
}

TEST(StorageCurveBuilder, SourcesRunFromTheLatestReindex)
{
    const QMap<QString, qint64> k0{{"video", 10 * kGB}, {"image", 5 * kGB}};
    const QMap<QString, qint64> k1{{"video", 12 * kGB}, {"image", 5 * kGB}};
    const QMap<QString, qint64> k2{{"video", 13 * kGB}, {"image", 8 * kGB}};
    const QList<StorageDay> rows{withKinds(day(94, 20 * kGB), k0),
                                 withKinds(day(97, 22 * kGB, ReadingKind::reindex), k1),
                                 withKinds(day(100, 26 * kGB), k2)};
    // From day 97 images grew 8 - 5 = 3 GB and video 13 - 12 = 1 GB, the larger coming first.
    // Measured from day 94 both would show 3 GB, so the baseline is visible in the result.
    auto curve = StorageCurveBuilder::build(rows, 7, 100, {}, {}, plainBytes);
    ASSERT_TRUE(curve.indexBaseline);
    EXPECT_EQ(curve.indexBaseline->dayIndex, 97);
    ASSERT_EQ(curve.sources.size(), 2);
    EXPECT_EQ(curve.sources[0].kind, FileKind::image);
    EXPECT_EQ(curve.sources[0].bytes, 3 * kGB);
    EXPECT_EQ(curve.sources[1].bytes, 1 * kGB);

    // Rebuilt today: the baseline is the latest row with kinds, so there is nothing to compare.
    QList<StorageDay> rebuilt = rows;
    rebuilt.last().reading = ReadingKind::reindex;
    curve = StorageCurveBuilder::build(rebuilt, 7, 100, {}, {}, plainBytes);
    EXPECT_TRUE(curve.sources.isEmpty());
}
