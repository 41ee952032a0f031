// The window's presenter over its browser: the Move to Trash question (confirmation by size, a
// newer request owning it), and one presenter per browser shared by everyone who asks.
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include "Core/Window/WindowPresenter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace browsertest;
using qm::FileOperationKind;
using qm::FileOperationQueue;
using qm::WindowPresenter;

TEST(TrashRequest, ConfirmationBySize)
{
    struct Case {
        const char* name;
        int warnMB;
        bool confirm;
        QList<qint64> files;      // plain files of these sizes
        qint64 folderBytes;       // > 0: one folder holding a file of this size instead
        bool pending;
        std::optional<qint64> bytes;
        bool submitted;
    };
    const QList<Case> cases = {
        {"exactly the threshold warns", 1, true, {1048576}, 0, true, 1048576, false},
        {"one byte below is a plain confirmation", 1, true, {1048575}, 0, true, std::nullopt, false},
        {"below without confirming trashes at once", 1, false, {1048575}, 0, false, std::nullopt, true},
        {"two plain files add up", 1, true, {600000, 600000}, 0, true, 1200000, false},
        {"warning off, no confirmation: a folder goes at once", 0, false, {}, 5000000, false, std::nullopt, true},
        {"a large folder is walked to the threshold", 1, true, {}, 3 * 1048576, true, 3 * 1048576, false},
        {"a small folder after its walk: plain confirmation", 1, true, {}, 100, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = qmtest::makeTempDir(QStringLiteral("trash"));
        QStringList paths;
        if (c.folderBytes > 0) {
            makeFile(dir + QStringLiteral("/folder/inner.bin"), c.folderBytes);
            paths.append(dir + QStringLiteral("/folder"));
        }
        for (int i = 0; i < c.files.size(); ++i)
            paths.append(makeFile(dir + QStringLiteral("/f%1.bin").arg(i), c.files[i]));
        TestSettings settings;
        settings.values.trashWarnMB = c.warnMB;
        settings.values.confirmTrash = c.confirm;
        auto browser = openBrowser(dir, settings);
        WindowPresenter& window = WindowPresenter::of(*browser);
        const qsizetype before = FileOperationQueue::shared().jobs().size();

        window.requestTrash(paths);
        if (c.pending)
            ASSERT_TRUE(qmtest::waitUntil([&] { return window.hasPendingTrash(); }));
        else
            ASSERT_TRUE(qmtest::drainGlobalPool());   // the walk has ended and its answer landed
        EXPECT_EQ(window.hasPendingTrash(), c.pending);
        EXPECT_EQ(window.pendingTrashBytes(), c.bytes);
        EXPECT_EQ(jobsSince(before).size(), c.submitted ? 1 : 0);
        if (c.pending) {
            EXPECT_EQ(*window.pendingTrash(), paths);
            window.confirmPendingTrash();
            EXPECT_FALSE(window.hasPendingTrash());
            EXPECT_FALSE(window.pendingTrashBytes().has_value());
            ASSERT_EQ(jobsSince(before).size(), 1);
            EXPECT_EQ(jobsSince(before).first(), (Submitted{FileOperationKind::trash, paths}));
        }
        ASSERT_TRUE(queueSettled());
        for (const QString& path : paths)
            EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(TrashRequest, TextsAndASecondRequest)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("trash2"));
    const QString big = makeFile(dir + QStringLiteral("/Big File.bin"), 2 * 1048576);
    const QString small = makeFile(dir + QStringLiteral("/small.txt"), 10);
    const QString other = makeFile(dir + QStringLiteral("/other.txt"), 10);
    makeFile(dir + QStringLiteral("/huge/inner.bin"), 8 * 1048576);
    TestSettings settings;
    settings.values.trashWarnMB = 1;
    auto browser = openBrowser(dir, settings);
    WindowPresenter& window = WindowPresenter::of(*browser);

    window.requestTrash({});
    EXPECT_FALSE(window.hasPendingTrash()) << "an empty request does nothing";

    // The question's texts are the window's (RootPrompts); the presenter holds the items and their size.
    window.requestTrash({big});
    EXPECT_EQ(*window.pendingTrash(), QStringList{big});
    EXPECT_EQ(window.pendingTrashBytes().value_or(0), 2 * 1048576);

    // A newer request below the threshold owns the confirmation: the size of the big file goes.
    window.requestTrash({small, other});
    EXPECT_EQ(*window.pendingTrash(), (QStringList{small, other}));
    EXPECT_FALSE(window.pendingTrashBytes().has_value());

    // A walk that was superseded is dropped when it ends.
    window.cancelPendingTrash();
    window.requestTrash({dir + QStringLiteral("/huge")});
    window.requestTrash({small});
    EXPECT_EQ(*window.pendingTrash(), QStringList{small});
    ASSERT_TRUE(qmtest::drainGlobalPool());   // both walks have ended and their answers landed
    EXPECT_EQ(*window.pendingTrash(), QStringList{small});
    EXPECT_FALSE(window.pendingTrashBytes().has_value());

    window.cancelPendingTrash();
    EXPECT_FALSE(window.hasPendingTrash());
}

TEST(WindowPresenterTest, OneForEachBrowserGoingWithIt)
{
    TestSettings settings;
    const QString dir = qmtest::makeTempDir(QStringLiteral("presenter"));
    auto first = openBrowser(dir, settings);
    auto second = openBrowser(dir, settings);
    WindowPresenter& window = WindowPresenter::of(*first);
    // The file actions, the window and the menus over one browser meet in one presenter.
    EXPECT_EQ(&WindowPresenter::of(*first), &window);
    EXPECT_NE(&WindowPresenter::of(*second), &window);
    window.setRenameTargets(QStringList{dir});
    EXPECT_FALSE(WindowPresenter::of(*second).renameTargets().has_value());

    // A size walk still running when the browser goes answers nobody.
    const QString folder = makeFile(dir + QStringLiteral("/big/inner.bin"), 3 * 1048576);
    settings.values.trashWarnMB = 1;
    WindowPresenter::of(*second).requestTrash({QFileInfo(folder).path()});
    second.reset();
    EXPECT_TRUE(qmtest::drainGlobalPool());
    EXPECT_TRUE(QFileInfo::exists(folder));
}
