// The main window under the pointer as a person uses it, built by the program's own wiring and opened
// on a folder given on the command line: a right press on a row or cell outside the selection leaves
// the selection and its menu acts on that row, marked while the menu is up (one inside keeps the
// selection whole), in the list and in the grid; and in the duplicates review, opened on a finished
// scan, the keys work after a click on a copy: Delete asks to move the marked copy to the Trash, and
// Return answers the question. The menus made on their first use (the sort button's, a library
// place's) open with their entries the first time.
#include "Core/Browser/Browser.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Settings/SettingEnums.h"
#include "Core/Time/DayIndex.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <functional>


using namespace qm;
using namespace std::chrono_literals;

namespace {

using qmtest::findShown;

class WindowPointer : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("pointer"))).canonicalFilePath();
        for (const char* name : {"apple.txt", "banana.txt", "cherry.txt"})
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
    }
    void launch()
    {
        ASSERT_NO_FATAL_FAILURE(start(true));
        // The whole program starts here; beside eight other window tests on a loaded machine it may
        // take long.
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 3; }, 90s));
    }
    // The shown row or cell of `name` under the list or the grid (its delegate carries the path).
    QQuickItem* itemOf(const QString& name) const
    {
        for (const char* view : {"fileList", "fileGrid"}) {
            if (QQuickItem* list = findShown(window->contentItem(), QString::fromLatin1(view)))
                return qmtest::findShownRow(list, folder + "/" + name);
        }
        return nullptr;
    }
    QQuickItem* waitForItem(const QString& name) const
    {
        QQuickItem* item = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] { return (item = itemOf(name)) != nullptr; }, 30s)) << name.toStdString();
        return item;
    }
    bool menuOpen() const
    {
        for (QObject* popup : window->findChildren<QObject*>()) {
            if (popup->inherits("QQuickMenu") && popup->property("opened").toBool())
                return true;
        }
        return false;
    }
    QString openMenuPath() const
    {
        for (QObject* popup : window->findChildren<QObject*>()) {
            if (popup->inherits("QQuickMenu") && popup->property("opened").toBool())
                return popup->property("path").toString();
        }
        return {};
    }
    // The open menu, found by its item over the window: a menu made by a row of a list belongs to
    // that row, which need not be a child of the window.
    QObject* openMenu() const
    {
        const std::function<QObject*(QQuickItem*)> search = [&](QQuickItem* under) -> QObject* {
            for (QQuickItem* child : under->childItems()) {
                QObject* popup = child->parent();
                if (child->inherits("QQuickPopupItem") && popup && popup->inherits("QQuickMenu")
                    && popup->property("opened").toBool())
                    return popup;
                if (QObject* found = search(child))
                    return found;
            }
            return nullptr;
        };
        return search(window->contentItem());
    }
    // The texts of the open menu's entries, and the entry of `text`.
    QStringList menuTexts() const
    {
        QStringList texts;
        if (QObject* menu = openMenu()) {
            for (int i = 0; i < menu->property("count").toInt(); ++i)
                if (QQuickItem* entry = menuEntry(menu, i); entry && entry->isVisible())
                    texts << entry->property("text").toString();
        }
        return texts;
    }
    static QQuickItem* menuEntry(QObject* menu, int i)
    {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        return entry;
    }
    QQuickItem* menuEntry(const QString& text) const
    {
        QObject* menu = openMenu();
        for (int i = 0; menu && i < menu->property("count").toInt(); ++i)
            if (QQuickItem* entry = menuEntry(menu, i); entry && entry->property("text").toString() == text)
                return entry;
        return nullptr;
    }
    bool menuGone() const
    {
        for (QObject* popup : window->findChildren<QObject*>()) {
            if (popup->inherits("QQuickMenu") && popup->property("visible").toBool())
                return false;
        }
        return true;
    }
    QPoint centreOf(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 3, item->height() / 2)).toPoint();
    }
    QSet<QString> selectedNames() const
    {
        QSet<QString> names;
        for (const QString& path : Browser::shared().selected())
            names.insert(QFileInfo(path).fileName());
        return names;
    }
    // Presses the right button on `name` and lets it go; the menu opens on the press.
    void rightPress(const QString& name)
    {
        QQuickItem* item = waitForItem(name);
        ASSERT_NE(item, nullptr);
        QTest::mousePress(window, Qt::RightButton, {}, centreOf(item));
        QTest::mouseRelease(window, Qt::RightButton, {}, centreOf(item));
    }
    // Whether the row or cell of `name` shows the mark of the open row menu.
    bool marked(const QString& name) const
    {
        QQuickItem* item = itemOf(name);
        return item && findShown(item, QStringLiteral("rowMenuMark")) != nullptr;
    }
    void closeMenu()
    {
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return menuGone(); }, 20s));
    }
};

} // namespace

TEST_F(WindowPointer, ARightPressOnAnUnselectedRowLeavesTheSelectionAndItsMenuTakesThatRowInTheListAndTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    for (const ViewMode mode : {ViewMode::list, ViewMode::grid}) {
        SCOPED_TRACE(mode == ViewMode::list ? "list" : "grid");
        Browser::shared().setViewMode(mode);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            return findShown(window->contentItem(), mode == ViewMode::list ? "fileList" : "fileGrid") != nullptr;
        }, 30s));

        // Apple selected by a click; a right press on cherry opens cherry's menu and leaves apple
        // selected: the menu acts on cherry alone.
        QQuickItem* apple = waitForItem(QStringLiteral("apple.txt"));
        ASSERT_NE(apple, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(apple));
        ASSERT_TRUE(qmtest::waitUntil([&] { return selectedNames() == QSet<QString>{"apple.txt"}; }, 20s));
        ASSERT_NO_FATAL_FAILURE(rightPress(QStringLiteral("cherry.txt")));
        ASSERT_TRUE(qmtest::waitUntil([&] { return menuOpen(); }, 20s));
        EXPECT_TRUE(openMenuPath().endsWith(QStringLiteral("/cherry.txt"))) << openMenuPath().toStdString();
        EXPECT_EQ(selectedNames(), QSet<QString>{"apple.txt"});
        // The row the menu acts on is marked while the menu is up, and only that one; the mark goes
        // with the menu.
        EXPECT_TRUE(marked(QStringLiteral("cherry.txt"))) << "the menu's row is not marked";
        EXPECT_FALSE(marked(QStringLiteral("apple.txt")));
        ASSERT_NO_FATAL_FAILURE(closeMenu());
        EXPECT_TRUE(qmtest::waitUntil([&] { return !marked(QStringLiteral("cherry.txt")); }, 20s));

        // A right press inside a selection of two keeps both.
        QQuickItem* banana = waitForItem(QStringLiteral("banana.txt"));
        ASSERT_NE(banana, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, centreOf(banana));
        const QSet<QString> both{"apple.txt", "banana.txt"};
        ASSERT_TRUE(qmtest::waitUntil([&] { return selectedNames() == both; }, 20s));
        ASSERT_NO_FATAL_FAILURE(rightPress(QStringLiteral("banana.txt")));
        ASSERT_TRUE(qmtest::waitUntil([&] { return menuOpen(); }, 20s));
        EXPECT_EQ(selectedNames(), both);
        ASSERT_NO_FATAL_FAILURE(closeMenu());
    }
}

// The menus made when first asked for open with their entries the first time, and act: the sort
// button's and a library place's.
TEST_F(WindowPointer, MenusMadeOnTheirFirstUseOpenWithTheirEntriesAndAct)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    QQuickItem* sort = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sort = findShown(window->contentItem(), "sortMenuButton")); }, 30s));
    EXPECT_FALSE(openMenu());
    const bool ascending = Browser::shared().ascending();
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(sort));
    ASSERT_TRUE(qmtest::waitUntil([&] { return menuTexts().contains(QStringLiteral("Ascending")); }, 20s));
    for (const char* text : {"Sort by", "Name", "Show hidden files"})
        EXPECT_TRUE(menuTexts().contains(QString::fromUtf8(text))) << text << ": " << menuTexts().join(", ").toStdString();
    QQuickItem* flip = menuEntry(QStringLiteral("Ascending"));
    ASSERT_NE(flip, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, flip->mapToScene(QPointF(flip->width() / 2, flip->height() / 2)).toPoint());
    EXPECT_TRUE(qmtest::waitUntil([&] { return Browser::shared().ascending() != ascending; }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return menuGone(); }, 20s));

    // A library place's menu, on a right press.
    QQuickItem* place = nullptr;
    const std::function<QQuickItem*(QQuickItem*)> firstPlace = [&](QQuickItem* under) -> QQuickItem* {
        for (QQuickItem* child : under->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName().startsWith(QLatin1String("place:")) && child->width() > 0)
                return child;
            if (QQuickItem* found = firstPlace(child))
                return found;
        }
        return nullptr;
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return (place = firstPlace(window->contentItem())); }, 30s));
    QTest::mousePress(window, Qt::RightButton, {}, centreOf(place));
    QTest::mouseRelease(window, Qt::RightButton, {}, centreOf(place));
    ASSERT_TRUE(qmtest::waitUntil([&] { return menuTexts().contains(QStringLiteral("Open")); }, 20s));
    EXPECT_TRUE(menuTexts().contains(QStringLiteral("Show in File Manager"))) << menuTexts().join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(closeMenu());
}

// The review opened on a scan that had already finished (as the dashboard card's "Review" pill opens
// it): a click on a copy hands the keys to the list, wherever they were before (the search field).
TEST_F(WindowPointer, DeleteAfterAClickOnACopyAsksToMoveTheMarkedCopiesAndReturnMovesThem)
{
    const QString dir = QDir::homePath() + "/PointerDups";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray bytes(5 * 1000 * 1000, 'p');   // above the duplicate floor
    const QString keeper = dir + "/tune.mp3", copy = dir + "/tune copy.mp3";
    for (const QString& path : {keeper, copy})
        ASSERT_TRUE(qmtest::writeFile(path, bytes));
    ASSERT_NO_FATAL_FAILURE(launch());
    QList<FileEntry> entries;
    for (const QString& path : {keeper, copy}) {
        const QFileInfo info(path);
        entries.append({path, info.size(), DayIndex::referenceSeconds(info.lastModified().toUTC())});
    }
    DuplicateScanner::shared().scan(entries);
    ASSERT_TRUE(qmtest::waitUntil([] {
        return DuplicateScanner::shared().groups().size() == 1 && !DuplicateScanner::shared().isRunning()
               && DuplicateReview::shared().rows().size() == 1;
    }, 30s));
    Browser::shared().setShowDuplicates(true);
    QQuickItem* paneItem = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (paneItem = findShown(window->contentItem(), "duplicatesPane")); }, 30s));

    QQuickItem* line = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (line = qmtest::findShownCopyLine(paneItem, copy)) != nullptr; }, 30s));
    // The keys were elsewhere before the click: in the search field, as after a search.
    QQuickItem* search = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (search = findShown(paneItem, "duplicatesSearch")) != nullptr; }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(search));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return window->activeFocusItem() && window->activeFocusItem()->inherits("QQuickTextInput");
    }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(line));
    ASSERT_TRUE(qmtest::waitUntil([&] { return DuplicateReview::shared().marked() == QSet<QString>{copy}; }, 30s));

    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "duplicatesConfirmMove") != nullptr; }, 30s))
        << "the keys are with "
        << (window->activeFocusItem() ? window->activeFocusItem()->metaObject()->className() : "nothing");
    EXPECT_TRUE(QFileInfo::exists(copy)) << "asked first";

    // Escape answers the question, not the list behind it: the question goes, the mark stays, and the
    // keys are back with the list (Delete asks again).
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "duplicatesConfirmMove") == nullptr; }, 30s));
    EXPECT_EQ(DuplicateReview::shared().marked(), QSet<QString>{copy});
    EXPECT_TRUE(QFileInfo::exists(copy));
    QTest::keyClick(window, Qt::Key_Delete);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "duplicatesConfirmMove") != nullptr; }, 30s));

    // Return answers with the default button, as the window's own questions do: the marked copy goes
    // to the Trash, the keeper stays.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !QFileInfo::exists(copy); }, 60s)) << "Return left the question unanswered";
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), "duplicatesConfirmMove") == nullptr; }, 30s));
    EXPECT_TRUE(QFileInfo::exists(keeper));
}
