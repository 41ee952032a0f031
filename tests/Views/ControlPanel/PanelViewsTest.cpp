// The panel's views driven as a person would, over the real file-operation queue on temporary
// folders: a long copy's row with Pause and Cancel, Undo from the history, the Shelf tab's drop,
// the stacked layout, the paste sheet, and a file check that hangs.
#include "PanelFixture.h"

#include "Core/Browser/Browser.h"
#include "Core/Operations/CopyQueue.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Operations/OperationsModel.h"
#include "Platform/DesktopAccessibility.h"
#include "Core/Settings/AppSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

void PanelFixture::click(QQuickItem* item, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, modifiers, centre.toPoint());
}

namespace {

QStringList filesIn(const QString& folder, int count, int bytes)
{
    QStringList paths;
    const QByteArray data(bytes, 'q');
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/file%1.bin").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_TRUE(writeFile(path, data));
        paths.append(path);
    }
    return paths;
}

QStringList everythingUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next());
    return out;
}

QString text(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

} // namespace

// A 2,000-file copy shows its row with the count; Pause holds it between two files, Cancel ends it,
// and every file that landed is whole (no temporary or half-written file is left).
TEST_F(PanelFixture, ALongCopyShowsItsRowAndCancelLeavesNothingPartial)
{
    const QString source = makeTempDir(QStringLiteral("src"));
    const QString target = makeTempDir(QStringLiteral("dst"));
    const QStringList files = filesIn(source, 2000, 8 * 1024);
    QQuickItem* section = show("OperationsSection {}");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(text(first("statusText")), "Idle");
    EXPECT_NE(first("operationsEmpty"), nullptr);

    ASSERT_TRUE(queue->submit(FileOperationKind::copy, files, target));
    ASSERT_TRUE(waitUntil([&] { return first("jobRow") && queue->running() && queue->running()->completed >= 1; }, 20s));
    EXPECT_TRUE(text(first("jobHeadline")).startsWith("Copying 2,000 items")) << text(first("jobHeadline")).toStdString();
    EXPECT_EQ(first("operationsEmpty"), nullptr);

    click(first("statusButton"));   // "Pause"
    ASSERT_TRUE(waitUntil([&] { return queue->holdsAStep(); }, 20s));
    EXPECT_EQ(text(first("statusButton")), "Resume");
    const QString count = text(first("jobCount"));
    EXPECT_TRUE(count.endsWith("/2000")) << count.toStdString();

    click(first("jobCancel"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(first("jobRow"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return first("historyRow") != nullptr; }));
    const QStringList landed = everythingUnder(target);
    EXPECT_LT(landed.size(), 2000);
    for (const QString& path : landed) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(files.contains(source + "/" + QFileInfo(path).fileName()));
        EXPECT_EQ(QFileInfo(path).size(), 8 * 1024);
    }
}

// Undo on a finished copy's record takes the copies away; the record then reads "undone" and its
// reversal heads the history with "Redo".
TEST_F(PanelFixture, UndoFromTheHistoryRemovesTheCopies)
{
    const QString source = makeTempDir(QStringLiteral("src"));
    const QString target = makeTempDir(QStringLiteral("dst"));
    const QStringList files = filesIn(source, 3, 100);
    show("OperationsSection {}");
    ASSERT_TRUE(queue->submit(FileOperationKind::copy, files, target));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return first("historyUndo") != nullptr; }));
    EXPECT_EQ(text(first("statusText")), "Recent");
    EXPECT_EQ(text(first("statusButton")), "Clear Finished");
    EXPECT_EQ(everythingUnder(target).size(), 3);

    click(first("historyUndo"));
    ASSERT_TRUE(waitUntil([&] { return everythingUnder(target).isEmpty() && !queue->hasActive(); }, 20s));
    ASSERT_TRUE(waitUntil([&] { return shown(root.get(), "historyRow").size() == 2 && first("historyUndone"); }));
    EXPECT_EQ(text(first("historyUndo")), "Redo");
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(file));
}

// Pause holds the next job: the running one ends, the next waits under "Paused" with "Resume";
// Resume starts it and, all done, the line reads "Recent" with "Clear Finished".
TEST_F(PanelFixture, PauseHoldsTheNextJobAndResumeStartsIt)
{
    QSemaphore steps;
    auto env = FileOperationQueue::Environment::standard();
    env.perform = [&steps](FileOperationKind, const OperationStep&, const CancelToken&, const std::function<void(std::int64_t)>&) {
        steps.acquire();
        return StepOutcome::success();
    };
    FileOperationQueue held(env);
    OperationsModel model(&held);
    const QString source = makeTempDir(QStringLiteral("src"));
    const QStringList files = filesIn(source, 2, 10);
    ASSERT_TRUE(held.submit(FileOperationKind::copy, {files[0]}, source));
    ASSERT_TRUE(held.submit(FileOperationKind::copy, {files[1]}, source));
    ASSERT_TRUE(waitUntil([&] { return model.statusKind() == "running"; }));
    EXPECT_EQ(model.statusText(), "Copying 0/1");
    EXPECT_EQ(model.jobs()->rowCount(), 2);
    model.pressButton();   // Pause
    EXPECT_TRUE(held.isPaused());
    steps.release();
    ASSERT_TRUE(waitUntil([&] { return model.statusKind() == "paused"; }));
    EXPECT_EQ(model.statusText(), "Paused");
    EXPECT_EQ(model.buttonText(), "Resume");
    EXPECT_EQ(model.jobs()->rowCount(), 1);
    model.pressButton();   // Resume
    EXPECT_FALSE(held.isPaused());
    steps.release();
    ASSERT_TRUE(waitUntil([&] { return !held.hasActive(); }));
    EXPECT_EQ(model.statusText(), "Recent");
    EXPECT_EQ(model.buttonText(), "Clear Finished");
    model.pressButton();
    EXPECT_EQ(model.button(), "");
    EXPECT_EQ(model.history()->rowCount(), 2);
}

// A drop of two files from another program onto the Shelf tab puts both on the shelf and answers a
// copy; a web link is refused and changes nothing.
TEST_F(PanelFixture, TheShelfTabTakesLocalFilesAsACopyAndRefusesWebLinks)
{
    ShelfStore& shelf = ShelfStore::shared();
    ASSERT_TRUE(shelf.active());
    const QString folder = makeTempDir(QStringLiteral("drop"));
    const QStringList files = filesIn(folder, 2, 10);
    show("ControlPanelView {}", {360, 640});
    QQuickItem* tab = first("tab_shelf");
    ASSERT_NE(tab, nullptr);
    const QPoint at = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint();

    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(&window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(&window, &move);
        const bool targeted = tab->property("targeted").toBool();
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(&window, &dropped);
        return std::make_tuple(targeted, dropped.isAccepted(), dropped.dropAction());
    };

    const auto [targeted, accepted, action] = drop({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1])});
    EXPECT_TRUE(targeted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_TRUE(shelf.active()->paths.contains(files[0]));
    EXPECT_TRUE(shelf.active()->paths.contains(files[1]));
    EXPECT_FALSE(tab->property("targeted").toBool());

    const QStringList before = shelf.active()->paths;
    const auto [webTargeted, webAccepted, webAction] = drop({QUrl(QStringLiteral("https://example.org/a.txt"))});
    EXPECT_FALSE(webTargeted);
    EXPECT_FALSE(webAccepted && webAction == Qt::MoveAction);
    EXPECT_FALSE(webAccepted);
    EXPECT_EQ(shelf.active()->paths, before);
}

// Three sections stack with two handles; the blocks and handles fill the body; hiding one leaves
// two; a Ctrl-click with split off adds a section, a plain click leaves one; the badge counts
// queued files.
TEST_F(PanelFixture, TabsStackAndHideSections)
{
    ControlPanelStore& panel = ControlPanelStore::shared();
    panel.setSplit(false);
    panel.tap(ControlPanelStore::Section::operations, false);
    copyQueue->add(QStringLiteral("/nowhere/a"));
    copyQueue->add(QStringLiteral("/nowhere/b"));
    show("ControlPanelView {}", {360, 700});
    EXPECT_EQ(first("tab_operations")->property("badge").toInt(), 2);
    EXPECT_EQ(first("tab_shelf")->property("isOn").toBool(), false);

    click(first("tab_details"), Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return panel.visible().size() == 2; }));
    click(first("tab_shelf"), Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return panel.visible().size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return shown(root.get(), "stackBlock").size() == 3; }));
    const QList<QQuickItem*> handles = shown(root.get(), "stackHandle");
    ASSERT_EQ(handles.size(), 2);
    QQuickItem* body = first("panelBody");
    double total = 0;
    for (QQuickItem* block : shown(root.get(), "stackBlock"))
        total += block->height();
    for (QQuickItem* handle : handles) {
        EXPECT_EQ(handle->height(), 9);
        total += handle->height();
    }
    EXPECT_NEAR(total, body->height(), 0.5);

    click(shown(root.get(), "hideSection").at(1));
    ASSERT_TRUE(waitUntil([&] { return panel.visible().size() == 2; }));
    click(first("tab_shelf"));
    ASSERT_TRUE(waitUntil([&] { return panel.visible() == QList{ControlPanelStore::Section::shelf}; }));
    ASSERT_TRUE(waitUntil([&] { return first("singleSection") != nullptr && first("stackHandle") == nullptr; }));
    click(first("closePanel"));
    EXPECT_FALSE(panel.isOpen());
}

// The paste sheet opens with every present file ticked; keep off, Return pastes the three into the
// folder, they leave the queue and the sheet asks to close.
TEST_F(PanelFixture, TheSheetPastesTheTickedFilesIntoTheFolder)
{
    const QString source = makeTempDir(QStringLiteral("src"));
    const QString target = makeTempDir(QStringLiteral("dst"));
    for (const QString& path : filesIn(source, 3, 10))
        copyQueue->add(path);
    copyQueue->setKeepsAfterPaste(false);
    auto browser = std::make_unique<Browser>(target, &BrowserSettings::fromAppSettings, BrowserServices{});
    ChromeSources::setBrowser(browser.get());
    QQuickItem* sheet = show("CopyQueueSheet {}", {520, 400});
    ASSERT_NE(sheet, nullptr);
    QObject* model = sheet->property("model").value<QObject*>();
    ASSERT_TRUE(waitUntil([&] { return model->property("checked").toBool(); }));
    EXPECT_EQ(model->property("chosenCount").toInt(), 3);
    EXPECT_EQ(text(first("sheetPaste")), "Paste 3 Items Here");
    EXPECT_FALSE(first("selectAll")->isEnabled());
    EXPECT_EQ(copyQueue->prunes(), 1);

    // Return reaches paste() through the window's presenter and the sheet host (the window tests).
    QSignalSpy closed(sheet, SIGNAL(closed()));
    QMetaObject::invokeMethod(sheet, "paste");
    ASSERT_TRUE(settled());
    EXPECT_EQ(everythingUnder(target).size(), 3);
    EXPECT_TRUE(copyQueue->entries().isEmpty());
    EXPECT_EQ(closed.size(), 1);
    root.reset();
    ChromeSources::setBrowser(nullptr);
}

// Space unticks the focused row, Ctrl+A ticks all again; a paste whose files are all gone copies
// nothing and keeps the sheet open with the reason; cancelling ends the picking.
TEST_F(PanelFixture, TheSheetsKeysAndAPasteOfNothing)
{
    const QString source = makeTempDir(QStringLiteral("src"));
    const QString target = makeTempDir(QStringLiteral("dst"));
    const QStringList files = filesIn(source, 2, 10);
    for (const QString& path : files)
        copyQueue->add(path);
    auto browser = std::make_unique<Browser>(target, &BrowserSettings::fromAppSettings, BrowserServices{});
    ChromeSources::setBrowser(browser.get());
    QQuickItem* sheet = show("CopyQueueSheet {}", {520, 400});
    QObject* model = sheet->property("model").value<QObject*>();
    ASSERT_TRUE(waitUntil([&] { return model->property("checked").toBool(); }));
    QQuickItem* list = first("pickList");
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(model->property("chosenCount").toInt(), 1);
    EXPECT_EQ(text(first("sheetPaste")), "Paste Here");
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(model->property("chosenCount").toInt(), 2);

    for (const QString& file : files)
        ASSERT_TRUE(QFile::remove(file));
    QSignalSpy closed(sheet, SIGNAL(closed()));
    QMetaObject::invokeMethod(sheet, "paste");
    EXPECT_EQ(closed.size(), 0);
    EXPECT_EQ(text(first("pasteNotice")), "Nothing was pasted: the files are no longer on disk.");
    EXPECT_FALSE(queue->hasActive());
    // The look taken again shows both gone, and nothing can be pasted now.
    ASSERT_TRUE(waitUntil([&] { return !model->property("canPaste").toBool(); }));
    EXPECT_EQ(shown(root.get(), "pickFolder").first()->property("text").toString(), "No longer on disk");

    copyQueue->setPicking(true);
    QMetaObject::invokeMethod(sheet, "cancel");
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(copyQueue->isPicking());
    EXPECT_EQ(copyQueue->entries().size(), 2);
    root.reset();
    ChromeSources::setBrowser(nullptr);
}

// A file check that hangs (a stalled network mount) holds up neither the section nor the sheet:
// both open at once with every row shown present, and the rows change when the answer comes.
TEST_F(PanelFixture, AHangingFileCheckHoldsNothingUp)
{
    QSemaphore release;
    QueuedFileCheck::setProbe([&](const QString& path) {
        release.tryAcquire(1, 5000);   // blocks up to 5 s, as a hung mount would
        release.release();
        return QueuedFileCheck::standardProbe(path);
    });
    const QString folder = makeTempDir(QStringLiteral("queued"));
    copyQueue->add(filesIn(folder, 1, 10).first());
    copyQueue->add(folder + QStringLiteral("/gone.txt"));

    QQuickItem* section = show("OperationsSection {}");
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(root.get(), "queueFolder").size() == 2; }, 20s));
    for (QQuickItem* line : shown(root.get(), "queueFolder"))
        EXPECT_NE(text(line), "No longer on disk");

    QQuickWindow sheetWindow;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nCopyQueueSheet {}", QUrl());
    std::unique_ptr<QQuickItem> sheet(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(sheet) << component.errorString().toStdString();
    QObject* model = sheet->property("model").value<QObject*>();
    EXPECT_EQ(model->property("count").toInt(), 2);
    EXPECT_FALSE(model->property("checked").toBool());
    EXPECT_EQ(model->property("chosenCount").toInt(), 2);

    release.release();
    ASSERT_TRUE(waitUntil([&] { return model->property("checked").toBool(); }, 10s));
    EXPECT_EQ(model->property("chosenCount").toInt(), 1);
    ASSERT_TRUE(waitUntil([&] {
        const QList<QQuickItem*> lines = shown(root.get(), "queueFolder");
        return lines.size() == 2 && text(lines[1]) == "No longer on disk";
    }, 10s));
    EXPECT_EQ(text(shown(root.get(), "queueFolder").at(0)), QFileInfo(folder).fileName());
}

// Through the program's own copy queue: the sheet pastes the three queued files into the folder
// shown and, keep off, they leave the queue; the queued folder that is the destination itself is
// not copied into itself and stays queued.
TEST_F(PanelFixture, TheProgramsCopyQueuePastesAndKeepsAFolderPastedIntoItself)
{
    CopyQueueLink::setCurrent(nullptr);
    ChromeSources::setQueue(nullptr);
    const QString source = makeTempDir(QStringLiteral("src"));
    const QString target = makeTempDir(QStringLiteral("dst"));
    const QStringList files = filesIn(source, 3, 10);
    CopyQueue& copyQueue = CopyQueue::shared();
    copyQueue.clear();
    copyQueue.add(files + QStringList{target});
    ASSERT_EQ(copyQueue.count(), 4);
    copyQueue.setKeepsAfterPaste(false);
    auto browser = std::make_unique<Browser>(target, &BrowserSettings::fromAppSettings, BrowserServices{});
    ChromeSources::setBrowser(browser.get());

    QQuickItem* sheet = show("CopyQueueSheet {}", {520, 400});
    QObject* model = sheet->property("model").value<QObject*>();
    ASSERT_TRUE(waitUntil([&] { return model->property("checked").toBool(); }));
    EXPECT_EQ(text(first("sheetPaste")), "Paste 4 Items Here");
    QSignalSpy closed(sheet, SIGNAL(closed()));
    click(first("sheetPaste"));
    EXPECT_EQ(closed.size(), 1);
    ASSERT_TRUE(waitUntil([] { return !FileOperationQueue::shared().hasActive(); }, 30s));
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(target + "/" + QFileInfo(file).fileName()));
    ASSERT_EQ(copyQueue.count(), 1);
    EXPECT_EQ(copyQueue.entries().first().path, target);
    FileOperationQueue::shared().clearNotice();
    root.reset();
    ChromeSources::setBrowser(nullptr);
}

// The first queued file brings the block's caption in at the top of the list, not half under the
// status line.
TEST_F(PanelFixture, TheQueueCaptionComesInAtTheTop)
{
    show("OperationsSection {}");
    QQuickItem* list = first("operationsList");
    ASSERT_NE(list, nullptr);
    copyQueue->add(makeTempDir(QStringLiteral("q")) + "/a.txt");
    ASSERT_TRUE(waitUntil([&] { return first("clearQueue") != nullptr; }));
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), list->property("originY").toDouble());
    QQuickItem* caption = first("clearQueue");
    EXPECT_GE(caption->mapToItem(list, QPointF(0, 0)).y(), 0);
}

// With reduced motion a section that comes is there at once; with motion on it fades in.
TEST_F(PanelFixture, ReducedMotionChangesTheLayoutAtOnce)
{
    const auto reduce = [](const char* value) {
        qputenv("QUILLMOOR_REDUCE_MOTION", value);
        DesktopAccessibility::shared().refresh();
    };
    AppSettings::shared().setAnimationsEnabled(true);
    ControlPanelStore& panel = ControlPanelStore::shared();
    panel.setSplit(true);
    panel.tap(ControlPanelStore::Section::details, false);
    show("ControlPanelView {}", {360, 700});
    const auto faded = [&] {
        int count = 0;
        for (QQuickItem* content : shown(root.get(), "sectionContent"))
            count += content->opacity() < 1 ? 1 : 0;
        return count;
    };

    reduce("1");
    panel.tap(ControlPanelStore::Section::shelf, true);
    EXPECT_GE(shown(root.get(), "sectionContent").size(), 2);
    EXPECT_EQ(faded(), 0);

    reduce("0");
    panel.tap(ControlPanelStore::Section::operations, true);
    EXPECT_GT(faded(), 0);
    qunsetenv("QUILLMOOR_REDUCE_MOTION");
    DesktopAccessibility::shared().refresh();
}
