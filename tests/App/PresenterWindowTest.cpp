// What shows over the main window, built by the program's own wiring: requests made in order through
// their owners' own paths go to the window's one presenter; its head is what shows (with the sheet it
// covers still drawn beneath), neither a window shortcut (Ctrl+K) nor a row key (Down) runs behind it,
// and a dismissal (Escape, Return, a click outside) brings up what waited behind it. Escape and Return
// go to the head alone, wherever the keyboard focus went (a sheet that came up beneath a question
// takes the focus as it loads); with nothing up they are the folder view's.
#include "Core/Archive/ArchiveService.h"
#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/StorePrompter.h"
#include "Core/Window/WindowPresenter.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

#include <functional>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

// apple.txt, banana.txt, cherry.txt, the folder Inner and Pack.zip (holding an apple.txt of its own).
class PresenterWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("presenter"))).canonicalFilePath();
        for (const char* name : {"apple.txt", "banana.txt", "cherry.txt"})
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Inner")));
        qmtest::ZipWriter zip;
        zip.entries = {qmtest::ZipWriter::Entry::file("apple.txt", "packed")};
        ASSERT_TRUE(zip.write(folder + "/Pack.zip"));
    }
    QString path(const char* name) const { return folder + "/" + name; }
    QQuickItem* shown(const char* name) const { return findShown(window->contentItem(), QString::fromLatin1(name)); }
    // Starts the program and selects `name` by a click, so the rows hold the keys.
    void launch(bool firstRunDone, const char* name = "apple.txt")
    {
        AppSettings::shared().setConfirmTrash(true);
        // The product tour has been seen: the end of a first run here does not queue it behind.
        AppSettings::shared().setHasCompletedProductTour(true);
        ASSERT_NO_FATAL_FAILURE(start(firstRunDone));
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 5; }, 90s));
        if (!firstRunDone)
            return;
        QQuickItem* list = nullptr;
        QQuickItem* row = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            list = shown("fileList");
            return list && (row = qmtest::findShownRow(list, path(name)));
        }, 30s));
        QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().selection() == path(name); }, 20s));
    }
};

// The item each request shows, by its id.
const char* shownItemOf(const QString& id)
{
    static const QMap<QString, const char*> items = {
        {WindowPresenter::trash, "trashDialog"},        {WindowPresenter::conflict, "conflictDialog"},
        {WindowPresenter::preview, "previewSheet"},     {WindowPresenter::rename, "renameSheetSlot"},
        {WindowPresenter::storePrompt, "promptCard"},   {WindowPresenter::palette, "commandCenterPanel"},
        {WindowPresenter::firstRun, "onboardingDone"},
    };
    return items.value(id, "");
}

enum class Dismissal { escape, returnKey, clickOutside };

} // namespace

TEST_F(PresenterWindow, TheHeadOfTheQueueShowsHoldsTheKeysAndGivesWayToWhatWaits)
{
    struct Row {
        const char* name;
        bool firstRunDone;
        std::function<void()> requests;   // made in order, through their owners
        QString shows;                                      // the head
        QString beneath;                                    // a sheet still drawn under it
        bool keysRun;                                       // Ctrl+K and Down do what they do
        Dismissal dismissal;
        QString next;                                       // the head after the dismissal
        std::function<bool()> answered = {};                // what the dismissal did, when it matters
    };
    const auto preview = [this] {
        QTest::keyClick(window, Qt::Key_Space);   // the row key that previews the selection
    };
    const auto trashApple = [this] { WindowPresenter::of(Browser::shared()).requestTrash({path("apple.txt")}); };
    // A sheet asked for while the question is up: it comes up beneath and takes the focus as it loads.
    const auto previewBeneath = [this] {
        WindowPresenter::of(Browser::shared()).setPreviewItem(Browser::shared().selectedItem());
    };
    const Row rows[] = {
        {"nothing over the window: the keys run", true, [] {}, {}, {}, true, Dismissal::escape, {}},
        {"the Trash question over a preview", true,
         [&] { preview(); trashApple(); },
         WindowPresenter::trash, WindowPresenter::preview, false, Dismissal::escape, WindowPresenter::preview},
        {"a click outside the Trash question leaves it up", true,
         [&] { preview(); trashApple(); },
         WindowPresenter::trash, WindowPresenter::preview, false, Dismissal::clickOutside, WindowPresenter::trash},
        {"an extraction conflict while a rename sheet waits", true,
         [this] {
             WindowPresenter::of(Browser::shared()).setRenameTargets(QStringList{path("banana.txt")});
             ArchiveService::shared().extract({path("Pack.zip")}, ExtractionDestination::hereBeside());
         },
         WindowPresenter::conflict, WindowPresenter::rename, false, Dismissal::escape, WindowPresenter::rename},
        {"a store prompt during the palette", true,
         [this] {
             QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
             PromptRequest request;
             request.message = QStringLiteral("Delete the shelf?");
             request.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
             PromptQueue::shared().ask(request, [](const PromptAnswer&) {});
         },
         WindowPresenter::storePrompt, WindowPresenter::palette, false, Dismissal::escape, WindowPresenter::palette},
        {"Escape on the Trash question closes it alone, whatever took the focus beneath", true,
         [&] { trashApple(); previewBeneath(); },
         WindowPresenter::trash, WindowPresenter::preview, false, Dismissal::escape, WindowPresenter::preview},
        {"the first-run layer with a question queued behind it", false, trashApple,
         WindowPresenter::firstRun, {}, false, Dismissal::returnKey, WindowPresenter::trash},
        // Last: the Trash takes cherry.txt, which the rows above count.
        {"Return answers the Trash question with its default while a rename sheet waits", true,
         [this] {
             WindowPresenter::of(Browser::shared()).requestTrash({path("cherry.txt")});
             WindowPresenter::of(Browser::shared()).setRenameTargets(QStringList{path("banana.txt")});
         },
         WindowPresenter::trash, WindowPresenter::rename, false, Dismissal::returnKey, WindowPresenter::rename,
         [this] { return !QFileInfo::exists(path("cherry.txt")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(launch(row.firstRunDone));
        Browser& b = Browser::shared();
        WindowPresenter& presenter = WindowPresenter::of(b);
        row.requests();

        // What shows.
        ASSERT_TRUE(qmtest::waitUntil([&] { return presenter.headId() == row.shows; }, 30s))
            << presenter.queuedIds().join(", ").toStdString();
        if (!row.shows.isEmpty()) {
            ASSERT_TRUE(qmtest::waitUntil([&] { return shown(shownItemOf(row.shows)) != nullptr; }, 30s));
        }
        if (!row.beneath.isEmpty()) {
            EXPECT_TRUE(presenter.contains(row.beneath));
            EXPECT_NE(shown(shownItemOf(row.beneath)), nullptr);
        }
        EXPECT_EQ(presenter.isModal(), !row.keysRun);

        // A row key, then a window shortcut: each runs within its key's delivery.
        const std::optional<QString> selection = b.selection();
        const bool palette = presenter.showCommandCenter();
        QTest::keyClick(window, Qt::Key_Down);
        EXPECT_EQ(b.selection() != selection, row.keysRun && row.firstRunDone);
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(presenter.showCommandCenter() != palette, row.keysRun);
        EXPECT_EQ(presenter.headId(), row.keysRun ? WindowPresenter::palette : row.shows);

        // The dismissal, and what comes up next.
        if (!row.shows.isEmpty()) {
            switch (row.dismissal) {
            case Dismissal::escape: QTest::keyClick(window, Qt::Key_Escape); break;
            case Dismissal::returnKey: QTest::keyClick(window, Qt::Key_Return); break;
            case Dismissal::clickOutside: QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(8, window->height() - 8)); break;
            }
            ASSERT_TRUE(qmtest::waitUntil([&] { return presenter.headId() == row.next; }, 30s))
                << presenter.queuedIds().join(", ").toStdString();
            if (!row.next.isEmpty()) {
                EXPECT_TRUE(qmtest::waitUntil([&] { return shown(shownItemOf(row.next)) != nullptr; }, 30s));
            }
            if (row.answered) {
                EXPECT_TRUE(qmtest::waitUntil(row.answered, 30s));
            }
        }
        // The queue emptied for the next row: what the program keeps beyond its window goes too.
        presenter.cancelPendingTrash();
        presenter.setPreviewItem(std::nullopt);
        presenter.setRenameTargets(std::nullopt);
        presenter.setShowCommandCenter(false);
        while (PromptQueue::shared().isPending())
            PromptQueue::shared().answer(1);
        ArchiveService::shared().cancelConflict();
        quit();
    }
}

// The palette and the first-run layer show because their requests are queued, whoever submitted
// them; with nothing up, Return is the folder view's (it opens the selected folder).
TEST_F(PresenterWindow, TheLayersFollowTheirRequestsAndReturnWithNothingUpOpensTheRow)
{
    ASSERT_NO_FATAL_FAILURE(launch(true, "Inner"));
    Browser& b = Browser::shared();
    WindowPresenter& presenter = WindowPresenter::of(b);
    struct Layer { const QString& id; const char* item; };
    for (const Layer& layer : {Layer{WindowPresenter::palette, "commandCenterPanel"}, Layer{WindowPresenter::firstRun, "onboardingDone"}}) {
        SCOPED_TRACE(layer.id.toStdString());
        presenter.present(layer.id, true);
        EXPECT_TRUE(qmtest::waitUntil([&] { return shown(layer.item) != nullptr; }, 30s));
        presenter.present(layer.id, false);
        EXPECT_TRUE(qmtest::waitUntil([&] { return shown(layer.item) == nullptr; }, 30s));
    }
    EXPECT_FALSE(presenter.showCommandCenter());
    ASSERT_TRUE(presenter.queuedIds().isEmpty()) << presenter.queuedIds().join(", ").toStdString();
    // The rows took the keys back when the layers went.
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("fileList") && shown("fileList")->hasActiveFocus(); }, 30s));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(qmtest::waitUntil([&] { return b.location() == path("Inner"); }, 30s)) << b.location().toStdString();
    quit();
}
