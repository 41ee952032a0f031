// The squarified treemap: the worked layouts to three decimals, the degenerate inputs, and the
// memo's bound (33 layouts; the 34th empties it).
#include "Core/FileLists/Treemap.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

namespace {

// Three decimals are enough to write the expected layouts by hand: a width of 12/7 appears as
// 1.714.
QList<QRectF> treemapTestRounded(const QList<QRectF>& rects)
{
    QList<QRectF> out;
    const auto r3 = [](double v) { return std::round(v * 1000) / 1000; };
    for (const QRectF& r : rects)
        out.append(QRectF(r3(r.x()), r3(r.y()), r3(r.width()), r3(r.height())));
    return out;
}

} // namespace

TEST(Treemap, Solve)
{
    struct Case {
        const char* name;
        QList<double> weights;
        QRectF rect;
        QList<QRectF> expected;
    };
    const double nan = std::nan("");
    // In the worked example the weights add up to the area, 24. The first two fill a column 12 / 4
    // = 3 wide, then 4 and 3 fill a row 7 / 3 = 2.333 high, and 2, 2 and 1 share the remaining
    // strip. The result has one rectangle for each weight, and an empty one marks a weight that
    // cannot be drawn.
    const Case cases[] = {
        {"worked example", {6, 6, 4, 3, 2, 2, 1}, {0, 0, 6, 4},
         {{0, 0, 3, 2}, {0, 2, 3, 2}, {3, 0, 1.714, 2.333}, {4.714, 0, 1.286, 2.333}, {3, 2.333, 1.2, 1.667},
          {4.2, 2.333, 1.2, 1.667}, {5.4, 2.333, 0.6, 1.667}}},
        {"a strip of half a point or less", {3, 1}, {0, 0, 1, 1}, {{0, 0, 0.75, 1}, {}}},
        {"one weight fills it", {5}, {10, 20, 30, 40}, {{10, 20, 30, 40}}},
        {"square: first row is a column", {3, 1}, {0, 0, 2, 2}, {{0, 0, 1.5, 2}, {}}},
        {"a row that fits whole", {1, 1}, {0, 0, 2, 2}, {{0, 0, 2, 1}, {0, 1, 2, 1}}},
        {"zero sum", {0, 0}, {0, 0, 5, 5}, {{}, {}}},
        {"NaN sum", {1, nan}, {0, 0, 5, 5}, {{}, {}}},
        {"no height", {1, 2}, {0, 0, 5, 0}, {{}, {}}},
        {"no weights", {}, {0, 0, 5, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(treemapTestRounded(Treemap::solve(c.weights, c.rect)), c.expected);
    }
}

TEST(Treemap, MemoHoldsThirtyThreeLayouts)
{
    // The memo is shared by the whole process, so it is cleared first. Layouts left by another
    // test would shift every size below.
    Treemap::clearMemo();
    EXPECT_TRUE(Treemap::layout({}, {0, 0, 1, 1}).isEmpty());
    EXPECT_EQ(Treemap::memoSize(), 1) << "the empty result is stored too";
    const QList<QRectF> first = Treemap::layout({2, 1}, {0, 0, 3, 1});
    EXPECT_EQ(Treemap::layout({2, 1}, {0, 0, 3, 1}), first);
    EXPECT_EQ(Treemap::memoSize(), 2);
    for (int i = 0; i < 31; ++i)
        Treemap::layout({1, double(i + 2)}, {0, 0, 10, 10});
    // Two layouts are stored above and the loop adds 31 with different weights, which makes 33.
    EXPECT_EQ(Treemap::memoSize(), 33);
    Treemap::layout({7, 7}, {0, 0, 10, 10});
    EXPECT_EQ(Treemap::memoSize(), 1);
}
