#include "FolderViewFixture.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileContextMenu.h"
#include "Core/FolderView/PermanentDeletion.h"
#include "Platform/Trash.h"
#include "Core/Window/WindowPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace foldertest;

namespace {

class Keys : public RouterFixture {};

} // namespace

TEST_F(Keys, ArrowsMoveAndModifiersPassOn)
{
    const auto shift = Qt::ShiftModifier;
    const struct {
        const char* title;
        int key;
        Qt::KeyboardModifiers mods;
        bool used;
        std::initializer_list<const char*> selected;
        int pageRows = 1;
    } cases[] = {
        {"Down moves", Qt::Key_Down, Qt::NoModifier, true, {"C"}},
        {"Up moves", Qt::Key_Up, Qt::NoModifier, true, {"A"}},
        {"Shift+Down extends", Qt::Key_Down, shift, true, {"B", "C"}},
        {"keypad arrows move", Qt::Key_Down, Qt::KeypadModifier, true, {"C"}},
        {"Ctrl+Down goes on", Qt::Key_Down, Qt::ControlModifier, false, {"B"}},
        {"Meta+Up goes on", Qt::Key_Up, Qt::MetaModifier, false, {"B"}},
        {"Left goes on in a list", Qt::Key_Left, Qt::NoModifier, false, {"B"}},
        {"Home goes to the first", Qt::Key_Home, Qt::NoModifier, true, {"Music"}},
        {"End goes to the last", Qt::Key_End, Qt::NoModifier, true, {"E"}},
        {"Shift+End extends to the last", Qt::Key_End, shift, true, {"B", "C", "D", "E"}},
        {"Page Down moves a page", Qt::Key_PageDown, Qt::NoModifier, true, {"D"}, 2},
        {"Page Down stops at the last", Qt::Key_PageDown, Qt::NoModifier, true, {"E"}, 40},
        {"Page Up stops at the first", Qt::Key_PageUp, Qt::NoModifier, true, {"Music"}, 4},
        {"Shift+Page Up extends", Qt::Key_PageUp, shift, true, {"Music", "A", "B"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        press("B");
        router->release();
        EXPECT_EQ(key(c.key, c.mods, {}, c.pageRows), c.used);
        EXPECT_EQ(browser->selected(), ids(c.selected));
    }
    // In the grid Left and Right step through the items in list order.
    press("A");   // one item selected again
    router->release();
    browser->setViewMode(qm::ViewMode::grid);
    press("B");
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(browser->selected(), ids({"C"}));
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(browser->selected(), ids({"D"}));
    EXPECT_EQ(browser->scrollTarget().value_or(QString()), id("D"));
    // Home, End and the page keys in the grid as well (a page there is a screenful of cells; the
    // rows are Music, A, B, C, D, E).
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_EQ(browser->selected(), ids({"E"}));
    EXPECT_TRUE(key(Qt::Key_PageUp, Qt::NoModifier, {}, 3));
    EXPECT_EQ(browser->selected(), ids({"B"}));
    EXPECT_TRUE(key(Qt::Key_Home));
    EXPECT_EQ(browser->selected(), ids({"Music"}));
}

// In a folder just opened nothing is selected: each key still lands where it names (Home on the
// first row, never the last), as Up and Down land on the last and the first. The rows are Music,
// A, B, C, D, E.
TEST_F(Keys, TheFirstKeyInAFreshFolderLandsWhereItSays)
{
    const struct {
        const char* title;
        int key;
        Qt::KeyboardModifiers mods;
        const char* selected;
        int pageRows = 1;
    } cases[] = {
        {"Home: the first", Qt::Key_Home, Qt::NoModifier, "Music"},
        {"End: the last", Qt::Key_End, Qt::NoModifier, "E"},
        {"Up: the last", Qt::Key_Up, Qt::NoModifier, "E"},
        {"Down: the first", Qt::Key_Down, Qt::NoModifier, "Music"},
        {"Page Up: a page above the end", Qt::Key_PageUp, Qt::NoModifier, "C", 3},
        {"Page Down: a page below the start", Qt::Key_PageDown, Qt::NoModifier, "B", 3},
        {"Page Down of more than the rows: the last", Qt::Key_PageDown, Qt::NoModifier, "E", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        browser->setSelected({});
        browser->setSelection(std::nullopt);
        router->release();
        EXPECT_TRUE(key(c.key, c.mods, {}, c.pageRows));
        EXPECT_EQ(browser->selected(), ids({c.selected}));
        EXPECT_EQ(browser->scrollTarget().value_or(QString()), id(c.selected));
    }
}

TEST_F(Keys, FileManagerHabits)
{
    QStringList asked;
    int pathEdits = 0;
    // The Trash question waits in the browser; deleting for good asks through the services.
    settings.values.confirmTrash = true;
    settings.values.trashWarnMB = 0;
    services.confirm = [&](const qm::Confirmation& question, std::function<void()>) { asked << question.title; };
    services.editPath = [&] { ++pathEdits; };

    press("B");
    router->release();
    press("C", {10, 10}, Qt::ControlModifier);
    EXPECT_TRUE(key(Qt::Key_F2));
    EXPECT_EQ(qm::WindowPresenter::of(*browser).renameTargets().value_or(QStringList()), (QStringList{id("B"), id("C")}));
    EXPECT_FALSE(key(Qt::Key_Delete));   // the rename sheet holds the keys until it closes
    qm::WindowPresenter::of(*browser).setRenameTargets(std::nullopt);
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(qm::WindowPresenter::of(*browser).pendingTrash().value_or(QStringList()), (QStringList{id("B"), id("C")}));
    EXPECT_TRUE(asked.isEmpty());
    qm::WindowPresenter::of(*browser).cancelPendingTrash();
    EXPECT_TRUE(key(Qt::Key_Delete, Qt::ShiftModifier));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete 2 items permanently?")});
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).hasPendingTrash());
    EXPECT_TRUE(key(Qt::Key_L, Qt::ControlModifier));
    EXPECT_EQ(pathEdits, 1);
    EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(browser->selected().size(), 6);
    const bool hidden = browser->showHidden();
    EXPECT_TRUE(key(Qt::Key_H, Qt::ControlModifier));
    EXPECT_EQ(browser->showHidden(), !hidden);

    // Without a selection or a wired service the keys go on.
    browser->setSelected({});
    browser->setSelection(std::nullopt);
    EXPECT_FALSE(key(Qt::Key_F2));
    EXPECT_FALSE(key(Qt::Key_Delete));
    services.editPath = nullptr;
    EXPECT_FALSE(key(Qt::Key_L, Qt::ControlModifier));
}

// In a Trash folder the items are in the Trash already: Move to Trash does not run and its row
// entry gives way to "Delete Permanently…", and Delete asks, then deletes the item for good with
// its record there (nothing gets a second name in the Trash).
TEST_F(Keys, DeleteInATrashFolderDeletesForGoodWithTheRecord)
{
    QStringList asked;
    std::function<void()> answer;
    services.confirm = [&](const qm::Confirmation& question, std::function<void()> accepted) {
        asked << question.title;
        answer = std::move(accepted);
    };
    settings.values.confirmTrash = true;
    settings.values.trashWarnMB = 0;
    const QString home = qmtest::makeTempDir(QStringLiteral("home"));
    for (const char* name : {"notes.txt", "plan.txt"})
        ASSERT_TRUE(qmtest::writeFile(home + QLatin1Char('/') + QLatin1String(name), name));
    const auto notes = qm::Trash::moveToTrash(home + QStringLiteral("/notes.txt"));
    const auto plan = qm::Trash::moveToTrash(home + QStringLiteral("/plan.txt"));
    ASSERT_TRUE(notes && plan);
    const QString files = QFileInfo(notes->trashedPath).path();
    browser->navigate(files);
    ASSERT_TRUE(browsertest::settle(*browser));
    ASSERT_EQ(browser->visibleItems().size(), 2);
    const qm::FileItem item = *browser->itemFor(notes->trashedPath);
    browser->select(item, false, false);

    EXPECT_FALSE(actions->state(qm::FileAction::trash, {notes->trashedPath}).enabled);
    QStringList menuKeys;
    for (const qm::MenuEntry& e : qm::FileContextMenu(*actions).entries(item))
        menuKeys << e.key;
    EXPECT_FALSE(menuKeys.contains(QLatin1String(qm::FileContextMenu::trash)));
    EXPECT_TRUE(menuKeys.contains(QLatin1String(qm::FileContextMenu::deleteForGood)));

    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Delete “notes.txt” permanently?")});
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).hasPendingTrash()) << "no Move to Trash question";
    ASSERT_TRUE(answer);
    answer();
    // The item goes first, then its record: the deletion is over when both are gone.
    EXPECT_TRUE(qmtest::waitUntil([&] {
        return !QFileInfo::exists(notes->trashedPath) && !QFileInfo::exists(notes->infoPath);
    })) << "the record goes with its item";
    EXPECT_EQ(QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"plan.txt"})
        << "nothing was trashed again";
    EXPECT_TRUE(QFileInfo::exists(plan->infoPath));
}

TEST_F(Keys, NavigationKeys)
{
    const QString root = QFileInfo(qmtest::makeTempDir(QStringLiteral("nav"))).canonicalFilePath();
    const QString child = root + QStringLiteral("/child");
    ASSERT_TRUE(QDir().mkpath(child));
    browser->navigate(root);
    browser->navigate(child);
    browsertest::settle(*browser);

    EXPECT_TRUE(key(Qt::Key_Up, Qt::AltModifier));
    EXPECT_EQ(browser->location(), root);
    EXPECT_TRUE(key(Qt::Key_Left, Qt::AltModifier));
    EXPECT_EQ(browser->location(), child);
    EXPECT_TRUE(key(Qt::Key_Left, Qt::AltModifier));
    EXPECT_EQ(browser->location(), root);
    EXPECT_TRUE(key(Qt::Key_Right, Qt::AltModifier));
    EXPECT_EQ(browser->location(), child);
    // Backspace goes back as Alt+Left does (from a sibling back to child, where up would be root).
    const QString sibling = root + QStringLiteral("/sibling");
    ASSERT_TRUE(QDir().mkpath(sibling));
    browser->navigate(sibling);
    EXPECT_TRUE(key(Qt::Key_Backspace));
    EXPECT_EQ(browser->location(), child);
    EXPECT_TRUE(key(Qt::Key_Up, Qt::AltModifier));
    EXPECT_EQ(browser->location(), root);
    browsertest::settle(*browser);
    EXPECT_TRUE(key(Qt::Key_F5));
    EXPECT_TRUE(browsertest::settle(*browser));
    EXPECT_EQ(browsertest::names(browser->visibleItems()), (QStringList{QStringLiteral("child"), QStringLiteral("sibling")}));
    // Enter opens the focused folder.
    router->press(*browser, browser->visibleItems().first(), {{1, 1}, 1, Qt::NoModifier, true});
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(browser->location(), child);
}

TEST_F(Keys, TypeAheadSelectsByName)
{
    QList<qm::FileItem> items;
    for (const char* name : {"apple", "Apricot", "banana", "blueberry", "cherry"})
        items.append(file(QString::fromLatin1(name)));
    browser->setItems(items);
    const auto type = [&](const char* text) {
        return key(0, Qt::NoModifier, QString::fromUtf8(text));
    };
    const auto focus = [&] { return browser->selection().value_or(QString()).section(QLatin1Char('/'), -1); };

    EXPECT_TRUE(type("b"));
    EXPECT_EQ(focus(), QStringLiteral("banana"));
    EXPECT_TRUE(type("l"));
    EXPECT_EQ(focus(), QStringLiteral("blueberry"));
    now += 1001; // a pause starts a new word
    EXPECT_TRUE(type("A"));
    EXPECT_EQ(focus(), QStringLiteral("apple"));
    EXPECT_TRUE(type("p"));
    EXPECT_TRUE(type("r"));
    EXPECT_EQ(focus(), QStringLiteral("Apricot"));
    now += 2000;
    // One letter again and again steps through the names that start with it.
    EXPECT_TRUE(type("b"));
    EXPECT_TRUE(type("b"));
    EXPECT_EQ(focus(), QStringLiteral("blueberry"));
    EXPECT_TRUE(type("b"));
    EXPECT_EQ(focus(), QStringLiteral("banana"));
    EXPECT_EQ(browser->scrollTarget().value_or(QString()), id("banana"));
    now += 2000;
    // A word typed in one folder ends there: in the next folder, within the pause, the next letter
    // starts a new word ("c", not "bc") and Space is no longer part of a name.
    EXPECT_TRUE(type("b"));
    EXPECT_TRUE(router->typingAhead(*browser));
    const QString elsewhere = QFileInfo(qmtest::makeTempDir(QStringLiteral("ahead"))).canonicalFilePath();
    ASSERT_TRUE(qmtest::writeFile(elsewhere + QStringLiteral("/cherry"), "x"));
    browser->navigate(elsewhere);
    EXPECT_TRUE(browsertest::settle(*browser));
    EXPECT_FALSE(router->typingAhead(*browser));
    EXPECT_TRUE(type("c"));
    EXPECT_EQ(focus(), QStringLiteral("cherry"));
    now += 2000;
    // A leading space is no search; Ctrl with a letter is a command, not a search.
    EXPECT_FALSE(type(" "));
    EXPECT_FALSE(key(Qt::Key_X, Qt::ControlModifier, QStringLiteral("x")));
    // Keys go on while a field is edited or the focus is in another list.
    qm::KeyPress event;
    event.key = Qt::Key_Down;
    event.editingText = true;
    EXPECT_FALSE(router->key(*browser, event));
    event.editingText = false;
    event.focusInOtherList = true;
    EXPECT_FALSE(router->key(*browser, event));
}

TEST_F(Keys, ShiftDeleteAsksThenDeletesForGood)
{
    const QString dir = QFileInfo(qmtest::makeTempDir(QStringLiteral("del"))).canonicalFilePath();
    const QString kept = QFileInfo(qmtest::makeTempDir(QStringLiteral("kept"))).canonicalFilePath();
    ASSERT_TRUE(qmtest::writeFile(kept + QStringLiteral("/precious.txt"), "x"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/a.txt"), "x"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/tree/inner/b.txt"), "x"));
    ASSERT_TRUE(QFile::link(kept, dir + QStringLiteral("/link")));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/stays.txt"), "x"));
    browser->navigate(dir);
    ASSERT_TRUE(browsertest::settle(*browser));
    ASSERT_EQ(browser->visibleCount(), 4);

    QList<qm::Confirmation> asked;
    bool agree = false;
    services.confirm = [&](const qm::Confirmation& c, std::function<void()> accepted) {
        asked.append(c);
        if (agree)
            accepted();
    };
    for (const qm::FileItem& item : browser->visibleItems())
        if (item.name != QLatin1String("stays.txt"))
            router->press(*browser, item, {{1, 1}, 1, Qt::ControlModifier, true});
    EXPECT_TRUE(key(Qt::Key_Delete, Qt::ShiftModifier));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Delete 3 items permanently?"));
    EXPECT_EQ(asked[0].message, QStringLiteral("You can’t undo this action."));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/a.txt"))); // declined: nothing happens

    agree = true;
    EXPECT_TRUE(key(Qt::Key_Delete, Qt::ShiftModifier));
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleCount() == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList{QStringLiteral("stays.txt")});
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/precious.txt"))); // the link went, not its target

    EXPECT_EQ(qm::PermanentDeletion::question({dir + QStringLiteral("/stays.txt")}).title,
              QStringLiteral("Delete “stays.txt” permanently?"));
    // Without a way to ask, nothing is deleted.
    services.confirm = nullptr;
    router->press(*browser, browser->visibleItems().first(), {{1, 1}, 1, Qt::NoModifier, true});
    EXPECT_FALSE(key(Qt::Key_Delete, Qt::ShiftModifier));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/stays.txt")));
}
