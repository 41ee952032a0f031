// Walking the prepared treemap: levels a descent passes through, a broken parent chain, merged
// blocks, a level of more than 60 children, and the side list's rows.
#include "Core/FileLists/TreemapNavigation.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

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
    TreemapData data;
    const FolderNode y = treemapNavigationTestNode("/h/a/x/y", 10);
    const FolderNode x = treemapNavigationTestNode("/h/a/x", 10, {y});
    const FolderNode a = treemapNavigationTestNode("/h/a", 10, {x});
    FolderNode merged = treemapNavigationTestNode("/h/(other)", 3);
    merged.isMerged = true;
    data.entry = treemapNavigationTestNode("/h", 20, {a, treemapNavigationTestNode("/h/b", 7), merged});
    data.tree = std::make_shared<const FolderNode>(data.entry);
    for (const char* path : {"/h/a", "/h/a/x", "/h/a/x/y"})
        data.byPath.insert(path, data.tree->descendant(path));
    data.byPath.insert("/h", data.tree.get());
    data.parent = {{"/h/a", "/h"}, {"/h/a/x", "/h/a"}, {"/h/a/x/y", "/h/a/x"}};
    data.landing = {{"/h/a", "/h/a/x"}};
    return data;
}

} // namespace

TEST(TreemapNavigation, DescendingAndGoingBack)
{
    const TreemapData data = treemapNavigationTestData();
    const FolderNode& entry = TreemapNavigation::current(data, std::nullopt);
    EXPECT_EQ(entry.path, "/h");
    EXPECT_FALSE(TreemapNavigation::canGoUp(data, entry));
    EXPECT_EQ(TreemapNavigation::current(data, QStringLiteral("/unknown")).path, "/h") << "unknown focus";

    struct Case {
        const char* name;
        FolderNode node;
        TreemapNavigation::Descent descent;
    };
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
    EXPECT_EQ(TreemapNavigation::upTarget(data, *data.byPath["/h/a/x/y"]), "/h/a/x");
    EXPECT_EQ(TreemapNavigation::upTarget(data, *data.byPath["/h/a/x"]), "/h");
    TreemapData broken = data;
    broken.parent.remove("/h/a");
    EXPECT_FALSE(TreemapNavigation::canGoUp(broken, *broken.byPath["/h/a/x"])) << "a broken chain hides Back";
    TreemapData looped = data;
    looped.landing.insert("/h", "/h/a/x");
    looped.parent.insert("/h", "/h/a");
    EXPECT_FALSE(TreemapNavigation::upTarget(looped, *looped.byPath["/h/a/x"])) << "a loop ends";
}

TEST(TreemapNavigation, LevelsAndSideRows)
{
    QList<FolderNode> children;
    qint64 total = 0;
    for (int i = 0; i < 65; ++i) {
        const qint64 bytes = i == 3 ? 0 : 1000 - i;
        children.append(treemapNavigationTestNode(QStringLiteral("/v/%1").arg(i), bytes));
        total += bytes;
    }
    const FolderNode many = treemapNavigationTestNode("/v", total + 50, children);
    const TreemapNavigation::Level level = TreemapNavigation::level(many, QSizeF(600, 400));
    EXPECT_EQ(level.shown.size(), 59) << "the first 60, less the empty one";
    EXPECT_EQ(level.rects.size(), 59);
    EXPECT_EQ(level.rest, 50 + (1000 - 60) + (1000 - 61) + (1000 - 62) + (1000 - 63) + (1000 - 64));
    for (const QRectF& r : level.rects)
        EXPECT_TRUE(QRectF(0, 0, 600, 400).contains(r.center()));

    EXPECT_EQ(TreemapNavigation::folders(treemapNavigationTestData().entry).first().path, "/h/a");

    struct Case {
        double height;
        int rows;
    };
    for (const Case& c : {Case{100, 2}, Case{40, 1}, Case{0, 1}, Case{400, 9}}) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(TreemapNavigation::sideRows(c.height), c.rows);
    }
}
