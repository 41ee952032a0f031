// The Edit menu of the program's own window (as main wires it) offers a file command only when its
// file action can run, as the row menu does: no Paste with an empty clipboard, no Copy, Cut, Rename
// Add to Shelf or Move to Trash with nothing selected, no Undo with nothing to undo.

#include "ProgramWindow.h"

#include "App/MenuCommands.h"
#include "support/QtPrinters.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/FilePasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class EditMenuWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("editmenu"))).canonicalFilePath();
        for (const char* name : {"apple.txt", "banana.txt"})
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 2; }, 90s));
    }

    // The Edit menu's items that act on files, by key, enabled or not, read as the menu reads them.
    QStringList enabledFileCommands()
    {
        MenuCommands& commands = delegate->commands();
        commands.refresh();   // as the menu does when it opens
        QStringList out;
        for (const char* key : {"moveToTrash", "undo", "redo", "cut", "copy", "paste", "moveItemsHere", "addToShelf", "rename"})
            if (commands.isEnabled(QString::fromLatin1(key)))
                out.append(QString::fromLatin1(key));
        return out;
    }
};

} // namespace

TEST_F(EditMenuWindow, FileCommandsAreOfferedOnlyWhenTheirActionCanRun)
{
    // The keys the menu table uses for these commands.
    for (const char* key : {"moveToTrash", "undo", "redo", "cut", "copy", "paste", "moveItemsHere", "addToShelf", "rename"})
        ASSERT_NE(CommandTable::find(QString::fromLatin1(key)), nullptr) << key;
    // The list holds the keys, so no text field takes the commands.
    QQuickItem* list = qmtest::findShown(window->contentItem(), QStringLiteral("fileList"));
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus();

    struct Row {
        const char* what;
        std::function<void()> arrange;
        QStringList enabled;
    };
    const QString apple = folder + "/apple.txt";
    const std::vector<Row> rows = {
        {"nothing selected, an empty clipboard, nothing done",
         [] {
             Browser::shared().setSelected({});
             QGuiApplication::clipboard()->clear();
         },
         {}},
        {"a text on the clipboard is no file to paste",
         [] { QGuiApplication::clipboard()->setText(QStringLiteral("apple")); }, {}},
        {"a file selected", [&] { Browser::shared().setSelected({apple}); },
         {"moveToTrash", "cut", "copy", "addToShelf", "rename"}},
        {"a file on the clipboard, nothing selected",
         [&] {
             Browser::shared().setSelected({});
             FilePasteboard::write({apple});
         },
         {"paste", "moveItemsHere"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.arrange();
        EXPECT_EQ(enabledFileCommands(), row.enabled);
    }

    // A job done offers Undo; undone, Redo.
    FileOperationQueue& queue = FileOperationQueue::shared();
    ASSERT_TRUE(queue.submit(FileOperationKind::copy, {apple}, folder));
    ASSERT_TRUE(qmtest::waitUntil([&] { return queue.canUndo() && !queue.hasActive(); }, 30s));
    EXPECT_TRUE(enabledFileCommands().contains(QStringLiteral("undo")));
    EXPECT_FALSE(enabledFileCommands().contains(QStringLiteral("redo")));
    delegate->commands().trigger(QStringLiteral("undo"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return queue.canRedo() && !queue.hasActive(); }, 30s));
    EXPECT_TRUE(enabledFileCommands().contains(QStringLiteral("redo")));
}
