// The folder header's action row (Play, Shuffle, the sort menu's button) at the width of a narrow
// pane and of a wide one: every button stays inside the row, on a second line where one is too short.

#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QQuickItem>

#include <gtest/gtest.h>

TEST(ActionRow, ButtonsWrapInsideANarrowRow)
{
    struct Case {
        int width;
        bool oneLine;
    } cases[] = {{150, false}, {480, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        qmtest::ViewHost host;
        QQuickItem* row = host.show("ActionRow { width: " + QByteArray::number(c.width) + " }", QSize(c.width, 120));
        ASSERT_NE(row, nullptr);
        QQuickItem *play = nullptr, *shuffle = nullptr, *sort = nullptr;
        // Laid out once the sort button has its place after the shuffle button or under the others.
        ASSERT_TRUE(qmtest::waitUntil([&] {
            play = host.first(QStringLiteral("playButton"));
            shuffle = host.first(QStringLiteral("shuffleButton"));
            sort = host.first(QStringLiteral("sortMenuButton"));
            return play && shuffle && sort && sort->width() > 0
                   && (sort->x() >= shuffle->x() + shuffle->width() || sort->y() >= play->y() + play->height());
        }));
        for (QQuickItem* button : {play, shuffle, sort}) {
            SCOPED_TRACE(button->objectName().toStdString());
            const QRectF at = button->mapRectToItem(row, QRectF(0, 0, button->width(), button->height()));
            EXPECT_GE(at.left(), 0);
            EXPECT_LE(at.right(), c.width);
        }
        EXPECT_EQ(sort->y() == play->y(), c.oneLine);
        EXPECT_EQ(row->implicitHeight() > play->height(), !c.oneLine);
    }
}
