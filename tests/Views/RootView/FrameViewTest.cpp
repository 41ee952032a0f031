// The main window's frame on screen (offscreen platform): the sidebar handle dragged past its
// bound, the first-run layer, the sheet and Escape, the configurator, and the empty state and
// progress bar as drawn. Pictures go to QM_SHOT_DIR when it is set, else to the sandbox.
#include "RootView/RootState.h"
#include "Core/Browser/Browser.h"
#include "Core/Browser/Place.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "support/TestSupport.h"
#include "Core/Window/WindowPresenter.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {
// Opens a real window with a RootView for each test. A test calls open() first; item(), shot(),
// root and state depend on the window it makes. Sizes, drags and keys then go through that window,
// while the settings and stores behind it are shared by the process and have to be put back where
// a later test would notice.
class Frame : public ::testing::Test {
protected:
    void open(QSize size, bool firstRunDone = true, bool panelOpen = true, bool storageFirst = false)
    {
        // The shared settings are written before the component is created, so the window comes up
        // in the wanted state instead of changing into it.
        AppSettings::shared().setHasCompletedFirstLaunch(firstRunDone);
        ControlPanelStore::shared().setOpen(panelOpen);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QString::fromLatin1(R"(
            import QtQuick
            import Quillmoor
            Window {
                color: "black"
                property alias root: rootView
                RootView { id: rootView; anchors.fill: parent; paneLabelText: "/home/user"; showStorage: %1 }
            })").arg(storageFirst ? "true" : "false").toUtf8(), QUrl());
        // The cast gives null when the QML failed to load or its root is not a window; the
        // assertion then prints the component's errors.
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(size);
        window->show();
        // Being shown is not yet being on screen: exposure arrives as an event, and grabs and
        // input need it.
        ASSERT_TRUE(qmtest::waitUntil([&] { return window->isExposed(); }, 20s));
        root = window->property("root").value<QQuickItem*>();
        ASSERT_NE(root, nullptr);
        state = root->property("windowState").value<RootState*>();
        ASSERT_NE(state, nullptr);
    }
    // Finds an item by objectName anywhere below the window. The result is null for an item that
    // is not built yet, which some tests use as a check.
    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(QString::fromLatin1(name)); }
    // Scene coordinates are the window's own, which is what the QTest mouse calls expect.
    QPoint centre(QQuickItem* i) const { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint(); }
    QImage shot(const QString& name)
    {
        const QImage image = qmtest::settledGrab(window.get());   // fades and slides settled
        const QString dir = qEnvironmentVariableIsSet("QM_SHOT_DIR") ? qEnvironmentVariable("QM_SHOT_DIR")
                                                                      : qmtest::sandboxRoot();
        image.save(dir + "/" + name + ".png");
        return image;
    }

    // The engine is declared before the window, so the window is destroyed first, while the engine
    // that runs its QML still exists.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    // Both pointers are borrowed from the window's object tree. They dangle once the window is
    // reset, until the next open() sets them.
    QQuickItem* root = nullptr;
    RootState* state = nullptr;
};
} // namespace

TEST_F(Frame, TheSidebarHandleHoldsPastItsMaximumAndComesBack)
{
    open({1440, 900});
    QQuickItem* handle = item("sidebarHandle");
    QQuickItem* sidebar = item("sidebarSlot");
    ASSERT_TRUE(handle && sidebar);
    EXPECT_DOUBLE_EQ(sidebar->width(), 286);
    // The start point is taken once. The handle travels with the sidebar, so later positions are
    // counted from this fixed point and not from the handle.
    const QPoint start = centre(handle);
    QTest::mouseMove(window.get(), start);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, start);
    // The pointer moves in steps, as a hand would, beginning with a small one. The last step asks
    // for 286 + 400 = 686, far beyond the maximum.
    for (int dx : {2, 40, 120, 200, 300, 400}) {
        QTest::mouseMove(window.get(), start + QPoint(dx, 0));
    }
    EXPECT_DOUBLE_EQ(AppSettings::shared().sidebarWidth(), 440);   // held at the bound
    EXPECT_DOUBLE_EQ(sidebar->width(), 440);
    EXPECT_TRUE(handle->property("dragging").toBool());
    // 154 is the travel that reaches the bound exactly, 286 + 154 = 440. At 100 the width is 386,
    // so the overshoot of 246 did not have to be dragged back first.
    QTest::mouseMove(window.get(), start + QPoint(154, 0));       // inside again: follows at once
    EXPECT_DOUBLE_EQ(AppSettings::shared().sidebarWidth(), 440);
    QTest::mouseMove(window.get(), start + QPoint(100, 0));
    EXPECT_DOUBLE_EQ(AppSettings::shared().sidebarWidth(), 386);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, start + QPoint(100, 0));
    EXPECT_FALSE(handle->property("dragging").toBool());
    EXPECT_DOUBLE_EQ(sidebar->width(), 386);
    // Released away from the strip (it moved with the sidebar): no cursor stays pushed.
    QTest::mouseMove(window.get(), QPoint(700, 400));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The width is a shared setting, and other tests here expect the sidebar at 286.
    AppSettings::shared().setSidebarWidth(286);
}

TEST_F(Frame, WidthsAtBothWindowSizesWithPlaceholdersInTheSlots)
{
    struct Case {
        QSize size;
        const char* picture;
        double sidebar, panel, mainPane;
    };
    // In both rows the three widths leave 40 of the window: 286 + 420 + 694 = 1400 of 1440, and
    // 286 + 414 + 360 = 1060 of 1100. In the smaller window the main pane is at 360 and the panel
    // gives up 6.
    const Case cases[] = {
        {{1440, 900}, "main-window-1440x900", 286, 420, 694},
        {{1100, 680}, "main-window-1100x680", 286, 414, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        open(c.size);
        // The layout may need a few turns of the event loop. The item is checked for null on each
        // try, as it may not be built at first.
        ASSERT_TRUE(qmtest::waitUntil([&] { return item("controlPanelSlot") && item("controlPanelSlot")->width() == c.panel; }, 20s));
        EXPECT_DOUBLE_EQ(item("sidebarSlot")->width(), c.sidebar);
        EXPECT_TRUE(qmtest::waitUntil([&] { return item("mainPane")->width() == c.mainPane; }, 20s))
            << item("mainPane")->width();
        for (const char* slot : {"transportBarSlot", "sidebarSlot", "folderSlot", "controlPanelSlot", "statusBarSlot"}) {
            SCOPED_TRACE(slot);
            ASSERT_NE(item(slot), nullptr);
            EXPECT_GT(item(slot)->height(), 0);
        }
        EXPECT_FALSE(item("onboardingSlot")->property("active").toBool());
        const QImage image = shot(c.picture);
        // The grab is in device pixels, so the logical size is scaled by the window's pixel ratio.
        EXPECT_EQ(image.size(), c.size * window->devicePixelRatio());
        // The window goes before the next size is opened, so that item() cannot return anything
        // from the old one.
        window.reset();
    }
}

TEST_F(Frame, AWindowOpenedOnStorageMakesItsFolderPaneTheFirstTimeItShowsAndKeepsIt)
{
    open({1440, 900}, true, true, true);
    QQuickItem* slot = item("folderSlot");
    ASSERT_NE(slot, nullptr);
    // The slot's item is read anew on each call, because it changes from null to the pane during
    // the test.
    const auto pane = [&] { return slot->property("item").value<QQuickItem*>(); };
    EXPECT_EQ(pane(), nullptr);   // nothing built behind the storage pane
    EXPECT_EQ(item("folderPane"), nullptr);

    root->setProperty("showStorage", false);
    // No wait here: the pane has to exist as soon as the property is set, so that the switch does
    // not show an empty slot.
    ASSERT_NE(pane(), nullptr);
    ASSERT_NE(item("folderPane"), nullptr);
    EXPECT_TRUE(slot->isEnabled());
    EXPECT_DOUBLE_EQ(item("folderPane")->width(), item("mainPane")->width());
    // The opacity is animated, so it is the one value here that has to be waited for.
    EXPECT_TRUE(qmtest::waitUntil([&] { return slot->opacity() == 1; }, 20s));

    QQuickItem* made = pane();
    root->setProperty("showStorage", true);
    // The same pointer as before, so the pane was kept and not built a second time. It is disabled
    // while the storage pane shows, so it takes no input from behind.
    EXPECT_EQ(pane(), made);   // kept for going back
    EXPECT_FALSE(slot->isEnabled());
}

TEST_F(Frame, FirstRunLayerCoversTheContentUntilTheFirstRunIsCompleted)
{
    // The flow is shared, so an earlier test may have left it on another page. It is set before
    // the window opens, which then starts on the first page.
    OnboardingFlow::shared().land(OnboardingFlow::Step::welcome);
    AppSettings::shared().setHasCompletedProductTour(true);   // no tour starts over the next tests
    open({1440, 900}, false);
    QQuickItem* content = item("mainContent");
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(item("onboardingSlot")->property("active").toBool());
    EXPECT_FALSE(item("workingArea")->property("active").toBool());   // nothing built behind it
    EXPECT_FALSE(item("backdropLayer")->property("active").toBool());
    // The content item exists under the layer but is disabled and transparent, so it can neither
    // be used nor seen.
    EXPECT_FALSE(content->isEnabled());
    EXPECT_DOUBLE_EQ(content->opacity(), 0);
    shot("main-window-first-run");

    // The last page's button ends it (the flow stands there once its pages were walked).
    OnboardingFlow::shared().land(OnboardingFlow::Step::ready);
    QQuickItem* done = item("onboardingDone");
    ASSERT_NE(done, nullptr);
    // A click goes to a position, not to an item. The button must therefore be enabled, fully
    // opaque and inside the window before its centre is worth clicking.
    ASSERT_TRUE(qmtest::waitUntil([&] { return done->isEnabled() && done->opacity() == 1 && centre(done).y() < window->height(); }, 20s));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre(done));
    // The click takes effect within the call, so the setting, the working area and the onboarding
    // slot are checked without a wait.
    EXPECT_TRUE(AppSettings::shared().hasCompletedFirstLaunch());
    EXPECT_TRUE(item("workingArea")->property("active").toBool());
    EXPECT_TRUE(content->isEnabled());
    EXPECT_FALSE(item("onboardingSlot")->property("active").toBool());
}

TEST_F(Frame, EscapeClosesOnlyTheShownSheetAndTheNextComesUp)
{
    open({1440, 900});
    auto browser = std::make_unique<Browser>(qmtest::makeTempDir(QStringLiteral("b")), [] { return BrowserSettings{}; });
    // The state has to know the browser before it can show the requests that browser's presenter
    // holds.
    state->setBrowserObject(browser.get());
    qm::WindowPresenter::of(*browser).setRenameTargets(QStringList{QStringLiteral("/d/Report.pdf")});
    // Both requests stand at once. Rename has the higher priority, so the copy queue waits behind
    // it.
    state->setCopyQueuePicking(true);
    QQuickItem* host = item("sheetHost");
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] { return host->isVisible(); }, 20s));
    EXPECT_EQ(host->property("kind").toString(), "rename");
    // An open sheet also locks interaction with the content through the window's context; the lock
    // has to be gone after the last sheet closes.
    EXPECT_TRUE(root->property("context").value<QObject*>()->property("interactionLocked").toBool());
    shot("main-window-sheet");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).renameTargets().has_value());
    EXPECT_EQ(host->property("kind").toString(), "copyQueue");   // waited, not dropped
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(root->property("context").value<QObject*>()->property("interactionLocked").toBool());
    // The browser is local to the test and dies before the fixture's window, so the state is
    // detached from it first.
    state->setBrowserObject(nullptr);
}

TEST_F(Frame, TheTrashQuestionAsksAndCancelLeavesTheFiles)
{
    open({1100, 680});
    auto browser = std::make_unique<Browser>(qmtest::makeTempDir(QStringLiteral("b")), [] { return BrowserSettings{}; });
    state->setBrowserObject(browser.get());
    // The paths need not exist, as the question is cancelled. The size is larger than a 32-bit int
    // can hold, hence the LL suffix.
    qm::WindowPresenter::of(*browser).setPendingTrash(QStringList{QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt")}, 3'000'000'000LL);
    QQuickItem* dialog = item("trashDialog");
    ASSERT_TRUE(dialog && dialog->isVisible());
    shot("main-window-trash-question");
    QTest::keyClick(window.get(), Qt::Key_Escape);   // the cancel button's role
    // Escape must withdraw the request in the presenter as well as hide the dialog.
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).pendingTrash().has_value());
    EXPECT_FALSE(dialog->isVisible());
    state->setBrowserObject(nullptr);
}

TEST_F(Frame, ReturnAnswersTheTrashQuestionWithItsDefaultButton)
{
    open({1100, 680});
    const QString folder = qmtest::makeTempDir(QStringLiteral("b"));
    // A real file in a folder of its own, because this test goes through with the move.
    const QString doomed = folder + QStringLiteral("/doomed.txt");
    ASSERT_TRUE(qmtest::writeFile(doomed, "x"));
    auto browser = std::make_unique<Browser>(folder, [] { return BrowserSettings{}; });
    state->setBrowserObject(browser.get());
    qm::WindowPresenter::of(*browser).setPendingTrash(QStringList{doomed}, 1);
    QQuickItem* dialog = item("trashDialog");
    ASSERT_TRUE(dialog && dialog->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Return);   // "Move to Trash", the first button
    // The question is closed at once, while the move itself runs as a job and is waited for below.
    EXPECT_FALSE(qm::WindowPresenter::of(*browser).pendingTrash().has_value());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(qmtest::waitUntil([&] { return !QFileInfo::exists(doomed); }, 10s));
    state->setBrowserObject(nullptr);
}

TEST_F(Frame, AnEjectTheSystemRefusesIsAnAlertOfTheWindow)
{
    open({1100, 680});
    BrowserServices services;
    // The eject service is replaced by one that refuses with a fixed text, so no real device is
    // needed and the outcome is the same on each run.
    services.eject = [](const QString&) { return VolumeEject::Outcome{false, QStringLiteral("The device is busy.")}; };
    auto browser = std::make_unique<Browser>(qmtest::makeTempDir(QStringLiteral("b")), [] { return BrowserSettings{}; },
                                             services);
    state->setBrowserObject(browser.get());
    Place stick;
    stick.id = QStringLiteral("stick");
    stick.name = QStringLiteral("Stick");
    stick.url = QStringLiteral("/media/stick");
    stick.isVolume = true;
    browser->eject(stick);
    QQuickItem* dialog = item("alertDialog");
    ASSERT_NE(dialog, nullptr);
    // The refusal does not have to arrive within the eject() call, so the dialog is waited for.
    ASSERT_TRUE(qmtest::waitUntil([&] { return dialog->isVisible(); }, 10s));
    // The title takes the place's name, not its id or path, and the message is the service's text
    // unchanged.
    EXPECT_EQ(dialog->property("title").toString(), QString::fromUtf8("Could not eject \u201CStick\u201D"));
    EXPECT_EQ(dialog->property("message").toString(), QStringLiteral("The device is busy."));
    shot("main-window-eject-alert");
    QTest::keyClick(window.get(), Qt::Key_Escape);   // OK
    EXPECT_FALSE(state->alertShown());
    EXPECT_FALSE(dialog->isVisible());
    state->setBrowserObject(nullptr);
}

TEST_F(Frame, TheConfiguratorPutsTheBlackBackgroundBack)
{
    open({1100, 680});
    // Colours the window from outside. The test then waits for black to return without asking for
    // it.
    window->setColor(Qt::red);
    EXPECT_TRUE(qmtest::waitUntil([&] { return window->color() == QColor(Qt::black); }, 20s));
}

TEST(ComponentsView, EmptyStateAndProgressBarAsDrawn)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The bars cover a fraction that is not a number, one above 1, an ordinary one, and a bar
    // narrower than it is high. The empty state has neither message nor action.
    component.setData(R"(
        import QtQuick
        import Quillmoor
        Item {
            width: 400; height: 400
            ProgressBar { objectName: "nan"; width: 300; barHeight: 6; fraction: NaN }
            ProgressBar { objectName: "over"; width: 300; barHeight: 6; fraction: 1.5 }
            ProgressBar { objectName: "half"; width: 300; barHeight: 6; fraction: 0.42 }
            ProgressBar { objectName: "narrow"; width: 3; barHeight: 8; fraction: 0.5 }
            EmptyStateView { objectName: "compact"; width: 300; compact: true; title: "Nothing here"; symbol: "tray" }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    struct Case {
        const char* name;
        double fill;
        const char* announced;
    };
    // The fill is the width times the fraction, held to the width and then to at least the bar's
    // height: 300 * 0.42 = 126, 1.5 stops at 300, NaN counts as 0 and gives 6. The narrow bar
    // would get 3 * 0.5 = 1.5 and gets 8, more than its own width. The text is not held, so 1.5
    // reads 150%.
    const Case cases[] = {{"nan", 6, "0%"}, {"over", 300, "150%"}, {"half", 126, "42%"}, {"narrow", 8, "50%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject* bar = root->findChild<QObject*>(c.name);
        ASSERT_NE(bar, nullptr);
        EXPECT_DOUBLE_EQ(bar->property("fillWidth").toDouble(), c.fill);
        EXPECT_EQ(bar->property("percentText").toString(), c.announced);
    }
    // Compact, without message or action: the glyph and the title only, 7 apart, padded 20 and 16.
    auto* compact = root->findChild<QQuickItem*>("compact");
    auto* stack = compact->findChild<QQuickItem*>("emptyStateStack");
    ASSERT_TRUE(compact && stack);
    EXPECT_DOUBLE_EQ(stack->x(), 20);
    EXPECT_DOUBLE_EQ(stack->y(), 16);
    EXPECT_DOUBLE_EQ(stack->property("spacing").toDouble(), 7);
    // The message item exists even without a text; it is hidden, so the stack leaves no room for
    // it.
    EXPECT_FALSE(compact->findChild<QQuickItem*>("emptyStateMessage")->isVisible());
    // The 32 is the vertical padding of 16 above and 16 below the stack.
    EXPECT_DOUBLE_EQ(compact->implicitHeight(), stack->implicitHeight() + 32);
}
