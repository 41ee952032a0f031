// Walking the prepared treemap: levels a descent passes through, a broken parent chain, merged
// blocks, a level of more than 60 children, and the side list's rows.
#include "Core/FileLists/TreemapNavigation.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The name is worked out from the path, so the two cannot disagree in a test. The children are
// taken by value and moved in, which lets callers nest finished nodes.
FolderNode treemapNavigationTestNode(const QString& path, qint64 bytes, QList<FolderNode> children = {})
{
    FolderNode node;
    node.path = path;
    node.name = FolderNode::nameOf(path);
    node.bytes = bytes;
    node.children = std::move(children);
    return node;
}

// /h holds a and b; /h/a holds only a/x (a pass-through level landing on a/x), which holds y.
TreemapData treemapNavigationTestData()
{
    // The tree is built from the leaf upwards, because each parent takes its children by value. A
    // change to y after x is made would not reach the tree.
    TreemapData data;
    const FolderNode y = treemapNavigationTestNode("/h/a/x/y", 10);
    const FolderNode x = treemapNavigationTestNode("/h/a/x", 10, {y});
    const FolderNode a = treemapNavigationTestNode("/h/a", 10, {x});
    FolderNode merged = treemapNavigationTestNode("/h/(other)", 3);
    merged.isMerged = true;
    data.entry = treemapNavigationTestNode("/h", 20, {a, treemapNavigationTestNode("/h/b", 7), merged});
    data.tree = std::make_shared<const FolderNode>(data.entry);
    // The nodes are looked up in the shared tree, not taken from the locals above, which end with
    // this function. The root is added separately below. /h/b is left without links, so the tests
    // also cover a folder that has none.
    for (const char* path : {"/h/a", "/h/a/x", "/h/a/x/y"})
        data.links.add(*data.tree->descendant(path));
    data.links.add(*data.tree);
    data.links.setParent(u"/h/a", u"/h");
    data.links.setParent(u"/h/a/x", u"/h/a");
    data.links.setParent(u"/h/a/x/y", u"/h/a/x");
    // Entering /h/a shows /h/a/x at once, since x is the only thing in a. The parent links still
    // name /h/a, and going back has to step over it.
    data.links.setLanding(u"/h/a", u"/h/a/x");
    return data;
}

} // namespace

TEST(TreemapNavigation, DescendingAndGoingBack)
{
    const TreemapData data = treemapNavigationTestData();
    // With no focus the walk starts at the entry, and a focus that cannot be found falls back to
    // it as well, so there is a level to show in both cases.
    const FolderNode& entry = TreemapNavigation::current(data, std::nullopt);
    EXPECT_EQ(entry.path, "/h");
    EXPECT_FALSE(TreemapNavigation::canGoUp(data, entry));
    EXPECT_EQ(TreemapNavigation::current(data, QStringLiteral("/unknown")).path, "/h") << "unknown focus";

    struct Case {
        const char* name;
        FolderNode node;
        TreemapNavigation::Descent descent;
    };
    // The entry's children are in the order a, b, merged, so index 2 is the block that stands for
    // several items and has no folder of its own to enter.
    FolderNode merged = data.entry.children[2];
    const Case cases[] = {
        {"landing passes through", data.entry.children[0], {QStringLiteral("/h/a/x"), false}},
        {"plain folder", data.entry.children[1], {QStringLiteral("/h/b"), false}},
        {"merged block opens the list", merged, {std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TreemapNavigation::descend(data, c.node), c.descent);
    }

    // From a/x/y, Back goes to a/x; from a/x it skips the pass-through /h/a and lands on /h.
    EXPECT_EQ(TreemapNavigation::upTarget(data, *data.links.nodeAt(u"/h/a/x/y")), "/h/a/x");
    // The parent of /h/a/x is /h/a, but /h/a lands on /h/a/x again. Returning it would leave the
    // user where they are, so the search goes on to /h.
    EXPECT_EQ(TreemapNavigation::upTarget(data, *data.links.nodeAt(u"/h/a/x")), "/h");
    TreemapData broken = data;
    broken.links.unlinkParent(u"/h/a");
    // The pass-through /h/a has to be skipped, and without its parent link there is nowhere
    // further to go, so no target is offered.
    EXPECT_FALSE(TreemapNavigation::canGoUp(broken, *broken.links.nodeAt(u"/h/a/x"))) << "a broken chain hides Back";
    TreemapData looped = data;
    // Now /h lands on /h/a/x too and has /h/a as its parent. The search from x meets a, then h,
    // then a again, each landing back on x, so it must notice the repeat and return nothing.
    looped.links.setLanding(u"/h", u"/h/a/x");
    looped.links.setParent(u"/h", u"/h/a");
    EXPECT_FALSE(TreemapNavigation::upTarget(looped, *looped.links.nodeAt(u"/h/a/x"))) << "a loop ends";
}

TEST(TreemapNavigation, LevelsAndSideRows)
{
    QList<FolderNode> children;
    qint64 total = 0;
    for (int i = 0; i < 65; ++i) {
        // Child 3 gets zero bytes to show that an empty child is not drawn. The others fall from
        // 1000 to 936, so the order by size is known.
        const qint64 bytes = i == 3 ? 0 : 1000 - i;
        children.append(treemapNavigationTestNode(QStringLiteral("/v/%1").arg(i), bytes));
        total += bytes;
    }
    // The folder is 50 bytes larger than its children together, and those bytes must turn up in
    // the rest.
    const FolderNode many = treemapNavigationTestNode("/v", total + 50, children);
    const TreemapNavigation::Level level = TreemapNavigation::level(many, QSizeF(600, 400));
    EXPECT_EQ(level.shown.size(), 59) << "the first 60, less the empty one";
    EXPECT_EQ(level.rects.size(), 59);
    // The rest is the 50 unlisted bytes plus children 60 to 64: 50 + 940 + 939 + 938 + 937 + 936 =
    // 4740. The empty child uses up one of the 60 places, so child 60 does not move up.
    EXPECT_EQ(level.rest, 50 + (1000 - 60) + (1000 - 61) + (1000 - 62) + (1000 - 63) + (1000 - 64));
    for (const QRectF& r : level.rects)
        EXPECT_TRUE(QRectF(0, 0, 600, 400).contains(r.center()));

    EXPECT_EQ(TreemapNavigation::folders(treemapNavigationTestData().entry).first().path, "/h/a");

    struct Case {
        double height;
        int rows;
    };
    // Even a height of 0 gives one row, so the side list is never asked to show none.
    for (const Case& c : {Case{100, 2}, Case{40, 1}, Case{0, 1}, Case{400, 9}}) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(TreemapNavigation::sideRows(c.height), c.rows);
    }
}

TEST(TreemapNavigation, MiniFolderBarSegments)
{
    const QList<TreemapNavigation::MiniSegment> six =
        TreemapNavigation::miniSegments({500, 200, 100, 100, 60, 40}, 1010);
    ASSERT_EQ(six.size(), 6);
    // Each segment is 0.14 fainter than the one before it, from 1 down to 0.30 for the sixth.
    const double opacities[] = {1, 0.86, 0.72, 0.58, 0.44, 0.30};
    const double widths[] = {500, 200, 100, 100, 60, 40};   // (1010 − 5 × 2) × share
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(six[i].opacity, opacities[i], 1e-9);
        EXPECT_NEAR(six[i].width, widths[i], 1e-9);
    }
    const auto tiny = TreemapNavigation::miniSegments({1'000'000, 1}, 100);
    // The second share of the 98 points left after the gap is about 0.0001, far too thin to see,
    // so the minimum width takes over.
    EXPECT_EQ(tiny[1].width, 3) << "never narrower than 3";
    EXPECT_TRUE(TreemapNavigation::miniSegments({}, 100).isEmpty());
    // Counting the total as 1 avoids a division by zero. Each share is then 0 and is raised to the
    // minimum width.
    EXPECT_EQ(TreemapNavigation::miniSegments({0, 0}, 100)[0].width, 3) << "a zero total counts as 1";
}
