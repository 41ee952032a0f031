/*
 * Checks the rules by which a breakdown turns byte counts into what its rows and its small bar
 * show. Tables of cases feed plain values to the share text, the row look and the segment widths,
 * and compare whole results. The sparkline and change columns are checked one call at a time, on a
 * single change whose end reading is altered halfway. No state passes from one test to another.
 */
#include "Core/DiskCards/Breakdown.h"
#include "Core/Format/ChartFormat.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(Breakdown, ShareTexts)
{
    // Built with the same formatter as the other expected texts, so the test does not depend on
    // how a percent is written.
    const QString onePercent = QStringLiteral("<") + ChartFormat::wholePercent(0.01);
    struct Case {
        const char* name;
        qint64 bytes, total;
        QString text;
    };
    // The limit is half a percent: 4 of 1000 is 0.004 and reads as below one, 5 of 1000 is
    // formatted as it is. Zero bytes and a zero total both give the plain zero text.
    const Case cases[] = {
        {"0.3 % reads below one percent", 3, 1000, onePercent},
        {"0.4 % as well", 4, 1000, onePercent},
        {"exactly 0.005 is a whole percent", 5, 1000, ChartFormat::wholePercent(0.005)},
        {"nothing is the zero text, not below one", 0, 1000, ChartFormat::wholePercent(0)},
        {"no total reads zero", 7, 0, ChartFormat::wholePercent(0)},
        {"a common share", 420, 1000, ChartFormat::wholePercent(0.42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Breakdown::shareText(c.bytes, c.total), c.text);
    }
}

// The focus decides the highlight and the fading; the label's weight follows the focus alone.
TEST(Breakdown, RowLooks)
{
    struct Case {
        const char* name;
        QString kind, focus;
        bool largest;
        Breakdown::RowLook look;
    };
    // An empty focus means that no row is focused. Only then does being the largest light a row;
    // once another kind has the focus, the largest fades to 0.5 like the rest.
    const Case cases[] = {
        {"no focus: the largest is lit, its label stays medium", "video", "", true, {false, true, 1}},
        {"no focus: another row at full opacity", "audio", "", false, {false, false, 1}},
        {"focused row", "audio", "audio", false, {true, true, 1}},
        {"focus elsewhere fades even the largest", "video", "audio", true, {false, false, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Breakdown::look(c.kind, c.focus, c.largest), c.look);
    }
}

TEST(Breakdown, ColumnsKeptClear)
{
    EXPECT_TRUE(Breakdown::drawsSparkline(30, 2));
    EXPECT_FALSE(Breakdown::drawsSparkline(1, 30));   // one reading
    EXPECT_FALSE(Breakdown::drawsSparkline(30, 1));   // a window of one
    StorageDay from, to;
    from.dayIndex = 100;
    to.dayIndex = 131;
    from.byKind.insert(QStringLiteral("video"), 1000);
    to.byKind.insert(QStringLiteral("video"), 1000);
    KindChange change{FileKind::video, from, to};
    EXPECT_FALSE(Breakdown::drawsChange(change));     // a change of 0 bytes keeps the clear box
    EXPECT_FALSE(Breakdown::drawsChange(std::nullopt));
    // The end reading now exceeds the start by 500 bytes, which is enough for the column to be
    // drawn.
    change.to.byKind[QStringLiteral("video")] = 1500;
    EXPECT_TRUE(Breakdown::drawsChange(change));
    // The span is the difference of the day indexes, 131 - 100.
    EXPECT_EQ(Breakdown::changeDays(change), 31);
}

TEST(Breakdown, MiniBarSegments)
{
    struct Case {
        const char* name;
        QList<qint64> bytes;
        double width;
        QList<double> widths;
    };
    // Gaps of 2 come off the width before it is shared: four segments in 100 leave 94, of which 97
    // % is 91.18. One percent would be 0.94 and is raised to 3, while the large segment keeps its
    // plain share.
    const Case cases[] = {
        {"97/1/1/1 in 100: the small ones stay 3 wide", {97, 1, 1, 1}, 100, {91.18, 3, 3, 3}},
        {"halves", {50, 50}, 102, {50, 50}},
        {"one kind fills the bar", {5}, 80, {80}},
        {"no bytes at all: every segment 3", {0, 0}, 50, {3, 3}},
        {"none", {}, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> widths = Breakdown::miniWidths(c.bytes, c.width);
        // The loop below indexes both lists, so their sizes must match first.
        ASSERT_EQ(widths.size(), c.widths.size());
        for (int i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.widths[i], 0.01);
    }
}
