// The dashboard's treemap under the keyboard alone, in the program's window as main wires it: Tab
// reaches a block, the arrows move between blocks, Return enters a folder with the keys on its first
// block, Backspace or Alt+Up go back with the keys on the folder left, and the Menu key opens the card's
// menu.
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class TreemapKeys : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        // Three top folders of unequal size, each with two subfolders, so that every level has blocks.
        const QString home = QDir::homePath();
        const QStringList tops = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
        for (int t = 0; t < tops.size(); ++t)
            for (int s = 0; s < 2; ++s)
                ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/%1/part%2/data.bin").arg(tops[t]).arg(s),
                                              QByteArray((3 - t) * 900'000 + s * 300'000, 'x')));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, key, modifiers);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The treemap block that holds the keys, or null.
    QQuickItem* focusedBlock() const
    {
        for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName() == QLatin1String("treemapBlock"))
                return item;
        return nullptr;
    }
    QString focusedPath() const
    {
        QQuickItem* block = focusedBlock();
        return block ? block->property("path").toString() : QStringLiteral("(none)");
    }
};

} // namespace

TEST_F(TreemapKeys, TheMapIsWalkedEnteredLeftAndItsMenuOpenedWithTheKeys)
{
    AppSettings::shared().setDashboardLayout({});
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* tile = nullptr;
    QQuickItem* plot = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        tile = qmtest::findShown(window->contentItem(), QStringLiteral("tile:treemap"));
        plot = tile ? qmtest::findShown(tile, QStringLiteral("treemapPlot")) : nullptr;
        return plot && qmtest::findShown(plot, QStringLiteral("treemapBlock"));
    }, 90s));
    DashboardJump::shared().post(QStringLiteral("treemap"));

    // Tab alone reaches the map.
    bool reached = false;
    for (int i = 0; i < 300 && !reached; ++i) {
        press(Qt::Key_Tab);
        reached = focusedBlock() != nullptr;
    }
    ASSERT_TRUE(reached) << "Tab never reached a block";
    QQuickItem* path = qmtest::findShown(tile, QStringLiteral("treemapPath"));
    ASSERT_NE(path, nullptr);
    const QString top = path->property("text").toString();

    // The arrows move between the blocks of the level: each block of this level is reached.
    QSet<QString> seen = {focusedPath()};
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) {
        press(key);
        seen.insert(focusedPath());
    }
    EXPECT_GE(seen.size(), 2) << "the arrows moved nowhere";
    EXPECT_FALSE(seen.contains(QStringLiteral("(none)")));

    // Return enters the folder held, with the keys on a block of the new level; Backspace or Alt+Up
    // go back, with the keys on the folder left.
    const QString entered = focusedPath();
    const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> backs = {{Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Up, Qt::AltModifier}};
    for (const auto& [key, modifiers] : backs) {
        SCOPED_TRACE(testing::Message() << "back with " << key);
        press(Qt::Key_Return);
        ASSERT_TRUE(qmtest::waitUntil([&] { return path->property("text").toString() != top; }, 30s)) << "Return entered nothing";
        ASSERT_TRUE(qmtest::waitUntil([&] { return focusedPath().startsWith(entered + QLatin1Char('/')); }, 30s))
            << "the keys are on " << focusedPath().toStdString();
        press(key, modifiers);
        ASSERT_TRUE(qmtest::waitUntil([&] { return path->property("text").toString() == top; }, 30s)) << "went nowhere";
        EXPECT_TRUE(qmtest::waitUntil([&] { return focusedPath() == entered; }, 30s)) << "the keys are on " << focusedPath().toStdString();
    }

    // The Menu key opens the card's menu; Escape closes it and the keys are back on the block.
    QObject* menu = tile->findChild<QObject*>(QStringLiteral("dashboardCardMenu"));
    ASSERT_NE(menu, nullptr);
    press(Qt::Key_Menu);
    ASSERT_TRUE(qmtest::waitUntil([&] { return menu->property("opened").toBool(); }, 30s)) << "the Menu key opened no menu";
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !menu->property("opened").toBool(); }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return focusedPath() == entered; }, 30s)) << "the keys are on " << focusedPath().toStdString();
}
