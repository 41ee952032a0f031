// The sidebar under the keyboard, in the main window as main builds it: Up and Down move from row to
// row past the section headers' buttons and stop at the first and the last row, the list scrolls to
// keep the focused row in sight, and Alt+Down still moves a library place. The rows' menus open on the
// theme's floating surface, as the folder's row menu does.
#include "Core/Browser/Browser.h"
#include "Core/Stores/CollectionStore.h"
#include "ProgramWindow.h"
#include "Theme/Theme.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using qmtest::findShown;

class SidebarKeys : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("sidebar"))).canonicalFilePath();
        // More collections than the sidebar shows at once in a window of a laptop's height.
        for (int i = 1; i <= 24; ++i)
            made.append(CollectionStore::shared().create(QStringLiteral("Shelf %1").arg(i, 2, 10, QLatin1Char('0'))).id);
    }
    void TearDown() override
    {
        for (const QUuid& id : std::as_const(made))
            CollectionStore::shared().deleteCollection(id);
        ProgramWindow::TearDown();
    }
    // The sidebar row that holds the keys, or none.
    QQuickItem* focusedRow() const
    {
        for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
            if (item->property("sidebarRow").toBool())
                return item;
        return nullptr;
    }
    QString focusedTitle() const
    {
        QQuickItem* row = focusedRow();
        return row ? row->property("title").toString() : QStringLiteral("(no row)");
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, key, modifiers);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Whether the focused row stands wholly within the list's visible height.
    bool focusedRowInSight(QQuickItem* list) const
    {
        QQuickItem* row = focusedRow();
        if (!row)
            return false;
        const QPointF top = row->mapToItem(list, QPointF(0, 0));
        return top.y() >= 0 && top.y() + row->height() <= list->height();
    }

    QList<QUuid> made;
};

} // namespace

TEST_F(SidebarKeys, UpAndDownWalkTheRowsAndTheListFollows)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickItem* list = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (list = findShown(window->contentItem(), QStringLiteral("sidebarList"))); }));
    ASSERT_TRUE(qmtest::waitUntil([&] { return list->property("contentHeight").toDouble() > list->height(); }))
        << "the collections overflow the list";
    QQuickItem* dashboard = qmtest::findShownWhere(window->contentItem(), [](QQuickItem* item) {
        return item->property("sidebarRow").toBool() && item->property("title").toString() == QLatin1String("Dashboard");
    });
    ASSERT_NE(dashboard, nullptr);
    dashboard->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(focusedTitle(), QStringLiteral("Dashboard"));

    press(Qt::Key_Up);
    EXPECT_EQ(focusedTitle(), QStringLiteral("Dashboard")) << "no row above the first";
    press(Qt::Key_Down);
    EXPECT_EQ(focusedTitle(), QStringLiteral("Favorites"));
    press(Qt::Key_Down);
    EXPECT_EQ(focusedTitle(), QStringLiteral("Create Collection"));
    press(Qt::Key_Down);   // past the Library header's button
    ASSERT_FALSE(Browser::shared().library().isEmpty());
    EXPECT_EQ(focusedTitle(), Browser::shared().library().constFirst().name);

    // Down to the last collection: the list follows, and the keys stay in the sidebar.
    for (int i = 0; i < 60; ++i) {
        press(Qt::Key_Down);
        ASSERT_TRUE(focusedRowInSight(list)) << "at " << focusedTitle().toStdString();
    }
    EXPECT_EQ(focusedTitle(), QStringLiteral("Shelf 24"));
    EXPECT_GT(list->property("contentY").toDouble(), 0);
    for (int i = 0; i < 60; ++i) {
        press(Qt::Key_Up);
        ASSERT_TRUE(focusedRowInSight(list)) << "at " << focusedTitle().toStdString();
    }
    EXPECT_EQ(focusedTitle(), QStringLiteral("Dashboard"));
    EXPECT_EQ(list->property("contentY").toDouble(), 0);

    // Alt+Down still moves the focused library place one down.
    const QString first = Browser::shared().library().constFirst().name;
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    ASSERT_EQ(focusedTitle(), first);
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().library().size() > 1
                                                   && Browser::shared().library().at(1).name == first; }));
}

// A right click on a library place or a collection opens its menu on the theme's floating surface
// (before, the plain controls' white menu in the dark window).
TEST_F(SidebarKeys, TheRowsMenusAreDrawnOnTheThemesSurface)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    struct Case {
        const char* row;
        const char* entry;
    };
    for (const Case& c : {Case{"Home", "Open"}, Case{"Shelf 01", "Edit\u2026"}}) {
        SCOPED_TRACE(c.row);
        QQuickItem* row = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            row = qmtest::findShownWhere(window->contentItem(), [&](QQuickItem* item) {
                return item->property("sidebarRow").toBool() && item->property("title").toString() == QLatin1String(c.row);
            });
            return row != nullptr;
        }, 30s));
        QTest::mouseClick(window, Qt::RightButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            entry = qmtest::findShownWhere(window->contentItem(), [&](QQuickItem* item) {
                return item->inherits("QQuickMenuItem") && item->property("text").toString() == QString::fromUtf8(c.entry);
            });
            return entry != nullptr;
        }, 10s));
        auto* menu = entry->property("menu").value<QObject*>();
        ASSERT_NE(menu, nullptr);
        auto* surface = menu->property("background").value<QQuickItem*>();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->property("color").value<QColor>(), Theme::shared().floating());
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return !entry->isVisible(); }));
    }
}
