/*
 * Checks how a list model over a Browser turns changes of the visible items into Qt model signals.
 * The fixture joins one browser to one model and sets spies on resets, inserts, removals and data
 * changes. A typical test lists some records, clears the spies, hands the browser a second list
 * and reads which signals came, then compares the model's rows with the browser's. The git test
 * works without the fixture: it builds a real repository and follows a status reading into the
 * badge roles.
 */
#include "FolderView/FolderListModel.h"

#include "Core/Browser/Browser.h"
#include "Core/Git/GitReader.h"
#include "Core/Git/GitStatus.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// The time is fixed, so two records of one name differ only in what a test changes. With the
// current time, listing the same names again could look like a patch of every row.
FileItem record(const QString& name, qint64 size = 10, FileKind kind = FileKind::document)
{
    FileItem item;
    item.path = QStringLiteral("/f/") + name;
    item.name = name;
    item.size = size;
    item.kind = kind;
    item.modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    item.created = item.modified;
    return item;
}

QList<FileItem> records(const QStringList& names)
{
    QList<FileItem> out;
    for (const QString& n : names)
        out.append(record(n));
    return out;
}

// Members go in reverse order: the spies, then the model, then the browser, and last the settings
// that the browser's function reads through this.
struct ModelFixture : ::testing::Test {
    BrowserSettings values;
    std::unique_ptr<Browser> browser;
    FolderListModel model;
    std::unique_ptr<QSignalSpy> resets, inserts, removes, changes;

    void SetUp() override
    {
        values.openDashboardOnLaunch = false;
        // The rows are meant to come from setItems, so the folder is one that should not exist on
        // disk. The browser gets a function, so a later change of values shows at its next call.
        browser = std::make_unique<Browser>(QStringLiteral("/nonexistent-folder-for-tests"),
                                            [this] { return values; });
        browser->setItems({});
        model.setBrowser(browser.get());
        // The spies are made after setBrowser, so signals sent while the browser is attached are
        // not counted.
        resets = std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::modelReset);
        inserts = std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::rowsInserted);
        removes = std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::rowsRemoved);
        changes = std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::dataChanged);
    }

    // Called once the starting list is in place, so that the counts and at(0) speak only of the
    // step under test.
    void clearSpies()
    {
        resets->clear();
        inserts->clear();
        removes->clear();
        changes->clear();
    }

    // The model always shows exactly the browser's visible rows, numbered as the browser numbers them.
    void expectInStep()
    {
        const QList<FileItem>& visible = browser->visibleItems();
        // Compared first, so the loop never asks for a row the model lacks. A failure here ends
        // this method only; the calling test goes on.
        ASSERT_EQ(model.rowCount(), visible.size());
        for (int i = 0; i < visible.size(); ++i) {
            const QModelIndex at = model.index(i);
            EXPECT_EQ(model.data(at, FolderListModel::PathRole).toString(), visible[i].path) << i;
            // An insert or a removal shifts the numbers of the rows after it, so the paths could
            // be right while the numbers are stale.
            EXPECT_EQ(model.data(at, FolderListModel::DisplayIndexRole).toInt(), visible[i].displayIndex) << i;
        }
    }
};

} // namespace

TEST_F(ModelFixture, BatchesAfterTheLastRowInsertAndNeverReset)
{
    browser->setItems(records({"a", "b"}));
    expectInStep();
    clearSpies();

    browser->setItems(records({"a", "b", "c", "d"})); // a later batch whose names sort last
    EXPECT_EQ(resets->size(), 0);
    ASSERT_EQ(inserts->size(), 1);
    // The arguments of rowsInserted are parent, first and last: c and d arrive as one signal for
    // rows 2 to 3.
    EXPECT_EQ(inserts->at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserts->at(0).at(2).toInt(), 3);
    expectInStep();

    browser->setItems(records({"a", "b", "bb", "c", "d", "e"})); // one in the middle, one at the end
    EXPECT_EQ(resets->size(), 0);
    // The spies were not cleared in between: one signal for c and d, then one for bb and one for
    // e, makes 3.
    EXPECT_EQ(inserts->size(), 3);
    expectInStep();
}

TEST_F(ModelFixture, AnArrangementResetsOnceAndAMergedBatchResetsOnce)
{
    QStringList even, all;
    for (int i = 0; i < 200; ++i) {
        // Padded to three digits so that the order of names is the order of numbers: n002 sorts
        // before n010.
        const QString n = QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'));
        all << n;
        if (i % 2 == 0)
            even << n;
    }
    browser->setItems(records(even));
    clearSpies();
    // n001 lands after n000, n003 after n002 and so on: 100 new rows in 100 separate runs. One
    // reset is expected in place of 100 insert signals.
    browser->setItems(records(all)); // a batch that lands between every two rows
    EXPECT_EQ(resets->size(), 1);
    EXPECT_EQ(inserts->size(), 0);
    expectInStep();

    clearSpies();
    browser->setAscending(false); // a new order
    EXPECT_EQ(resets->size(), 1);
    expectInStep();
}

TEST_F(ModelFixture, RemovedItemsRemoveTheirRowsAndPatchesUpdateInPlace)
{
    browser->setItems(records({"a", "b", "c", "d", "e"}));
    clearSpies();

    browser->setItems(records({"a", "c", "e"})); // two went to the Trash
    EXPECT_EQ(resets->size(), 0);
    ASSERT_EQ(removes->size(), 2);
    // Each signal names the rows as they stand when it is sent: d (row 3) first, then b (row 1).
    EXPECT_EQ(removes->at(0).at(1).toInt(), 3);
    EXPECT_EQ(removes->at(0).at(2).toInt(), 3);
    EXPECT_EQ(removes->at(1).at(1).toInt(), 1);
    EXPECT_EQ(removes->at(1).at(2).toInt(), 1);
    expectInStep();

    clearSpies();
    // Built afresh with the same names, paths and times, so the size set below is the sole
    // difference.
    QList<FileItem> patched = records({"a", "c", "e"});
    patched[1].size = 123'456;
    browser->setItems(patched);
    EXPECT_EQ(resets->size(), 0);
    EXPECT_EQ(inserts->size() + removes->size(), 0);
    ASSERT_EQ(changes->size(), 1);
    EXPECT_EQ(changes->at(0).at(0).value<QModelIndex>().row(), 1);
    // Both rows had size 10 before the patch, so differing texts show that the model serves the
    // new size.
    EXPECT_NE(model.data(model.index(1), FolderListModel::SizeTextRole).toString(),
              model.data(model.index(0), FolderListModel::SizeTextRole).toString());
    expectInStep();
}

TEST_F(ModelFixture, RemovalSignalsNameTheRowsTheyTake)
{
    struct Case {
        const char* name;
        QStringList before, after;
        QList<std::pair<int, int>> removed; // first and last row of each signal, in order
    };
    // Runs are expected from the end to the start, so a removal leaves the numbers of the rows
    // still to go unchanged. In the last case d goes first as row 3, then a and b as rows 0 to 1.
    const QList<Case> cases = {
        {"two single rows", {"a", "b", "c", "d", "e"}, {"a", "c", "e"}, {{3, 3}, {1, 1}}},
        {"a run at the end", {"a", "b", "c", "d", "e"}, {"a", "b"}, {{2, 4}}},
        {"a run at the start and one in the middle", {"a", "b", "c", "d", "e", "f"}, {"c", "e", "f"}, {{3, 3}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going from the last case's rows to these may send signals of its own, so the spies are
        // cleared only after it.
        browser->setItems(records(c.before));
        clearSpies();
        browser->setItems(records(c.after));
        EXPECT_EQ(resets->size(), 0);
        QList<std::pair<int, int>> removed;
        for (const QList<QVariant>& signal : std::as_const(*removes))
            removed.append({signal.at(1).toInt(), signal.at(2).toInt()});
        EXPECT_EQ(removed, c.removed);
        expectInStep();
    }
}

TEST_F(ModelFixture, SelectionUpdatesOnlyTheRowsItTouches)
{
    browser->setItems(records({"a", "b", "c", "d"}));
    clearSpies();
    browser->setSelected({QStringLiteral("/f/b"), QStringLiteral("/f/c")});
    EXPECT_TRUE(model.data(model.index(1), FolderListModel::SelectedRole).toBool());
    EXPECT_TRUE(model.data(model.index(2), FolderListModel::SelectedRole).toBool());
    EXPECT_FALSE(model.data(model.index(0), FolderListModel::SelectedRole).toBool());
    // How the rows are grouped is left open: one signal for rows 1 to 2 and two signals of one row
    // each both add up to 2. A signal reaching row 0 or 3 fails.
    int touched = 0;
    for (const auto& signal : *changes) {
        const int first = signal.at(0).value<QModelIndex>().row();
        const int last = signal.at(1).value<QModelIndex>().row();
        EXPECT_GE(first, 1);
        EXPECT_LE(last, 2);
        touched += last - first + 1;
    }
    EXPECT_GE(touched, 2);
    EXPECT_EQ(resets->size(), 0);
}

TEST_F(ModelFixture, EmptyingTheListResetsAndABrowserThatGoesAwayEmptiesTheModel)
{
    browser->setItems(records({"a", "b"}));
    browser->setItems({});
    EXPECT_EQ(model.rowCount(), 0);
    // One row comes back first, so the 0 below is owed to the browser's end and not to the
    // emptying above.
    browser->setItems(records({"a"}));
    browser.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(FolderListGitBadges, RowsCarryTheirPathsStateAndFollowANewReading)
{
    const std::optional<QString> git = GitReader::findExecutable();
    if (!git)
        GTEST_SKIP() << "git is not installed";
    // Canonical, so that a symbolic link in the home path does not give one file two paths: rows
    // are looked up below by paths built from repo.
    const QString repo = QDir(QDir::homePath()).canonicalPath() + QStringLiteral("/badges");
    // Files left by an earlier run would upset the count of three rows and the first commit.
    QDir(repo).removeRecursively();
    QDir().mkpath(repo);
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(repo);
        // Name and address are passed with each command, so the commit works where git has no
        // identity configured.
        p.start(*git, QStringList{"-c", "user.name=t", "-c", "user.email=t@example.invalid"} + args);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(run({"init", "-q"}));
    ASSERT_TRUE(qmtest::writeFile(repo + "/clean.txt", "1"));
    ASSERT_TRUE(qmtest::writeFile(repo + "/edited.txt", "1"));
    ASSERT_TRUE(run({"add", "."}));
    ASSERT_TRUE(run({"commit", "-q", "-m", "one"}));
    ASSERT_TRUE(qmtest::writeFile(repo + "/edited.txt", "2"));
    ASSERT_TRUE(qmtest::writeFile(repo + "/new.txt", "n"));

    BrowserSettings values;
    values.openDashboardOnLaunch = false;
    Browser browser(repo, [values] { return values; });
    // Three rows are the three files written above; the .git folder is not among the visible ones.
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser.visibleCount() == 3 && !browser.isListing(); }, 10s));
    // Declared before the status, which holds its address, so it outlives it. The model comes
    // after both objects it is given and goes first.
    GitSnapshotCache cache;
    GitStatus status(GitStatus::Setup{git, GitReader::allowedRoots(), &cache});
    FolderListModel model;
    model.setGitStatus(&status);
    model.setBrowser(&browser);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    status.refresh(repo, false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return status.isRepository() && !status.isReading(); }, 20s));
    ASSERT_FALSE(changes.isEmpty()); // the reading reached the rows

    // The row is looked up by path at each call, so the checks do not depend on the sort order.
    const auto roles = [&](const QString& name) {
        const QModelIndex at = model.index(model.rowOf(repo + "/" + name));
        return QStringList{at.data(FolderListModel::GitLetterRole).toString(),
                           QString::number(at.data(FolderListModel::GitColorRole).toInt(), 16),
                           at.data(FolderListModel::GitTipRole).toString()};
    };
    EXPECT_EQ(roles("edited.txt"), (QStringList{"M", "ffb340", "Git: modified"}));
    EXPECT_EQ(roles("new.txt"), (QStringList{"?", "8e8e93", "Git: untracked"}));
    // An unchanged file has no badge: no letter, -1 for the colour and an empty tip.
    EXPECT_EQ(roles("clean.txt"), (QStringList{"", "-1", ""}));

    ASSERT_TRUE(run({"add", "new.txt"}));
    status.refresh(repo, true);
    // Waits for the badge itself, since isRepository already holds from the first reading and
    // would not show that the second one arrived.
    ASSERT_TRUE(qmtest::waitUntil([&] { return roles("new.txt").first() == "A"; }, 20s));
    EXPECT_EQ(roles("new.txt").last(), "Git: staged");
}
