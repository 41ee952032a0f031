#include "Views/Sidebar/LibraryReorder.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using qm::LibraryReorder;

struct TargetCase {
    int count, from;
    double pointer;          // the gesture's raw translation
    int target;
    QList<double> offsets;   // every row's offset, in list order
};

TEST(LibraryReorderTest, TargetIndexAndOffsets)
{
    const QList<TargetCase> cases = {
        // second of five down 50: lands third, the third row slides up a slot
        {5, 1, 50, 2, {0, 50, -42, 0, 0}},
        {5, 1, 20, 1, {0, 20, 0, 0, 0}},
        {5, 1, 21, 2, {0, 21, -42, 0, 0}},
        {5, 1, 62.9, 2, {0, 62.9, -42, 0, 0}},
        {5, 1, 63, 3, {0, 63, -42, -42, 0}},
        // upward: the rows between target and start move down
        {5, 3, -21, 2, {0, 0, 42, -21, 0}},
        {5, 3, -100, 1, {0, 42, 42, -100, 0}},
        // clamps: the first up and the last down stay put; far past the end lands last
        {5, 0, -80, 0, {0, 0, 0, 0, 0}},
        {5, 4, 300, 4, {0, 0, 0, 0, 0}},
        {5, 1, 10000, 4, {0, 126, -42, -42, -42}},
        {5, 3, -10000, 0, {42, 42, 42, -126, 0}},
        {1, 0, 50, 0, {0}},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " from " << c.from << " by " << c.pointer);
        LibraryReorder r;
        r.setCount(c.count);
        const QString id = QStringLiteral("p%1").arg(c.from);
        r.move(id, c.from, 0);   // the gesture's first change starts the drag
        r.move(id, c.from, c.pointer);
        EXPECT_EQ(r.targetIndex(), c.target);
        QList<double> offsets;
        for (int i = 0; i < c.count; ++i)
            offsets.append(r.offsetFor(i, QStringLiteral("p%1").arg(i)));
        EXPECT_EQ(offsets, c.offsets);
    }
}

TEST(LibraryReorderTest, ReleaseWritesTheOrderOnceAndClears)
{
    LibraryReorder r;
    r.setCount(5);
    QSignalSpy requested(&r, &LibraryReorder::reorderRequested);
    r.move("p1", 1, 50);
    r.release();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0), (QVariantList{1, 2}));
    EXPECT_FALSE(r.active());
    EXPECT_EQ(r.offsetFor(2, "p2"), 0);
    r.release();   // no drag: nothing
    EXPECT_EQ(requested.count(), 1);
}

TEST(LibraryReorderTest, CancelledDragLeavesNoStateAndAnotherRowStartsFresh)
{
    LibraryReorder r;
    r.setCount(5);
    QSignalSpy requested(&r, &LibraryReorder::reorderRequested);
    r.move("p1", 1, 90);
    r.cancel();
    EXPECT_FALSE(r.active());
    EXPECT_EQ(r.targetIndex(), -1);
    r.release();
    EXPECT_EQ(requested.count(), 0);

    // A stale drag of p1 (its end never came) does not steer a new drag of p3.
    r.move("p1", 1, 90);
    r.move("p3", 3, -42);
    EXPECT_EQ(r.draggedId(), "p3");
    EXPECT_EQ(r.from(), 3);
    r.release();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0), (QVariantList{3, 2}));
}

TEST(LibraryReorderTest, LibraryChangingUnderADragForgetsIt)
{
    LibraryReorder r;
    r.setCount(5);
    r.move("p2", 2, 42);
    r.setCount(4);
    EXPECT_FALSE(r.active());
}

} // namespace
