// The control panel in the program's own window, built by the wiring main makes: the panel opens on
// Operations, a 2,000-file copy shows its row there, Cancel ends it, and Undo on its history row
// takes the copies that landed away again; files added to the copy queue show in the section, whose
// paste button brings up the paste sheet, and Return pastes them into the folder shown.
#include "App/AppDelegate.h"
#include "App/FolderViewWiring.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/ShellWiring.h"
#include "Core/Browser/Browser.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/CopyQueue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

QQuickItem* shownItem(QQuickItem* under, const QString& name)
{
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = shownItem(child, name))
            return found;
    }
    return nullptr;
}

int filesUnder(const QString& folder) { return int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size()); }

} // namespace

TEST(PanelWindow, ACopyRunsCancelsAndUndoesInThePanel)
{
    const QString folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("panel"))).canonicalFilePath();
    const QString source = folder + "/Source";
    const QString target = folder + "/Target";
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QDir().mkpath(target));
    QStringList files;
    for (int i = 0; i < 2000; ++i) {
        files.append(source + QStringLiteral("/f%1.bin").arg(i));
        ASSERT_TRUE(qmtest::writeFile(files.last(), QByteArray(4096, 'p')));
    }

    AppSettings::shared().setHasCompletedFirstLaunch(true);
    AppSettings::shared().setOpenDashboardOnLaunch(false);
    ControlPanelStore::shared().setOpen(false);
    wireFolderViewServices(FolderViewServices::shared());
    auto delegate = std::make_unique<AppDelegate>(makeShellServices());
    delegate->exitEventLoop = [] {};
    ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor"), folder}, folder));
    QQuickWindow* window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1400, 860);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    QQuickItem* content = window->contentItem();
    const auto click = [&](QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };

    // The panel opens on Operations (as the status bar's chip does).
    ControlPanelStore::shared().tap(ControlPanelStore::Section::operations, false);
    QQuickItem* section = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (section = shownItem(content, "operationsSection")) && section->width() > 200; }));

    FileOperationQueue& queue = FileOperationQueue::shared();
    ASSERT_TRUE(queue.submit(FileOperationKind::copy, files, target));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shownItem(content, "jobRow") && queue.running() && queue.running()->completed >= 1; }, 30s));
    QQuickItem* tab = shownItem(content, "tab_operations");
    ASSERT_NE(tab, nullptr);
    EXPECT_GE(tab->property("badge").toInt(), 1);
    EXPECT_TRUE(tab->property("busy").toBool());

    // Held between two files first, so the cancel lands before the last file however fast the disk is;
    // the row may still be sliding in, so the click is repeated until it takes.
    queue.setPaused(true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return queue.holdsAStep(); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        if (QQuickItem* cancel = shownItem(content, "jobCancel"); cancel && queue.hasActive())
            click(cancel);
        return !queue.hasActive() && shownItem(content, "historyUndo");
    }, 30s));
    queue.setPaused(false);
    const int landed = filesUnder(target);
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, 2000);
    EXPECT_FALSE(shownItem(content, "jobRow"));

    // The history's row may still be sliding in as well: the click is repeated until the undo has
    // started (or already ended).
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* undo = shownItem(content, "historyUndo");
        if (undo && undo->property("text").toString() == "Undo" && !queue.hasActive() && filesUnder(target) > 0)
            click(undo);
        return queue.hasActive() || filesUnder(target) == 0 || shownItem(content, "historyUndone");
    }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !queue.hasActive() && filesUnder(target) == 0; }, 60s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return shownItem(content, "historyUndone") != nullptr; }));
    EXPECT_EQ(int(QDir(source).entryList(QDir::Files).size()), 2000);

    // The copy queue: three files gathered, pasted into the folder shown (the launch folder).
    CopyQueue::shared().add(files.mid(0, 3));
    QQuickItem* paste = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (paste = shownItem(content, "pasteIntoButton")) && paste->isEnabled(); }));
    EXPECT_EQ(paste->property("text").toString(), "Paste into " + QFileInfo(folder).fileName() + "…");
    click(paste);
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = shownItem(content, "copyQueueSheet")) != nullptr; }));
    QObject* model = sheet->property("model").value<QObject*>();
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->property("checked").toBool(); }));
    EXPECT_EQ(model->property("pasteLabel").toString(), "Paste 3 Items Here");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !CopyQueue::shared().isPicking() && !shownItem(content, "copyQueueSheet"); }));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !queue.hasActive() && filesUnder(folder) == 3; }, 30s));

    delegate->willTerminate();
    delegate.reset();
    StorageIndex::dropShared();
    MenuBarController::resetShared();
    KeyWindowTracker::resetShared();
    LaunchIntent::resetShared();
}
