/*
 * Checks the value types behind file operations with no disk and no queue: a job's progress
 * fraction and title, the text a notice shows, and the summary and landed state of a record.
 * Fields are set directly and a derived value is read back. Three of the tests keep one object and
 * change only some fields between checks, so an assertion depends on the statements before it.
 */
#include "Core/Operations/OperationModel.h"
#include "Core/Operations/OperationNotice.h"
#include "Core/Operations/OperationRecord.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

TEST(OperationModel, FractionCountsStepsUntilSizesAreKnownThenBytes)
{
    OperationJob job;
    // A size of 0 on every step stands for sizes not known yet, so progress is completed steps
    // over all steps: 0/1, then 1/1, and 2/3 below.
    job.steps = {OperationStep{"/a", "/d/a", 0}};
    EXPECT_EQ(job.fraction(), 0.0);
    job.completed = 1;
    EXPECT_EQ(job.fraction(), 1.0);

    job.steps = {OperationStep{"/a", {}, 0}, OperationStep{"/b", {}, 0}, OperationStep{"/c", {}, 0}};
    job.completed = 2;
    EXPECT_DOUBLE_EQ(job.fraction(), 2.0 / 3.0);

    // The sizes are uneven so that the two measures differ: one of two steps is done, which would
    // be 0.5, but 100 of 400 bytes is 0.25.
    job.steps = {OperationStep{"/a", {}, 100}, OperationStep{"/b", {}, 300}};
    job.completed = 1;
    job.bytesDone = 100;
    EXPECT_DOUBLE_EQ(job.fraction(), 0.25);
    // Bytes of the step under way are added to those of ended steps: (100 + 100) / 400 = 0.5.
    job.stepBytes = 100; // a long copy moves the bar before its step ends
    EXPECT_DOUBLE_EQ(job.fraction(), 0.5);

    // Two sizes of the largest 64-bit value cannot be summed in that type, and neither can
    // bytesDone plus stepBytes. Only the range is checked, since an overflow would show as a value
    // outside 0 to 1.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    job.steps = {OperationStep{"/a", {}, max}, OperationStep{"/b", {}, max}};
    job.bytesDone = max;
    job.stepBytes = 5;
    EXPECT_GE(job.fraction(), 0.0);
    EXPECT_LE(job.fraction(), 1.0);
}

TEST(OperationModel, TitleAndRawValues)
{
    OperationJob job;
    job.steps = {OperationStep{"/x/Report.pdf", {}, 0}};
    EXPECT_EQ(job.title(), QStringLiteral("Report.pdf"));
    job.steps.append(OperationStep{"/x/b", {}, 0});
    // A lone step gives the title its file name; with two, the title is the count.
    EXPECT_EQ(job.title(), QStringLiteral("2 items"));
    EXPECT_EQ(operationState(QStringLiteral("paused")), OperationState::paused);
    EXPECT_FALSE(isDone(OperationState::paused));
    EXPECT_FALSE(fileOperationKind(QStringLiteral("delete")).has_value());
    EXPECT_EQ(verb(FileOperationKind::trash), QStringLiteral("Moving to Trash"));
}

TEST(OperationNotices, BodyShowsFiveReasonsThenTheRestAndDetailsWhenExpanded)
{
    // canExpand is expected only where details are non-empty and still hidden, so it turns false
    // once they are shown. Seven reasons leave 7 - 5 = 2 for the closing line, while exactly five
    // leave no such line.
    const struct {
        const char* trace;
        int reasons;
        std::optional<QString> details;
        bool expanded;
        QString body;
        bool canExpand;
    } cases[] = {
        {"seven reasons", 7, std::nullopt, false, "r1\nr2\nr3\nr4\nr5\n\u2026and 2 more.", false},
        {"exactly five", 5, std::nullopt, false, "r1\nr2\nr3\nr4\nr5", false},
        {"details hidden", 1, QStringLiteral("more"), false, "r1", true},
        {"details shown", 1, QStringLiteral("more"), true, "r1\n\nmore", false},
        {"empty details", 1, QString(), false, "r1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        QStringList reasons;
        for (int i = 1; i <= c.reasons; ++i)
            reasons << QStringLiteral("r%1").arg(i);
        OperationNotice notice = OperationNotice::make(QStringLiteral("t"), reasons, c.details);
        notice.expanded = c.expanded;
        EXPECT_EQ(notice.body(), c.body);
        EXPECT_EQ(notice.canExpand(), c.canExpand);
    }
    EXPECT_EQ(OperationNotice::cannotPutInsideItself(QStringLiteral("Photos")),
              QStringLiteral("\u201cPhotos\u201d cannot be put inside itself."));
}

TEST(OperationRecords, SummaryAndLandedStateFollowLaterMoves)
{
    OperationRecord record;
    record.kind = FileOperationKind::copy;
    record.succeeded = 3;
    record.failed = 1;
    record.destination = QStringLiteral("/home/u/Projects");
    EXPECT_EQ(record.summary(), QStringLiteral("Copied 3 items to Projects \u00b7 1 failed"));
    record.kind = FileOperationKind::trash;
    record.succeeded = 2;
    record.destination.reset();
    EXPECT_EQ(record.summary(), QStringLiteral("Moved 2 items to the Trash \u00b7 1 failed"));
    record.succeeded = 1;
    record.failed = 0;
    EXPECT_EQ(record.summary(), QStringLiteral("Moved 1 item to the Trash")) << "one item reads as one";
    // Once cancelled is set, the wording of the kind gives way to what was kept. The destination
    // was reset above, so no folder is named.
    record.cancelled = true;
    record.succeeded = 0;
    EXPECT_EQ(record.summary(), QStringLiteral("Cancelled \u00b7 nothing kept")) << "not \"Moved 0 items\"";
    record.succeeded = 1;
    EXPECT_EQ(record.summary(), QStringLiteral("Cancelled \u00b7 1 item kept"));
    record.cancelled = false;
    record.succeeded = 2;
    record.failed = 1;

    // The file was renamed to /x/a/g and its folder then became /x/b, so the file must be looked
    // for at /x/b/g. Probing the stored target /x/a/g would report an item as gone that only moved
    // along.
    record.landed = {{"/x/a/f", "/x/a/g"}, {"/x/a", "/x/b"}};
    QStringList probed;
    const auto probe = [&](const QString& path) {
        probed << path;
        return ItemProbe::present;
    };
    EXPECT_EQ(record.landedState(probe), LandedState::intact);
    EXPECT_EQ(probed, (QStringList{"/x/b/g", "/x/b"}));
    EXPECT_EQ(record.landedState([](const QString& p) { return p == "/x/b" ? ItemProbe::unreadable : ItemProbe::present; }),
              LandedState::unreadable);
    // A missing item decides the result: /x/b cannot be read either, yet the answer is changed and
    // not unreadable.
    EXPECT_EQ(record.landedState([](const QString& p) { return p == "/x/b/g" ? ItemProbe::missing : ItemProbe::unreadable; }),
              LandedState::changed);
}
