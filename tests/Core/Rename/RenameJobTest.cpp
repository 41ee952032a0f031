/*
 * Numbers a thousand real files through the engine's preview, feeds the changing rows to the
 * operation queue as renames, then undoes the record the queue offers. The queue is waited on
 * twice, once for the job and once for the undo, because the folder may be compared only after the
 * work has ended.
 */
#include "Core/Rename/RenameEngine.h"
#include "Core/Operations/QueueFixture.h"

#include <gtest/gtest.h>

#include <QDir>

using qm::RenameEngine;
using qm::RenameStep;

// A thousand files numbered by the engine go to the queue as one job, and one undo of its record
// puts every name back.
TEST(RenameJob, AThousandFilesNumberedInOneJobComeBackWithOneUndo)
{
    qmtest::QueueFixture fixture;
    QStringList paths;
    for (int i = 0; i < 1000; ++i) {
        paths.append(fixture.path(QStringLiteral("photo %1.jpg").arg(i)));
        ASSERT_TRUE(qmtest::writeFile(paths.last(), "x"));
    }
    const QStringList before = qmtest::QueueFixture::names(fixture.root);
    RenameStep pattern = RenameStep::make(RenameStep::Kind::pattern);
    pattern.text = QStringLiteral("trip-{nnn}");
    const auto preview = qm::RenamePreview::from(RenameEngine::preview({pattern}, paths));
    ASSERT_EQ(preview.changing.size(), 1000);
    ASSERT_EQ(preview.conflictCount, 0);

    QList<qm::FileOperationQueue::RenameRequest> renames;
    for (const qm::RenameCandidate& c : preview.changing)
        renames.append({c.path, c.proposed});
    const auto job = fixture.queue->submitRename(renames);
    ASSERT_TRUE(fixture.finish(job, std::chrono::seconds(60)));
    // {nnn} sets a least width and does not cap it: the first file becomes trip-001, while the
    // thousandth needs four digits and becomes trip-1000.
    EXPECT_TRUE(QFileInfo::exists(fixture.path("trip-001.jpg")));
    EXPECT_TRUE(QFileInfo::exists(fixture.path("trip-1000.jpg")));
    EXPECT_FALSE(QFileInfo::exists(fixture.path("photo 0.jpg")));

    const auto record = fixture.queue->undoable();
    ASSERT_TRUE(record);
    fixture.queue->undo(record->id);
    ASSERT_TRUE(fixture.settle(std::chrono::seconds(60)));
    EXPECT_EQ(qmtest::QueueFixture::names(fixture.root), before);
}
