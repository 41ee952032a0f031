#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

// A right press asks for the row's menu at once, before the release: a press held longer than a
// click still opens it, as context menus open on this desktop. A left click activates; a right
// one never does.
TEST(SidebarRowView, TheMenuOpensOnTheRightPress)
{
    qmtest::ViewHost host;
    QQuickItem* row = host.show("SidebarRow { title: \"Home\"; symbol: \"house\"\n"
                                "  property int menus: 0; property int activations: 0\n"
                                "  onContextMenuRequested: menus++; onActivated: activations++ }",
                                QSize(240, 32));
    ASSERT_NE(row, nullptr);
    const QPoint at = row->mapToScene(QPointF(120, 16)).toPoint();
    QTest::mousePress(&host.window, Qt::RightButton, {}, at);
    EXPECT_EQ(row->property("menus").toInt(), 1) << "asked on the press";
    QTest::mouseRelease(&host.window, Qt::RightButton, {}, at);
    EXPECT_EQ(row->property("menus").toInt(), 1) << "and not again on the release";
    EXPECT_EQ(row->property("activations").toInt(), 0);
    QTest::mouseClick(&host.window, Qt::LeftButton, {}, at);
    EXPECT_EQ(row->property("activations").toInt(), 1);
    EXPECT_EQ(row->property("menus").toInt(), 1);
}
