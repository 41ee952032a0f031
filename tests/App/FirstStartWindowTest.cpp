// The main window as a new user meets it, built by the program's own wiring: in the first-start
// layout (the control panel open with Details showing) a selected row, then a folder opened with
// Return, Alt+Up, a kind chip and a sidebar place keep the program up and the selection readable;
// and with the Trash question up the window's shortcuts keep still until Escape answers it.
#include "Core/Browser/Browser.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Window/WindowPresenter.h"
#include "ProgramWindow.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

// apple.txt, banana.txt, cherry.txt and the folder Docs (notes.txt, plan.txt).
class FirstStartWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("firststart"))).canonicalFilePath();
        for (const char* name : {"apple.txt", "banana.txt", "cherry.txt", "Docs/notes.txt", "Docs/plan.txt"}) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + "/" + name).path()));
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
        }
    }
    // Starts the program on the test's folder as `quillmoor <folder>` does, in the first-start layout
    // (the control panel open with Details showing) or with the panel closed.
    void launch(bool firstStartLayout = true)
    {
        ASSERT_NO_FATAL_FAILURE(start(true));
        if (firstStartLayout) {
            ControlPanelStore& panel = ControlPanelStore::shared();
            panel.resetLayout();
            panel.setOpen(true);
            ASSERT_TRUE(panel.isShowing(ControlPanelStore::Section::details));
        }
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 4; }, 90s));
        m_details = firstStartLayout;
        if (m_details) {
            ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "detailsSection") != nullptr; }, 30s));
        }
    }
    QQuickItem* rowOf(const QString& path) const
    {
        QQuickItem* list = findShown(window->contentItem(), QStringLiteral("fileList"));
        return list ? qmtest::findShownRow(list, path) : nullptr;
    }
    void click(QQuickItem* item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Clicks the row of `path` and waits until Details (when it shows) names it.
    void select(const QString& path)
    {
        QQuickItem* row = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(path)) != nullptr; }, 30s)) << path.toStdString();
        click(row);
        ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().selection() == path; }, 20s)) << path.toStdString();
        if (!m_details)
            return;
        const QString name = QFileInfo(path).fileName();
        ASSERT_TRUE(qmtest::waitUntil([&] {
            QQuickItem* details = findShown(window->contentItem(), "detailsSection");
            QQuickItem* value = details ? findShown(details, "detailValue") : nullptr;
            return value && value->property("text").toString() == name;
        }, 20s)) << name.toStdString();
    }
    // The selection reads back as itself: none, or the record of the selected path.
    static void expectSaneSelection()
    {
        const Browser& b = Browser::shared();
        const std::optional<FileItem> item = b.selectedItem();
        if (b.selection()) {
            ASSERT_TRUE(item.has_value()) << b.selection()->toStdString();
            EXPECT_EQ(item->path, *b.selection());
        } else {
            EXPECT_FALSE(item.has_value());
        }
        for (const QString& path : b.selectedURLs())
            EXPECT_TRUE(b.selected().contains(path)) << path.toStdString();
        EXPECT_EQ(b.hasSelection(), !b.selected().isEmpty());
    }
    bool at(const QString& location) const
    {
        return qmtest::waitUntil([&] { return Browser::shared().location() == location && !Browser::shared().isListing(); }, 30s);
    }

private:
    bool m_details = false;
};

} // namespace

// Select, open the folder with Return, Alt+Up, a kind chip, a sidebar place: each with a row
// selected and Details showing it. Before, the first move ended the program (Details read the
// selected row through an index the emptied rows no longer matched).
TEST_F(FirstStartWindow, SelectOpenUpChipAndPlaceWithDetailsShowingKeepTheProgramUp)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    Browser& b = Browser::shared();

    ASSERT_NO_FATAL_FAILURE(select(folder + "/Docs"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(at(folder + "/Docs"));
    expectSaneSelection();
    EXPECT_FALSE(b.hasSelection());

    ASSERT_NO_FATAL_FAILURE(select(folder + "/Docs/plan.txt"));
    QTest::keyClick(window, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(at(folder));
    expectSaneSelection();
    EXPECT_FALSE(b.hasSelection());

    // A chip that leaves the selected row out: the row stays selected and Details still reads it.
    ASSERT_NO_FATAL_FAILURE(select(folder + "/cherry.txt"));
    // The chips are made anew as the filter changes: each click looks its chip up again.
    const auto clickChip = [&](const char* name) {
        QQuickItem* chip = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (chip = findShown(window->contentItem(), name)) != nullptr; }, 20s)) << name;
        click(chip);
    };
    ASSERT_NO_FATAL_FAILURE(clickChip("kindChip_Pictures"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.kindFilter() == FileKind::image && b.visibleItems().isEmpty(); }, 20s));
    expectSaneSelection();
    EXPECT_EQ(b.selection(), folder + "/cherry.txt");
    ASSERT_NO_FATAL_FAILURE(clickChip("kindChip_All"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !b.kindFilter() && b.visibleItems().size() == 4; }, 20s));

    ASSERT_NO_FATAL_FAILURE(select(folder + "/banana.txt"));
    QQuickItem* home = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return (home = findShown(window->contentItem(), QStringLiteral("place:") + QDir::homePath())) != nullptr;
    }, 20s));
    click(home);
    ASSERT_TRUE(at(QDir(QDir::homePath()).canonicalPath()));
    expectSaneSelection();
    EXPECT_FALSE(b.hasSelection());
}

// With the Trash question up, Alt+Up and Delete do nothing (the folder stays, no second question or
// job), and Escape cancels the question: nothing moved. Before, Alt+Up opened the enclosing folder
// behind the question (the command table was never told it was up).
TEST_F(FirstStartWindow, TheTrashQuestionHoldsTheShortcutsUntilEscapeCancelsIt)
{
    AppSettings::shared().setConfirmTrash(true);
    ASSERT_NO_FATAL_FAILURE(launch(false));
    Browser& b = Browser::shared();
    const WindowPresenter& presenter = WindowPresenter::of(b);
    const QString apple = folder + "/apple.txt";
    ASSERT_NO_FATAL_FAILURE(select(apple));
    const qsizetype jobs = FileOperationQueue::shared().jobs().size();

    QTest::keyClick(window, Qt::Key_Delete);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "trashDialog") != nullptr; }, 20s));
    EXPECT_EQ(presenter.pendingTrash(), QStringList{apple});

    QTest::keyClick(window, Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_Delete);
    // Each key is delivered at once and a shortcut runs within its key's delivery: both have done
    // what they do by now. The question is still the one asked.
    EXPECT_EQ(b.location(), folder);
    EXPECT_EQ(presenter.pendingTrash(), QStringList{apple});
    EXPECT_EQ(FileOperationQueue::shared().jobs().size(), jobs);
    EXPECT_NE(findShown(window->contentItem(), "trashDialog"), nullptr);

    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "trashDialog") == nullptr; }, 20s));
    EXPECT_FALSE(presenter.hasPendingTrash());
    EXPECT_EQ(b.location(), folder);
    EXPECT_EQ(FileOperationQueue::shared().jobs().size(), jobs);
    EXPECT_TRUE(QFileInfo::exists(apple));
    EXPECT_EQ(b.selection(), apple);
}
