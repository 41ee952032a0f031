// The shell as a person drives it: shortcuts pressed in the main window under the widget
// application (as the program runs), Escape in the settings window, a missing path asked for. The
// file commands reach the file actions the delegate is given (the ones the row menu runs), over a
// browser on a folder of the test's own.
#include "FakeNotificationServer.h"

#include "App/AlertWiring.h"
#include "App/AppDelegate.h"
#include "App/CommandContext.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Alerts/FileAlerts.h"
#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/FilePasteboard.h"
#include "Views/SettingsView/FolderChooser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <map>

using namespace qm;
using namespace std::chrono_literals;

namespace {
class ShellKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr)
            << "the shell's tests run under the widget application, as the program does";
        // A returning user: the window opens on its working area, not on the first-run layer.
        AppSettings::shared().setHasCompletedFirstLaunch(true);
        const auto note = [this](const char* name) { return [this, name] { log << name; }; };
        const auto notePaths = [this](const char* name) { return [this, name](const QStringList&) { log << name; }; };
        services.readInputs = [](CommandInputs& in) {
            // Every gated command enabled: the first run is done, a file is selected, an undo and
            // a redo are offered and the copy queue holds something.
            in.contentBlocked = false;
            in.hasSelection = true;
            in.canReceiveFiles = true;
            in.copyQueueHasEntries = true;
            in.undoTitle = QStringLiteral("Undo Move");
            in.redoTitle = QStringLiteral("Redo Move");
        };
        folder = qmtest::makeTempDir(QStringLiteral("keys"));
        picked = folder + QStringLiteral("/picked.txt");
        ASSERT_TRUE(qmtest::writeFile(picked, "picked"));
        BrowserSettings settings;
        settings.openDashboardOnLaunch = false;
        BrowserServices quiet;
        quiet.watchMounts = false;
        browser = std::make_unique<Browser>(folder, [settings] { return settings; }, quiet);
        QObject::connect(browser.get(), &Browser::pasteEnded, browser.get(), [this] { ++pastes; });
        fileServices.shelfActivePaths = [] { return QStringList(); };
        fileServices.shelfRemove = [](const QString&) {};
        fileServices.shelfReveal = notePaths("add to shelf");
        files = std::make_unique<FileActions>(*browser, fileServices, FileOperationQueue::shared());
        services.selectedPaths = [this] { return QStringList{picked}; };
        services.selectAllVisible = note("select all");
        services.toggleCommandCenter = note("command center");
        services.toggleControlPanel = note("control panel");
        services.showDashboard = note("dashboard");
        services.startDuplicateScan = note("duplicate scan");
        services.toggleShelf = note("shelf");
        services.toggleOperations = note("operations");
        services.addToCopyQueue = notePaths("add to copy queue");
        services.pickFromCopyQueue = note("pick from copy queue");
        services.goBack = note("back");
        services.goForward = note("forward");
        services.goUp = note("up");
        services.togglePlayback = note("playback");
        delegate = std::make_unique<AppDelegate>(services, *files);
        delegate->exitEventLoop = [this] { log << "quit"; };
        ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor")}, QDir::homePath()));
    }
    void TearDown() override
    {
        delegate.reset();
        files.reset();
        browser.reset();
        StorageIndex::dropShared();   // the window made it without the program's wiring
        MenuBarController::resetShared();
        KeyWindowTracker::resetShared();
        LaunchIntent::resetShared();
    }
    // The main window shown and active, with its menu bar of five menus in `menuBar`.
    bool showMenuBar()
    {
        QQuickWindow* main = delegate->mainWindow();
        if (!activate(main))
            return false;
        menuBar = main->property("menuBar").value<QQuickItem*>();
        return menuBar && QQmlListReference(menuBar, "menus").count() == 5;
    }
    QObject* menu(int index) const { return QQmlListReference(menuBar, "menus").at(index); }
    // Waits until the menu at `index` is open, or until no menu shows.
    bool menuOpens(int index) const
    {
        return qmtest::waitUntil([&] { return menu(index) && menu(index)->property("opened").toBool(); }, 10s);
    }
    bool menusClose() const
    {
        return qmtest::waitUntil([&] {
            for (int i = 0; i < 5; ++i)
                if (menu(i) && menu(i)->property("visible").toBool())
                    return false;
            return true;
        }, 10s);
    }
    bool activate(QQuickWindow* window)
    {
        window->show();
        window->requestActivate();
        return QTest::qWaitForWindowActive(window, 20000);
    }

    // The file-operation queue has run and undone everything it was given.
    static bool queueSettled()
    {
        const FileOperationQueue& queue = FileOperationQueue::shared();
        return qmtest::waitUntil([&] { return !queue.hasActive() && queue.undoing().isEmpty(); }, 20s);
    }
    // A finished copy of the picked file, which Undo can take back.
    void copyPicked()
    {
        ASSERT_TRUE(QDir().mkpath(folder + "/copies"));
        ASSERT_TRUE(FileOperationQueue::shared().submit(FileOperationKind::copy, {picked}, folder + "/copies"));
        ASSERT_TRUE(queueSettled());
    }
    // A file elsewhere, for the clipboard.
    static QString makeSource()
    {
        const QString path = qmtest::makeTempDir(QStringLiteral("source")) + QStringLiteral("/pasted.txt");
        qmtest::writeFile(path, "pasted");
        return path;
    }

    QString folder;
    QString picked;
    std::unique_ptr<Browser> browser;
    int pastes = 0;
    FolderViewServices fileServices;
    std::unique_ptr<FileActions> files;
    ShellServices services;
    std::unique_ptr<AppDelegate> delegate;
    QQuickItem* menuBar = nullptr;   // the main window's, once showMenuBar() has shown it
    QStringList log;
};
} // namespace

TEST_F(ShellKeys, EveryShortcutOfTheCommandTableWorksInTheMainWindow)
{
    QQuickWindow* main = delegate->mainWindow();
    // A text field in the window, for the one command that acts on text only.
    QQmlComponent fieldComponent(&delegate->engine());
    fieldComponent.setData("import QtQuick\nTextInput { width: 200; height: 30; text: 'cut me' }", QUrl());
    auto* field = qobject_cast<QQuickItem*>(fieldComponent.create());
    ASSERT_NE(field, nullptr);
    field->setParentItem(main->contentItem());
    field->setParent(main->contentItem());   // the window's end takes it: create() hands it over unowned

    // What each command's shortcut must do; a command added to the table without an entry here fails.
    const std::map<Command, QString> effects = {
        {Command::OpenSettings, "settings window"}, {Command::Quit, "quit"},
        {Command::MoveToTrash, "trash"},            {Command::Undo, "undo"},
        {Command::Redo, "redo"},                    {Command::Cut, "text cut"},
        {Command::Copy, "clipboard"},               {Command::Paste, "paste"},
        {Command::MoveItemsHere, "move here"},      {Command::SelectAll, "select all"},
        {Command::CommandCenter, "command center"}, {Command::ControlPanel, "control panel"},
        {Command::FindDuplicates, "duplicate scan"}, {Command::Shelf, "shelf"},
        {Command::Operations, "operations"},        {Command::AddToShelf, "add to shelf"},
        {Command::AddToCopyQueue, "add to copy queue"}, {Command::PasteFromCopyQueue, "pick from copy queue"},
        {Command::Rename, "rename"},                {Command::Back, "back"},
        {Command::Forward, "forward"},              {Command::EnclosingFolder, "up"},
        {Command::PlayPause, "playback"},
    };
    int pressed = 0;
    for (const CommandSpec& spec : CommandTable::all()) {
        for (const QKeySequence& sequence : spec.shortcuts) {
            SCOPED_TRACE(spec.key.toStdString() + " " + sequence.toString().toStdString());
            const auto effect = effects.find(spec.command);
            ASSERT_NE(effect, effects.end()) << "no expected effect for this command";
            ASSERT_TRUE(activate(main));
            log.clear();
            QGuiApplication::clipboard()->clear();
            if (spec.command == Command::Cut) {
                field->forceActiveFocus();
                QMetaObject::invokeMethod(field, "selectAll");
            } else {
                field->setFocus(false);
                main->contentItem()->forceActiveFocus();
                ASSERT_FALSE(field->hasActiveFocus());
            }

            // What a file action acts on, made before its key is pressed.
            FileOperationQueue& queue = FileOperationQueue::shared();
            WindowPresenter& window = WindowPresenter::of(*browser);
            if (effect->second == "undo")
                copyPicked();
            if (effect->second == "redo" && !queue.canRedo()) {
                copyPicked();
                queue.undo(queue.undoable()->id);
                ASSERT_TRUE(queueSettled());
            }
            if (effect->second == "paste" || effect->second == "move here")
                FilePasteboard::write({makeSource()}, FilePasteboard::Mode::copy);
            const auto newest = [&queue] { return queue.history().isEmpty() ? QUuid() : queue.history().first().id; };
            const QUuid newestBefore = newest();
            const int pastesBefore = pastes;

            QTest::keySequence(main, sequence);
            ++pressed;

            if (effect->second == "trash") {
                EXPECT_EQ(window.pendingTrash().value_or(QStringList()), QStringList{picked});   // the window asks
                window.cancelPendingTrash();
            } else if (effect->second == "rename") {
                EXPECT_EQ(window.renameTargets().value_or(QStringList()), QStringList{picked});
                window.setRenameTargets(std::nullopt);
            } else if (effect->second == "undo" || effect->second == "redo") {
                // The reversing job ran and was recorded: an undo record for Undo, the work again
                // (itself undoable) for Redo.
                EXPECT_TRUE(qmtest::waitUntil([&] { return newest() != newestBefore; }, 20s));
                ASSERT_TRUE(queueSettled());
                ASSERT_NE(newest(), newestBefore);
                EXPECT_EQ(queue.history().first().isUndo(), effect->second == "undo");   // newest first
            } else if (effect->second == "paste" || effect->second == "move here") {
                EXPECT_TRUE(qmtest::waitUntil([&] { return pastes > pastesBefore; }, 20s));
                ASSERT_TRUE(queueSettled());
            } else if (effect->second == "settings window") {
                ASSERT_NE(delegate->settingsWindow(), nullptr);
                EXPECT_TRUE(delegate->settingsWindow()->isVisible());
                delegate->settingsWindow()->close();
            } else if (effect->second == "text cut") {
                EXPECT_EQ(field->property("text").toString(), QString());
                EXPECT_TRUE(log.isEmpty());
                field->setProperty("text", QStringLiteral("cut me"));
            } else if (effect->second == "clipboard") {
                const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
                ASSERT_NE(copied, nullptr);
                EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(picked)});
            } else {
                EXPECT_TRUE(log.contains(effect->second)) << log.join(", ").toStdString();
            }
        }
    }
    EXPECT_GE(pressed, int(effects.size()));
}

// The menus from the keyboard alone: Alt and a title's first letter open that menu, F10 the first
// one, and Right then goes on to the next menu, as on every desktop. Before, no key reached them.
TEST_F(ShellKeys, AltAndALetterOrF10OpenTheMenus)
{
    ASSERT_TRUE(showMenuBar());
    QQuickWindow* main = delegate->mainWindow();
    ASSERT_EQ(menu(2)->property("title").toString(), QStringLiteral("&Edit"));
    QTest::keyClick(main, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(menuOpens(2)) << "Alt+E";
    QTest::keyClick(main, Qt::Key_Escape);
    ASSERT_TRUE(menusClose());
    QTest::keyClick(main, Qt::Key_F10);
    EXPECT_TRUE(menuOpens(0)) << "F10";
    QTest::keyClick(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : main, Qt::Key_Right);
    EXPECT_TRUE(menuOpens(1)) << "Right from the first menu";
    QTest::keyClick(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : main, Qt::Key_Escape);
    EXPECT_TRUE(menusClose());
}

// A menu opened with a click and closed with Escape while the pointer still rests on its title opens
// again at the next click on that title (or any other). Before, the bar stayed half in its menu
// mode: the next click on the title only ended that mode, and pointing at another title opened its
// menu, which the click then closed.
TEST_F(ShellKeys, AMenuClosedWithEscapeOverItsTitleOpensAtTheNextClick)
{
    ASSERT_TRUE(showMenuBar());
    QQuickWindow* main = delegate->mainWindow();
    const auto title = [&](int index) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menuBar, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    };
    const auto centre = [&](QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
    const auto clickTitle = [&](int index) {
        QTest::mouseMove(main, centre(title(index)));
        QTest::mouseClick(main, Qt::LeftButton, Qt::NoModifier, centre(title(index)));
    };
    // The titles follow the pointer as on a desktop (the offscreen platform asks for no hover effects).
    for (int i = 0; i < 5; ++i)
        title(i)->setProperty("hoverEnabled", true);
    for (const int next : {1, 3}) {   // the same title again, then another one
        SCOPED_TRACE(next);
        clickTitle(1);
        ASSERT_TRUE(menuOpens(1));
        QTest::keyClick(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : main, Qt::Key_Escape);
        ASSERT_TRUE(menusClose());
        QCoreApplication::processEvents();   // what the bar leaves for later has run
        clickTitle(next);
        EXPECT_TRUE(menuOpens(next));
        // Closed again with a click on its title, as before.
        clickTitle(next);
        EXPECT_TRUE(menusClose());
        QTest::mouseMove(main, QPoint(main->width() / 2, main->height() / 2));
    }
}

TEST_F(ShellKeys, EscapeAndCtrlWCloseTheSettingsWindow)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        ASSERT_TRUE(delegate->showSettingsWindow());
        QQuickWindow* settings = delegate->settingsWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings, 20000));
        QTest::keySequence(settings, keys);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !settings->isVisible(); }, 20s));
        EXPECT_TRUE(delegate->mainWindow()->isVisible());   // only the settings window went
    }
    EXPECT_FALSE(log.contains("quit"));
}

TEST_F(ShellKeys, AMissingPathIsSaidWhereThePathWouldShow)
{
    const QString missing = qmtest::makeTempDir(QStringLiteral("gone")) + QStringLiteral("/no such folder");
    auto* label = delegate->mainWindow()->findChild<QObject*>(QStringLiteral("paneLabel"));
    ASSERT_NE(label, nullptr);

    delegate->handleOpenRequest({QStringLiteral("quillmoor"), missing}, QStringLiteral("/"));
    EXPECT_EQ(delegate->windowModel().missingPath(), missing);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("“%1” does not exist.").arg(missing));
    auto* shown = qobject_cast<QQuickItem*>(label);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());   // said on screen, not only held
    // For a look: QM_SHOT_DIR names a folder for the picture.
    if (qEnvironmentVariableIsSet("QM_SHOT_DIR")) {
        QQuickWindow* window = delegate->mainWindow();
        ASSERT_TRUE(qmtest::waitUntil([&] { return window->isExposed(); }, 20s));
        window->grabWindow().save(qEnvironmentVariable("QM_SHOT_DIR") + "/main-window-missing-path.png");
    }

    // Whatever the window shows next takes its place.
    const QString folder = qmtest::makeTempDir(QStringLiteral("there"));
    delegate->handleOpenRequest({QStringLiteral("quillmoor"), folder}, QStringLiteral("/"));
    EXPECT_TRUE(delegate->windowModel().missingPath().isEmpty());
    EXPECT_EQ(label->property("text").toString(), folder);
    EXPECT_FALSE(shown->isVisible());

    // The notice's button puts it away where nothing else changes the place.
    delegate->handleOpenRequest({QStringLiteral("quillmoor"), missing}, QStringLiteral("/"));
    ASSERT_TRUE(shown->isVisible());
    auto* dismiss = delegate->mainWindow()->findChild<QQuickItem*>(QStringLiteral("paneNoticeDismiss"));
    ASSERT_NE(dismiss, nullptr);
    QMetaObject::invokeMethod(dismiss, "clicked");
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(delegate->windowModel().missingPath().isEmpty());
}

TEST_F(ShellKeys, ANoticeSwitchInTheSettingsWindowTurnsTheAlertOnAndArmsIt)
{
    AlertWiring::install();   // as wireApplication() does
    // A notification server answers, as on a desktop: the pane shows no note above its switches.
    qmtest::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    AlertEnvironment::install(AlertWiring::environment(bus.client()));
    AppSettings::shared().setLastPane(QStringLiteral("notifications"));
    ASSERT_TRUE(delegate->showSettingsWindow());
    QQuickWindow* settings = delegate->settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, 20000));
    // Repeater rows are found through the visual tree.
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QLatin1String("notice_alertLargeFile"))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child))
                return found;
        return nullptr;
    };
    QQuickItem* toggle = find(settings->contentItem());
    ASSERT_NE(toggle, nullptr);
    AppSettings::shared().setAlertLargeFile(false);
    FileAlerts::reload();
    ASSERT_TRUE(qmtest::waitUntil([&] { return toggle->isVisible() && toggle->width() > 0; }));
    const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
    QTest::mouseClick(settings, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(qmtest::waitUntil([] { return AppSettings::shared().alertLargeFile(); }));
    EXPECT_TRUE(FileAlerts::memory().contains(QStringLiteral("armed:large")));
    settings->close();
    AlertEnvironment::install({});
}

TEST_F(ShellKeys, TheNotificationsPaneEditsThresholdsAndWatchedFolders)
{
    AlertWiring::install();   // as wireApplication() does
    AppSettings& settings = AppSettings::shared();
    settings.setAlertLargeFile(false);
    settings.setAlertLargeFileMB(3000);   // not one of the offered values
    settings.setAlertCategoryGrowthPercent(30);
    settings.setLowSpaceAlert(false);
    settings.setAlertNewFiles(false);
    settings.setAlertFolders({QStringLiteral("/watched/a"), QStringLiteral("/watched/a"), QStringLiteral("/watched/b")});
    settings.setLastPane(QStringLiteral("notifications"));
    ASSERT_TRUE(delegate->showSettingsWindow());
    QQuickWindow* window = delegate->settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    const auto all = [&](const QString& name) {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == name)
                found << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    };
    const auto one = [&](const QString& name) -> QQuickItem* {
        const QList<QQuickItem*> found = all(name);
        return found.size() == 1 ? found.first() : nullptr;
    };

    // The stored 3000 MB is offered in its place and chosen; the picker waits for its switch.
    QQuickItem* large = one(QStringLiteral("threshold_alertLargeFileMB"));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->property("count").toInt(), 6);
    EXPECT_EQ(large->property("currentText").toString(), QStringLiteral("3000 MB"));
    EXPECT_FALSE(large->isEnabled());
    settings.setAlertLargeFile(true);
    EXPECT_TRUE(large->isEnabled());
    // A key on the picker writes the next value at once.
    large->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(settings.alertLargeFileMB(), 5000);

    // The percentage picker offers exactly its four values; a stored 30 shows no choice.
    QQuickItem* percent = one(QStringLiteral("threshold_alertCategoryGrowthPercent"));
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->property("count").toInt(), 4);
    EXPECT_EQ(percent->property("currentIndex").toInt(), -1);
    QQuickItem* lowSpace = one(QStringLiteral("threshold_lowSpacePercent"));
    ASSERT_NE(lowSpace, nullptr);
    EXPECT_FALSE(lowSpace->isEnabled());

    // The watched folders are shown but not usable while the switch is off.
    QQuickItem* add = one(QStringLiteral("addWatchedFolder"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(all(QStringLiteral("watchedFolder")).size(), 3);
    settings.setAlertNewFiles(true);
    ASSERT_TRUE(add->isEnabled());
    // One press removes a folder listed twice.
    QList<QQuickItem*> removes = all(QStringLiteral("folderListRemove"));
    ASSERT_EQ(removes.size(), 3);
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return removes.first()->width() > 0; }));
    click(removes.first());
    EXPECT_EQ(settings.alertFolders(), QStringList{QStringLiteral("/watched/b")});
    QMetaObject::invokeMethod(one(QStringLiteral("folderListRemove")), "clicked");
    EXPECT_TRUE(settings.alertFolders().isEmpty());
    QQuickItem* none = one(QStringLiteral("noWatchedFolders"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());

    // "Add folder…" asks the folder chooser (its stub here); what is new is appended once, a cancel
    // writes nothing.
    const QString picked = qmtest::makeTempDir(QStringLiteral("watch"));
    QStringList answer = {picked, picked + QStringLiteral("/inner"), picked};
    QString asked;
    FolderChooser::shared().setAsk([&](const QString& title, FolderChooser::Done done) {
        asked = title;
        done(answer);
    });
    click(add);
    EXPECT_TRUE(qmtest::waitUntil([&] { return settings.alertFolders() == QStringList({picked, picked + QStringLiteral("/inner")}); }));
    EXPECT_EQ(asked, QStringLiteral("Choose folders to watch for new files."));
    EXPECT_TRUE(qmtest::waitUntil([&] { return all(QStringLiteral("watchedFolder")).size() == 2; }));
    for (const QStringList& next : {QStringList{picked}, QStringList{}}) {   // one already listed, then a cancel
        answer = next;
        asked.clear();
        click(add);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !asked.isEmpty() && !FolderChooser::shared().asking(); }));
    }
    EXPECT_EQ(settings.alertFolders(), QStringList({picked, picked + QStringLiteral("/inner")}));
    FolderChooser::shared().setAsk({});
    window->close();
}

// With no notification service on the bus the pane says so, and stops saying it once one answers
// (asked again when the settings window comes to the front).
TEST_F(ShellKeys, TheNotificationsPaneSaysWhenNoServerAnswers)
{
    qmtest::PrivateBus bus(false);
    ASSERT_TRUE(bus.hasBus());
    AlertEnvironment::install(AlertWiring::environment(bus.client()));
    AppSettings::shared().setLastPane(QStringLiteral("notifications"));
    ASSERT_TRUE(delegate->showSettingsWindow());
    QQuickWindow* window = delegate->settingsWindow();
    ASSERT_TRUE(activate(window));
    // Found through the visual tree (the pane's items are not its QObject children).
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QLatin1String("noNotificationServer"))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child))
                return found;
        return nullptr;
    };
    QQuickItem* notice = find(window->contentItem());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] { return notice->isVisible(); }));
    if (qEnvironmentVariableIsSet("QM_SHOT_DIR"))
        qmtest::settledGrab(window).save(qEnvironmentVariable("QM_SHOT_DIR") + "/notifications-no-server.png");

    ASSERT_TRUE(bus.startServer());
    window->close();
    ASSERT_TRUE(activate(delegate->mainWindow()));
    ASSERT_TRUE(delegate->showSettingsWindow());
    ASSERT_TRUE(activate(delegate->settingsWindow()));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !notice->isVisible(); }));
    delegate->settingsWindow()->close();
    AlertEnvironment::install({});
}
