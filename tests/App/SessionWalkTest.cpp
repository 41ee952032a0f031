// A person's session, replayed: seeded walks of real keys and clicks through the program's own window
// over a small indexed home (folders, documents, pictures, a WAV tone, a zip, a git working copy, a
// name with markup, a name that is not UTF-8, an unreadable folder, small and large duplicate files).
// Each step is chosen among those the window allows at that moment; after each the window must have
// printed no QML warning, the selection must read back from the listed rows, whatever is up must go
// with Escape, and no file's content may be lost (every content counted across the home and the Trash
// at least as often as at the start, and none appears that was not there). At the end the walk closes
// what is open and undoes until nothing is left: every file is back where it was.
//
// A failure prints the seed, the layout and the steps, and the command that replays them
// (QM_WALK_SEED, QM_WALK_STEPS, QM_WALK_LAYOUT; see tests/README.md). Fixed rows replay faults that
// walks found, step by step. The fixture is SessionWalk.h, the actions SessionWalkActions.cpp.
#include "SessionWalk.h"

#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/NativePath.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;
using qmtest::SessionWalk;
using qmtest::WalkLayout;

namespace {

struct WalkRow {
    quint64 seed;
    WalkLayout layout;
};

class SessionWalkSeeds : public SessionWalk, public ::testing::WithParamInterface<WalkRow> {};

} // namespace

// Three seeds in each layout (QM_WALK_STEPS sets another length), 300 steps each. Since the waits sleep
// between events, a 300-step walk pinned to two cores took 34-46 s (25-34 s of CPU, load 19-40): 4 minutes
// for the six, most of it the program building the screens it switches to (the palette, the dashboard,
// the duplicates review).
TEST_P(SessionWalkSeeds, KeepsTheProgramUpTheFilesWholeAndUndoesBack)
{
    const int count = qEnvironmentVariableIsSet("QM_WALK_STEPS") ? qEnvironmentVariableIntValue("QM_WALK_STEPS") : 300;
    walk(GetParam().seed, count, GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(Walks, SessionWalkSeeds,
                         ::testing::Values(WalkRow{1, WalkLayout::details}, WalkRow{2, WalkLayout::details},
                                           WalkRow{3, WalkLayout::details}, WalkRow{1, WalkLayout::grid},
                                           WalkRow{2, WalkLayout::grid}, WalkRow{3, WalkLayout::grid}),
                         [](const auto& info) {
                             return QStringLiteral("%1_seed%2").arg(layoutName(info.param.layout)).arg(info.param.seed).toStdString();
                         });

// Fixed rows: faults that walks found, replayed step by step.

// Select a row, then open a folder with Return and with a double click, Details showing (the
// first-start layout). Before, the program ended at the first Return: Details read the selected row
// through an index the emptied rows no longer matched.
TEST_F(SessionWalk, SelectARowThenOpenAFolderWithDetailsShowing)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    Browser& b = Browser::shared();
    ASSERT_TRUE(selectByClick(home + "/Docs"));
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home + "/Docs" && !b.isListing(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());

    ASSERT_TRUE(selectByClick(home + "/Docs/notes.txt"));
    QQuickItem* deep = rowOf(home + "/Docs/Deep");
    ASSERT_NE(deep, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {}, deep->mapToScene(QPointF(deep->width() / 2, deep->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home + "/Docs/Deep" && !b.isListing(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// Cut a file, paste it into a folder (the pasted file is selected there), then Ctrl+Z: the file goes
// back and the selection lets go of it. Before, the selection kept naming the file the folder no
// longer listed (seed 7, both layouts, under the sanitizer build's long walk).
TEST_F(SessionWalk, UndoAPasteThatLeftTheSelectionInTheFolder)
{
    // The grid shows every file of the home at once; the details list may leave dup1.txt below the fold.
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::grid));
    Browser& b = Browser::shared();
    QQuickItem* dup = rowOf(home + "/dup1.txt");
    ASSERT_NE(dup, nullptr);
    clickAt(dup);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selection() == home + "/dup1.txt"; }, 30s));
    key(Qt::Key_X, Qt::ControlModifier);
    QQuickItem* docs = rowOf(home + "/Docs");
    ASSERT_NE(docs, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {}, docs->mapToScene(QPointF(docs->width() / 2, docs->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home + "/Docs" && !b.isListing(); }, 30s));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selection() == home + "/Docs/dup1.txt"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(home + "/dup1.txt"); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
    EXPECT_FALSE(b.hasSelection());
}

// F2, Escape (or a new name), then Delete: the Trash question comes. Found by details seed 3, step 30:
// Delete did nothing after the name field closed. The field gave the keys back to the list, a focus
// scope, which handed them straight back to the hidden field; now the row takes them.
TEST_F(SessionWalk, DeleteAfterTheNameFieldClosesAsksTheTrashQuestion)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    const QString zip = home + "/bundle.zip";
    ASSERT_TRUE(selectByClick(zip));
    for (const bool give : {false, true}) {
        SCOPED_TRACE(give ? "a new name" : "Escape");
        key(Qt::Key_F2);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") != nullptr; }, 30s));
        if (give) {
            key(Qt::Key_End);
            type(QStringLiteral("_r"));
        }
        key(give ? Qt::Key_Return : Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") == nullptr; }, 30s));
        ASSERT_TRUE(settled());
        key(Qt::Key_Delete);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "trashDialog") != nullptr; }, 30s));
        key(Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "trashDialog") == nullptr; }, 30s));
    }
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// Ctrl+Shift+D, then Ctrl+K: the palette keeps the keys when the review's scan ends under it. Found by
// details seed 1, step 18 ("Ctrl+K, type favorites, Return" left the palette up): the review's list
// took the keys as its results showed, and the typed word and Return went to the review.
TEST_F(SessionWalk, ThePaletteKeepsTheKeysWhenTheDuplicatesScanEndsUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    const WindowPresenter& presenter = WindowPresenter::of(Browser::shared());
    const DuplicateScanner& scanner = DuplicateScanner::shared();
    key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QQuickItem* find = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        find = findShown(content(), "duplicatesFind");
        return find && find->isEnabled() && !scanner.isRunning();
    }, 30s));
    key(Qt::Key_K, Qt::ControlModifier);
    const auto fieldHasTheKeys = [&] {
        return window->activeFocusItem() && window->activeFocusItem()->objectName() == QLatin1String("commandCenterField");
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return presenter.showCommandCenter() && fieldHasTheKeys(); }, 30s));
    // A scan that ends while the palette is up (started by the review's find button, as its click does).
    QMetaObject::invokeMethod(find, "clicked");
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return scanner.hasFinished() && !scanner.isRunning() && findShown(content(), "duplicatesGroups");
    }, 30s));
    EXPECT_TRUE(fieldHasTheKeys()) << (window->activeFocusItem() ? window->activeFocusItem()->objectName().toStdString() : "none");
    key(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !presenter.showCommandCenter(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// F2 in the grid, then the list: no name field left pending comes up, and the keys still work. Found by
// details seed 1, steps 78-83: F2 in the grid began a name edit no cell shows; switched to the list,
// the row came up with the field open, never given the keys, and four Escapes left it there. Now F2
// in the grid brings the rename sheet, and a name edit ends with its folder or layout.
TEST_F(SessionWalk, F2InTheGridLeavesNoNameFieldForTheList)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::grid));
    Browser& b = Browser::shared();
    const QString notes = home + "/dup1.txt";
    ASSERT_TRUE(selectByClick(notes));
    ASSERT_TRUE(f2InTheGrid());
    ASSERT_NO_FATAL_FAILURE(escapeAll());
    clickAt(findShown(content(), "listChip"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.viewMode() == ViewMode::list && findShown(content(), "fileList"); }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shownRows().isEmpty(); }, 30s));
    EXPECT_EQ(findShown(content(), "renameField"), nullptr);
    EXPECT_EQ(b.selectedURLs(), QStringList{notes});
    ASSERT_TRUE(deleteAndAnswer(false));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// The Trash question up, Ctrl+F: the question keeps the keys and Escape answers it. Found by grid seed 1,
// steps 7-9 (the row menu's Move to Trash, then Ctrl+F): the search field took the keys from the
// question, and four Escapes left it up.
TEST_F(SessionWalk, CtrlFBehindTheTrashQuestionLeavesItTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::grid));
    const QString file = home + "/dup1.txt";
    ASSERT_TRUE(selectByClick(file));
    key(Qt::Key_Delete);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "trashDialog") != nullptr; }, 30s));
    key(Qt::Key_F, Qt::ControlModifier);
    key(Qt::Key_Escape);
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "trashDialog") == nullptr; }, 30s));
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_NO_FATAL_FAILURE(escapeAll());
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// Cut a file from a folder, paste it in the home, undo: the file goes back and leaves the selection.
// Found by grid seed 1, step 98 and details seed 3, step 110 (Ctrl+Z after a move): the listing was
// read again without the file, and the selection kept naming it.
TEST_F(SessionWalk, AFileAnUndoMovesAwayLeavesTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    Browser& b = Browser::shared();
    QQuickItem* docs = rowOf(home + "/Docs");
    ASSERT_NE(docs, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {}, docs->mapToScene(QPointF(docs->width() / 2, docs->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home + "/Docs" && !b.isListing(); }, 30s));
    ASSERT_TRUE(selectByClick(home + "/Docs/notes.txt"));
    key(Qt::Key_X, Qt::ControlModifier);
    key(Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home && !b.isListing(); }, 30s));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selected().contains(home + "/notes.txt"); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(home + "/Docs/notes.txt"); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// A file selected, a deep search that does not find it, then a found file Ctrl-clicked: F2 edits the
// found file's name in its row. Found by grid seed 2, step 258 (after switching to the list): the hidden
// file still counted, so F2 took two for one and opened the rename sheet over the found file alone.
TEST_F(SessionWalk, F2AfterASearchHidThePreviousSelectionEditsTheShownOne)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    Browser& b = Browser::shared();
    ASSERT_TRUE(selectByClick(home + "/bundle.zip"));
    key(Qt::Key_F, Qt::ControlModifier);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("notes"));
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !b.isSearchingDeep() && b.deepResults().has_value(); }, 30s));
    key(Qt::Key_Escape);
    QQuickItem* notes = rowOf(home + "/Docs/notes.txt");
    ASSERT_NE(notes, nullptr);
    clickAt(notes, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selectedURLs() == QStringList{home + "/Docs/notes.txt"}; }, 30s));
    key(Qt::Key_F2);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") != nullptr; }, 30s))
        << "on top: " << onTop().toStdString();
    key(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") == nullptr; }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// A found item selected, then another deep search that does not find it: it leaves the selection. Found
// by grid seed 3, steps 137-139: the selection kept naming a file of a subfolder the window no longer
// listed anywhere.
TEST_F(SessionWalk, ADeepSearchThatLeavesAFoundItemOutUnselectsIt)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::grid));
    Browser& b = Browser::shared();
    const QString inner = home + "/Docs/Deep/inner.txt";
    const auto deepSearch = [&](const QString& term) {
        key(Qt::Key_F, Qt::ControlModifier);
        key(Qt::Key_A, Qt::ControlModifier);
        type(term);
        key(Qt::Key_Return);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !b.isSearchingDeep() && b.deepResults().has_value(); }, 30s));
        key(Qt::Key_Escape);
    };
    deepSearch(QStringLiteral("inner"));
    ASSERT_TRUE(selectByClick(inner));
    deepSearch(QStringLiteral("notes"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowOf(home + "/Docs/notes.txt") != nullptr; }, 30s));
    EXPECT_FALSE(b.selected().contains(inner));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// A found item selected, then a kind chip that hides it: the selection still reads back. Found by
// details seed 1, steps 218-221: the focused row was a deep search's result, which the selection's
// lookup did not search once a filter hid it.
TEST_F(SessionWalk, AFoundItemAKindChipHidesStillReadsBack)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    Browser& b = Browser::shared();
    key(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("ne"));
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !b.isSearchingDeep() && b.deepResults().has_value(); }, 30s));
    key(Qt::Key_Escape);
    ASSERT_TRUE(selectByClick(home + "/Docs/Deep/inner.txt"));
    QQuickItem* audio = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (audio = findShown(content(), "kindChip_Audio")) != nullptr; }, 30s));
    clickAt(audio);
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowOf(home + "/Music/tone.wav") && shownRows().size() == 1; }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// Ctrl+K, a word, Escape, then F2: the row's name field comes. Found by the long grid walk under the
// sanitizer build (seed 7, step 817): after the palette closed, F2 showed no name field.
TEST_F(SessionWalk, F2AfterThePaletteClosesShowsTheNameField)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    const WindowPresenter& presenter = WindowPresenter::of(Browser::shared());
    ASSERT_TRUE(selectByClick(home + "/bundle.zip"));
    for (const char* word : {"storage", "favorites", "switch"}) {
        SCOPED_TRACE(word);
        key(Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(qmtest::waitUntil([&] { return presenter.showCommandCenter(); }, 30s));
        type(QString::fromLatin1(word));
        key(Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return !presenter.showCommandCenter() && !findShown(content(), "commandCenterView"); }, 30s));
        key(Qt::Key_F2);
        EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") != nullptr; }, 10s))
            << "focus: " << (window->activeFocusItem() ? window->activeFocusItem()->objectName().toStdString() : "none");
        key(Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") == nullptr; }, 30s));
    }
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// In the Favorites, Delete and Return on a favourite, F2 and a new name on the one the selection moved
// to, then the duplicates review: the selection reads back all along. Found by the long grid walk (seed
// 7, steps 1406-1410: the palette's Show Favorites, a Shift-click, Delete and Return, F2 and a new name,
// Ctrl+Shift+D): the Favorites read again listed the file by its new name and the selection kept the old.
TEST_F(SessionWalk, RenamingAFavouriteLeavesNoSelectionBehind)
{
    // The grid shows every file of the home; the Favorites are then shown as a list (F2's name field).
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::grid));
    Browser& b = Browser::shared();
    const WindowPresenter& presenter = WindowPresenter::of(b);
    // Two files: the first stays and is renamed, the second goes to the Trash.
    QStringList files;
    for (const auto& [path, item] : shownRows())
        if (QFileInfo(path).isFile() && files.size() < 2)
            files.append(path);
    ASSERT_EQ(files.size(), 2);
    const QString kept = files[0];
    for (const QString& path : files) {
        QQuickItem* row = rowOf(path);
        ASSERT_NE(row, nullptr);
        clickAt(row, {}, Qt::RightButton);
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            entry = qmtest::findShownWhere(content(), [](QQuickItem* item) {
                return item->inherits("QQuickMenuItem") && item->property("key").toString() == QLatin1String("favorite") && item->width() > 0;
            });
            return entry != nullptr;
        }, 30s));
        clickAt(entry);
        ASSERT_TRUE(qmtest::waitUntil([&] { return b.favorites().contains(path) && !popupOpen(); }, 30s));
    }
    key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return presenter.showCommandCenter(); }, 30s));
    type(QStringLiteral("favorites"));
    QQuickItem* list = findShown(content(), "commandCenterList");
    auto* model = list ? list->property("model").value<QAbstractItemModel*>() : nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return model && model->rowCount() > 0 && !model->property("searching").toBool(); }, 30s));
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return !presenter.showCommandCenter() && !findShown(content(), "commandCenterView") && b.isFavoritesView() && !b.isListing();
    }, 30s));
    QQuickItem* listChip = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (listChip = findShown(content(), "listChip")) != nullptr; }, 30s));
    clickAt(listChip);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.viewMode() == ViewMode::list && findShown(content(), "fileList"); }, 30s));
    ASSERT_NE(rowOf(files[0]), nullptr);
    ASSERT_NE(rowOf(files[1]), nullptr);
    // The Trash's next row takes the selection (as in the walk), then F2 and a new name.
    ASSERT_TRUE(selectByClick(files[1]));
    ASSERT_TRUE(deleteAndAnswer(true));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
    if (b.selectedURLs() != QStringList{kept}) {
        ASSERT_TRUE(selectByClick(kept));
    }
    key(Qt::Key_F2);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") != nullptr; }, 30s));
    key(Qt::Key_End);
    type(QStringLiteral("_r"));
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(kept + "_r"); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
    key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.showDuplicates() && findShown(content(), "duplicatesPane"); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// The grid, a click on the name that is not UTF-8, the list, F2: the row comes into view with its name
// field, which has the keys; Escape closes it, and F2 then a new name renames the file by its own bytes.
// Found by details seed 11, step 1,040 ("click listChip", then "F2 on ~/caf\xe9 latin1.txt, Escape"):
// the list came up at its top with the selected row below it, F2 began the edit in no row, and no
// name field showed.
TEST_F(SessionWalk, F2OnASelectionTheListLeftBelowItsFoldShowsTheField)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::grid));
    Browser& b = Browser::shared();
    const QString cafe = NativePath::decode(QFile::encodeName(home) + "/caf\xe9 latin1.txt");
    ASSERT_TRUE(selectByClick(cafe));
    // The window at its least height: the list shows fewer rows than the grid shows cells.
    window->resize(window->width(), window->minimumHeight());
    clickAt(findShown(content(), "listChip"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.viewMode() == ViewMode::list && findShown(content(), "fileList"); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !shownRows().isEmpty(); }, 30s));
    const auto rows = shownRows();
    ASSERT_FALSE(std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == cafe; }))
        << "the row should start below the list's fold";
    for (const bool give : {false, true}) {
        SCOPED_TRACE(give ? "a new name" : "Escape");
        key(Qt::Key_F2);
        QQuickItem* field = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (field = findShown(content(), "renameField")) != nullptr; }, 30s));
        EXPECT_EQ(window->activeFocusItem(), field);
        EXPECT_EQ(field->property("text").toString(), NativePath::nameOf(cafe));
        if (give) {
            key(Qt::Key_End);
            type(QStringLiteral("_r"));
        }
        key(give ? Qt::Key_Return : Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") == nullptr; }, 30s));
        ASSERT_TRUE(settled());
    }
    struct stat renamed {};
    EXPECT_EQ(::lstat((QFile::encodeName(home) + "/caf\xe9 latin1.txt_r").constData(), &renamed), 0);
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// Any seed, any length, either layout, from the environment: QM_WALK_SEED, QM_WALK_STEPS (300),
// QM_WALK_LAYOUT (details or grid).
TEST_F(SessionWalk, Replay)
{
    if (!qEnvironmentVariableIsSet("QM_WALK_SEED"))
        GTEST_SKIP() << "set QM_WALK_SEED (and QM_WALK_STEPS, QM_WALK_LAYOUT) to replay a walk";
    const quint64 seed = qEnvironmentVariable("QM_WALK_SEED").toULongLong();
    const int count = qEnvironmentVariableIsSet("QM_WALK_STEPS") ? qEnvironmentVariableIntValue("QM_WALK_STEPS") : 300;
    walk(seed, count, qEnvironmentVariable("QM_WALK_LAYOUT") == QLatin1String("grid") ? WalkLayout::grid : WalkLayout::details);
}
