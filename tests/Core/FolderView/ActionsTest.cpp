// The file actions over a real folder and the shared operation queue: each says why it cannot run,
// and the ones that run end in the queue's jobs (duplicate, move, undo, redo, pause).

#include "BrowserFixtures.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/FilePasteboard.h"
#include "support/TestSupport.h"
#include "Core/Window/WindowPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using qm::ActionState;
using qm::FileAction;

namespace {

// Runs each test on a fresh folder holding a.txt and sub, but with the process-wide queue and
// clipboard. SetUp and TearDown therefore bring both back to a known state, or one test's jobs and
// copied files would change what the next one sees.
class Actions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The canonical path resolves symbolic links in the temporary folder, so paths built from
        // root can be compared as text.
        root = QFileInfo(qmtest::makeTempDir(QStringLiteral("actions"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(root + QStringLiteral("/a.txt"), "a"));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub")));
        browser = browsertest::openBrowser(root, settings);
        actions = std::make_unique<qm::FileActions>(*browser, services, queue());
        qm::FilePasteboard::clear();
        // A failed ASSERT here skips the test's body, so no test starts while an earlier job is
        // still active.
        ASSERT_TRUE(idle());
    }
    void TearDown() override
    {
        qm::FilePasteboard::clear();
        // The pause has to end before the wait. A test that stopped halfway could leave a job
        // waiting, which a paused queue would never start.
        queue().setPaused(false);
        idle();
    }
    static qm::FileOperationQueue& queue() { return qm::FileOperationQueue::shared(); }
    static bool idle()
    {
        // An undo is tracked apart from the active jobs, so both must be over. The result is false
        // if that takes longer than ten seconds.
        return qmtest::waitUntil([] { return !queue().hasActive() && queue().undoing().isEmpty(); }, 10s);
    }
    QString path(const char* name) const { return root + QLatin1Char('/') + QLatin1String(name); }

    // Members are destroyed in reverse order, so the actions go before the services and the
    // browser they were made with, and the browser goes before its settings. Keep this order when
    // adding a member.
    QString root;
    browsertest::TestSettings settings;
    std::unique_ptr<qm::Browser> browser;
    qm::FolderViewServices services;
    std::unique_ptr<qm::FileActions> actions;
};

} // namespace

TEST_F(Actions, SayWhyTheyCannotRun)
{
    const QStringList none;
    const QStringList a{path("a.txt")};
    // The fixture leaves the services as constructed, with no shelf, collections or way to ask,
    // and each of these gaps has its own reason. The titles name the condition that is tested.
    const struct {
        const char* title;
        FileAction action;
        QStringList paths;
        std::optional<QString> into;
        QString reason; // empty: runs
    } cases[] = {
        {"trash needs targets", FileAction::trash, none, {}, "Nothing is selected."},
        {"trash", FileAction::trash, a, {}, ""},
        {"delete for good needs a way to ask", FileAction::deleteForGood, a, {}, "Nothing can ask before deleting."},
        {"paste needs files on the clipboard", FileAction::paste, none, {}, "The clipboard holds no files."},
        {"move into the folder they are in", FileAction::move, a, root, "The items are in this folder already."},
        {"move into another folder", FileAction::move, a, path("sub"), ""},
        {"shelf not wired", FileAction::shelf, a, {}, "The shelf is not available."},
        {"collections not wired", FileAction::addToCollection, a, {}, "Collections are not available."},
        {"no collection shown", FileAction::removeFromCollection, a, {}, "No collection is shown."},
        {"resume while running", FileAction::resumeJobs, none, {}, "The jobs are not paused."},
        {"pause with nothing running", FileAction::pauseJobs, none, {}, "No job is running."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const ActionState state = actions->state(c.action, c.paths, c.into);
        // An action is enabled exactly when it gives no reason, so a disabled one can tell the
        // user why.
        EXPECT_EQ(state.enabled, c.reason.isEmpty());
        EXPECT_EQ(state.reason, c.reason);
    }
    // A disabled action does nothing when called anyway.
    actions->trash({});
    // Trashing goes through a pending request on the window, so the missing request shows that the
    // call with no paths stopped early.
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).hasPendingTrash());
    // Files on the clipboard: paste runs into the shown folder, not into the favourites.
    qm::FilePasteboard::write(a);
    // No target is passed, so paste means the folder shown. That is why switching to the
    // favourites below disables it, although the clipboard still holds the file.
    EXPECT_TRUE(actions->state(FileAction::paste).enabled);
    browser->showFavorites();
    EXPECT_EQ(actions->state(FileAction::paste).reason, QStringLiteral("Files can only be pasted into a folder."));
    // A target folder given with the call is enough, whatever the window shows.
    EXPECT_TRUE(actions->state(FileAction::paste, {}, path("sub")).enabled);
}

TEST_F(Actions, DuplicateMoveUndoAndRedoGoThroughTheQueue)
{
    actions->duplicate({path("a.txt")});
    // The action only adds a job, so the test has to wait for the result. Seeing the file does not
    // prove that the job is over, hence the second wait for the queue before the next action.
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(path("a 2.txt")); }, 10s));
    ASSERT_TRUE(idle());

    actions->move({path("a.txt")}, path("sub"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(path("sub/a.txt")); }, 10s));
    ASSERT_TRUE(idle());
    // Checked after the queue is idle, when the removal of the source must be done too.
    EXPECT_FALSE(QFile::exists(path("a.txt")));

    EXPECT_TRUE(actions->state(FileAction::undo).enabled);
    // Undo takes back the latest job, the move and not the duplicate, so a.txt returns to the root
    // and leaves sub.
    actions->undo();
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(path("a.txt")); }, 10s));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(QFile::exists(path("sub/a.txt")));

    EXPECT_TRUE(actions->state(FileAction::redo).enabled);
    // Redo runs the undone move again from the restored a.txt.
    actions->redo();
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(path("sub/a.txt")); }, 10s));
    ASSERT_TRUE(idle());
}

TEST_F(Actions, PauseHoldsTheNextJobUntilResumed)
{
    EXPECT_FALSE(actions->state(FileAction::pauseJobs).enabled);
    queue().setPaused(true);
    // Nothing is running here either, but the pause is the reason given, so it is tested before
    // the lack of jobs.
    EXPECT_EQ(actions->state(FileAction::pauseJobs).reason, QStringLiteral("The jobs are paused already."));
    EXPECT_TRUE(actions->state(FileAction::resumeJobs).enabled);
    actions->duplicate({path("a.txt")});
    // A job that only waits can already be cancelled. It need not have started.
    EXPECT_TRUE(actions->state(FileAction::cancelJob).enabled);
    // Stops the test here if the list is empty, because last() needs at least one job.
    ASSERT_FALSE(queue().jobs().isEmpty());
    EXPECT_EQ(queue().jobs().last().state, qm::OperationState::waiting) << "a paused queue starts nothing";
    actions->resumeJobs();
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFile::exists(path("a 2.txt")); }, 10s));
}

// Adding to the collection the window shows (the shelf's and the row menu's path) lists the new
// member at once; adding to another one changes only its store.
TEST(ActionsCollections, TheShownCollectionListsWhatIsAddedToIt)
{
    // This test does without the fixture, because its browser must be built with collection
    // services of its own.
    const QString dir = QFileInfo(qmtest::makeTempDir(QStringLiteral("actions-collection"))).canonicalFilePath();
    const QString a = dir + QStringLiteral("/a.txt");
    const QString b = dir + QStringLiteral("/b.txt");
    ASSERT_TRUE(qmtest::writeFile(a, "a"));
    ASSERT_TRUE(qmtest::writeFile(b, "b"));
    // This map plays the collections' storage. The lambdas below hold it by reference, so it is
    // declared before the browser and outlives it.
    QHash<QString, QStringList> store{{QStringLiteral("A"), {a}}, {QStringLiteral("B"), {}}};
    qm::BrowserServices browserServices;
    browserServices.watchMounts = false;
    browserServices.collections.paths = [&](const QString& id) -> std::optional<QStringList> {
        // An unknown collection gives no value, while a known one without members, such as B at
        // the start, gives an empty list.
        return store.contains(id) ? std::optional(store.value(id)) : std::nullopt;
    };
    // Keeping only some paths replaces the whole entry, whereas adding appends to it.
    browserServices.collections.keepOnly = [&](const QStringList& listed, const QString& id) { store[id] = listed; };
    browserServices.collections.add = [&](const QStringList& paths, const QString& id) { store[id] += paths; };
    browsertest::TestSettings settings;
    qm::Browser browser(dir, settings.source(), browserServices);
    ASSERT_TRUE(browsertest::settle(browser));
    // As the application wires it: the store alone, not the browser.
    qm::FolderViewServices services;
    services.collections = [&](const QString&) { return QList<qm::CollectionEntry>{}; };
    // The id comes first here and the paths first in the browser's own add. Both write to the same
    // map, but this one tells the browser nothing, so the actions must see to it that the shown
    // list is renewed.
    services.addToCollection = [&](const QString& id, const QStringList& paths) { store[id] += paths; };
    qm::FileActions actions(browser, services, qm::FileOperationQueue::shared());

    browser.showCollection(QStringLiteral("A"));
    ASSERT_TRUE(browsertest::settle(browser));
    ASSERT_EQ(browsertest::names(browser.items()), QStringList{"a.txt"});
    actions.addToCollection(QStringLiteral("B"), {b});
    // Collection B is not on screen, so the store is the only place where the change can be seen.
    EXPECT_EQ(store.value(QStringLiteral("B")), QStringList{b});
    actions.addToCollection(QStringLiteral("A"), {b});
    // The browser may list the new member a little later, so the test waits for it and prints the
    // names it found if the wait fails.
    EXPECT_TRUE(qmtest::waitUntil([&] { return browsertest::names(browser.items()) == QStringList({"a.txt", "b.txt"}); }, 10s))
        << browsertest::names(browser.items()).join(", ").toStdString();
}
