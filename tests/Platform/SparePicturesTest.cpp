// The pictures kept for reuse: one still held elsewhere is never handed out to be written over, one
// let go is (the same pixels, no fresh memory), and only the latest few are kept.
#include "Platform/SparePictures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm;

TEST(SparePictures, HandsOutOnlyAPictureNobodyElseHolds)
{
    SparePictures spares(4);
    EXPECT_EQ(spares.free(QSize(8, 8)), nullptr);
    QImage shown = spares.keep(QImage(8, 8, QImage::Format_Grayscale8));
    const uchar* bits = shown.constBits();
    // Shown still: neither lent nor taken out, of its size or any.
    EXPECT_EQ(spares.free(QSize(8, 8)), nullptr);
    EXPECT_EQ(spares.free(), nullptr);
    EXPECT_TRUE(spares.take().isNull());

    shown = QImage();
    EXPECT_EQ(spares.free(QSize(4, 4)), nullptr) << "another size";
    QImage* lent = spares.free(QSize(8, 8));
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent->constBits(), bits);
    // Taken out, it is no longer there to lend until it is kept again.
    QImage taken = spares.take();
    EXPECT_EQ(taken.constBits(), bits);
    EXPECT_EQ(spares.free(), nullptr);
    spares.keep(std::move(taken));
    ASSERT_NE(spares.free(), nullptr);
    EXPECT_EQ(spares.free()->constBits(), bits);
}

TEST(SparePictures, KeepsTheLatestFewOldestFirst)
{
    SparePictures spares(2);
    std::vector<const uchar*> bits;
    for (int i = 0; i < 3; ++i)
        bits.push_back(spares.keep(QImage(4, 4, QImage::Format_Grayscale8)).constBits());
    const QImage first = spares.take();
    const QImage second = spares.take();
    EXPECT_TRUE(spares.take().isNull()) << "the oldest was let go";
    EXPECT_EQ(first.constBits(), bits[1]);
    EXPECT_EQ(second.constBits(), bits[2]);
}
