// The main window on small screens and at large scales, built by the program's own wiring: the
// window stays inside its screen's available area (at the first start, when it is shown again with
// a geometry from elsewhere, and with a window manager's frame); a window too narrow for the control
// panel beside the main pane drops the panel first and brings it back when it widens; the toolbars
// keep their controls inside the main pane, off the sidebar; the dashboard keeps the width its grid
// needs for two columns wherever the window has it. A scale of 1.5 or 2 on a 1600 x 1000 screen is
// the window's logical size on that screen (1067 x 667 and 800 x 500).

#include "App/WindowFit.h"
#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "ProgramWindow.h"
#include "Views/RootView/PaneLayout.h"

#include <QExposeEvent>
#include <QScreen>
#include <QWindow>

using namespace qm;
using namespace std::chrono_literals;

namespace {

struct SmallScreen {
    const char* name;
    QSize area;   // the screen's available area in logical points
};

const SmallScreen smallScreens[] = {
    {"1280x800", {1280, 800}},
    {"1024x640", {1024, 640}},
    {"1600x1000 at scale 1.5", {1067, 667}},
    {"1600x1000 at scale 2", {800, 500}},
};

bool smallScreenInside(const QRect& outer, const QRect& inner) { return outer.contains(inner); }

QRectF smallScreenRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

class SmallScreenWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("smallscreen"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/note.txt", "x"));
    }

    // The window as large as `area` lets it be, the least size bounded as the program bounds it on
    // such a screen.
    void sizeTo(QSize area)
    {
        const QRect screen(QPoint(0, 0), area);
        window->setMinimumSize(WindowFit::fittedMinimum(QSize(1100, 680), {}, screen));
        window->resize(area);
        ASSERT_TRUE(qmtest::waitUntil([&] { return window->contentItem()->size() == QSizeF(area); }, 20s));
    }

    QQuickItem* shown(const char* name) const
    {
        return qmtest::findShown(window->contentItem(), QString::fromLatin1(name));
    }

    // The control panel's column has come to rest open (true) or closed.
    bool panelAtRest(bool open) const
    {
        const QQuickItem* column = shown("controlPanelColumn");
        if (!column)
            return !open;
        return open ? column->property("reveal").toDouble() == 1 : column->width() == 0;
    }

    // Every named control of `toolbar` (the folder's or the dashboard's) lies inside the main pane,
    // and the sidebar ends before the pane begins.
    void expectToolbarInPane(const char* toolbarName)
    {
        const QQuickItem* toolbar = shown(toolbarName);
        ASSERT_NE(toolbar, nullptr);
        const QRectF pane = smallScreenRect(shown("mainPane"));
        const QRectF sidebar = smallScreenRect(shown("sidebarSlot"));
        EXPECT_LE(sidebar.right(), pane.left());
        EXPECT_TRUE(smallScreenRect(toolbar).intersected(sidebar).isEmpty());
        int controls = 0;
        std::function<void(const QQuickItem*)> walk = [&](const QQuickItem* under) {
            for (const QQuickItem* child : under->childItems()) {
                if (!child->isVisible())
                    continue;
                if (!child->objectName().isEmpty() && child->width() > 0) {
                    ++controls;
                    const QRectF at = smallScreenRect(child);
                    EXPECT_GE(at.left(), pane.left() - 0.5) << qPrintable(child->objectName());
                    EXPECT_LE(at.right(), pane.right() + 0.5) << qPrintable(child->objectName());
                }
                walk(child);
            }
        };
        walk(toolbar);
        EXPECT_GE(controls, 5) << "the toolbar's controls were found";
    }
};

} // namespace

// The window's geometry on each small screen, with and without a title bar, from the first size and
// from a geometry remembered on a larger screen: the framed window lies inside the area, and so does
// the least size.
TEST(WindowFit, TheFramedWindowLiesInsideTheAvailableArea)
{
    const QMargins noFrame;
    const QMargins titleBar(4, 28, 4, 4);
    for (const SmallScreen& screen : smallScreens) {
        for (const QMargins& frame : {noFrame, titleBar}) {
            for (const QRect& from : {QRect(0, 0, 1440, 900), QRect(-300, -200, 1700, 1100), QRect(900, 600, 1100, 700)}) {
                SCOPED_TRACE(testing::Message() << screen.name << ", frame top " << frame.top() << ", from "
                                                << from.x() << "," << from.y() << " " << from.width() << "x" << from.height());
                const QRect area(QPoint(0, 24), screen.area - QSize(0, 24));   // a panel along the top
                const QRect fitted = WindowFit::fitted(from, frame, area);
                EXPECT_TRUE(smallScreenInside(area, fitted.marginsAdded(frame)));
                EXPECT_EQ(fitted.size(), from.size().boundedTo(area.size().shrunkBy(frame)));
                const QSize least = WindowFit::fittedMinimum(QSize(1100, 680), frame, area);
                EXPECT_LE(least.width() + frame.left() + frame.right(), area.width());
                EXPECT_LE(least.height() + frame.top() + frame.bottom(), area.height());
            }
        }
    }
    // A window that fits is left where it is.
    EXPECT_EQ(WindowFit::fitted(QRect(100, 100, 800, 600), {}, QRect(0, 0, 1920, 1080)), QRect(100, 100, 800, 600));
}

// A window manager places a shown window itself, after the fit made at the show: the first expose of
// each showing fits the window again where it was put (before, only a frame newly known did, so a
// settings window shown again and placed low lay past the screen's bottom). A move the person makes
// afterwards is theirs.
TEST(WindowFit, TheWindowManagersPlacementIsFittedOnceAtEachShowing)
{
    QWindow window;
    window.resize(600, 400);
    WindowFit::attach(window);
    window.show();
    ASSERT_TRUE(qmtest::waitUntil([&] { return window.isExposed(); }, 20s));
    const QRect area = window.screen()->availableGeometry();
    const auto inside = [&] { return area.contains(window.frameGeometry()); };
    const auto placeLow = [&] {
        window.setPosition(area.x() + 40, area.bottom() - 200);   // the window manager's, or a person's, move
        ASSERT_TRUE(qmtest::waitUntil([&] { return window.position().y() == area.bottom() - 200; }, 20s));
        ASSERT_FALSE(inside());
    };
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        window.hide();
        window.show();
        ASSERT_NO_FATAL_FAILURE(placeLow());
        QExposeEvent exposed(QRegion(QRect(QPoint(), window.size())));
        QCoreApplication::sendEvent(&window, &exposed);
        EXPECT_TRUE(inside()) << window.frameGeometry().bottom() << " below " << area.bottom();
        ASSERT_NO_FATAL_FAILURE(placeLow());
        QCoreApplication::sendEvent(&window, &exposed);
        EXPECT_FALSE(inside()) << "the person's move was undone";
    }
}

// The program's window at its first start lies inside its screen's available area; shown again with a
// geometry larger than the screen and off its edge (as one kept from a larger screen), it is put back.
TEST_F(SmallScreenWindow, TheWindowStaysInsideItsScreensArea)
{
    delegate = std::make_unique<AppDelegate>(wireApplication());
    delegate->exitEventLoop = [] {};
    ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor"), folder}, folder));
    window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(smallScreenInside(area, window->frameGeometry())) << "first start";
    EXPECT_LE(window->minimumWidth(), area.width());
    EXPECT_LE(window->minimumHeight(), area.height());

    window->hide();
    window->setGeometry(QRect(area.topLeft() - QPoint(300, 200), area.size() * 2));
    delegate->openMainWindow();
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(smallScreenInside(area, window->frameGeometry())) << "shown again";
}

// On each small screen, over the folder and over the dashboard, with the control panel left open: the
// panel shows only where it fits beside the main pane's least width (none of these windows has room
// for it beside the dashboard; the 1280 window has room beside the folder), the person's setting
// stays, the toolbar's controls stay inside the main pane, and the dashboard keeps the width its grid
// needs for two columns wherever the window has it.
TEST_F(SmallScreenWindow, ANarrowWindowDropsThePanelAndKeepsThePaneUsable)
{
    AppSettings::shared().setShowInspectorByDefault(true);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ControlPanelStore::shared().setOpen(true);
    for (const SmallScreen& screen : smallScreens) {
        for (const bool dashboard : {false, true}) {
            SCOPED_TRACE(testing::Message() << screen.name << (dashboard ? ", dashboard" : ", folder"));
            ASSERT_NO_FATAL_FAILURE(sizeTo(screen.area));
            if (dashboard)
                Browser::shared().showDashboard();
            else
                Browser::shared().navigate(folder);
            // The folder layer stays built under the dashboard: the switch is over when it has faded.
            ASSERT_TRUE(qmtest::waitUntil([&] {
                const QQuickItem* folderLayer = shown("folderSlot");
                return folderLayer && folderLayer->opacity() == (dashboard ? 0 : 1) && shown(dashboard ? "dashboardScreen" : "paneToolbar");
            }, 30s));

            const double offered = screen.area.width() - 20;
            const bool fits = offered - 20 - (dashboard ? PaneLayout::dashboardKeeps : PaneLayout::mainPaneKeeps) - 286
                              >= PaneLayout::inspectorLowest;
            EXPECT_EQ(fits, !dashboard && screen.area.width() == 1280);
            ASSERT_TRUE(qmtest::waitUntil([&] { return panelAtRest(fits); }, 20s));
            EXPECT_EQ(ControlPanelStore::shared().isOpen(), fits);
            EXPECT_TRUE(AppSettings::shared().showInspectorByDefault()) << "the person's setting stays";

            const QRectF pane = smallScreenRect(shown("mainPane"));
            if (fits) {
                EXPECT_LE(pane.right(), smallScreenRect(shown("controlPanelSlot")).left());
            }
            if (dashboard) {
                ASSERT_NO_FATAL_FAILURE(expectToolbarInPane("dashboardTopBar"));
                const double width = shown("dashboardScreen")->width();
                EXPECT_GE(width, std::min(PaneLayout::dashboardKeeps, offered - 286 - 10));
                EXPECT_GE(width, PaneLayout::mainPaneKeeps);
            } else {
                ASSERT_NO_FATAL_FAILURE(expectToolbarInPane("paneToolbar"));
            }
        }
    }
}

// The dropped panel comes back when the window widens again; one the person opens in a narrow window
// shows, and is dropped again by the next narrowing; one the person hides while it is dropped stays
// hidden.
TEST_F(SmallScreenWindow, TheDroppedPanelReturnsWhenTheWindowWidens)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    ControlPanelStore::shared().setOpen(true);
    ASSERT_NO_FATAL_FAILURE(sizeTo({1024, 640}));
    ASSERT_TRUE(qmtest::waitUntil([&] { return panelAtRest(false); }, 20s));
    ASSERT_NO_FATAL_FAILURE(sizeTo({1440, 900}));
    ASSERT_TRUE(qmtest::waitUntil([&] { return panelAtRest(true); }, 20s));

    ASSERT_NO_FATAL_FAILURE(sizeTo({1024, 640}));
    ASSERT_TRUE(qmtest::waitUntil([&] { return panelAtRest(false); }, 20s));
    QQuickItem* toggle = shown("panelButton");
    ASSERT_NE(toggle, nullptr);
    QMetaObject::invokeMethod(toggle, "clicked");
    ASSERT_TRUE(qmtest::waitUntil([&] { return panelAtRest(true); }, 20s));
    ASSERT_NO_FATAL_FAILURE(sizeTo({1440, 900}));
    ASSERT_NO_FATAL_FAILURE(sizeTo({800, 500}));
    ASSERT_TRUE(qmtest::waitUntil([&] { return panelAtRest(false); }, 20s));

    // Hidden by the person while dropped (the View menu): it stays hidden when the window widens.
    ControlPanelStore::shared().choose(false);
    ASSERT_NO_FATAL_FAILURE(sizeTo({1440, 900}));   // the layout decides as the width changes
    EXPECT_FALSE(ControlPanelStore::shared().isOpen());
    AppSettings::shared().setShowInspectorByDefault(true);
}
