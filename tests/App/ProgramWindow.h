#pragma once

// The program's main window as main builds it, for the window tests: `start` opens it on a folder
// given on the command line (the services main makes, the delegate) and waits until it is active;
// `quit` ends it as the program's quit does and forgets what the program shared and what the test
// wrote in the home, so the next test of the process starts afresh. `findShown` looks an item up by
// object name among the visual children (delegates have no QObject parent). Every QML warning the
// program prints while a test runs fails the test at its end (the test entry's watch, see
// support/QmlWarnings.h).
//
// Main thread only. A start that fails reports through gtest assertions and leaves `window` null.

#include "App/AppDelegate.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/ShellWiring.h"
#include "Core/Browser/Browser.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Index/IndexFile.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <cstdio>
#include <functional>
#include <memory>

#include <dirent.h>
#include <ftw.h>

namespace qmtest {

// The first shown item below `under`, depth first, that `matches`, or none (hidden items' children
// are looked at too: a delegate may be shown under a hidden helper).
inline QQuickItem* findShownWhere(QQuickItem* under, const std::function<bool(QQuickItem*)>& matches)
{
    for (QQuickItem* child : under->childItems()) {
        if (child->isVisible() && matches(child))
            return child;
        if (QQuickItem* found = findShownWhere(child, matches))
            return found;
    }
    return nullptr;
}

inline QQuickItem* findShown(QQuickItem* under, const QString& name)
{
    return findShownWhere(under, [&](QQuickItem* item) { return item->objectName() == name; });
}

// Scrolls the settings window's detail (its panes are taller than the window) until `item` is a
// third of the way down, so that a click lands on it as a person's would; an item outside the detail
// stays where it is.
inline void scrollSettingsTo(QQuickItem* item)
{
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p->objectName() != QLatin1String("settingsDetail"))
            continue;
        auto* content = p->property("contentItem").value<QQuickItem*>();
        const double at = item->mapToItem(content, QPointF(0, 0)).y();
        const double most = std::max(0.0, p->property("contentHeight").toDouble() - p->height());
        p->setProperty("contentY", std::clamp(at - p->height() / 3, 0.0, most));
        return;
    }
}

// The shown row or cell of `path` under `under` (a list's or grid's delegate carries its record's path
// in its model), or none.
inline QQuickItem* findShownRow(QQuickItem* under, const QString& path)
{
    return findShownWhere(under, [&](QQuickItem* item) {
        const auto* model = item->property("model").value<QObject*>();
        return model && model->property("path").toString() == path;
    });
}

// The shown copy line of `path` in the duplicates review under `under`, or none.
inline QQuickItem* findShownCopyLine(QQuickItem* under, const QString& path)
{
    return findShownWhere(under, [&](QQuickItem* item) {
        return item->objectName() == QLatin1String("duplicateCopyLine")
               && item->property("copy").toMap().value("path").toString() == path;
    });
}

// One try of waiting for a dashboard card to come to rest in view: true when `at` (a point of the
// card, in the window's coordinates) is where it was at the last try and inside the window. The grid
// lays the page out anew as figures arrive, so a point that rests out of view asks the dashboard to
// bring `card` back.
inline bool restsInView(const QQuickWindow* window, QPointF at, QPointF& last, const QString& card)
{
    const bool still = at == last;
    last = at;
    const bool inView = at.y() > 0 && at.y() < window->height() - 10;
    if (still && !inView)
        qm::DashboardJump::shared().post(card);
    return still && inView;
}

class ProgramWindow : public ::testing::Test {
protected:
    // An earlier test of the process (of this fixture or another) may have left files in the home.
    ProgramWindow()
    {
        clearHome();
    }
    void TearDown() override
    {
        quit();
    }

    // Ends the program's window as its quit does, and forgets what it shared.
    void quit()
    {
        if (delegate)
            delegate->willTerminate();
        delegate.reset();
        window = nullptr;
        // What the window's scene handed to deleteLater goes now: the next test's window runs the
        // process's one animation timer, which would still tick their running animations over
        // the items that went with the window (a crash in the next test's start).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qm::StorageIndex::dropShared();
        qm::MenuBarController::resetShared();
        qm::KeyWindowTracker::resetShared();
        qm::LaunchIntent::resetShared();
        // start() closes the control panel; the next test's window opens it as a first start does.
        qm::ControlPanelStore::resetShared();
        // The browser outlives the window: a test that switched to the grid leaves the list.
        qm::Browser::shared().setViewMode(qm::ViewMode::list);
        clearHome();
    }

    // What the test wrote in the home (its visible files and folders) and the program's index of it
    // go with the test: the next program of this process meets an empty home, as a test run alone
    // does, not a home whose kinds, sizes and days another test made. The program's own dot folders
    // (settings, stores) stay. Removed by the names' bytes, links not followed.
    static void clearHome()
    {
        const QByteArray home = QFile::encodeName(QDir::homePath());
        if (DIR* dir = ::opendir(home.constData())) {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.')
                    ::nftw((home + '/' + entry->d_name).constData(),
                           [](const char* path, const struct stat*, int, FTW*) { std::remove(path); return 0; }, 16,
                           FTW_DEPTH | FTW_PHYS);
            ::closedir(dir);
        }
        // The index file and its journal.
        const QFileInfo index(qm::IndexFile::defaultPath());
        const QDir folder = index.absoluteDir();
        for (const QString& name : folder.entryList({index.completeBaseName() + QStringLiteral("*")}, QDir::Files | QDir::System))
            QFile::remove(folder.filePath(name));
    }

    // Starts the program's window on `folder`, as `quillmoor <folder>` does, with the first-run
    // layer done or not, and waits until the window is active (its first listing may still run).
    // The control panel starts closed, or as the stored settings leave it with `panelAsStored`.
    void start(bool firstRunDone, bool panelAsStored = false)
    {
        qm::AppSettings::shared().setHasCompletedFirstLaunch(firstRunDone);
        qm::AppSettings::shared().setOpenDashboardOnLaunch(false);
        if (!panelAsStored)
            qm::ControlPanelStore::shared().setOpen(false);
        delegate = std::make_unique<qm::AppDelegate>(qm::wireApplication());   // as main wires the program
        delegate->exitEventLoop = [] {};
        ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor"), folder}, folder));
        window = delegate->mainWindow();
        ASSERT_NE(window, nullptr);
        window->resize(1280, 800);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    }

    // Whether the index has loaded and its launch scan of the home has ended with its dashboard
    // published. While a scan runs over an index that counts no files, the dashboard (in the window
    // and in the tray panel) shows "Analysing your files" in place of its cards; on a busy machine
    // that scan starts only once the index has loaded, after the cards may already have been shown.
    static bool launchScanEnded()
    {
        const qm::StorageIndex* index = qm::StorageIndex::existing();
        return index && index->isLoaded() && !index->isScanning() && index->lastIndexed() && index->derived().dashboard;
    }
    // Shows the storage dashboard once the launch scan has ended, so that the cards a test clicks,
    // points at or jumps to stay in the page (a jump's glide met the first-scan state and the page fell
    // back to its top).
    void showDashboard()
    {
        ASSERT_TRUE(qmtest::waitUntil(launchScanEnded, std::chrono::seconds(60)));
        qm::Browser::shared().showDashboard();
    }

    // Starts the program on its storage dashboard over the home as it stands, as `quillmoor --storage`
    // does, sized `size`, and waits until the index has published "Worth a look".
    void startOnDashboard(QSize size)
    {
        qm::StorageIndex::dropShared();
        qm::AppSettings::shared().setHasCompletedFirstLaunch(true);
        qm::AppSettings::shared().setDashboardLayout({});
        delegate = std::make_unique<qm::AppDelegate>(qm::makeShellServices());
        delegate->exitEventLoop = [] {};
        ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor"), QStringLiteral("--storage")}, QDir::homePath()));
        window = delegate->mainWindow();
        ASSERT_NE(window, nullptr);
        window->resize(size);
        ASSERT_TRUE(qmtest::waitUntil([] {
            return qm::StorageIndex::existing()
                   && !qm::DashboardPublication::snapshotOf(qm::StorageIndex::existing()->derived()).health.plates.isEmpty();
        }, std::chrono::seconds(60)));
    }

    QString folder;
    std::unique_ptr<qm::AppDelegate> delegate;
    QQuickWindow* window = nullptr;
};

} // namespace qmtest
