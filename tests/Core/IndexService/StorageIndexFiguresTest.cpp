/*
 * Checks figures that need no finished scan. The label and category tests call static functions on
 * hand-made values, so their results depend on nothing else. The last test constructs an index and
 * queries it without waiting for a load or a scan, to pin down what callers get before there is
 * data.
 */
#include "IndexServiceFixture.h"

#include "Core/Time/DayIndex.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

TEST(StorageIndexFigures, LastIndexedLabelAtItsBoundaries)
{
    const Instant now = 800000000;
    struct Case {
        std::optional<double> ago;
        bool scanning;
        const char* label;
    };
    // Ages round down to whole units: 3599 s is 59 min and 86399 s is 23 h. The scanning flag
    // changes the label only when there is no last date.
    const Case cases[] = {
        {std::nullopt, false, "never"},   {std::nullopt, true, "indexing\u2026"},
        {-30, false, "just now"},         {0, true, "just now"},
        {9.9, false, "just now"},         {10, false, "10 sec ago"},
        {59, false, "59 sec ago"},        {60, false, "1 min ago"},
        {3599, false, "59 min ago"},      {3600, false, "1 h ago"},
        {86399, false, "23 h ago"},       {86400, false, "1 day ago"},
        {86400 * 3 + 5, false, "3 days ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A negative age puts the last index after now: -30 gives a date 30 s ahead, still
        // labelled "just now".
        const std::optional<Instant> last = c.ago ? std::optional<Instant>(now - *c.ago) : std::nullopt;
        EXPECT_EQ(StorageIndex::lastIndexedLabel(last, c.scanning, now), QString::fromUtf8(c.label));
    }
}

TEST(StorageIndexFigures, CategoriesKeepKindOrderForEqualBytesAndDropEmptyKinds)
{
    // Image and document tie at 500 bytes. Document is inserted first and also sorts first by
    // name, so image coming out ahead shows that the kind order breaks the tie.
    RootTotals totals;
    totals.byKind.insert("document", {3, 500});
    totals.byKind.insert("image", {2, 500});
    totals.byKind.insert("video", {1, 900});
    totals.byKind.insert("code", {0, 40});       // bytes without files: left out
    totals.byKind.insert("folder", {9, 9999});   // never a category
    const auto got = StorageIndex::categories(totals);
    QStringList kinds;
    for (const auto& [kind, stat] : got)
        kinds.append(kind);
    EXPECT_EQ(kinds, (QStringList{"video", "image", "document"}));
}

TEST(StorageIndexFigures, ActivityDaysBeforeTheFirstBuildAreZeroDaysEndingToday)
{
    FakeWorld world;
    StorageIndex index(world.options(makeTempDir(), makeTempDir() + "/storage-index.plist"));
    const auto days = index.activityDays(5);
    ASSERT_EQ(days.size(), 5);
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    EXPECT_EQ(days.last().day, today);
    // Both ends are included, so five days run from today - 4 to today.
    EXPECT_EQ(days.first().day, today - 4);
    for (const auto& d : days)
        EXPECT_EQ(d.count + d.bytes, 0);
    EXPECT_TRUE(index.activityDays(0).isEmpty());
    EXPECT_EQ(index.modified(7), CategoryStat{});
    EXPECT_EQ(index.storeSizeOnDisk(), 0);
    EXPECT_EQ(index.absentCards(), QSet<QString>{"versions"});
}
