// The tray item's panel as the program builds it: a click on the item (its controller) opens the
// compact dashboard 1030 wide with the hero and the shown cards as compact tiles; an opened card
// spans the panel and its glyph shrinks it; arrange mode draws outlines, a drag of one card over the
// next stores the new order and Reset layout forgets it; Escape closes the panel; Open Quillmoor
// brings up the main window; Find Duplicates shows the dashboard there and lifts its duplicates card.
// Waits allow for a machine kept busy (30 s for anything that needs frames).
#include "ProgramWindow.h"

#include "Core/Browser/Browser.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/Workspace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <utility>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class MenuBarPanelWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("tray"))).canonicalFilePath();
        AppSettings::shared().setDashboardLayout({});
        AppSettings::shared().setMenuBarOrder({});
        AppSettings::shared().setAnimationsEnabled(true);
        ASSERT_NO_FATAL_FAILURE(start(true));
        MenuBarController::shared().setEnabled(true);
    }
    void TearDown() override
    {
        DuplicateScanner::shared().cancel();
        qmtest::waitUntil([] { return DuplicateScanner::threadsAlive() == 0; }, 30s);
        AppSettings::shared().setMenuBarOrder({});
        ProgramWindow::TearDown();
    }

    // A click on the tray item, as its activation gives; waits for the panel's tiles.
    void openPanel()
    {
        MenuBarController& controller = MenuBarController::shared();
        controller.pressed(false);
        ASSERT_TRUE(controller.isPanelOpen());
        panel = controller.panel();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel, 30000));
        ASSERT_TRUE(qmtest::waitUntil([&] { return (dashboard = qmtest::findShown(panel->contentItem(), "menuBarDashboard")); }, 30s));
        // The launch scan of this empty home starts once the index has loaded, which on a busy machine
        // came after the panel had shown its grid; while a scan runs over an index that counts no files
        // the panel shows "Analysing your files" in place of the grid, so a click or a drag that fell in
        // that time met no card. The test acts once that scan has ended and its dashboard is published.
        ASSERT_TRUE(qmtest::waitUntil(launchScanEnded, 30s));
        ASSERT_TRUE(qmtest::waitUntil([&] { return tile("hero") && tile(secondCard()); }, 30s));
    }
    QQuickItem* tile(const QString& key) const
    {
        return dashboard ? qmtest::findShown(dashboard, "panelTile:" + key) : nullptr;
    }
    QObject* gridModel() const { return dashboard->property("gridModel").value<QObject*>(); }
    QStringList order() const { return gridModel()->property("order").toStringList(); }
    QString secondCard() const { return dashboard && order().size() > 2 ? order().at(2) : QString(); }
    // Waits for the tile to have `size` and to stand in its slot (slides end).
    bool settlesAt(const QString& key, QSizeF size) const
    {
        return qmtest::waitUntil([&] {
            QQuickItem* t = tile(key);
            QRectF slot;
            QMetaObject::invokeMethod(gridModel(), "frameOf", Q_RETURN_ARG(QRectF, slot), Q_ARG(QString, key));
            return t && qAbs(t->width() - size.width()) < 0.5 && qAbs(t->height() - size.height()) < 0.5
                && qAbs(t->x() - slot.x()) < 0.5 && qAbs(t->y() - slot.y()) < 0.5;
        }, 30s);
    }
    QPoint centreOf(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The panel is as tall as the screen allows (588 on the offscreen screen): the grid scrolls the
    // item into the window first. A card's tile comes and goes with the card (a late index publication
    // may show or hide one), so the item is looked up afresh at every try and right before the click,
    // never held across event processing.
    void click(const std::function<QQuickItem*()>& find)
    {
        ASSERT_NO_FATAL_FAILURE(inView(find));
        QQuickItem* item = find();
        ASSERT_TRUE(item);
        QTest::mouseClick(panel, Qt::LeftButton, {}, centreOf(item));
    }
    void click(const char* name)
    {
        click([this, name] { return qmtest::findShown(dashboard, name); });
    }
    void inView(const std::function<QQuickItem*()>& find)
    {
        QObject* feed = dashboard->property("feed").value<QObject*>();
        ASSERT_TRUE(qmtest::waitUntil([&] {
            QQuickItem* item = find();
            if (!item)
                return false;
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (r.top() >= 0 && r.bottom() <= panel->height())
                return true;
            feed->setProperty("contentY", std::max(0.0, feed->property("contentY").toReal() + r.center().y() - panel->height() / 2));
            return false;
        }, 30s));
    }

    QQuickWindow* panel = nullptr;
    QQuickItem* dashboard = nullptr;
};

} // namespace

TEST_F(MenuBarPanelWindow, TheTrayItemOpensTheCompactDashboardWhichArrangesAndClosesOnEscape)
{
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_EQ(panel->width(), 1030);
    EXPECT_EQ(dashboard->width(), 1030);
    ASSERT_TRUE(settlesAt("hero", {1002, 340}));
    const QStringList shown = order();
    ASSERT_GE(shown.size(), 4) << "the hero and at least three cards";
    const QString a = shown.at(1), b = shown.at(2);
    for (const QString& key : shown.mid(1)) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(settlesAt(key, {1002.0 / 3 - 16 * 2.0 / 3, 214}));
    }

    // An opened card spans the panel at the tall height and shows its glyph without hover (the hero
    // none); a click on the glyph shrinks it again. (A pointer hovering a compact card shows the
    // glyph too; the offscreen platform gives no hover to test it by.)
    QMetaObject::invokeMethod(gridModel(), "toggle", Q_ARG(QString, a));
    ASSERT_TRUE(settlesAt(a, {1002, 520}));
    const auto glyph = [&] { QQuickItem* t = tile(a); return t ? qmtest::findShown(t, "openGlyph") : nullptr; };
    ASSERT_TRUE(glyph()) << "an open card shows its glyph without hover";
    EXPECT_FALSE(qmtest::findShown(tile("hero"), "openGlyph"));
    click(glyph);
    ASSERT_TRUE(settlesAt(a, {1002.0 / 3 - 16 * 2.0 / 3, 214})) << "the glyph shrinks the card again";
    QMetaObject::invokeMethod(gridModel(), "toggle", Q_ARG(QString, a));
    ASSERT_TRUE(settlesAt(a, {1002, 520}));

    // Arrange mode: every card compact with its outline; a drag of the first card over the second
    // stores the new order at once.
    click("panelArrange");
    ASSERT_TRUE(settlesAt(a, {1002.0 / 3 - 16 * 2.0 / 3, 214}));
    ASSERT_TRUE(settlesAt(b, {1002.0 / 3 - 16 * 2.0 / 3, 214}));
    EXPECT_TRUE(qmtest::findShown(tile(a), "panelTileOutline"));
    EXPECT_FALSE(qmtest::findShown(tile("hero"), "panelTileOutline"));
    EXPECT_FALSE(qmtest::findShown(dashboard, "panelResetLayout")) << "no stored order yet";
    // A drag of the first card over the second stores the new order at once; Reset layout forgets it.
    ASSERT_NO_FATAL_FAILURE(inView([&] { return tile(a); }));
    const QPoint from = centreOf(tile(a)), to = centreOf(tile(b));
    // What the drag met, for a failure's message: a drag that stored nothing has been seen once on a
    // busy two-core machine, with no sign of why.
    QObject* feed = dashboard->property("feed").value<QObject*>();
    QString met = QStringLiteral("from %1,%2 to %3,%4, feed at %5 of %6;")
                      .arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y())
                      .arg(feed->property("contentY").toReal()).arg(feed->property("contentHeight").toReal());
    // Who holds the pointer, and whether the card's drag area took the press.
    const auto holder = [&] {
        QQuickItem* grabber = panel->mouseGrabberItem();
        QQuickItem* area = tile(a) ? qmtest::findShown(tile(a), "panelTileDrag") : nullptr;
        return QStringLiteral(" grabber '%1' drag area %2 pressed %3")
            .arg(grabber ? grabber->objectName() + QLatin1Char('/') + QString::fromLatin1(grabber->metaObject()->className()) : QString())
            .arg(area ? QStringLiteral("enabled %1").arg(area->isEnabled()) : QStringLiteral("missing"))
            .arg(area && area->property("pressed").toBool());
    };
    met += QStringLiteral(" buttons before the press %1;").arg(int(QGuiApplication::mouseButtons()));
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    met += holder();
    for (int step = 1; step <= 8; ++step) {
        QTest::mouseMove(panel, from + (to - from) * step / 8);
        met += QStringLiteral(" %1: carried '%2' feed %3").arg(step).arg(gridModel()->property("carried").toString())
                   .arg(feed->property("contentY").toReal());
        if (step == 1)
            met += holder();
    }
    QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
    met += QStringLiteral("; panel open %1 active %2, order %3")
               .arg(MenuBarController::shared().isPanelOpen()).arg(panel->isActive()).arg(order().join(QLatin1Char(',')));
    EXPECT_EQ(AppSettings::shared().menuBarOrder().mid(0, 2), QStringList({b, a})) << met.toStdString();
    EXPECT_EQ(order().mid(1, 2), QStringList({b, a}));
    EXPECT_TRUE(gridModel()->property("carried").toString().isEmpty()) << "the release drops the card";
    ASSERT_TRUE(qmtest::waitUntil([&] { return qmtest::findShown(dashboard, "panelResetLayout") != nullptr; }, 30s));
    click("panelResetLayout");
    EXPECT_TRUE(AppSettings::shared().menuBarOrder().isEmpty());
    EXPECT_EQ(order(), shown);

    // Escape closes the panel; the next opening starts afresh (nothing open, not arranging).
    QTest::keyClick(panel, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([] { return !MenuBarController::shared().isPanelOpen(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_FALSE(gridModel()->property("arranging").toBool());
    EXPECT_TRUE(gridModel()->property("opened").toStringList().isEmpty());

    // Open Quillmoor: the panel goes and the main window comes up.
    window->hide();
    click("panelOpen");
    EXPECT_FALSE(MenuBarController::shared().isPanelOpen());
    EXPECT_TRUE(qmtest::waitUntil([&] { return window->isVisible(); }, 30s));
}

TEST_F(MenuBarPanelWindow, FindDuplicatesShowsTheDashboardAndLiftsItsCard)
{
    Browser::shared().showDashboard();
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = qmtest::findShown(window->contentItem(), "dashboardScreen")); }, 30s));
    DuplicateReview::shared().takeScanAnnouncement();
    ASSERT_NO_FATAL_FAILURE(openPanel());
    ASSERT_TRUE(qmtest::findShown(dashboard, "panelFindDuplicates"));
    click("panelFindDuplicates");
    EXPECT_FALSE(MenuBarController::shared().isPanelOpen());
    EXPECT_TRUE(Browser::shared().showStorage());
    // The lift holds for 1.7 s from the announcement: the screen's model shows it meanwhile.
    QObject* model = screen->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    EXPECT_TRUE(qmtest::waitUntil([&] { return model->property("lift").toString() != QLatin1String("none"); }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return window->isVisible(); }, 30s));
}

namespace {
// The desktop's file manager, as the card actions reach it: it only notes what it was asked to show.
class MenuBarPanelWindowWorkspace : public Workspace {
public:
    QStringList shown;
    bool open(const QString&) override { return true; }
    bool showInFileManager(const QString& path) override { shown.append(path); return true; }
};
} // namespace

// A card's Move to Trash asked from the panel brings the main window up before its question; Reveal in
// File Manager closes the panel and hands the file to the desktop's file manager.
TEST_F(MenuBarPanelWindow, CardActionsLeaveThePanelForTheirWindow)
{
    const QString file = folder + QStringLiteral("/ledger.txt");
    ASSERT_TRUE(qmtest::writeFile(file, "x"));
    MenuBarPanelWindowWorkspace workspace;
    Workspace* const desktop = std::exchange(FolderViewServices::shared().workspace, &workspace);   // the file actions'

    window->hide();
    ASSERT_NO_FATAL_FAILURE(openPanel());
    DashboardActions::shared().trash({file});
    EXPECT_FALSE(MenuBarController::shared().isPanelOpen());
    EXPECT_TRUE(qmtest::waitUntil([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([] { return WindowPresenter::of(Browser::shared()).hasPendingTrash(); }, 30s));
    WindowPresenter::of(Browser::shared()).cancelPendingTrash();

    ASSERT_NO_FATAL_FAILURE(openPanel());
    DashboardActions::shared().revealInFileManager(file);
    EXPECT_FALSE(MenuBarController::shared().isPanelOpen());
    EXPECT_EQ(workspace.shown, QStringList{file});
    FolderViewServices::shared().workspace = desktop;
    EXPECT_TRUE(QFileInfo::exists(file));
}

// A card's list sheet opened in the panel takes Escape wherever its keys rest inside it: the sheet
// goes and the panel stays; the next Escape closes the panel. (The panel's own Escape shortcut came
// first unless the item holding the keys claimed Escape for itself.)
TEST_F(MenuBarPanelWindow, EscapeClosesACardsSheetBeforeThePanel)
{
    ASSERT_NO_FATAL_FAILURE(openPanel());
    struct Case {
        const char* card;
        const char* open;
        const char* sheet;
    };
    const Case cases[] = {
        {"reclaimable", "oldDownloads", "fileListSheet"},
        {"reclaimable", "trash", "emptyTrashSheet"},
        {"health", "health.huge", "fileListSheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.open);
        ASSERT_TRUE(order().contains(QLatin1String(c.card))) << order().join(',').toStdString();
        const auto cardOf = [&]() -> QQuickItem* {
            QQuickItem* piece = tile(QLatin1String(c.card)) ? qmtest::findShown(tile(QLatin1String(c.card)), "panelCard") : nullptr;
            return piece ? piece->property("item").value<QQuickItem*>() : nullptr;
        };
        // The tile first: its card is made once the tile comes near the visible part of the grid.
        ASSERT_NO_FATAL_FAILURE(inView([&] { return tile(QLatin1String(c.card)); }));
        ASSERT_NO_FATAL_FAILURE(inView(cardOf));
        QQuickItem* card = cardOf();
        ASSERT_TRUE(card);
        card->setProperty("open", QString::fromLatin1(c.open));
        QQuickItem* sheet = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = qmtest::findShown(panel->contentItem(), c.sheet)) != nullptr; }, 30s));
        // The keys rest on a plain text of the sheet (as after a click on its heading): Escape is
        // still the sheet's, not the panel's.
        QQuickItem* text = qmtest::findShownWhere(sheet, [](QQuickItem* item) { return item->inherits("QQuickText"); });
        ASSERT_TRUE(text);
        text->forceActiveFocus();
        ASSERT_TRUE(text->hasActiveFocus());
        QTest::keyClick(panel, Qt::Key_Escape);
        EXPECT_TRUE(qmtest::waitUntil([&] { return card->property("open").toString().isEmpty(); }, 30s))
            << "the sheet stays: " << card->property("open").toString().toStdString();
        EXPECT_TRUE(qmtest::waitUntil([&] { return qmtest::findShown(panel->contentItem(), c.sheet) == nullptr; }, 30s));
        ASSERT_TRUE(MenuBarController::shared().isPanelOpen()) << "Escape closed the panel with the sheet";
    }
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(qmtest::waitUntil([] { return !MenuBarController::shared().isPanelOpen(); }, 30s));
}
