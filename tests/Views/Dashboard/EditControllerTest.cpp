// The grid's edit controller with an injected clock: a carried tile reshuffles only after the hand
// rests 0.16 s on a slot and at most once per 0.26 s; a drop writes nothing more; leaving edit mode
// mid-carry or mid-resize puts the layout at the grab back; resize steps store snapped sizes.
#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/Settings/AppSettings.h"
#include "DashboardGridModel.h"
#include "GridEditController.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

class EditController : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings::shared().setDashboardLayout({});
        const QStringList keys = GridDesign::designedKeys();
        model = std::make_unique<DashboardGridModel>(&AppSettings::shared(), [] { return QSet<QString>{"duplicates"}; });
        model->setVisible(keys);
        model->setWidth(1400);
        controller = std::make_unique<GridEditController>();
        controller->setEdit(&edit);
        controller->setModel(model.get());
        controller->setClock([this] { return now; });
        edit.setEditing(true);
    }
    void TearDown() override
    {
        controller.reset();
        AppSettings::shared().setDashboardLayout({});
    }
    // Ticks until the clock reaches `until`, 16 ms a tick.
    void tickUntil(double until)
    {
        while (now < until) {
            now += 0.016;
            controller->tick();
        }
    }

    double now = 10;
    DashboardEdit edit;
    std::unique_ptr<DashboardGridModel> model;
    std::unique_ptr<GridEditController> controller;
};

TEST_F(EditController, AReshuffleWaitsForTheDwellAndTheDropWritesNothingMore)
{
    const QRectF age = model->frameOf("age");
    controller->lift("age", age.center(), age.center());
    ASSERT_EQ(edit.dragging(), "age");
    controller->carry(QPointF(100, 300) - age.center());
    tickUntil(now + 0.1);
    EXPECT_TRUE(AppSettings::shared().dashboardLayout().isEmpty());   // not yet 0.16 s
    tickUntil(now + 0.2);
    ASSERT_FALSE(AppSettings::shared().dashboardLayout().isEmpty());
    const QStringList written = AppSettings::shared().dashboardLayout();
    EXPECT_TRUE(written.first().startsWith("age|3|2"));
    // Back over its old neighbourhood and away again at once: no second reshuffle within 0.26 s.
    controller->carry(QPointF(700, 2500) - age.center());
    now += 0.05;
    controller->tick();
    controller->tick();
    controller->tick();
    EXPECT_EQ(AppSettings::shared().dashboardLayout(), written);
    controller->drop();
    EXPECT_TRUE(edit.dragging().isEmpty());
    EXPECT_EQ(edit.tilt(), 0);
    EXPECT_EQ(edit.dragOffset(), QPointF());
    EXPECT_EQ(AppSettings::shared().dashboardLayout(), written);
}

TEST_F(EditController, LeavingEditModeRestoresTheLayoutAtTheGrab)
{
    const QStringList before{"growth|8|2", "reclaimable|4|2"};
    AppSettings::shared().setDashboardLayout(before);
    const QRectF age = model->frameOf("age");
    controller->lift("age", age.center(), age.center());
    controller->carry(QPointF(100, 300) - age.center());
    tickUntil(now + 0.3);
    ASSERT_NE(AppSettings::shared().dashboardLayout(), before);
    edit.setEditing(false);
    EXPECT_TRUE(edit.dragging().isEmpty());
    const QStringList shown = model->visible();
    EXPECT_EQ(model->tiles(), GridDesign::tiles(before, QSet<QString>(shown.begin(), shown.end())));

    // A resize outside edit mode does nothing; inside, each snapped step is stored; leaving restores.
    controller->beginResize("age", {0, 0});
    EXPECT_TRUE(edit.resizing().isEmpty());
    edit.setEditing(true);
    const QStringList layout = AppSettings::shared().dashboardLayout();
    controller->beginResize("age", {0, 0});
    ASSERT_EQ(edit.resizing(), "age");
    controller->cancelIfNeeded();
    EXPECT_TRUE(edit.resizing().isEmpty());
    EXPECT_EQ(AppSettings::shared().dashboardLayout(), layout);
}

TEST_F(EditController, AnotherLiftWhileCarryingIsIgnored)
{
    const QRectF age = model->frameOf("age");
    controller->lift("age", age.center(), age.center());
    controller->lift("hero", {10, 10}, {10, 10});
    EXPECT_EQ(edit.dragging(), "age");
    controller->beginResize("hero", {0, 0});
    EXPECT_TRUE(edit.resizing().isEmpty());
    controller->drop();
    EXPECT_FALSE(controller->isEdgeScrolling());
}

} // namespace
