// The reclaim lists: what each row's list holds, the cache by category, volume and build time
// (bounded by emptying it whole), and the hidden paths that leave every later list of the same
// snapshot.
#include "Core/FileLists/ReclaimLists.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The lists take the byte formatter as an argument, so the tests pass this plain one and can
// compare texts such as "1000 B" exactly, whatever the locale.
QString reclaimListsTestBytes(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" B");
}

ReclaimItem reclaimListsTestItem(const QString& path, qint64 bytes)
{
    ReclaimItem item;
    item.path = path;
    item.bytes = bytes;
    return item;
}

// The build time and the volume's id both go into the cache key, so a test gets a separate list by
// changing either. The name shows up in the list's note, as "on Home disk".
DashboardSnapshot reclaimListsTestSnapshot(Instant builtAt, const QString& volume = QStringLiteral("vol"))
{
    DashboardSnapshot snapshot;
    snapshot.builtAt = builtAt;
    snapshot.volume.id = volume;
    snapshot.volume.name = QStringLiteral("Home disk");
    return snapshot;
}

// Builds a row whose items run /home/u/item0, item1 and so on, with 1000, 999, 998 bytes, so they
// are already in the largest-first order. The count is set apart from the items, which lets a test
// describe a row that counts more files than it lists.
ReclaimRow reclaimListsTestRow(ReclaimCategory category, int items, qint64 count)
{
    ReclaimRow row = ReclaimRow::plain(category, ReclaimStatus::measured);
    for (int i = 0; i < items; ++i)
        row.items.append(reclaimListsTestItem(QStringLiteral("/home/u/item%1").arg(i), 1000 - i));
    row.stat = {count, 0};
    return row;
}

} // namespace

TEST(ReclaimLists, ItemsTitlesNotesAndTotals)
{
    ReclaimLists lists;
    const DashboardSnapshot snapshot = reclaimListsTestSnapshot(800000000.25);

    ReclaimRow downloads = reclaimListsTestRow(ReclaimCategory::oldDownloads, 2, 2);
    const FilteredFileList list = lists.list(downloads, snapshot, reclaimListsTestBytes);
    EXPECT_EQ(list.id, "reclaim.oldDownloads");
    EXPECT_EQ(list.title, "Old downloads");
    EXPECT_EQ(list.note, "In Downloads on Home disk and not touched for 30+ days \u2014 modified or added. The largest first.");
    // The trailing text is the formatter's answer for 1000 bytes. The last field, the detail,
    // stays unset because the item carries no evidence.
    EXPECT_EQ(list.items.first(), (FilteredFile{"/home/u/item0", 1000, false, "1000 B", std::nullopt}));
    // Both counted files are listed, so there is no larger total to report.
    EXPECT_FALSE(list.total);

    struct Case {
        const char* name;
        int items;
        qint64 count;
        std::optional<qint64> total;
    };
    // A total is given only when the row counts more than it lists: 500 items out of 812 give 812,
    // while 40 out of 40 give none.
    for (const Case& c : {Case{"fewer than the count", 500, 812, 812}, Case{"all of them", 40, 40, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReclaimLists::make(reclaimListsTestRow(ReclaimCategory::rebuildable, c.items, c.count), snapshot,
                                     reclaimListsTestBytes)
                      .total,
                  c.total);
    }

    // Details by evidence, and the empty items' day stamp (none when the day is unknown).
    ReclaimItem exact = reclaimListsTestItem("/d/Tool.dmg", 5);
    // The three items differ only in evidence or confidence, so each expected text can be traced
    // to one changed field.
    exact.evidence = ReclaimEvidence::installedApp("Tool");
    ReclaimItem guessed = exact;
    guessed.confidence = Confidence::guessed;
    ReclaimItem capture = exact;
    capture.evidence = ReclaimEvidence::ofCapture(ScreenCapture::Kind::recording);
    EXPECT_EQ(ReclaimLists::detail(exact), "Tool.app");
    // A guess keeps the text of its evidence and gets a suffix, so the reader can tell it from an
    // exact match.
    EXPECT_EQ(ReclaimLists::detail(guessed), "Tool.app \u00B7 guessed");
    EXPECT_EQ(ReclaimLists::detail(capture), "screen recording");
    // Without evidence the detail is unset rather than an empty string.
    EXPECT_EQ(ReclaimLists::detail(reclaimListsTestItem("/x", 1)), std::nullopt);

    ReclaimRow empties = ReclaimRow::plain(ReclaimCategory::emptyItems, ReclaimStatus::measured);
    ReclaimItem folder = reclaimListsTestItem("/home/u/empty", 0);
    folder.isFolder = true;
    empties.items = {folder};
    // The folder has no day set, so its trailing text must stay empty. The formatter's "0 B" must
    // not appear there, since for empty items this place holds the day.
    const FilteredFile shown = ReclaimLists::make(empties, snapshot, reclaimListsTestBytes).items.first();
    EXPECT_TRUE(shown.trailing.isEmpty());
    EXPECT_TRUE(shown.isFolder);
}

TEST(ReclaimLists, CacheKeysAndBound)
{
    ReclaimLists lists;
    const ReclaimRow row = reclaimListsTestRow(ReclaimCategory::installers, 3, 3);
    const DashboardSnapshot first = reclaimListsTestSnapshot(0.1);
    // The key joins category, volume id and build time with bars. A change in any one of the three
    // therefore leads to a list of its own.
    EXPECT_EQ(ReclaimLists::key(ReclaimCategory::installers, first), "installers|vol|0.1");

    int made = 0;
    // The formatter runs once for each item when a list is built, so with three items every build
    // adds 3 to the counter and a cached answer adds nothing.
    const auto counting = [&made](qint64 bytes) { ++made; return reclaimListsTestBytes(bytes); };
    lists.list(row, first, counting);
    lists.list(row, first, counting);
    EXPECT_EQ(made, 3) << "the second request is served from the cache";
    lists.list(row, reclaimListsTestSnapshot(0.2), counting);
    EXPECT_EQ(made, 6) << "a newer build of the same volume builds anew";
    lists.list(row, reclaimListsTestSnapshot(0.2, "other"), counting);
    // The keys so far are vol at 0.1, vol at 0.2 and other at 0.2. A newer build does not push out
    // the older list of the same volume.
    EXPECT_EQ(lists.cachedLists(), 3);

    // Seventeen keys fit; the eighteenth empties the cache first.
    for (int i = 3; i < 17; ++i)
        lists.list(row, reclaimListsTestSnapshot(1.0 + i), reclaimListsTestBytes);
    // The loop runs i from 3 to 16, which is 14 new build times (4 to 17), and with the 3 lists
    // already held that makes 17.
    EXPECT_EQ(lists.cachedLists(), 17);
    lists.list(row, reclaimListsTestSnapshot(99), reclaimListsTestBytes);
    // The new list is stored after the emptying, so 1 remains and not 0.
    EXPECT_EQ(lists.cachedLists(), 1);
}

TEST(ReclaimLists, HiddenPathsLeaveListsUntilANewBuild)
{
    ReclaimLists lists;
    const DashboardSnapshot snapshot = reclaimListsTestSnapshot(5);
    // The row lists five items but counts six, so its list has a total of 6 that hiding must bring
    // down along with the items.
    const ReclaimRow row = reclaimListsTestRow(ReclaimCategory::oldDownloads, 5, 6);
    // This first request builds the list before anything is hidden, so the cases below show that
    // hiding also reaches a list already requested for the same snapshot.
    ASSERT_EQ(lists.list(row, snapshot, reclaimListsTestBytes).items.size(), 5);

    struct Case {
        const char* name;
        QSet<QString> hidden;
        qsizetype items;
        std::optional<qint64> total;
    };
    // total 6 over 5 items: three removed give max(2, 3) = 3; all five removed give max(0, 1) = 1.
    const Case cases[] = {
        {"three moved", {"/home/u/item0", "/home/u/item1", "/home/u/item2"}, 2, 3},
        {"all moved", {"/home/u/item3", "/home/u/item4"}, 0, 1},
    };
    // The order of the cases matters, because hidden paths add up. The second case names only
    // item3 and item4, yet no item is left, as the first three are still hidden.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lists.hide(c.hidden);
        const FilteredFileList after = lists.list(row, snapshot, reclaimListsTestBytes);
        EXPECT_EQ(after.items.size(), c.items);
        EXPECT_EQ(after.total, c.total);
        EXPECT_GE(after.total.value_or(0), after.items.size());
    }
    // A total equal to the items left never drops below them.
    FilteredFileList exact{"reclaim.installers", {}, {}, {{"/home/u/item0", 1, false, {}, {}}, {"/keep", 1, false, {}, {}}}, 2};
    // Only /home/u/item0 is among the hidden paths, so /keep stays and the total becomes max(1, 2
    // − 1) = 1.
    EXPECT_EQ(lists.withoutHidden(exact).total, 1);

    // The hidden paths belong to the snapshot built at 5. One built at 6 is a fresh measurement,
    // so they are dropped and all five items are listed again.
    lists.forgetHiddenIfStale(reclaimListsTestSnapshot(6));
    EXPECT_TRUE(lists.hidden().isEmpty());
    EXPECT_EQ(lists.list(row, reclaimListsTestSnapshot(6), reclaimListsTestBytes).items.size(), 5);
}
