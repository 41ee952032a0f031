// The shelf switcher under the keyboard alone, in the main window as main builds it: Return or Space
// on the switcher button opens the card with the keys on the active shelf, Down and Up walk the
// shelves, Return makes one active and closes the card, and Escape closes it leaving the active shelf
// as it was; the keys come back to the switcher button either way. A card opened with a click closes
// with Escape too, and the keys go back where they were before the click; a click anywhere off the
// card, in the section or elsewhere in the window, closes it as well.
#include "Core/Browser/Browser.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "ProgramWindow.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using qmtest::findShown;

class ShelfKeys : public qmtest::ProgramWindow {
protected:
    void press(Qt::Key key)
    {
        QTest::keyClick(window, key);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    // The name of the switcher row that holds the keys, or "(none)".
    QString focusedShelf() const
    {
        for (QQuickItem* item = focused(); item; item = item->parentItem())
            if (item->objectName() == QLatin1String("switcherRow"))
                return item->property("name").toString();
        return QStringLiteral("(none)");
    }
    bool cardShown() const { return findShown(window->contentItem(), QStringLiteral("switcherRow")) != nullptr; }
};

} // namespace

TEST_F(ShelfKeys, TheSwitcherIsWalkedChosenAndClosedWithTheKeys)
{
    folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("shelfkeys"))).canonicalFilePath();
    ShelfStore& shelves = ShelfStore::shared();
    const QUuid first = shelves.create(QStringLiteral("First")).id;
    const QUuid second = shelves.create(QStringLiteral("Second")).id;
    shelves.activate(first);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ControlPanelStore::shared().tap(ControlPanelStore::Section::shelf, false);
    QQuickItem* button = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (button = findShown(window->contentItem(), QStringLiteral("switcherButton"))); }, 30s));
    // The panel slides in: the click waits for the button to rest inside the window.
    QPointF last(-1, -1);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const QPointF at = button->mapToScene(QPointF(0, 0));
        const bool still = at == last;
        last = at;
        return still && at.x() + button->width() < window->width();
    }, 10s));

    // Opened with a click: Escape closes it, and the keys are where they were.
    QQuickItem* before = focused();
    ASSERT_NE(before, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return cardShown(); }, 10s)) << "a click opens the card";
    press(Qt::Key_Escape);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !cardShown(); }, 10s)) << "Escape closes the card a click opened";
    EXPECT_EQ(focused(), before);

    // Opened with a click, a click anywhere off the card closes it, in the Shelf section or outside.
    QQuickItem* section = findShown(window->contentItem(), QStringLiteral("shelfSection"));
    ASSERT_NE(section, nullptr);
    const QList<std::pair<const char*, QPointF>> offCard = {
        {"in the section", section->mapToScene(QPointF(section->width() - 12, section->height() - 12))},
        {"outside the section", QPointF(window->width() / 3.0, window->height() / 2.0)},
    };
    for (const auto& [where, at] : offCard) {
        SCOPED_TRACE(where);
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        ASSERT_TRUE(qmtest::waitUntil([&] { return cardShown(); }, 10s)) << "a click opens the card";
        QTest::mouseClick(window, Qt::LeftButton, {}, at.toPoint());
        EXPECT_TRUE(qmtest::waitUntil([&] { return !cardShown(); }, 10s)) << "a click off the card closes it";
    }

    button->forceActiveFocus(Qt::TabFocusReason);

    struct Case {
        Qt::Key opener;
        QList<Qt::Key> walk;   // after the card opens on the active shelf
        Qt::Key closer;
        const char* focusedBeforeClosing;
        QUuid activeAfter;
    };
    const QList<Case> cases = {
        {Qt::Key_Return, {Qt::Key_Down}, Qt::Key_Return, "Second", second},
        {Qt::Key_Space, {Qt::Key_Up}, Qt::Key_Space, "First", first},
        {Qt::Key_Return, {Qt::Key_Down, Qt::Key_Down}, Qt::Key_Escape, "Second", first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opened with " << c.opener << ", closed with " << c.closer);
        ASSERT_EQ(focused(), button);
        const QString activeName = shelves.active()->name;
        press(c.opener);
        ASSERT_TRUE(qmtest::waitUntil([&] { return cardShown(); }, 10s)) << "the card opens";
        ASSERT_TRUE(qmtest::waitUntil([&] { return focusedShelf() == activeName; }, 10s))
            << "the keys are on " << focusedShelf().toStdString();
        for (Qt::Key key : c.walk)
            press(key);
        EXPECT_EQ(focusedShelf(), QString::fromLatin1(c.focusedBeforeClosing));
        press(c.closer);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !cardShown(); }, 10s)) << "the card closes";
        EXPECT_EQ(shelves.activeId(), c.activeAfter);
        EXPECT_TRUE(qmtest::waitUntil([&] { return focused() == button; }, 10s)) << "the keys go back to the button";
    }
}
