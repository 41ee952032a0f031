// The control panel as a person leaves it, over a quit: hidden with its own close button (in the
// folder view) or the dashboard's toggle, the program quit with Ctrl+Q, started again through the
// program's wiring: the panel stays hidden, and the choice is in the settings file on disk.

#include "ProgramWindow.h"

#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Platform/Defaults.h"

#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class ControlPanelProgram : public qmtest::ProgramWindow {
protected:
    // The program's window with the panel as the stored settings leave it, and its folder listed
    // (made anew: a quit clears the home).
    void startAsStored()
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("panel"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/note.txt", "x"));
        ControlPanelStore::resetShared();   // reads the setting again, as a start does
        ASSERT_NO_FATAL_FAILURE(start(true, true));
        ASSERT_TRUE(qmtest::waitUntil([] { return !Browser::shared().visibleItems().isEmpty(); }, 90s));
    }
    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }
};

} // namespace

TEST_F(ControlPanelProgram, AHiddenPanelStaysHiddenAfterQuitAndStart)
{
    struct Case {
        const char* button;
        bool onDashboard;
    };
    for (const Case& c : {Case{"closePanel", false}, Case{"dashboardPanelToggle", true}}) {
        SCOPED_TRACE(c.button);
        AppSettings::shared().setShowInspectorByDefault(true);
        ASSERT_NO_FATAL_FAILURE(startAsStored());
        ASSERT_TRUE(ControlPanelStore::shared().isOpen());
        if (c.onDashboard) {
            // The program's first size: a 1280 window has no room for the panel beside the dashboard.
            window->resize(1440, 900);
            Browser::shared().showDashboard();
        }
        QQuickItem* button = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            button = qmtest::findShown(window->contentItem(), QString::fromLatin1(c.button));
            return button && button->width() > 0 && button->isEnabled();
        }, 30s));
        click(button);
        ASSERT_TRUE(qmtest::waitUntil([] { return !ControlPanelStore::shared().isOpen(); }));

        bool quitAsked = false;
        delegate->exitEventLoop = [&] { quitAsked = true; };
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(qmtest::waitUntil([&] { return quitAsked; }));
        delegate->willTerminate();   // what the application's aboutToQuit runs
        const QString settingsFile = Defaults::shared().filePath();
        quit();
        EXPECT_EQ(Defaults(settingsFile).boolValue(QStringLiteral("QVR.settings.inspector")), false);

        ASSERT_NO_FATAL_FAILURE(startAsStored());
        EXPECT_FALSE(ControlPanelStore::shared().isOpen());
        EXPECT_EQ(qmtest::findShown(window->contentItem(), QStringLiteral("controlPanel")), nullptr);
        quit();
    }
    AppSettings::shared().setShowInspectorByDefault(true);
}
