/*
 * Checks how folders are ranked by how much they grew, and how bursts, new files and daily series
 * enter that ranking. A test first fills a Tree with per-day tallies, then build() copies them
 * into a DirectoryTable and returns one figure per range, so growth added after build() has no
 * effect on a figure already taken. Ages are counted back from a fixed day, which keeps the
 * results independent of the clock.
 */
#include "Core/History/GrowingFastestBuilder.h"

#include "Core/Time/DayIndex.h"
#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::GB;

namespace {

const qint64 today = 9000;

struct Tree {
    DirectoryRecords map;
    Tree() { map.insert("/home", {}); }
    // Creates the folder together with its missing ancestors. For /home/p/q the slashes after the
    // first are at 5 and 7, so /home and /home/p are made before the folder itself. The search
    // starts at 1 because a cut of 0 at the leading slash would end the loop at once.
    DirectoryAggregate& at(const QString& path)
    {
        // Every folder on the way exists.
        for (qsizetype cut = path.indexOf('/', 1); cut > 0; cut = path.indexOf('/', cut + 1))
            map[path.left(cut)];
        return map[path];
    }
    // Adds to the tallies of this one folder and leaves its ancestors alone; summing up the
    // subtree is left to the code under test. Repeated calls for the same day add up.
    void grow(const QString& path, qint64 bytes, qint64 age = 1, qint64 files = 1)
    {
        at(path).bytesTouchedByDay[today - age] += bytes;
        at(path).touchedByDay[today - age] += files;
    }
    QMap<DashRange, GrowingFastestFigure> build(const IntelligenceThresholds& t = {},
                                                const QList<BulkEvent>& events = {}) const
    {
        return GrowingFastestBuilder::build(DirectoryTable(map), "/home", events, today, t);
    }
};

QStringList paths(const GrowingFastestFigure& figure)
{
    QStringList out;
    for (const auto& e : figure.entries)
        out.append(e.path);
    return out;
}

} // namespace

TEST(GrowingFastestBuilder, WalkLimits)
{
    struct Case {
        const char* name;
        std::function<void(Tree&)> arrange;
        // Becomes growingFastestDepth, the deepest level the walk may reach. Level 1 is a direct
        // subfolder of /home.
        qint64 depth;
        QStringList expected;
        QList<int> levels;
    };
    const Case cases[] = {
        {"10/6/2 GB stops at level 2",
         [](Tree& t) {
             // With its subfolders p grew by 10 GB and q by 6 GB, so the walk goes from p down to
             // q. Below q, r and s have 2 of the 6 GB each, too little to go further.
             t.grow("/home/p", 2 * GB);
             t.grow("/home/p/q", 2 * GB);
             t.grow("/home/p/q/r", 2 * GB);
             t.grow("/home/p/q/s", 2 * GB);
             t.grow("/home/p/z", 2 * GB);
         },
         4, {"/home/p/q"}, {2}},
        {"all growth four levels down stops at the depth",
         [](Tree& t) { t.grow("/home/a/b/c/d/e/f", 5 * GB); }, 4, {"/home/a/b/c/d"}, {4}},
        {"depth 1 keeps direct subfolders",
         [](Tree& t) { t.grow("/home/a/b/c", 5 * GB); }, 1, {"/home/a"}, {1}},
        {"equal growth ranks by path, walk takes the smaller path",
         [](Tree& t) {
             // /home/a and /home/b both grew by 2 GB, so the path decides their rank. In b, x and
             // y hold exactly half each; half is enough to go down, and the tie goes to x.
             t.grow("/home/b/y", GB);
             t.grow("/home/b/x", GB);
             t.grow("/home/a", 2 * GB);
         },
         4, {"/home/a", "/home/b/x"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        c.arrange(tree);
        IntelligenceThresholds t;
        // The depth is the one threshold changed here, so the cases also rest on the default share
        // needed to walk down.
        t.growingFastestDepth = c.depth;
        const auto week = tree.build(t)[DashRange::week];
        EXPECT_EQ(paths(week), c.expected);
        QList<int> levels;
        for (const auto& e : week.entries)
            levels.append(e.level);
        EXPECT_EQ(levels, c.levels);
    }
}

// The sizes 1 to 15 GB add up to 120 GB. The list stops at twelve entries, but the total and the
// shares still count all fifteen folders.
TEST(GrowingFastestBuilder, TotalsSharesAndTwelveEntries)
{
    Tree tree;
    for (int i = 0; i < 15; ++i)
        tree.grow(QStringLiteral("/home/f%1").arg(i, 2, 10, QLatin1Char('0')), (i + 1) * GB);
    tree.grow("/home/f00", 5 * GB, 40);   // only in the longer ranges
    const auto figures = tree.build();
    // Checked first because operator[] on a const QMap returns a default figure for a missing
    // range instead of failing.
    ASSERT_EQ(figures.size(), 4);
    const auto& week = figures[DashRange::week];
    EXPECT_EQ(week.entries.size(), 12);
    EXPECT_EQ(week.total, 120 * GB);
    EXPECT_EQ(week.entries.first().path, QStringLiteral("/home/f14"));
    EXPECT_DOUBLE_EQ(week.entries.first().share, 15.0 / 120.0);
    EXPECT_EQ(week.confidence, Confidence::observed);
    EXPECT_EQ(figures[DashRange::quarter].total, 125 * GB);

    // A root that is not in the table gives empty figures rather than an error.
    const auto missing = GrowingFastestBuilder::build(DirectoryTable(tree.map), "/nowhere", {}, today, {});
    for (const auto& figure : missing) {
        EXPECT_EQ(figure.total, 0);
        EXPECT_TRUE(figure.entries.isEmpty());
    }
    // The callback asks to cancel from the first call, so no entries come back.
    const auto cancelled = GrowingFastestBuilder::build(DirectoryTable(tree.map), "/home", {}, today, {},
                                                        [] { return true; });
    EXPECT_TRUE(cancelled[DashRange::week].entries.isEmpty());
}

// With the burst counted, /home/dl would lead with 3.2 GB. Once its 3 GB are taken out 200 MB
// remain, and /home/work with 1 GB moves ahead.
TEST(GrowingFastestBuilder, BurstsAreTakenOut)
{
    Tree tree;
    // A quiet folder with one 3 GB unpacked archive, and a folder with steady growth.
    tree.grow("/home/dl/unpacked", 3 * GB, 2, 2500);
    tree.at("/home/dl/unpacked").arrivedTouchByDay[today - 2] = 2500;
    tree.grow("/home/dl", 200'000'000, 1);
    tree.grow("/home/work", GB, 1);
    const double start = DayIndex::referenceSeconds(DayIndex::date(today - 2));
    // The burst lasts 1200 seconds, and its 2500 files and 3 GB equal what the folder holds for
    // that day, so the day comes down to exactly zero.
    BulkEvent burst{"/home/dl/unpacked|1", "/home/dl/unpacked", {}, start, start + 1200, today - 2, 12,
                    2500, 3 * GB, BulkKind::unpackedArchive};
    FileEntry inBurst{"/home/dl/unpacked/big.iso", 2 * GB, start, start + 60, "other", false};
    FileEntry later{"/home/dl/notes.txt", 5'000'000, start + 86400, start + 86400, "document", false};
    // At 9 GB this would head the list of new files if lock files were not filtered out.
    FileEntry lock{"/home/dl/.~lock.file#", 9 * GB, start + 86400, start + 86400, "other", false};
    tree.at("/home/dl/unpacked").recent = {inBurst};
    tree.at("/home/dl").recent = {later, lock};

    const auto week = tree.build({}, {burst})[DashRange::week];
    ASSERT_EQ(paths(week), (QStringList{"/home/work", "/home/dl"}));
    const auto& dl = week.entries[1];
    EXPECT_EQ(dl.bytes, 200'000'000);
    EXPECT_EQ(dl.newFiles, 0);
    ASSERT_EQ(dl.bulkEvents.size(), 1);
    EXPECT_EQ(dl.bulkEvents.first().id, burst.id);
    ASSERT_EQ(dl.topNewFiles.size(), 1);   // neither the burst's file nor a lock file
    EXPECT_EQ(dl.topNewFiles.first().path, later.path);
    // Buckets run from the oldest day to today, so age 1 is index 5 and the burst at age 2 is
    // index 4.
    EXPECT_EQ(dl.dailyBytes, (QList<qint64>{0, 0, 0, 0, 0, 200'000'000, 0}));   // the burst day is empty
}

TEST(GrowingFastestBuilder, NewFilesFromSlotsAndDays)
{
    Tree tree;
    tree.grow("/home/a", GB);
    // Ten days ago through the slot tallies; forty days ago through the day tallies.
    const qint64 slot = qint64(DayIndex::referenceSeconds(DayIndex::date(today - 10)) / 600);
    tree.at("/home/a").arrivalsBySlot[slot] = 4;
    tree.at("/home/a").arrivedTouchByDay[today - 40] = 3;
    // If this tally were added to the slots, the month would show 104 new files instead of 4 and
    // the quarter 107 instead of 7.
    tree.at("/home/a").arrivedTouchByDay[today - 10] = 100;   // counted from the slots instead
    const auto figures = tree.build();
    // grow() gives the folder an entry for the week, but a touched file does not count as an
    // arrival.
    EXPECT_EQ(figures[DashRange::week].entries.first().newFiles, 0);
    EXPECT_EQ(figures[DashRange::month].entries.first().newFiles, 4);
    EXPECT_EQ(figures[DashRange::quarter].entries.first().newFiles, 7);
}

TEST(GrowingFastestBuilder, SeriesBuckets)
{
    Tree tree;
    tree.grow("/home/a", 10, 0);
    tree.grow("/home/a", 20, 12);
    tree.grow("/home/a", 30, 13);
    tree.grow("/home/a/b", 40, 363);
    tree.grow("/home/a", 50, 364);   // falls in no bucket of the year
    const DirectoryTable table(tree.map);
    const int a = table.indexOf("/home/a");
    // 90 days become 30 buckets of three days, and 365 days become 28 buckets of 13. A length of 1
    // gives an empty series.
    const struct {
        qint64 days;
        qsizetype buckets;
    } sizes[] = {{7, 7}, {30, 30}, {90, 30}, {365, 28}, {1, 0}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.days);
        EXPECT_EQ(GrowingFastestBuilder::series(a, table, today, s.days, {}, {}).size(), s.buckets);
    }
    // 28 buckets of 13 days cover ages 0 to 363, and the index is 27 minus age / 13: age 12 gives
    // 27, age 13 gives 26 and age 363 gives 0. The 40 bytes were added to /home/a/b, so the series
    // covers the subtree.
    const auto year = GrowingFastestBuilder::series(a, table, today, 365, {}, {});
    EXPECT_EQ(year.last(), 30);    // ages 0 and 12
    EXPECT_EQ(year[26], 30);       // age 13
    EXPECT_EQ(year.first(), 40);   // age 363
}
