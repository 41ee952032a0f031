/*
 * Checks how stored daily readings turn into statements about growth: differences by file kind
 * between two days, one kind's change over a window, this week's rate against the usual one, and
 * the one sentence picked from these. The readings are built by hand with small day indexes, and
 * the current day is passed in as a number, so nothing depends on the clock. Where there is too
 * little to compare, the expected answer is an empty list or optional, not a zero.
 */
#include "Core/History/GrowthAnalysis.h"

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::day;
using qmtest::GB;
using qmtest::withKinds;

namespace {
const qint64 MB = 1'000'000;
// Replaces the byte formatter with the bare number in angle brackets, so detail texts can be
// compared exactly, without rounding or units.
const SignedByteText plain = [](qint64 b) { return QStringLiteral("<%1>").arg(b); };
} // namespace

// Sources are ordered by the size of the change regardless of sign, which puts archive with -5 GB
// ahead of video and image with +3 GB each.
TEST(GrowthAnalysis, SourcesOrderAndComparability)
{
    const auto from = withKinds(day(1, 0), {{"video", 10 * GB}, {"archive", 10 * GB}, {"image", 1 * GB}, {"code", 5}},
                                {{"video", 1}, {"archive", 1}, {"image", 1}, {"code", 3}});
    const auto to = withKinds(day(2, 0), {{"video", 13 * GB}, {"archive", 5 * GB}, {"image", 4 * GB}, {"code", 5}},
                              {{"video", 1}, {"archive", 1}, {"image", 1}, {"code", 7}});
    const auto sources = GrowthAnalysis::sources(from, to);
    ASSERT_EQ(sources.size(), 4);
    EXPECT_EQ(sources[0].kind, FileKind::archive);
    EXPECT_EQ(sources[0].bytes, -5 * GB);
    EXPECT_EQ(sources[1].kind, FileKind::video);   // equal size: kind order
    EXPECT_EQ(sources[2].kind, FileKind::image);
    EXPECT_EQ(sources[3].kind, FileKind::code);    // same bytes, four more files
    EXPECT_EQ(sources[3].bytes, 0);
    EXPECT_EQ(sources[3].files, 4);

    // Without counts on both sides, an unchanged kind yields nothing and files are absent.
    auto noCounts = to;
    // Code has the same bytes on both days and was listed for its file count alone, so it drops
    // out once one side has no counts.
    noCounts.kindCounts.clear();
    const auto plainSources = GrowthAnalysis::sources(from, noCounts);
    EXPECT_EQ(plainSources.size(), 3);
    EXPECT_FALSE(plainSources[0].files.has_value());

    auto otherVersion = to;
    // Readings taken with different index versions are not compared at all, even though both have
    // kinds.
    otherVersion.indexVersion = 7;
    EXPECT_TRUE(GrowthAnalysis::sources(from, otherVersion).isEmpty());
    // A reading without kinds gives nothing to compare either.
    EXPECT_TRUE(GrowthAnalysis::sources(day(1, 0), to).isEmpty());
}

TEST(GrowthAnalysis, GrowthSourcesAndKindChange)
{
    const QList<StorageDay> rows{withKinds(day(62, 0), {{"video", 2 * GB}}),
                                 withKinds(day(66, 0), {{"image", 1 * GB}}),
                                 withKinds(day(98, 0), {{"video", 5 * GB}, {"image", 3 * GB}})};
    // 30-day window from day 100: the start is day 70, the latest reading at or before it is 66.
    const auto change = GrowthAnalysis::kindChange(rows, FileKind::image, 30, 100);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->from.dayIndex, 66);
    EXPECT_EQ(change->bytes(), 2 * GB);
    // percent() is a ratio: growing from 1 GB to 3 GB gives 2.0, which stands for 200 %.
    EXPECT_DOUBLE_EQ(*change->percent(), 2.0);
    const auto video = GrowthAnalysis::kindChange(rows, FileKind::video, 30, 100);
    EXPECT_EQ(video->bytes(), 5 * GB);   // absent from the older row
    // The older amount is zero, so there is no base for a percentage.
    EXPECT_FALSE(video->percent().has_value());
    // No reading within the week before the window start, or the latest one too old.
    EXPECT_FALSE(GrowthAnalysis::kindChange(rows, FileKind::image, 30, 110).has_value());
    // The window starts at day 80, and the nearest earlier reading, day 66, is 14 days before
    // that.
    EXPECT_FALSE(GrowthAnalysis::kindChange(rows, FileKind::image, 20, 100).has_value());
    // The latest reading is now day 66, which lies before the window start at day 70, so the
    // window itself holds no reading.
    EXPECT_FALSE(GrowthAnalysis::kindChange({rows.first(), rows[1]}, FileKind::image, 30, 100).has_value());

    // The start is day 90. Unlike kindChange(), growthSources() accepts day 66 as its baseline
    // although it is 24 days earlier.
    const auto all = GrowthAnalysis::growthSources(rows, 10, 100);   // every row after day 90? no: 66 is before
    ASSERT_TRUE(all);
    EXPECT_EQ(all->from.dayIndex, 66);
    // The start is day 55 and no reading is that old, so the first row serves as the baseline.
    const auto fromFirst = GrowthAnalysis::growthSources(rows, 5, 60);
    EXPECT_EQ(fromFirst->from.dayIndex, 62);
    EXPECT_FALSE(GrowthAnalysis::growthSources({rows.first()}, 30, 100).has_value());

    const auto series = GrowthAnalysis::kindSeries(rows, FileKind::video);
    ASSERT_EQ(series.size(), 3);
    // A row without the kind still gives a point, with zero bytes and no file count, so the series
    // keeps one point per row.
    EXPECT_EQ(series[1].bytes, 0);
    EXPECT_FALSE(series[1].files.has_value());
}

TEST(GrowthAnalysis, RateComparisonLimits)
{
    QList<StorageDay> rows;
    // Use grows by 1 GB a day from day 100 to day 121. The last week runs from day 114 to 121 and
    // holds 7 GB, the same rate as the time before it.
    for (int d = 0; d <= 21; ++d)
        rows.append(day(100 + d, 100 * GB + d * GB));
    auto c = GrowthAnalysis::rateComparison(rows, 121, 30);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->recentBytes, 7 * GB);
    EXPECT_DOUBLE_EQ(c->recentPerDay, double(GB));
    EXPECT_DOUBLE_EQ(c->usualPerDay, double(GB));
    EXPECT_FALSE(GrowthAnalysis::rateComparison(rows, 121, 13).has_value());   // under two weeks
    // Latest reading more than 10 days after the one a week earlier.
    const QList<StorageDay> gap{day(100, GB), day(110, GB), day(122, GB)};
    EXPECT_FALSE(GrowthAnalysis::rateComparison(gap, 122, 30).has_value());
}

TEST(GrowthAnalysis, Sentences)
{
    const auto kinds = [](qint64 video, qint64 other) {
        return QMap<QString, qint64>{{"video", video}, {"other", other}};
    };
    // Builds days 100 to 114 with steady growth in the first week and a chosen total in the
    // second. The rows have no kinds, so a sentence about a dominant kind cannot get in the way.
    const auto weekly = [](qint64 usualPerDay, qint64 recentTotal) {
        QList<StorageDay> rows;
        qint64 used = 100 * GB;
        for (int d = 0; d <= 14; ++d) {
            rows.append(day(100 + d, used));
            // Runs after the append, so rows[7] already contains all seven steps of the first
            // week.
            used += d < 7 ? usualPerDay : 0;
        }
        // Set relative to rows[7], so the change from day 107 to day 114 is exactly recentTotal.
        rows.last().volumeUsed = rows[7].volumeUsed + recentTotal;
        return rows;
    };
    // Video leads with 550 of 600 MB but not with 450. For the rates, 700 MB is 100 MB a day:
    // against 50 it is faster, against 100 it says nothing, and against 300 it has slowed. 400 MB
    // is about 57 MB a day, far above the usual 10, yet the amount is too small for a sentence.
    const struct {
        const char* name;
        QList<StorageDay> rows;
        std::optional<QString> text;
    } cases[] = {
        {"video dominates",
         {withKinds(day(110, 10 * GB), kinds(0, 0)), withKinds(day(114, 10 * GB + 600 * MB), kinds(550 * MB, 50 * MB))},
         QStringLiteral("Video files account for most of the recent growth.")},
        {"video too small, no rate history",
         {withKinds(day(110, 10 * GB), kinds(0, 0)), withKinds(day(114, 10 * GB + 600 * MB), kinds(450 * MB, 150 * MB))},
         std::nullopt},
        {"faster", weekly(50 * MB, 700 * MB), QStringLiteral("Storage is growing faster than usual.")},
        {"between", weekly(100 * MB, 700 * MB), std::nullopt},
        {"slowed", weekly(300 * MB, 700 * MB), QStringLiteral("Growth has slowed this week.")},
        {"freed", weekly(50 * MB, -700 * MB), QStringLiteral("Storage was freed this week after growing before it.")},
        {"started", weekly(0, 700 * MB), QStringLiteral("Storage started growing this week.")},
        {"under the floor", weekly(10 * MB, 400 * MB), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto insight = GrowthAnalysis::insight(c.rows, 114, 30, plain, std::nullopt);
        // Maps the insight to its text, so that a missing insight can be compared with
        // std::nullopt in the same check.
        EXPECT_EQ(insight ? std::optional<QString>(insight->text) : std::nullopt, c.text);
    }

    const auto rows = weekly(50 * MB, 700 * MB);
    const auto faster = GrowthAnalysis::insight(rows, 114, 30, plain, std::nullopt);
    // The usual 50 MB a day is given per week, 7 times 50 MB, to match this week's 700 MB.
    EXPECT_EQ(faster->detail, QStringLiteral("<700000000> this week, against <350000000> a week before it"));
}

TEST(GrowthAnalysis, DominantKindMeasuredFromTheBaseline)
{
    const QList<StorageDay> rows{
        withKinds(day(110, 10 * GB), {{"video", 0}, {"image", 0}}),
        withKinds(day(112, 12 * GB, ReadingKind::reindex), {{"video", 0}, {"image", 2 * GB}}),
        withKinds(day(114, 13 * GB), {{"video", 900 * MB}, {"image", 2 * GB}}),
    };
    // Which kind leads is judged from the passed baseline, day 112: since then video has 900 MB of
    // the 1 GB. From day 110 images would lead, because the reindex brought in 2 GB of them. The
    // overall figure in the detail still counts from day 110, from 10 to 13 GB.
    const auto insight = GrowthAnalysis::insight(rows, 114, 30, plain, rows[1]);
    ASSERT_TRUE(insight);
    EXPECT_EQ(insight->text, QStringLiteral("Video files account for most of the recent growth."));
    EXPECT_EQ(insight->detail, QStringLiteral("<900000000> of video, <3000000000> overall since ")
                                   + GrowthAnalysis::dayStamp(110));
}
