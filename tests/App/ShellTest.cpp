#include "App/AppDelegate.h"
#include "App/CommandContext.h"
#include "App/FolderViewWiring.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/MenuCommands.h"
#include "App/ShellWiring.h"
#include "App/SingleInstance.h"
#include "Core/Browser/Browser.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Window/Presenter.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/CopyQueue.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/CollectionStore.h"
#include "Views/Components/CollectionCoverModel.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QTimer>
#include <QUuid>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QScreen>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {
// Saves a window's picture where QM_SHOT_DIR points (for looking at it), else in the sandbox.
QImage grab(QQuickWindow* window, const QString& name)
{
    const QImage image = qmtest::settledGrab(window);   // the fade-ins finished
    const QString dir = qEnvironmentVariableIsSet("QM_SHOT_DIR") ? qEnvironmentVariable("QM_SHOT_DIR")
                                                                  : qmtest::sandboxRoot();
    image.save(dir + "/" + name + ".png");
    return image;
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A returning user: the window opens on its working area, not on the first-run layer.
        AppSettings::shared().setHasCompletedFirstLaunch(true);
        services.menuBarEnabled = [this] { return menuBar; };
        services.activeJobCount = [this] { return jobs; };
        services.flushSettings = [this] { flushes << "settings"; };
        services.drainWriters = [this] { flushes << "writers"; };
        services.flushIndex = [this] { flushes << "index"; };
        delegate = std::make_unique<AppDelegate>(services);
        delegate->confirmQuit = [this] {
            ++questions;
            return answerQuitAnyway;
        };
        delegate->exitEventLoop = [this] { ++exits; };
        delegate->trayAvailable = [this] { return tray; };
    }
    void TearDown() override
    {
        delegate.reset();
        StorageIndex::dropShared();   // the window made it without the program's wiring
        MenuBarController::resetShared();
        KeyWindowTracker::resetShared();
        LaunchIntent::resetShared();
    }
    void launch(QStringList args)
    {
        args.prepend("quillmoor");
        ASSERT_TRUE(delegate->launch(args, QDir::currentPath()));
        ASSERT_NE(delegate->mainWindow(), nullptr);
    }

    ShellServices services;
    std::unique_ptr<AppDelegate> delegate;
    bool menuBar = false;
    bool tray = true;
    int jobs = 0;
    bool answerQuitAnyway = false;
    int questions = 0;
    int exits = 0;
    QStringList flushes;
};
} // namespace

TEST_F(Shell, StorageFlagStartsOnTheDashboard)
{
    launch({"--storage"});
    QQuickWindow* window = delegate->mainWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(delegate->windowModel().pane(), "storage");
    EXPECT_FALSE(LaunchIntent::shared().opensStorage());   // consumed
    // 1440 by 900, or the screen's room less the window's frame where it is smaller; the least size
    // (1100 by 680) too is bounded by it (the offscreen screen is smaller: both bounds are taken).
    const QSize room = window->screen()->availableGeometry().size().shrunkBy(window->frameMargins());
    EXPECT_EQ(window->width(), std::min(1440, room.width()));
    EXPECT_EQ(window->height(), std::min(900, room.height()));
    EXPECT_EQ(window->minimumSize(), QSize(std::min(1100, room.width()), std::min(680, room.height())));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_EQ(window->title(), "Quillmoor");
    // The window names its place (the folder pane, which would show it over a place that does not
    // exist, is not built behind a window that opens on the dashboard).
    auto* root = window->findChild<QObject*>("rootView");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("paneLabelText").toString(), "Storage dashboard");
    const QImage shot = grab(window, "main-window");
    ASSERT_FALSE(shot.isNull());
    // The window's ground is the dark backdrop: its deepest tone (#0D0D10) with a faint glow.
    const QColor corner = shot.pixelColor(shot.width() - 4, shot.height() - 4);
    EXPECT_LE(corner.red(), 0x14);
    EXPECT_LE(corner.green(), 0x14);
    EXPECT_LE(corner.blue(), 0x18);
}

TEST(ShellWithServices, StorageFlagSetsTheBrowsersDashboardFlag)
{
    // The program wires the index before its first window makes it. An index left by an earlier
    // window made without that wiring would read no volume: start from none, as the program does.
    StorageIndex::dropShared();
    {
        AppDelegate delegate(makeShellServices());
        delegate.exitEventLoop = [] {};
        ASSERT_TRUE(delegate.launch({"quillmoor", "--storage"}, QDir::homePath()));
        EXPECT_TRUE(Browser::shared().showStorage());
        EXPECT_EQ(delegate.windowModel().pane(), "storage");
        ASSERT_NE(StorageIndex::existing(), nullptr);   // the first window made the index
        EXPECT_TRUE(StorageIndex::existing()->dashboardOnScreen());
        // The wired index reads the startup volume (the status bar's used and free figures).
        EXPECT_TRUE(qmtest::waitUntil([] { return StorageIndex::existing()->volume().total > 0; }, 20s));
        Browser::shared().navigate(QDir::homePath());
        EXPECT_EQ(delegate.windowModel().pane(), "folder");
        EXPECT_FALSE(StorageIndex::existing()->dashboardOnScreen());

        // The View menu open, for a look at titles, shortcuts and enabled states.
        ASSERT_TRUE(QMetaObject::invokeMethod(delegate.mainWindow(), "openMenu", Q_ARG(QVariant, 3)));
        grab(delegate.mainWindow(), "main-window-view-menu");
        delegate.willTerminate();
    }
    StorageIndex::dropShared();
    MenuBarController::resetShared();
    KeyWindowTracker::resetShared();
    LaunchIntent::resetShared();
}

// The header's cover chooser (the desktop's file dialog the wiring installs) opens on one filter of
// every picture a cover can be, PNG and JPEG among them, as the sidebar's "Choose Cover…" does: a
// filter per format opened on "Windows BMP image" and hid the rest. Cancelled, it stores nothing.
TEST(ShellWithServices, TheCoverChooserOpensOnOneImagesFilter)
{
    const ShellServices services = makeShellServices();   // installs the chooser
    CollectionCoverModel model;
    model.setCollectionId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QStringList filters;
    QString selected;
    // The dialog runs its own loop: look at it once it shows, then cancel it.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        look.stop();
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->reject();
    });
    look.start();
    QSignalSpy changed(&model, &CollectionCoverModel::coverChanged);
    model.choose();
    ASSERT_FALSE(filters.isEmpty()) << "no chooser showed";
    EXPECT_EQ(filters, CollectionStore::coverPictureFilters());
    EXPECT_EQ(filters.size(), 1);
    EXPECT_EQ(selected, filters.first());
    EXPECT_TRUE(filters.first().startsWith(QStringLiteral("Images ("))) << filters.first().toStdString();
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(changed.count(), 0);
}

TEST(ShellWithServices, UndoAndTheQuitCountComeFromTheOperationQueue)
{
    ShellServices services = makeShellServices();
    ASSERT_TRUE(services.activeJobCount && services.readInputs);
    const QString dir = qmtest::makeTempDir(QStringLiteral("undo"));
    const QString file = dir + "/letter.txt";
    ASSERT_TRUE(qmtest::writeFile(file, "dear"));
    FileOperationQueue& queue = FileOperationQueue::shared();
    const qsizetype before = queue.history().size();
    ASSERT_TRUE(queue.submit(FileOperationKind::trash, {file}).has_value());
    ASSERT_TRUE(qmtest::waitUntil([&] { return queue.history().size() > before && !queue.hasActive(); }, 30s));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(services.activeJobCount(), 0);
    CommandInputs in;
    services.readInputs(in);
    EXPECT_EQ(in.undoTitle, undoMenuTitle(FileOperationKind::trash));
    FileActions::shared().undo();   // the Edit menu's Undo (the file actions' one) puts the file back
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(file); }, 30s));
}

// The menu's "Add Selection to Copy Queue" and "Paste from Copy Queue…" as main wires them: the
// shared queue takes the files, the window's sheet comes up for the queue, and closing the sheet
// clears the queue's request.
TEST(ShellWithServices, CopyQueueCommandsReachTheQueueAndRaiseItsSheet)
{
    StorageIndex::dropShared();
    const QString dir = qmtest::makeTempDir(QStringLiteral("copyqueue"));
    const QString file = dir + "/letter.txt";
    ASSERT_TRUE(qmtest::writeFile(file, "dear"));
    {
        wireFolderViewServices(FolderViewServices::shared());
        ShellServices services = makeShellServices();
        AppDelegate delegate(services);
        delegate.exitEventLoop = [] {};
        ASSERT_TRUE(delegate.launch({"quillmoor", dir}, QDir::homePath()));
        CopyQueue& queue = CopyQueue::shared();
        queue.clear();
        CommandInputs in;
        services.readInputs(in);
        EXPECT_FALSE(in.copyQueueHasEntries);

        services.addToCopyQueue({file});
        EXPECT_EQ(queue.pathList(), QStringList{file});
        services.readInputs(in);
        EXPECT_TRUE(in.copyQueueHasEntries);

        services.pickFromCopyQueue();
        EXPECT_TRUE(queue.isPicking());
        QQuickWindow* window = delegate.mainWindow();
        // The queue's own paste sheet comes up in the window's sheet host.
        QQuickItem* sheet = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] {
            sheet = window->findChild<QQuickItem*>("copyQueueSheet");
            return sheet && sheet->isVisible();
        }));
        ASSERT_NE(sheet, nullptr);
        // Closing the sheet hands the request back to the queue.
        auto* host = window->findChild<QQuickItem*>("sheetHost");
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->property("kind").toString(), "copyQueue");
        ASSERT_TRUE(QMetaObject::invokeMethod(host, "dismissed", Q_ARG(QString, host->property("sheetId").toString())));
        EXPECT_TRUE(qmtest::waitUntil([&] { return !queue.isPicking(); }));
        queue.setPicking(false);
        queue.clear();
        delegate.willTerminate();
    }
    StorageIndex::dropShared();
    MenuBarController::resetShared();
    KeyWindowTracker::resetShared();
    LaunchIntent::resetShared();
}

TEST(ShellWithServices, QuitPutsPendingDefaultsOnDisk)
{
    // Navigation writes the last folder to the user defaults, which write it a moment later.
    Defaults::shared().setValue(QStringLiteral("QVR.lastFolder"), QStringLiteral("/quit/probe"));
    makeShellServices().flushSettings();
    EXPECT_EQ(Defaults(Defaults::shared().filePath()).stringValue(QStringLiteral("QVR.lastFolder")),
              QStringLiteral("/quit/probe"));
    Defaults::shared().remove(QStringLiteral("QVR.lastFolder"));
}

TEST_F(Shell, SettingsFlagOpensTheSettingsWindow)
{
    QSignalSpy reported(delegate.get(), &AppDelegate::settingsFlagReported);
    launch({"--settings"});
    EXPECT_EQ(delegate->settingsWindow(), nullptr);   // not before 1.2 s
    ASSERT_TRUE(qmtest::waitUntil([&] { return reported.count() == 1; }, 30s));
    EXPECT_TRUE(reported.first().first().toBool());
    ASSERT_NE(delegate->settingsWindow(), nullptr);
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());
    grab(delegate->settingsWindow(), "settings-window");
}

TEST_F(Shell, MenubarFlagShowsThePanelAndClosingKeepsTheProcess)
{
    menuBar = true;
    launch({"--menubar"});
    auto& controller = MenuBarController::shared();
    EXPECT_TRUE(controller.isInstalled());
    ASSERT_TRUE(qmtest::waitUntil([&] { return controller.isPanelOpen(); }, 30s));
    QQuickWindow* panel = controller.panel();
    EXPECT_EQ(panel->width(), MenuBarController::kPanelWidth);
    grab(panel, "menubar-panel");
    controller.show();                          // a second show opens no second panel
    EXPECT_EQ(controller.panel(), panel);
    controller.pressed(false);                  // a click on the item closes it
    EXPECT_FALSE(controller.isPanelOpen());

    // Closing the main window with the item on: the window goes, the process and the item stay.
    delegate->mainWindow()->close();
    QCoreApplication::sendPostedEvents();   // any queued reaction to the close
    EXPECT_FALSE(delegate->mainWindow()->isVisible());
    EXPECT_TRUE(delegate->shouldTerminateAfterLastWindowClosed() == false);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(controller.isInstalled());
    controller.openMainWindow();
    EXPECT_TRUE(delegate->mainWindow()->isVisible());

    // "Quit Quillmoor" from the item's menu goes through the same question.
    jobs = 1;
    controller.quit();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(exits, 0);

    menuBar = false;
    controller.setEnabled(false);
    EXPECT_FALSE(controller.isInstalled());
}

TEST(MenuBarControllerAlone, PanelNeedsAMainWindowFirst)
{
    MenuBarController controller;
    controller.setEnabled(true);
    controller.show();
    EXPECT_FALSE(controller.isPanelOpen());
    controller.setEnabled(false);
    controller.setEnabled(false);
    EXPECT_FALSE(controller.isInstalled());
}

TEST_F(Shell, QuitAsksOnlyWhileJobsAreActive)
{
    struct Case {
        const char* name;
        int jobs;
        bool quitAnyway;
        int questions;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"no jobs: no question", 0, false, 0, true},
        {"a paused job counts: keep working", 1, false, 1, false},
        {"quit anyway", 2, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        questions = exits = 0;
        jobs = c.jobs;
        answerQuitAnyway = c.quitAnyway;
        delegate->requestQuit();
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(delegate->quitAccepted(), c.accepted);
        EXPECT_EQ(exits, c.accepted ? 1 : 0);
    }
}

TEST_F(Shell, ClosingTheLastWindowWithTheItemOffIsAQuit)
{
    launch({});
    jobs = 1;
    answerQuitAnyway = false;
    delegate->mainWindow()->close();
    QCoreApplication::sendPostedEvents();   // any queued reaction to the close
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(delegate->mainWindow()->isVisible());   // "Keep Working": the window stays
    EXPECT_EQ(exits, 0);

    answerQuitAnyway = true;
    delegate->mainWindow()->close();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(exits, 1);
}

// Stock GNOME or openbox show no tray: with the item on, a closed window would leave a process
// nobody can reach.
TEST_F(Shell, ClosingTheLastWindowWithoutATrayIsAQuitEvenWithTheItemOn)
{
    menuBar = true;
    tray = false;
    launch({});
    EXPECT_TRUE(delegate->shouldTerminateAfterLastWindowClosed());
    delegate->mainWindow()->close();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(questions, 0);   // no job runs: nothing to ask
}

TEST_F(Shell, FinalFlushRunsOnceInOrder)
{
    delegate->willTerminate();
    delegate->willTerminate();
    EXPECT_EQ(flushes, QStringList({"settings", "writers", "index"}));
}

TEST_F(Shell, RelaunchOnlyAfterTheQuitWasAccepted)
{
    jobs = 1;
    delegate->requestRelaunch();
    EXPECT_FALSE(delegate->relaunchRequested());   // "Keep Working": no second copy later
    answerQuitAnyway = true;
    delegate->requestRelaunch();
    EXPECT_TRUE(delegate->relaunchRequested());
    EXPECT_TRUE(AppDelegate::startRelaunch("/bin/true", {}));
}

TEST_F(Shell, OpenRequestOfALaterStartReachesTheWindow)
{
    launch({});
    const QString folder = qmtest::makeTempDir("opened");
    qmtest::writeFile(folder + "/a.txt", "x");
    delegate->handleOpenRequest({"quillmoor", folder + "/a.txt", folder}, "/");
    EXPECT_EQ(delegate->windowModel().location(), folder);
    EXPECT_EQ(delegate->windowModel().selectedPath(), folder + "/a.txt");
    delegate->handleOpenRequest({"quillmoor", "--storage"}, "/");
    EXPECT_EQ(delegate->windowModel().pane(), "storage");
}

TEST(SingleInstanceChannel, SecondStartHandsItsArgumentsOver)
{
    SingleInstance running;
    ASSERT_TRUE(running.listen());
    QList<QStringList> received;
    QStringList folders;
    QObject::connect(&running, &SingleInstance::received, [&](const QStringList& args, const QString& cwd) {
        received << args;
        folders << cwd;
    });

    // The real program as the second copy.
    QProcess second;
    second.setProgram(QStringLiteral(QM_APP_BINARY));
    second.setArguments({"/some/folder"});
    second.setWorkingDirectory(qmtest::sandboxRoot());
    second.start();
    ASSERT_TRUE(qmtest::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.first().contains("/some/folder"));
    EXPECT_EQ(folders.first(), qmtest::sandboxRoot());

    // Without a running copy nothing is handed over.
    running.stop();
    SingleInstance later;
    EXPECT_FALSE(later.forward({"quillmoor"}, "/", 500));
}

TEST(SingleInstanceChannel, RunningProgramTakesASecondStartAndEndsCleanlyOnSigterm)
{
    QProcess first;
    first.setProgram(QStringLiteral(QM_APP_BINARY));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start();
    const QString socket = SingleInstance::socketPath("quillmoor.sock");
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(socket); }, 30s));
    // The copy listens before it builds its window and answers once it has: a start that comes
    // meanwhile waits ten seconds and then ends saying so, which a slow build (the sanitizers', on a
    // busy machine) outlasts. The second start here comes to a copy that has started.
    SingleInstance ready;
    ASSERT_TRUE(ready.forward({"quillmoor"}, qmtest::sandboxRoot(), 120000));

    QProcess second;
    second.start(QStringLiteral(QM_APP_BINARY), {"/some/folder"});
    ASSERT_TRUE(qmtest::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);   // the request went to the running copy

    first.terminate();   // SIGTERM: the program ends through its event loop and final flush
    ASSERT_TRUE(qmtest::waitUntil([&] { return first.state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(socket));
}

namespace {
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.readInputs = [this](CommandInputs& in) {
            in.contentBlocked = !firstRunDone;
            in.modal = presenter.isModal();
        };
        services.togglePlayback = [this] { ++toggles; };
        services.toggleCommandCenter = [this] { ++palette; };
        commands = std::make_unique<MenuCommands>(services, MenuCommands::AppActions{});
        // As the program's window model does: what the presenter shows refreshes the menus.
        QObject::connect(&presenter, &Presenter::changed, commands.get(), &MenuCommands::refresh);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Window { width: 400; height: 120; visible: true\n"
                          "  Item { objectName: 'plain'; focus: true; width: 10; height: 10 }\n"
                          "  TextInput { objectName: 'field'; y: 40; width: 300; height: 30 } }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        KeyWindowTracker::shared().registerWindow(window.get());
        commands->bindShortcuts(window.get());
        window->requestActivate();
        ASSERT_TRUE(qmtest::waitUntil([&] { return KeyWindowTracker::shared().mainWindowIsKey(); }, 20s));
        field = window->findChild<QQuickItem*>("field");
        plain = window->findChild<QQuickItem*>("plain");
    }
    void TearDown() override
    {
        window.reset();
        commands.reset();
        KeyWindowTracker::resetShared();
    }

    QQmlEngine engine;
    Presenter presenter;
    ShellServices services;
    std::unique_ptr<MenuCommands> commands;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* field = nullptr;
    QQuickItem* plain = nullptr;
    bool firstRunDone = true;
    int toggles = 0;
    int palette = 0;
};
} // namespace

TEST_F(Commands, SpaceInATextFieldTypesASpace)
{
    field->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_EQ(field->property("text").toString(), " a");
    EXPECT_EQ(toggles, 0);

    // The menu item with text focus inserts over the selection, too.
    QMetaObject::invokeMethod(field, "selectAll");
    EXPECT_EQ(commands->trigger(Command::PlayPause), Route::InsertSpace);
    EXPECT_EQ(field->property("text").toString(), " ");
    EXPECT_EQ(toggles, 0);

    plain->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(toggles, 1);
}

TEST_F(Commands, ShortcutsFollowTheContext)
{
    plain->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(palette, 1);

    firstRunDone = false;   // before the first run completes everything gated is off
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(palette, 1);
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(commands->isEnabled("back"));
    EXPECT_TRUE(commands->isEnabled("website"));
    EXPECT_EQ(commands->shortcutText("commandCenter"), QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText));
}

TEST_F(Commands, ALockingRequestDisablesWindowCommands)
{
    plain->forceActiveFocus();
    QSignalSpy refreshed(commands.get(), &MenuCommands::changed);
    EXPECT_TRUE(commands->isEnabled("back"));
    presenter.present(QStringLiteral("shelf"), true);
    EXPECT_GE(refreshed.count(), 1);
    EXPECT_FALSE(commands->isEnabled("back"));
    EXPECT_TRUE(commands->isEnabled("website"));
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(palette, 0);
    presenter.present(QStringLiteral("shelf"), false);
    EXPECT_TRUE(commands->isEnabled("back"));
}
