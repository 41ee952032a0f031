// The dashboard screen in a window (offscreen platform), driven by real pointer and key events:
// dragging a tile to the first slot stores the new order at once, Escape during a carry puts the
// layout back, Reset stores the empty list, and the top bar's jump menu and Ctrl+digit jump.
#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "DashboardGridModel.h"
#include "DashboardWindowHost.h"
#include "GridEditController.h"
#include "support/SpotlightLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class DashboardScreenView : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings::shared().setDashboardLayout({});
        DashboardEdit::shared().setEditing(false);
        // While the index's first scan of the test's empty home runs, the screen shows its first-scan
        // state instead of the grid; let that scan end first, so the grid stays for the whole test.
        // The flag is shared with the callback, which may come after this fixture gave up waiting.
        const auto scanned = std::make_shared<bool>(false);
        StorageIndex::shared().rescanEverything(true, [scanned] { *scanned = true; });
        ASSERT_TRUE(qmtest::waitUntil([&] { return *scanned && !StorageIndex::shared().isScanning(); }, 60s));
        ASSERT_NO_FATAL_FAILURE(qmtest::openDashboardWindow(engine, window));
        screen = find("screen");
        ASSERT_TRUE(screen);
        grid = qvariant_cast<DashboardGridModel*>(screen->property("gridModel"));
        controller = qvariant_cast<GridEditController*>(screen->property("controller"));
        ASSERT_TRUE(grid && controller);
        ASSERT_TRUE(qmtest::waitUntil([&] { return grid->width() > 0 && tile("age"); }, 30s));
        // The tiles spring to their first slots.
        ASSERT_TRUE(qmtest::waitUntil([&] { return tile("age") && std::abs(tile("age")->y() - grid->frameOf("age").y()) < 0.5; }, 90s))
            << "tile at " << (tile("age") ? tile("age")->y() : -1.0) << ", its slot at " << grid->frameOf("age").y();
    }
    void TearDown() override
    {
        qmtest::closeDashboardWindow(window);
        DashboardEdit::shared().setEditing(false);
        AppSettings::shared().setDashboardLayout({});
    }
    QQuickItem* tile(const QString& key) { return find("tile:" + key); }
    // A shown item by object name among the visual children (delegates have no QObject parent).
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
    QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void click(QQuickItem* item) { QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(item)); }
    // Scrolls the page so the tile stands in view, and gives its centre.
    QPoint bringIntoView(const QString& key)
    {
        // The tiles spring to their slots after a layout change (a spring's step per frame is
        // bounded, so on a busy machine that draws few frames it takes long).
        EXPECT_TRUE(qmtest::waitUntil([&] { return tile(key) && std::abs(tile(key)->y() - grid->frameOf(key).y()) < 0.5; }, 90s));
        QObject* page = screen->property("page").value<QObject*>();
        page->setProperty("contentY", grid->frameOf(key).y());
        QCoreApplication::processEvents();
        return centreOf(tile(key));
    }
    // Presses on a tile in edit mode and carries it by `to - from` in small steps.
    void carry(QPoint from, QPoint to)
    {
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window.get(), from + (to - from) * step / 10);
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* screen = nullptr;
    DashboardGridModel* grid = nullptr;
    GridEditController* controller = nullptr;
};

TEST_F(DashboardScreenView, DraggingAgeToTheFirstSlotStoresTheOrder)
{
    click(find("editLayoutButton"));
    ASSERT_TRUE(DashboardEdit::shared().isEditing());
    const QPointF ageCentre = grid->frameOf("age").center();
    const QPoint from = bringIntoView("age");
    QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window.get(), from + QPoint(3, 3));
    QQuickItem* mover = find("tileMover", tile("age"));
    ASSERT_TRUE(mover);
    ASSERT_EQ(DashboardEdit::shared().dragging(), "age")
        << "from " << from.x() << "," << from.y() << " tile " << tile("age")->mapToScene({0, 0}).y()
        << " pressed " << mover->property("pressed").toBool() << " visible " << mover->isVisible();
    // Back at the top of the page, the hand over the left half of the first tile; it rests there
    // until the dwell takes the move.
    screen->property("page").value<QObject*>()->setProperty("contentY", -54.0);
    const QPoint over = from + (QPointF(100, 300) - ageCentre).toPoint();
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QTest::mouseMove(window.get(), over);
        return !AppSettings::shared().dashboardLayout().isEmpty();
    }, 30s));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, over);
    EXPECT_TRUE(AppSettings::shared().dashboardLayout().first().startsWith("age|3|2"))
        << AppSettings::shared().dashboardLayout().join(' ').toStdString();
    EXPECT_TRUE(DashboardEdit::shared().dragging().isEmpty());
    EXPECT_EQ(grid->order().first(), "age");

    // Reset stores the empty list and stays in edit mode.
    click(find("resetLayoutButton"));
    EXPECT_TRUE(AppSettings::shared().dashboardLayout().isEmpty());
    EXPECT_TRUE(DashboardEdit::shared().isEditing());
    click(find("doneButton"));
    EXPECT_FALSE(DashboardEdit::shared().isEditing());
}

TEST_F(DashboardScreenView, EscapeDuringACarryRestoresTheLayout)
{
    const QStringList before{"growth|8|2", "reclaimable|4|2"};
    AppSettings::shared().setDashboardLayout(before);
    DashboardEdit::shared().setEditing(true);
    const QPoint from = bringIntoView("age");
    carry(from, from + QPoint(0, 4));
    ASSERT_EQ(DashboardEdit::shared().dragging(), "age");
    // A reshuffle written mid-carry, as the dwell would.
    QList<GridTile> moved = grid->tiles();
    moved.move(moved.indexOf(*std::find_if(moved.begin(), moved.end(), [](auto& t) { return t.id == "age"; })), 0);
    grid->write(moved);
    ASSERT_NE(AppSettings::shared().dashboardLayout(), before);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(DashboardEdit::shared().dragging().isEmpty());
    const QStringList shownKeys = grid->visible();
    const QSet<QString> shown(shownKeys.begin(), shownKeys.end());
    EXPECT_EQ(GridDesign::tiles(AppSettings::shared().dashboardLayout(), shown), GridDesign::tiles(before, shown));
    // The button is still down: no new grab until it is released.
    EXPECT_TRUE(controller->blocked());
    controller->lift("hero", {10, 10}, QPointF(from));
    EXPECT_TRUE(DashboardEdit::shared().dragging().isEmpty());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, from);
    EXPECT_FALSE(controller->blocked());
}

TEST_F(DashboardScreenView, JumpMenuAndShortcutsPostRequests)
{
    AppSettings::shared().setCard(DashboardCard::age, false);
    const qint64 token = DashboardJump::shared().token();
    const qmtest::SpotlightLog spotlight;
    click(find("jumpButton"));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = find("jumpRow:age")); }, 20s));
    EXPECT_LT(row->opacity(), 0.6);     // switched off: dimmed, with "Show"
    ASSERT_TRUE(qmtest::waitUntil([&] { return find("jumpMenu")->opacity() > 0.99; }, 20s));
    click(row);
    EXPECT_EQ(DashboardJump::shared().token(), token + 1);
    EXPECT_EQ(DashboardJump::shared().piece(), "age");
    EXPECT_TRUE(AppSettings::shared().dashboardCards().contains("age"));
    // The page scrolls to the piece and lights it.
    QObject* page = screen->property("page").value<QObject*>();
    ASSERT_TRUE(qmtest::waitUntil([&] { return page->property("contentY").toDouble() > 500; }, 20s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return spotlight.lit(QStringLiteral("age")); }, 20s)) << spotlight.text();

    // Ctrl+2: the activity card; switched off, the shortcut does not switch it on.
    AppSettings::shared().setCard(DashboardCard::activity, false);
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(DashboardJump::shared().token(), token + 2);
    EXPECT_EQ(DashboardJump::shared().piece(), "hourly");
    EXPECT_FALSE(AppSettings::shared().dashboardCards().contains("activity"));
    AppSettings::shared().setCard(DashboardCard::activity, true);
}

// The time range from the keyboard: a focused capsule shows its ring (it showed nothing, so a
// keyboard user tabbed through four stops seeing none), Right moves to the next, Return picks it.
TEST_F(DashboardScreenView, TheRangeCapsulesShowTheFocusAndAnswerTheArrows)
{
    AppSettings::shared().setDashboardRange(DashRange::week);
    QQuickItem* week = find("range7");
    ASSERT_NE(week, nullptr);
    const auto ringShown = [](QQuickItem* capsule) {
        for (QQuickItem* child : capsule->childItems())
            if (child->inherits("QQuickRectangle") && child->isVisible() && child->property("border").value<QObject*>()
                && child->property("border").value<QObject*>()->property("width").toDouble() == 2)
                return true;
        return false;
    };
    EXPECT_FALSE(ringShown(week));
    week->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ringShown(week));
    QTest::keyClick(window.get(), Qt::Key_Right);
    QQuickItem* month = find("range30");
    ASSERT_NE(month, nullptr);
    EXPECT_TRUE(month->hasActiveFocus());
    EXPECT_TRUE(ringShown(month));
    EXPECT_FALSE(ringShown(week));
    EXPECT_EQ(AppSettings::shared().dashboardRange(), DashRange::week) << "moving picks nothing";
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(AppSettings::shared().dashboardRange(), DashRange::month);
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_TRUE(week->hasActiveFocus());
}

// A card's control that takes the keyboard focus out of sight is scrolled into view below the top
// bar, from either side: the page had stayed where it was, and Tab went on among controls nobody
// could see. A click's focus moves nothing.
TEST_F(DashboardScreenView, TheFocusedControlIsScrolledIntoSight)
{
    auto* page = screen->property("page").value<QQuickItem*>();
    ASSERT_NE(page, nullptr);
    QQuickItem* bar = find("dashboardTopBar");
    ASSERT_NE(bar, nullptr);
    const auto inSight = [&](QQuickItem* item) {
        const double top = item->mapToItem(page, QPointF(0, 0)).y();
        return top >= bar->height() && top + item->height() <= page->height();
    };
    const double least = -page->property("topMargin").toDouble();
    const double most = page->property("contentHeight").toDouble() - page->height();
    ASSERT_GT(most, least + 200) << "the page is taller than the window";
    // The highest or the lowest control on the page that Tab reaches.
    const auto extreme = [&](bool lowestOne) {
        QQuickItem* found = nullptr;
        double at = 0;
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (!child->isVisible())
                    continue;
                const double y = child->mapToItem(page, QPointF(0, 0)).y();
                if (child->activeFocusOnTab() && (!found || (lowestOne ? y > at : y < at))) {
                    found = child;
                    at = y;
                }
                visit(child);
            }
        };
        visit(page);
        return found;
    };
    QQuickItem* back = find("dashboardBack");
    ASSERT_NE(back, nullptr);
    struct Case {
        const char* name;
        double from;
        bool lowest;
    };
    const Case cases[] = {{"up to the highest control", most, false}, {"down to the lowest control", least, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        back->forceActiveFocus(Qt::TabFocusReason);   // the keys start in the top bar
        page->setProperty("contentY", c.from);
        QCoreApplication::processEvents();
        QQuickItem* target = extreme(c.lowest);
        ASSERT_NE(target, nullptr);
        ASSERT_FALSE(inSight(target)) << "out of sight before";
        target->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(inSight(target)) << target->objectName().toStdString() << " at " << target->mapToItem(page, QPointF(0, 0)).y()
                                     << " in a page " << page->height() << " tall under a bar " << bar->height() << " tall";
    }

    // A button focused by a click leaves the page where the person put it.
    back->forceActiveFocus(Qt::TabFocusReason);
    page->setProperty("contentY", least);
    QCoreApplication::processEvents();
    QQuickItem* button = extreme(true);
    ASSERT_NE(button, nullptr);
    ASSERT_GE(button->metaObject()->indexOfProperty("visualFocus"), 0) << "a control";
    button->forceActiveFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->property("contentY").toDouble(), least);
}

} // namespace
