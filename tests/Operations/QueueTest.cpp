/*
 * Submits a move through the queue onto a name already in use, then checks both the files on disk
 * and the job's own record.
 */
#include "QueueFixture.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::QueueFixture;

TEST(QueueJobs, MoveIntoAFolderHoldingTheNameLandsUnderName2AndKeepsBoth)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("src/Report.pdf"), "moved bytes"));
    ASSERT_TRUE(qmtest::writeFile(f.path("dst/Report.pdf"), "original bytes"));
    const auto id = f.queue->submit(FileOperationKind::move, {f.path("src/Report.pdf")}, f.path("dst"));
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(f.job(id)->state, OperationState::finished);
    EXPECT_EQ(QueueFixture::read(f.path("dst/Report.pdf")), "original bytes");
    EXPECT_EQ(QueueFixture::read(f.path("dst/Report 2.pdf")), "moved bytes");
    EXPECT_FALSE(QueueFixture::exists(f.path("src/Report.pdf")));
    // The record pairs the source with the name really taken, so the change to Report 2.pdf can be
    // followed from it.
    EXPECT_EQ(f.job(id)->landed, (QList<LandedPair>{{f.path("src/Report.pdf"), f.path("dst/Report 2.pdf")}}));
}
