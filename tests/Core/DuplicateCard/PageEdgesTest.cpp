// The page-edge line art: what a document must be to give art at all, the caps on the file, the
// mapping into the picture rectangle and the cutting into chunks of at most five segments.
#include "Core/DuplicateCard/PageEdges.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace qm;

namespace {

// Three outcomes are kept apart: no art (-1), art without lines (0) and art with lines. A wrong
// shape anywhere rejects the whole document, while a point with too few numbers is only skipped
// and its line still counts.
TEST(PageEdgesTest, OnlyArraysOfPointsGiveArt)
{
    struct Case {
        const char* what;
        QByteArray json;
        int lines; // -1: no art
    };
    // The brackets balance, so the refusal cannot come from a document that is cut short.
    const QByteArray deep = QByteArray(3000, '[') + QByteArray(3000, ']');
    const Case cases[] = {
        {"two lines", "[[[0,0],[1,1,0.5]],[[0.2,0.3,1,9]]]", 2},
        {"empty", "[]", 0},
        {"short point skipped, line kept", "[[[0.5]]]", 1},
        {"strings inside", "[[[0,0],[\"1\",1]]]", -1},
        {"a bare point", "[[0,0]]", -1},
        {"not an array", "{\"a\":1}", -1},
        {"deep nesting", deep, -1},
        {"one level too deep", "[[[[0,0]]]]", -1},
        {"broken", "[[[0,0]", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = PageEdges::parse(c.json);
        if (c.lines < 0) {
            EXPECT_FALSE(lines);
        } else {
            // Must stop the test here, as the next line dereferences the optional.
            ASSERT_TRUE(lines);
            EXPECT_EQ(lines->size(), c.lines);
        }
    }
    // A third number is the point's warmth, 0 when absent. Numbers after it are ignored, such as
    // the 9 here.
    const auto two = PageEdges::parse("[[[0,0],[1,1,0.5]],[[0.2,0.3,1,9]]]");
    EXPECT_EQ((*two)[1][0], (PageEdges::Point{0.2, 0.3, 1}));
    EXPECT_EQ((*two)[0][0].warm, 0);
}

TEST(PageEdgesTest, CapsOnSizeAndPoints)
{
    QByteArray many = "[[";
    // The <= writes maxPoints + 1 points, one over the cap, all in a single line of art.
    for (qsizetype i = 0; i <= PageEdges::maxPoints; ++i)
        many += i ? ",[0,0]" : "[0,0]";
    many += "]]";
    EXPECT_FALSE(PageEdges::parse(many));

    // A 10 MB file in the folder is never read.
    QTemporaryDir dir;
    QFile big(dir.filePath("duplicates-edges.json"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Blanks between brackets are a valid empty array, which would parse to art with no lines, so
    // only the size can make the load fail.
    big.write("[" + QByteArray(10 * 1024 * 1024, ' ') + "]");
    big.close();
    EXPECT_FALSE(PageEdges::load(QString(), dir.path()));
    // A small one is, but not through a link, nor from a relative folder.
    QTemporaryDir other;
    QFile small(other.filePath("real.json"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("[[[0,0],[1,1]]]");
    small.close();
    ASSERT_TRUE(small.rename(other.filePath("duplicates-edges.json")));
    EXPECT_TRUE(PageEdges::load(QString(), other.path()));
    QTemporaryDir linked;
    // The link leads to the very file that has just loaded, so the refusal comes from the link
    // itself. Its creation is asserted because a missing file would make the next check pass for
    // the wrong reason.
    ASSERT_EQ(::symlink(QFile::encodeName(other.filePath("duplicates-edges.json")).constData(),
                        QFile::encodeName(linked.filePath("duplicates-edges.json")).constData()), 0);
    EXPECT_FALSE(PageEdges::load(QString(), linked.path()));
    // This is the folder that loaded by its absolute path; only the form of the path differs.
    EXPECT_FALSE(PageEdges::load(QString(), QDir(QDir::currentPath()).relativeFilePath(other.path())));
}

TEST(PageEdgesTest, PointsMapIntoThePictureAndCutIntoChunks)
{
    const QRectF rect(100, 40, 200, 160);
    // x is 100 + 0.5 * 200 = 200 and y is 40 + 0.25 * 160 = 80. The end points have warmth 0 and 1
    // and the chunk gets 1, not their average.
    const auto one = PageEdges::chunks({{{0.5, 0.25, 0}, {0, 0, 1}}}, rect);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].points[0], QPointF(200, 80));
    EXPECT_EQ(one[0].warmth, 1);

    struct Case {
        int points;
        QList<int> segments;
    };
    // n points make n - 1 segments, so 12 points give 11, cut as 5, 5 and 1. Fewer than two points
    // give no chunk at all.
    const Case cases[] = {{0, {}}, {1, {}}, {2, {1}}, {6, {5}}, {7, {5, 1}}, {12, {5, 5, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        QList<PageEdges::Point> line;
        for (int i = 0; i < c.points; ++i)
            line.append({double(i) / 20, 0, i == 6 ? 1.0 : 0.0});
        QList<int> segments;
        for (const auto& chunk : PageEdges::chunks({line}, rect))
            segments.append(int(chunk.points.size()) - 1);
        EXPECT_EQ(segments, c.segments);
    }
    // The second chunk of seven points is the segment from point 5 to point 6.
    QList<PageEdges::Point> seven;
    for (int i = 0; i < 7; ++i)
        seven.append({double(i) / 10, 0, i == 6 ? 0.8 : 0.0});
    const auto cut = PageEdges::chunks({seven}, QRectF(0, 0, 10, 10));
    // Point 5 ends the first chunk and also begins the second, which leaves no gap between them: x
    // is 5 / 10 * 10 = 5.
    EXPECT_EQ(cut[1].points.first(), QPointF(5, 0));
    EXPECT_DOUBLE_EQ(cut[1].warmth, 0.8);

    // The width grows more slowly than its argument: 704 is 1.76 times 400, but 1.7 is only about
    // 1.55 times 1.1.
    EXPECT_NEAR(PageEdges::lineWidth(704), 1.7, 1e-9);
    EXPECT_NEAR(PageEdges::lineWidth(400), 1.1, 1e-9);
}

} // namespace
