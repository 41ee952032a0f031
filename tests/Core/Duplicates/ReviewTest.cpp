// The review model: rows from the scanner's groups, expansion, withdrawals, search, filters and
// sorts, marking and keyboard focus.

#include "Core/Duplicates/DuplicateAdvisor.h"
#include "ReviewFixture.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qmtest;

namespace {

QList<DuplicateGroup> groupsOf(int count)
{
    QList<DuplicateGroup> out;
    for (int i = 0; i < count; ++i)
        out.append(makeGroup(QStringLiteral("g%1").arg(i), 10 + i, {QStringLiteral("/d/a%1").arg(i), QStringLiteral("/e/a%1").arg(i)}));
    return out;
}

QStringList ids(const QList<DuplicateRow>& rows)
{
    QStringList out;
    for (const DuplicateRow& r : rows)
        out.append(r.id);
    return out;
}

} // namespace

TEST(DuplicateReview, ExpandsAtMostTwelveRowsOncePerResult)
{
    for (const auto& [count, expanded] : {std::pair{12, true}, std::pair{13, false}}) {
        SCOPED_TRACE(count);
        ReviewFixture f;
        ASSERT_TRUE(f.scan(groupsOf(count)));
        EXPECT_EQ(f.review->rows().size(), count);
        EXPECT_EQ(f.review->expanded().size(), expanded ? count : 0);
        if (!expanded)
            continue;
        // Collapsed by the user: a rebuild of the same result leaves them collapsed.
        for (const DuplicateRow& r : f.review->rows())
            f.review->setExpanded(r.id, false);
        f.review->withdraw({QStringLiteral("/d/a0")});
        EXPECT_TRUE(f.review->expanded().isEmpty());
        EXPECT_EQ(f.review->rows().size(), count - 1);
    }
}

// A group left with one copy leaves the review with its marks and the focus on it; the totals drop.
TEST(DuplicateReview, GroupLeftWithOneCopyGoesWithItsMarksAndFocus)
{
    ReviewFixture f;
    ASSERT_TRUE(f.scan({makeGroup("big", 100, {"/d/x", "/e/x", "/f/x"}), makeGroup("small", 10, {"/d/y", "/e/y"})}));
    EXPECT_EQ(f.review->reclaimable(), 210);
    EXPECT_EQ(f.review->duplicateFiles(), 3);
    const DuplicateRow small = *f.review->row("small");
    f.review->toggle(small.keeper == "/d/y" ? "/e/y" : "/d/y", small);
    f.review->setFocus(DuplicateFocus::onCopy("/e/y", "small"));
    EXPECT_EQ(f.review->markedBytes(), 10);

    f.review->withdraw({"/d/y"});
    EXPECT_EQ(f.review->row("small"), nullptr);
    EXPECT_TRUE(f.review->marked().isEmpty());
    EXPECT_EQ(f.review->markedBytes(), 0);
    EXPECT_FALSE(f.review->focus().has_value());
    EXPECT_EQ(f.review->reclaimable(), 200);
    EXPECT_EQ(f.review->duplicateFiles(), 2);
    EXPECT_EQ(f.withdrawals, 1);

    // A copy focus on a copy that left, in a group that stays, falls back to the group.
    f.review->setFocus(DuplicateFocus::onCopy("/f/x", "big"));
    f.review->withdraw({"/f/x"});
    EXPECT_EQ(f.review->focus(), DuplicateFocus::onGroup("big"));
}

TEST(DuplicateReview, SortsAreStable)
{
    ReviewFixture f;
    // In the scanner's order: equal savings for a and b; c and d have three copies each.
    ASSERT_TRUE(f.scan({
        makeGroup("a", 10, {"/d/file 10", "/e/file 10"}, "document", 30),
        makeGroup("b", 10, {"/d/file 2", "/e/file 2"}, "document", 20),
        makeGroup("c", 4, {"/d/Beta", "/e/Beta", "/f/Beta"}, "document", 10),
        makeGroup("d", 6, {"/d/alpha", "/e/alpha", "/f/alpha"}, "document", 40),
    }));
    const std::pair<DuplicateSort, QStringList> cases[] = {
        {DuplicateSort::savings, {"d", "a", "b", "c"}},
        {DuplicateSort::size, {"a", "b", "d", "c"}},
        {DuplicateSort::copies, {"d", "c", "a", "b"}},
        {DuplicateSort::name, {"d", "c", "b", "a"}},
        {DuplicateSort::modified, {"d", "a", "b", "c"}},
    };
    for (const auto& [sort, order] : cases) {
        SCOPED_TRACE(duplicateSortRawValue(sort).toStdString());
        f.review->setSort(sort);
        EXPECT_EQ(ids(f.review->visible()), order);
    }
}

TEST(DuplicateReview, SearchAndKindFilter)
{
    ReviewFixture f;
    ASSERT_TRUE(f.scan({
        makeGroup("song", 30, {"/m/Holiday/track.mp3", "/n/track.mp3"}, "audio"),
        makeGroup("doc", 20, {"/d/report.pdf", "/e/report.pdf"}, "document"),
        makeGroup("doc2", 10, {"/d/holiday-plan.pdf", "/e/plan.pdf"}, "document"),
    }));
    struct Case {
        const char* name;
        QString search;
        std::optional<FileKind> kind;
        QStringList visible;
    };
    const Case cases[] = {
        {"only spaces", "   ", std::nullopt, {"song", "doc", "doc2"}},
        {"capitals find a folder", "  HOLIDAY ", std::nullopt, {"song", "doc2"}},
        {"kind and search", "holiday", FileKind::document, {"doc2"}},
        {"kind alone", "", FileKind::document, {"doc", "doc2"}},
        {"extension", ".mp3", std::nullopt, {"song"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.review->setSearch(c.search);
        f.review->setKindFilter(c.kind);
        f.review->refilter();
        EXPECT_EQ(ids(f.review->visible()), c.visible);
        EXPECT_EQ(f.review->kindCounts().value(FileKind::document), 2);
    }
    // Mark all acts on what is visible only.
    f.review->setSearch("");
    f.review->setKindFilter(FileKind::document);
    f.review->refilter();
    f.review->markAllDuplicates();
    EXPECT_EQ(f.review->marked().size(), 2);
    for (const QString& path : f.review->marked())
        EXPECT_TRUE(path.startsWith("/d/") || path.startsWith("/e/"));
    // A kind whose last row goes is no longer filtered on.
    f.review->setKindFilter(FileKind::audio);
    f.review->refilter();
    f.review->withdraw({"/n/track.mp3"});
    EXPECT_FALSE(f.review->kindFilter().has_value());
}

TEST(DuplicateReview, TheLastUnmarkedCopyCannotBeMarked)
{
    ReviewFixture f;
    ASSERT_TRUE(f.scan({makeGroup("g", 5, {"/u/a.txt", "/u/a copy.txt"})}));
    const DuplicateRow row = *f.review->row("g");
    ASSERT_EQ(row.keeper, "/u/a.txt");
    EXPECT_TRUE(f.review->canMark("/u/a copy.txt", row));
    EXPECT_TRUE(f.review->toggle("/u/a copy.txt", row));
    EXPECT_FALSE(f.review->canMark("/u/a.txt", row));
    EXPECT_FALSE(f.review->toggle("/u/a.txt", row));
    EXPECT_EQ(f.review->marked(), QSet<QString>{"/u/a copy.txt"});
    EXPECT_TRUE(f.review->isFullyMarked(row));
    EXPECT_TRUE(f.review->toggle("/u/a copy.txt", row));
    EXPECT_TRUE(f.review->marked().isEmpty());

    // A row whose keeper alone is marked is not fully marked: toggling the group marks the rest too.
    f.review->toggle("/u/a.txt", row);
    f.review->setFocus(DuplicateFocus::onGroup("g"));
    f.review->toggleFocused();
    EXPECT_EQ(f.review->marked().size(), 2);
}

TEST(DuplicateReview, FocusMovesThroughGroupsAndOpenCopies)
{
    ReviewFixture f;
    ASSERT_TRUE(f.scan(groupsOf(13)));   // collapsed
    f.review->setExpanded("g12", true);
    const QList<DuplicateFocus> stops = f.review->navigable();
    ASSERT_EQ(stops.size(), 15);
    EXPECT_EQ(stops[0], DuplicateFocus::onGroup("g12"));   // the largest saving first
    EXPECT_EQ(stops[1], DuplicateFocus::onCopy(f.review->row("g12")->copies[0].entry.path, "g12"));

    struct Step {
        std::optional<DuplicateFocus> from;
        int step;
        DuplicateFocus to;
    };
    const Step steps[] = {
        {std::nullopt, 1, stops.first()},
        {std::nullopt, -1, stops.last()},
        {std::nullopt, 0, stops.last()},
        {stops.last(), 5, stops.last()},
        {stops.first(), -3, stops.first()},
        {stops[1], 1, stops[2]},
    };
    for (const Step& s : steps) {
        f.review->setFocus(s.from);
        f.review->moveFocus(s.step);
        EXPECT_EQ(f.review->focus(), s.to);
    }
    // Closing on a copy goes to its group and keeps it open; a second close collapses it.
    f.review->setFocus(stops[2]);
    f.review->expandFocus(false);
    EXPECT_EQ(f.review->focus(), DuplicateFocus::onGroup("g12"));
    EXPECT_TRUE(f.review->expanded().contains("g12"));
    f.review->expandFocus(false);
    EXPECT_FALSE(f.review->expanded().contains("g12"));
    // A focus on a copy of a collapsed group counts as none for moving, but still names its row.
    f.review->setFocus(stops[1]);
    EXPECT_NE(f.review->focusedRow(), nullptr);
    f.review->moveFocus(1);
    EXPECT_EQ(f.review->focus(), f.review->navigable().first());
}
