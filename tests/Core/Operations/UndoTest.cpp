/*
 * Runs jobs through the operation queue on files under a fixture's root and checks what undo and
 * redo leave on disk, in the history and in the notice. The usual path is submit, finish for that
 * job, undo with its record's id, then settle, and only then a look at the files. Undo and redo
 * share one entry point: giving undo() the id of an undo's own record runs the work forward again.
 * History is read newest first, so a fresh undo or redo is first(). One test leaves the disk out
 * and checks the planned reverse steps as plain data.
 */
#include "QueueFixture.h"

#include "Core/Operations/StepActions.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::QueueFixture;

namespace {

// Goes up two levels from the trashed item and down into "info". For "/T/files/Report.pdf",
// item.path() is "/T/files", the path of that is "/T", and the result is
// "/T/info/Report.pdf.trashinfo". Only the text of the path is used, so it still works once the
// item has left the Trash.
QString trashInfoOf(const QString& trashed)
{
    const QFileInfo item(trashed);
    return QFileInfo(item.path()).path() + QStringLiteral("/info/") + item.fileName() + QStringLiteral(".trashinfo");
}

} // namespace

TEST(QueueUndo, TrashThenUndoThenRedo)
{
    QueueFixture f;
    // The log has to exist before the submit, or the trash job's broadcast could go by unrecorded.
    qmtest::BroadcastLog log;
    ASSERT_TRUE(qmtest::writeFile(f.path("docs/Report.pdf"), "report"));
    const auto id = f.queue->submit(FileOperationKind::trash, {f.path("docs/Report.pdf")});
    ASSERT_TRUE(f.finish(id));
    ASSERT_EQ(f.job(id)->landed.size(), 1);
    // The place in the Trash is taken from the landed pair and not built from the original name,
    // since an item can get another name there.
    const QString trashed = f.job(id)->landed.first().to;
    EXPECT_TRUE(StepActions::isInTrash(trashed));
    EXPECT_TRUE(trashed.startsWith(Trash::homeTrash()));
    EXPECT_TRUE(QueueFixture::exists(trashInfoOf(trashed)));
    EXPECT_TRUE(log.order.contains(QStringLiteral("trashMayHaveChanged")));
    ASSERT_TRUE(f.queue->undoable().has_value());
    EXPECT_EQ(undoMenuTitle(f.queue->undoable()->kind), QStringLiteral("Undo Move to Trash"));

    // Both lists are emptied together because one index is used for both below. An entry left from
    // the trash job would also be found first and pass for the undo's own broadcast.
    log.order.clear();
    log.infos.clear();
    f.queue->undo(f.queue->undoable()->id);
    EXPECT_FALSE(f.queue->undoable().has_value()) << "an undo in flight is not offered again";
    ASSERT_TRUE(f.settle());
    // Taking an item out of the Trash is Trash news too, naming the Trash's "files" folder.
    const int trashNews = int(log.order.indexOf(QStringLiteral("trashMayHaveChanged")));
    // indexOf gives -1 when nothing was broadcast, so the test must stop here before the value is
    // used as an index into infos.
    ASSERT_GE(trashNews, 0);
    EXPECT_TRUE(log.infos[trashNews].value(QStringLiteral("folders")).toStringList().contains(QFileInfo(trashed).path()));
    EXPECT_EQ(QueueFixture::read(f.path("docs/Report.pdf")), "report");
    EXPECT_FALSE(QueueFixture::exists(trashed));
    EXPECT_FALSE(QueueFixture::exists(trashInfoOf(trashed))) << "the info file goes with the restore";
    // The undo adds a record of its own in front of the trash job's, which moves to index 1 and is
    // marked undone. Its kind is move, because taking an item out of the Trash is a move back, and
    // reverses holds the id of the job it answers.
    const OperationRecord undoRecord = f.queue->history().first();
    EXPECT_EQ(undoRecord.kind, FileOperationKind::move);
    EXPECT_EQ(undoRecord.reverses, *id);
    EXPECT_TRUE(f.queue->history().at(1).undone);
    ASSERT_TRUE(f.queue->redoable().has_value());
    EXPECT_EQ(f.queue->redoable()->id, undoRecord.id);
    EXPECT_FALSE(f.queue->undoable().has_value());

    // The id passed is that of the undo's record, so reversing it amounts to a redo and the file
    // goes back to the Trash.
    f.queue->undo(f.queue->redoable()->id);
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(QueueFixture::exists(f.path("docs/Report.pdf")));
    // The redo must look like a first-hand trash job, with no reverses, so that it becomes the
    // next thing to undo and leaves nothing to redo. Its landed pair is read afresh, as the item
    // may have another name in the Trash this time.
    const OperationRecord redo = f.queue->history().first();
    EXPECT_EQ(redo.kind, FileOperationKind::trash) << "a redo is recorded as the forward job again";
    EXPECT_FALSE(redo.reverses.has_value());
    ASSERT_EQ(redo.landed.size(), 1);
    EXPECT_TRUE(StepActions::isInTrash(redo.landed.first().to));
    EXPECT_EQ(f.queue->undoable()->id, redo.id);
    EXPECT_FALSE(f.queue->redoable().has_value());
}

// An item in a Trash folder is never trashed again: it would take a second name there and leave
// its first record (where it came from) without its file. Taken out of the Trash by a move (a drag
// out of the Trash folder), it lands as any moved item does and its record goes.
TEST(QueueUndo, AnItemInTheTrashIsNotTrashedAgainAndMovesOutWithoutItsRecord)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("docs/name.txt"), "kept"));
    ASSERT_TRUE(qmtest::writeFile(f.path("docs/other.txt"), "other"));
    const auto first = Trash::moveToTrash(f.path("docs/name.txt"));
    const auto second = Trash::moveToTrash(f.path("docs/other.txt"));
    // Both items are put in the Trash directly and not through the queue, so the queue's history
    // starts empty and each result gives the trashed path and its record's path.
    ASSERT_TRUE(first && second);
    const QString files = QFileInfo(first->trashedPath).path();
    const QStringList before = QueueFixture::names(files);

    // Submitting is accepted and the job runs to its end; the refusal shows as one failure in the
    // job, with nothing landed.
    const auto id = f.queue->submit(FileOperationKind::trash, {first->trashedPath});
    ASSERT_TRUE(f.finish(id));
    ASSERT_EQ(f.job(id)->failures.size(), 1);
    EXPECT_TRUE(f.job(id)->failures.first().contains(StepActions::inTrashText())) << f.job(id)->failures.first().toStdString();
    EXPECT_TRUE(f.job(id)->landed.isEmpty());
    EXPECT_EQ(QueueFixture::names(files), before) << "no second name in the Trash";
    EXPECT_EQ(QueueFixture::read(first->trashedPath), "kept");
    // readInfo wants the Trash folder itself, one level above "files", and the item's name there.
    // The recorded path must still be the original one, or a later restore would lose its target.
    const auto record = Trash::readInfo(QFileInfo(files).path(), QFileInfo(first->trashedPath).fileName());
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->path, f.path("docs/name.txt"));

    QDir().mkpath(f.path("out"));
    const auto moved = f.queue->submit(FileOperationKind::move, {second->trashedPath}, f.path("out"));
    ASSERT_TRUE(f.finish(moved));
    EXPECT_TRUE(f.job(moved)->failures.isEmpty()) << f.job(moved)->failures.join('\n').toStdString();
    EXPECT_EQ(QueueFixture::read(f.path("out/other.txt")), "other");
    EXPECT_FALSE(QueueFixture::exists(second->trashedPath));
    EXPECT_FALSE(QueueFixture::exists(second->infoPath)) << "the record goes with its item";
    // The first item's record must survive: moving one item out removes that item's record alone.
    EXPECT_TRUE(QueueFixture::exists(first->infoPath));
}

TEST(QueueUndo, CopyUndoneGoesToTheTrashAndRedoBringsTheSameCopyBack)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("s/a.txt"), "a"));
    QDir().mkpath(f.path("d"));
    const auto id = f.queue->submit(FileOperationKind::copy, {f.path("s/a.txt")}, f.path("d"));
    ASSERT_TRUE(f.finish(id));
    // Undoing a copy sends the copy to the Trash and does not delete it, which is why the new
    // record's kind is trash and why a redo has something to bring back.
    f.queue->undo(*id);
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(QueueFixture::exists(f.path("d/a.txt")));
    EXPECT_EQ(f.queue->history().first().kind, FileOperationKind::trash);
    // The redo takes the trashed copy out again. Copying from "s/a.txt" a second time could also
    // give a file in "d", so the record's kind and the single name are checked together.
    f.queue->undo(f.queue->redoable()->id);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(QueueFixture::names(f.path("d")), QStringList{"a.txt"}) << "no second copy is made";
    EXPECT_EQ(f.queue->history().first().kind, FileOperationKind::copy);
    EXPECT_FALSE(f.queue->history().first().isUndo());
}

TEST(QueueUndo, UndoAfterTheItemsWereDeleted)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("s/a"), "a"));
    ASSERT_TRUE(qmtest::writeFile(f.path("s/b"), "b"));
    QDir().mkpath(f.path("d"));
    const auto id = f.queue->submit(FileOperationKind::move, {f.path("s/a"), f.path("s/b")}, f.path("d"));
    ASSERT_TRUE(f.finish(id));

    // One of two gone: the rest goes back, with the notice.
    QFile::remove(f.path("d/a"));
    f.queue->undo(*id);
    // The notice is read before settle(), so undo() has to find the missing item and raise the
    // notice during the call itself, not when the job ends.
    ASSERT_TRUE(f.queue->notice().has_value());
    EXPECT_EQ(f.queue->notice()->title, QStringLiteral("Some files were not changed"));
    EXPECT_EQ(f.queue->notice()->reasons, QStringList{QStringLiteral("Some of those files have moved or been deleted since.")});
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(QueueFixture::exists(f.path("s/b")));

    // All gone.
    ASSERT_TRUE(qmtest::writeFile(f.path("s/c"), "c"));
    const auto second = f.queue->submit(FileOperationKind::move, {f.path("s/c")}, f.path("d"));
    ASSERT_TRUE(f.finish(second));
    QFile::remove(f.path("d/c"));
    // The first notice is cleared so that the next check can't be met by it.
    f.queue->clearNotice();
    f.queue->undo(*second);
    ASSERT_TRUE(f.queue->notice().has_value());
    EXPECT_EQ(f.queue->notice()->title, QStringLiteral("Nothing to undo"));
    EXPECT_EQ(f.queue->notice()->body(), QStringLiteral("Some of those files have moved or been deleted since."));
    // With nothing left to move, no undo record is added, so first() is still the second move's
    // own record, now marked stale.
    EXPECT_TRUE(f.queue->history().first().stale);
    f.queue->clearNotice();
    f.queue->undo(*second);
    EXPECT_FALSE(f.queue->notice().has_value()) << "a stale record is refused without a word";
}

// Names are resolved one step at a time against what is on disk at that moment, forward and back.
// That is what keeps a swap from destroying either file.
TEST(QueueUndo, RenameSwapAndItsUndoOverwriteNothing)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("a"), "was a"));
    ASSERT_TRUE(qmtest::writeFile(f.path("b"), "was b"));
    // Traced in order: "a" wants "b", which is taken, so it becomes "b 2"; "b" wants "a", now
    // free, and gets it; the last entry asks for the name its path already has and changes
    // nothing.
    const auto id = f.queue->submitRename({{f.path("a"), "b"}, {f.path("b"), "a"}, {f.path("a"), "a"}});
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(QueueFixture::read(f.path("b 2")), "was a");
    EXPECT_EQ(QueueFixture::read(f.path("a")), "was b");
    EXPECT_FALSE(QueueFixture::exists(f.path("b")));
    // The undo runs backwards: "a" returns to "b" first, which frees "a" for "b 2". In the forward
    // order "b 2" would find "a" still taken.
    f.queue->undo(*id);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(QueueFixture::read(f.path("b")), "was b");
    EXPECT_EQ(QueueFixture::read(f.path("a")), "was a");
    EXPECT_EQ(QueueFixture::names(f.root), (QStringList{"a", "b"}));
}

TEST(QueueUndo, ReverseStepsUndoLaterFolderMovesFirstAndDropChildren)
{
    // The file was renamed inside "/x/a" before the folder became "/x/b", so "/x/a/g" doesn't
    // exist until the folder is back. The folder's step must come first for the file's step to
    // find its source.
    const QList<LandedPair> rename{{"/x/a/f", "/x/a/g"}, {"/x/a", "/x/b"}};
    const QList<OperationStep> back = FileOperationQueue::undoSteps(rename, false);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], (OperationStep{"/x/b", QStringLiteral("/x/a"), 0}));
    EXPECT_EQ(back[1], (OperationStep{"/x/a/g", QStringLiteral("/x/a/f"), 0}));

    // Here the child kept its place inside the folder, so moving the folder back carries it along,
    // and a step of its own would find nothing at "/d/A/c". It is dropped even though it is listed
    // before its parent.
    const QList<LandedPair> folderAndChild{{"/s/A/c", "/d/A/c"}, {"/s/A", "/d/A"}};
    EXPECT_EQ(FileOperationQueue::undoSteps(folderAndChild, false), (QList<OperationStep>{{"/d/A", QStringLiteral("/s/A"), 0}}));
    // With the flag true the step has no destination, in contrast to the move back to "/s/A"
    // above.
    EXPECT_EQ(FileOperationQueue::undoSteps(folderAndChild, true), (QList<OperationStep>{{"/d/A", std::nullopt, 0}}));
}

TEST(QueueUndo, HistoryKeepsAtLeastTenRecords)
{
    auto env = QueueFixture::standardEnv();
    // A limit of 3 is below the floor of ten, so the floor has to win.
    env.historyLimit = [] { return 3; };
    QueueFixture f(env);
    QList<QUuid> ids;
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(qmtest::writeFile(f.path(QStringLiteral("f%1").arg(i)), "x"));
        ids << *f.queue->submit(FileOperationKind::trash, {f.path(QStringLiteral("f%1").arg(i))});
    }
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.queue->history().size(), 10);
    // Eleven jobs against ten places drop exactly one record, the oldest, so the last one kept is
    // ids[1] and not ids[0].
    EXPECT_EQ(f.queue->history().last().id, ids[1]);

    // A waiting job cancelled leaves a record that offers nothing.
    ASSERT_TRUE(qmtest::writeFile(f.path("late"), "x"));
    const auto late = f.queue->submit(FileOperationKind::trash, {f.path("late")});
    // The cancel follows the submit with no wait in between, so the job is still waiting. It is
    // recorded with zero successes, and undoable() must pass over it to an older record.
    f.queue->cancel(*late);
    EXPECT_EQ(f.queue->history().first().id, *late);
    EXPECT_EQ(f.queue->history().first().succeeded, 0);
    EXPECT_NE(f.queue->undoable()->id, *late);
}

TEST(QueueUndo, AnUndoneRecordIsNoLongerRedoableOnceNewWorkLands)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("a"), "a"));
    ASSERT_TRUE(qmtest::writeFile(f.path("b"), "b"));
    const auto id = f.queue->submit(FileOperationKind::trash, {f.path("a")});
    ASSERT_TRUE(f.finish(id));
    f.queue->undo(*id);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.queue->redoable().has_value());
    // The new job touches a different file, so it is the landing of new work as such that ends the
    // redo, not a clash over "a".
    ASSERT_TRUE(f.finish(f.queue->submit(FileOperationKind::trash, {f.path("b")})));
    EXPECT_FALSE(f.queue->redoable().has_value());
}

TEST(QueueUndo, AJobThatRenamedAParentAfterItsItemsUndoesWhatIsLeft)
{
    // One rename job: the files in "a" first, then "a" itself to "b". Then something disappears.
    struct Case {
        const char* what;
        const char* removed;          // relative to the root, after the job
        QStringList back;             // what is back in place afterwards
        QString title;                // the notice
        QStringList gone;             // paths that stay away
    };
    const QList<Case> cases = {
        {"a renamed sibling is gone", "b/i.txt", {"a/f.txt", "a/k.txt"}, "Some files were not changed", {"b", "a/h.txt"}},
        {"the renamed parent is gone", "b", {}, "Nothing to undo", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueueFixture f;
        // Each file holds its own relative path as text, so after the undo a file can be checked
        // against the path it is read from.
        for (const char* name : {"a/f.txt", "a/h.txt", "a/k.txt"})
            ASSERT_TRUE(qmtest::writeFile(f.path(name), name));
        // The parent is renamed last, so the landed pairs name "a/g.txt" and "a/i.txt" although
        // the files now lie under "b". "k.txt" is not in the job at all and can only return with
        // its folder.
        const auto id = f.queue->submitRename(
            {{f.path("a/f.txt"), "g.txt"}, {f.path("a/h.txt"), "i.txt"}, {f.path("a"), "b"}});
        ASSERT_TRUE(f.finish(id));
        ASSERT_EQ(f.job(id)->state, OperationState::finished);
        ASSERT_TRUE(QueueFixture::exists(f.path("b/g.txt")));
        const QString removed = f.path(c.removed);
        // One case removes a file and the other a whole folder, and QFile::remove does not delete
        // folders.
        ASSERT_TRUE(QFileInfo(removed).isDir() ? QDir(removed).removeRecursively() : QFile::remove(removed));

        f.queue->undo(*id);
        ASSERT_TRUE(f.settle());
        ASSERT_TRUE(f.queue->notice().has_value());
        EXPECT_EQ(f.queue->notice()->title, c.title);
        // Exactly one reason is allowed, so the missing item must be left out of the plan and not
        // tried and reported as a second failure.
        EXPECT_EQ(f.queue->notice()->reasons, QStringList{OperationNotice::movedOrDeletedSince()})
            << "no step reached for a path that is not there";
        for (const QString& path : c.back)
            EXPECT_EQ(QueueFixture::read(f.path(path)), path.toUtf8()) << path.toStdString();
        for (const QString& path : c.gone)
            EXPECT_FALSE(QueueFixture::exists(f.path(path))) << path.toStdString();
        // When the parent is gone no undo job is run, so there is no undo record to look at.
        // Otherwise failed must be 0, as the missing file was never one of its steps.
        if (!c.back.isEmpty()) {
            const OperationRecord undo = f.queue->history().first();
            EXPECT_EQ(undo.reverses, *id);
            EXPECT_EQ(undo.failed, 0);
        }
    }
}

// A paste into the folder the window shows, after that folder went to the Trash (the window still
// showing it): nothing is made in its place, the item stays where it was, and the folder's undo
// brings it back under its own name. Making the folder again around the pasted item left a stranger
// there, so the undo put the user's folder back as "Project 2".
TEST(QueueUndo, APasteIntoAFolderThatWentFailsAndItsUndoFindsItsNameFree)
{
    // Both kinds are tried because a move could also lose the source: the item must still be at
    // "a.txt" after the failure.
    for (const FileOperationKind kind : {FileOperationKind::copy, FileOperationKind::move}) {
        SCOPED_TRACE(kind == FileOperationKind::copy ? "copy" : "move");
        QueueFixture f;
        ASSERT_TRUE(qmtest::writeFile(f.path("Project/README"), "readme"));
        ASSERT_TRUE(qmtest::writeFile(f.path("a.txt"), "a"));
        const auto trashed = f.queue->submit(FileOperationKind::trash, {f.path("Project")});
        ASSERT_TRUE(f.finish(trashed));

        const auto pasted = f.queue->submit(kind, {f.path("a.txt")}, f.path("Project"));
        ASSERT_TRUE(f.finish(pasted));
        const OperationJob* job = f.job(pasted);
        ASSERT_EQ(job->failures.size(), 1);
        EXPECT_TRUE(job->failures.first().contains(QStringLiteral("The folder \u201cProject\u201d is no longer there.")))
            << job->failures.first().toStdString();
        EXPECT_FALSE(QueueFixture::exists(f.path("Project"))) << "the gone folder was made again";
        EXPECT_EQ(QueueFixture::read(f.path("a.txt")), "a");

        ASSERT_TRUE(f.queue->undoable().has_value());
        // The failed paste is newer in the history but landed nothing, so undoable() still offers
        // the trash job.
        EXPECT_EQ(f.queue->undoable()->id, *trashed) << "the failed paste leaves nothing to undo";
        f.queue->undo(*trashed);
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(QueueFixture::read(f.path("Project/README")), "readme");
        // "Project 2" is the name the folder would get if anything stood at "Project" when it came
        // back.
        EXPECT_FALSE(QueueFixture::exists(f.path("Project 2")));
    }
}
