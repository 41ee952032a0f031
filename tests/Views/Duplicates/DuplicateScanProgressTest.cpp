// The scan progress ring's share of a stage: nothing to handle reads empty, a count past the total
// (files found while the stage ran) keeps the ring full, never over.
#include "Views/Duplicates/DuplicateScanProgressModel.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(DuplicateScanProgress, TheRingsShareStaysWithinEmptyAndFull)
{
    struct Case {
        qint64 done, total;
        double fraction;
    };
    const Case cases[] = {
        {0, 0, 0},        // just reset
        {5, 0, 0},        // no total yet
        {0, 1284, 0},
        {642, 1284, 0.5},
        {1284, 1284, 1},
        {1300, 1284, 1},  // done past the total caps at full
        {-3, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done);
        SCOPED_TRACE(c.total);
        EXPECT_DOUBLE_EQ(DuplicateScanProgressModel::fraction(c.done, c.total), c.fraction);
    }
}
