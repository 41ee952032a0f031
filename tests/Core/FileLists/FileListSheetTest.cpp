// The file-list sheet over a private queue on the real disk (the test's own XDG_DATA_HOME holds the
// Trash): ticking and selecting, the count line, and the move to the Trash with its checks: vanished
// items leave without a message, empty items that filled up stay (before the job and, through the
// queue's condition, while it waits), a dangling link goes as a link, one job is made and one undo
// brings everything back.
#include "Core/FileLists/FileListSheet.h"
#include "Core/FileLists/ReclaimLists.h"
#include "Core/Operations/FileOperationQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Uses lstat, which does not follow links: a link whose target is missing still counts as present.
// A check that followed it would report the dangling link as gone before anything had moved it.
bool fileListSheetTestExists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

struct FileListSheetFixture : ::testing::Test {
    // The history limit is fixed at 50, so the tests that read history() do not depend on the
    // limit in the standard environment.
    FileOperationQueue queue{[] {
        auto env = FileOperationQueue::Environment::standard();
        env.historyLimit = [] { return 50; };
        return env;
    }()};
    ReclaimLists lists;
    // Built from the queue and the lists, so it has to be declared after both: members are
    // constructed in this order and destroyed in reverse, which lets the sheet go first.
    FileListSheet sheet{queue, lists};
    QString root = qmtest::makeTempDir(QStringLiteral("lists"));

    QString at(const QString& name) const { return root + QLatin1Char('/') + name; }
    static FilteredFile item(const QString& path, qint64 bytes = 0, bool folder = false)
    {
        return FilteredFile{path, bytes, folder, {}, {}};
    }
    // Waits for the sheet, the queue's jobs and a running undo together, as an undo is work the
    // sheet itself did not start. The result must be asserted, because after 20 s the wait gives
    // up and the disk may still be changing.
    bool settled()
    {
        return qmtest::waitUntil([&] { return !sheet.isMoving() && !queue.hasActive() && queue.undoing().isEmpty(); }, 20s);
    }
};

TEST_F(FileListSheetFixture, TickingSelectingAndTheCountLine)
{
    // 1204 is the total found, of which the sheet gets 500 rows. The paths are not created on
    // disk, so each ticked row is one that has vanished.
    FilteredFileList list{"reclaim.oldDownloads", "Old downloads", {}, {}, 1204};
    for (int i = 0; i < 500; ++i)
        list.items.append(item(at(QStringLiteral("gone%1").arg(i)), 10));
    sheet.setList(list);
    EXPECT_EQ(sheet.countLine(), QStringLiteral("Showing the 500 largest of %1").arg(QLocale().toString(1204)));

    // Three ticked items that were deleted outside: they leave the sheet, no job, no message.
    for (int i = 0; i < 3; ++i)
        sheet.toggle(list.items[i].path);
    EXPECT_EQ(sheet.confirmQuestion(), "Move 3 items to the Trash?");
    sheet.trash();
    // Read straight after trash(), without a wait: vanished items are sorted out within the call
    // itself. Both numbers of the count line drop by three, 500 to 497 and 1204 to 1201.
    EXPECT_EQ(sheet.gone().size(), 3);
    EXPECT_TRUE(queue.jobs().isEmpty());
    EXPECT_TRUE(sheet.warnings().isEmpty() && sheet.notes().isEmpty());
    EXPECT_EQ(sheet.countLine(), QStringLiteral("Showing the 497 largest of %1").arg(QLocale().toString(1201)));
    // The paths are also hidden in the shared ReclaimLists, not just in this sheet.
    EXPECT_EQ(lists.hidden().size(), 3);

    // The line appears when the known total exceeds the rows shown: 2 of 5 gives a line, 2 of 2 or
    // no total gives none. Rows of zero bytes are not called "the largest", unlike the 10-byte
    // rows above.
    struct Case {
        const char* name;
        QList<qint64> sizes;
        std::optional<qint64> total;
        QString line;
    };
    const Case cases[] = {
        {"empty folders", {0, 0}, 5, "Showing 2 of 5"},
        {"complete", {1, 1}, 2, ""},
        {"no total", {1, 1}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileListSheet other{queue, lists};
        FilteredFileList small{"health.emptyFolders", {}, {}, {}, c.total};
        for (int i = 0; i < c.sizes.size(); ++i)
            small.items.append(item(at(QStringLiteral("s%1").arg(i)), c.sizes[i]));
        other.setList(small);
        EXPECT_EQ(other.countLine(), c.line);
    }

    // Select all / none over five rows with two ticked.
    FileListSheet five{queue, lists};
    FilteredFileList fiveList{"kind.image", {}, {}, {}, {}};
    for (int i = 0; i < 5; ++i)
        fiveList.items.append(item(at(QStringLiteral("f%1").arg(i)), 1));
    five.setList(fiveList);
    five.toggle(fiveList.items[0].path);
    five.toggle(fiveList.items[1].path);
    // With two of five ticked the first call fills up the selection instead of clearing it; it
    // clears only once all five are ticked.
    five.selectAllOrNone();
    EXPECT_EQ(five.selectedCount(), 5);
    EXPECT_TRUE(five.allSelected());
    five.selectAllOrNone();
    EXPECT_EQ(five.selectedCount(), 0);
}

TEST_F(FileListSheetFixture, OneJobMovesWhatIsStillEmptyAndUndoBringsItBack)
{
    ASSERT_TRUE(qmtest::writeFile(at("empty.txt"), {}));
    ASSERT_TRUE(qmtest::writeFile(at("grown.txt"), {}));
    // A folder holding nothing but .DS_Store still goes as empty, whereas .localized, even at zero
    // bytes, keeps its folder where it is.
    ASSERT_TRUE(qmtest::writeFile(at("folder/.DS_Store"), "x"));
    ASSERT_TRUE(qmtest::writeFile(at("filled/.localized"), {}));
    sheet.setList({"health.zeroByte", {}, {}, {item(at("empty.txt")), item(at("grown.txt")), item(at("folder"), 0, true),
                                               item(at("filled"), 0, true)}, {}});
    for (const char* name : {"empty.txt", "grown.txt", "folder", "filled"})
        sheet.toggle(at(name));
    // Written after the row was listed and ticked but before trash(), so the sheet's own data
    // still says empty and only a fresh look at the disk can tell.
    ASSERT_TRUE(qmtest::writeFile(at("grown.txt"), "abc"));
    sheet.trash();
    ASSERT_TRUE(settled());
    EXPECT_EQ(queue.history().size(), 1) << "one job";
    EXPECT_FALSE(fileListSheetTestExists(at("empty.txt")));
    EXPECT_FALSE(fileListSheetTestExists(at("folder")));
    EXPECT_TRUE(fileListSheetTestExists(at("grown.txt")));
    EXPECT_TRUE(fileListSheetTestExists(at("filled")));
    EXPECT_EQ(sheet.moved(), 2);
    // grown.txt and filled. They are counted apart from notMoved(), which stays 0 because leaving
    // them is a decision and not a failed move.
    EXPECT_EQ(sheet.leftAlone(), 2);
    EXPECT_EQ(sheet.notMoved(), 0);
    EXPECT_EQ(sheet.warnings(), QStringList{"2 items were left alone \u2014 they are no longer empty."});
    EXPECT_EQ(sheet.shownCount(), 2);
    EXPECT_TRUE(lists.hidden().contains(at("empty.txt")));

    // Undo puts both back; the sheet keeps them out (they left once).
    ASSERT_TRUE(queue.undoable());
    // The undo runs in the queue, so the files are looked at only after settled() has seen
    // undoing() become empty.
    queue.undo(queue.undoable()->id);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(fileListSheetTestExists(at("empty.txt")));
    EXPECT_TRUE(fileListSheetTestExists(at("folder/.DS_Store")));
    EXPECT_EQ(sheet.shownCount(), 2);

    // Ticking a row clears the outcome.
    sheet.toggle(at("filled"));
    EXPECT_FALSE(sheet.moved());
    EXPECT_EQ(sheet.leftAlone(), 0);
}

TEST_F(FileListSheetFixture, AFileThatGrowsWhileTheJobWaitsIsLeftAlone)
{
    ASSERT_TRUE(qmtest::writeFile(at("late.txt"), {}));
    sheet.setList({"reclaim.emptyItems", {}, {}, {item(at("late.txt"))}, {}});
    sheet.toggle(at("late.txt"));
    queue.setPaused(true);
    sheet.trash();
    // Guards the rest of the test: the item has passed the check in trash() while still empty, so
    // what keeps it in place later is the check made for the job.
    ASSERT_TRUE(sheet.isMoving());
    EXPECT_EQ(sheet.notes(), QStringList{"Moving 1 item to the Trash \u2014 still in progress."});
    EXPECT_TRUE(sheet.warnings().isEmpty()) << "a job still running is not a failure";
    // The path stays the same and only the content changes, so a check for existence alone would
    // let the file go.
    ASSERT_TRUE(qmtest::writeFile(at("late.txt"), "now it holds something"));
    queue.setPaused(false);
    queue.resume();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(fileListSheetTestExists(at("late.txt")));
    EXPECT_EQ(sheet.leftAlone(), 1);
    EXPECT_EQ(sheet.notMoved(), 0);
    EXPECT_FALSE(sheet.moved());
}

TEST_F(FileListSheetFixture, ADanglingLinkGoesAsALinkAndFoldersOfOtherListsAreNotRechecked)
{
    ASSERT_EQ(::symlink("/nowhere/at/all", QFile::encodeName(at("dangling")).constData()), 0);
    // This folder has real content and goes all the same: the emptiness check belongs to lists of
    // empty items, such as health.zeroByte and reclaim.emptyItems, and not to this one.
    ASSERT_TRUE(qmtest::writeFile(at("node_modules/pkg/index.js"), "x"));
    sheet.setList({"reclaim.rebuildable", {}, {}, {item(at("dangling"), 5), item(at("node_modules"), 1, true)}, {}});
    sheet.selectAllOrNone();
    sheet.trash();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(fileListSheetTestExists(at("dangling")));
    EXPECT_FALSE(fileListSheetTestExists(at("node_modules")));
    EXPECT_EQ(sheet.moved(), 2);
    ASSERT_EQ(queue.history().size(), 1);
    const auto& landed = queue.history().first().landed;
    // Both items travel in one job, which leaves one history entry with two landed pairs and so a
    // single undo for the two.
    ASSERT_EQ(landed.size(), 2);
    for (const LandedPair& pair : landed) {
        struct stat st;
        // lstat again, since the link's target does not exist in the Trash either and following it
        // would fail.
        ASSERT_EQ(::lstat(QFile::encodeName(pair.to).constData(), &st), 0);
        if (pair.from == at("dangling")) {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself is in the Trash";
        }
    }
}
