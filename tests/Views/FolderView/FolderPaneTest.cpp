// The folder pane driven as a person would: open folders by double click and Enter, back with
// Alt+Left and Backspace, sort by a column title, switch to the grid, select with click, Ctrl and
// Shift, drop files on a folder (and undo), rename in place, Delete to the Trash (and undo).

#include "FolderView/FileRowPainter.h"
#include "FolderView/MainPaneModel.h"
#include "FolderView/RowColumns.h"
#include "Components/DragStarter.h"
#include "Components/WheelScroller.h"
#include "Sidebar/RowHover.h"
#include "Player/PlayerBarModel.h"

#include "Core/Media/PlayerEngine.h"
#include "FakePlayerBackend.h"

#include "Core/Browser/Browser.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"
#include "Views/Shell/ListViewport.h"
#include "Views/Shell/Support.h"

#include <QDir>
#include <QDrag>
#include <QMimeData>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using namespace std::chrono_literals;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Finds an item by object name among the visual children (delegates have no QObject parent).
QQuickItem* findItem(QQuickItem* under, const QString& name, bool visibleOnly = false)
{
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && (!visibleOnly || child->isVisible()))
            return child;
        if (QQuickItem* found = findItem(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

QSet<QString> set(std::initializer_list<QString> paths)
{
    return QSet<QString>(paths);
}

class FolderPane : public ::testing::Test {
protected:
    QString root;
    BrowserSettings values;
    std::unique_ptr<Browser> browser;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> pane;
    QUuid newest;

    void SetUp() override
    {
        root = QDir(qmtest::makeTempDir(QStringLiteral("pane"))).canonicalPath();
        QDir().mkpath(root + "/Inbox/inner");
        QDir().mkpath(root + "/Photos");
        touch(root + "/a.txt");
        touch(root + "/b.txt");
        touch(root + "/c.txt");
        AppSettings::shared().setHasCompletedFirstLaunch(true);
        values.openDashboardOnLaunch = false;
        values.confirmTrash = false;
        browser = std::make_unique<Browser>(root, [this] { return values; });
        ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleCount() == 5; }, 10s));
        MainPaneModel::setDefaultBrowser(browser.get());
        // As the window does: each finished operation refreshes the listing.
        QObject::connect(&FileOperationQueue::shared(), &FileOperationQueue::historyChanged, browser.get(), [this] {
            const auto& history = FileOperationQueue::shared().history();
            if (history.isEmpty() || history.first().id == newest)
                return;
            newest = history.first().id;
            browser->reload(FinishedOperation::of(history.first()));
        });
        if (!FileOperationQueue::shared().history().isEmpty())
            newest = FileOperationQueue::shared().history().first().id;

        static const bool registered = [] {
            registerShellQmlTypes(); // as the application does, for the list's viewport
            return true;
        }();
        Q_UNUSED(registered);
        ListViewport::shared().reset();
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\nMainPane { width: 1000; height: 600 }",
                          QUrl(QStringLiteral("pane.qml")));
        pane.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(pane) << component.errorString().toStdString();
        window.resize(1000, 600);
        pane->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(qmtest::waitUntil([&] { return window.isExposed(); }));
        ASSERT_TRUE(qmtest::waitUntil([&] { return row(0) != nullptr; }));
    }

    void TearDown() override
    {
        pane.reset();
        MainPaneModel::setDefaultBrowser(nullptr);
    }

    MainPaneModel* model() const { return pane->property("paneModel").value<MainPaneModel*>(); }

    QQuickItem* view() const
    {
        const char* name = model()->viewMode() == QLatin1String("grid") ? "fileGrid" : "fileList";
        return pane->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    QQuickItem* row(int index) const
    {
        QQuickItem* list = view();
        if (!list)
            return nullptr;
        if (model()->viewMode() == QLatin1String("grid")) {
            QVariant cell;
            QMetaObject::invokeMethod(list, "cellAt", Q_RETURN_ARG(QVariant, cell), Q_ARG(QVariant, index));
            return cell.value<QQuickItem*>();
        }
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    }

    int rowOf(const QString& name) const { return model()->rows()->rowOf(root + "/" + name); }

    // Opens a folder of `count` plain files ("file 000.txt" ...), waiting for every one listed.
    void openManyFiles(int count)
    {
        const QString many = root + "/many";
        QDir().mkpath(many);
        const int digits = int(QString::number(count - 1).size());
        for (int i = 0; i < count; ++i)
            touch(many + QStringLiteral("/file %1.txt").arg(i, digits, 10, QLatin1Char('0')));
        browser->navigate(many);
        ASSERT_TRUE(qmtest::waitUntil([&] { return browser->location() == many && browser->visibleCount() == count; }, 20s));
    }

    QPoint centre(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void click(const QString& name, Qt::KeyboardModifiers mods = {})
    {
        // A list re-listed after navigating back makes its delegates a moment after its rows.
        qmtest::waitUntil([&] { return row(rowOf(name)) != nullptr; }, 20s);
        QQuickItem* item = row(rowOf(name));
        ASSERT_NE(item, nullptr) << name.toStdString();
        // Two clicks are never a double click, however soon the second follows: the test's events
        // carry times a double-click interval apart, and Qt judges by them.
        QTest::mouseClick(&window, Qt::LeftButton, mods, centre(item));
    }

    void doubleClick(const QString& name)
    {
        // A list re-listed after navigating back makes its delegates a moment after its rows.
        qmtest::waitUntil([&] { return row(rowOf(name)) != nullptr; }, 20s);
        QQuickItem* item = row(rowOf(name));
        ASSERT_NE(item, nullptr) << name.toStdString();
        // Both clicks in one go, as a person's double click arrives: two separate clicks let the
        // window draw a frame between them, which on a busy machine outlasts the double-click interval.
        QTest::mouseDClick(&window, Qt::LeftButton, {}, centre(item));
    }

    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(&window, Qt::Key(k), mods);
    }

    // Inbox opened by a double click, then Alt+Left back to the top folder.
    void openInboxAndGoBack()
    {
        doubleClick("Inbox");
        ASSERT_TRUE(qmtest::waitUntil([&] { return browser->location() == root + "/Inbox"; }, 20s));
        ASSERT_TRUE(waitRows(1));
        key(Qt::Key_Left, Qt::AltModifier);
        ASSERT_TRUE(qmtest::waitUntil([&] { return browser->location() == root; }, 20s));
        ASSERT_TRUE(waitRows(5));
    }

    bool waitRows(int n) { return qmtest::waitUntil([&] { return browser->visibleCount() == n && !browser->isListing(); }, 10s); }
};

} // namespace

TEST_F(FolderPane, OpensFoldersAndGoesBack)
{
    ASSERT_NO_FATAL_FAILURE(openInboxAndGoBack());

    click("Photos");
    EXPECT_EQ(browser->selected(), set({root + "/Photos"}));
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->location() == root + "/Photos"; }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model()->stateKind() == QLatin1String("nothingHere"); }, 20s));
    EXPECT_EQ(model()->stateTitle(), QStringLiteral("Nothing here"));

    key(Qt::Key_Backspace);
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->location() == root; }, 20s));
}

// Typing filters the folder alone: while nothing in it matches, the pane says that Return searches
// the folders inside, and says "no matches" only once that search found nothing either.
TEST_F(FolderPane, NoMatchWhileTypingSaysThatReturnSearchesInside)
{
    const QString inside = QStringLiteral("No matches for \u201Dzzq\u201D in this folder. Press Return to search the "
                                          "folders inside it.");
    browser->setQuery(QStringLiteral("zzq"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model()->stateKind() == QLatin1String("nothingHere"); }, 20s));
    EXPECT_EQ(model()->stateMessage(), inside);

    browser->runDeepSearch();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser->isSearchingDeep() && browser->deepResults().has_value(); }, 20s));
    EXPECT_EQ(model()->stateMessage(), QStringLiteral("No matches for \u201Dzzq\u201D."));

    // One character: Return clears rather than searches, so the pane promises nothing.
    browser->clearSearch();
    browser->setQuery(QStringLiteral("q"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model()->stateKind() == QLatin1String("nothingHere"); }, 20s));
    EXPECT_EQ(model()->stateMessage(), QStringLiteral("No matches for \u201Dq\u201D."));
}

// Whether a second press completes a double click is Qt's judgement by the events' times (never the
// wall clock's while the test runs): two single clicks on a folder, however close in real time, only
// select it; a double click opens it, in the list and in the grid.
TEST_F(FolderPane, OnlyADoubleClickOpensInTheListAndTheGrid)
{
    for (const char* mode : {"list", "grid"}) {
        SCOPED_TRACE(mode);
        model()->setViewMode(QString::fromLatin1(mode));
        ASSERT_TRUE(qmtest::waitUntil([&] { return row(rowOf("Inbox")) != nullptr; }));
        click("Inbox");
        click("Inbox");
        QCoreApplication::processEvents();
        EXPECT_EQ(browser->location(), root);
        EXPECT_EQ(browser->selected(), set({root + "/Inbox"}));
        ASSERT_NO_FATAL_FAILURE(openInboxAndGoBack());
    }
}

TEST_F(FolderPane, SortsByAColumnTitleAndSwitchesToTheGrid)
{
    auto* sizeTitle = findItem(pane.get(), QStringLiteral("title_size"));
    ASSERT_NE(sizeTitle, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(sizeTitle));
    EXPECT_EQ(browser->sort(), SortField::size);
    EXPECT_FALSE(browser->ascending());
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(sizeTitle));
    EXPECT_TRUE(browser->ascending());
    auto* nameTitle = findItem(pane.get(), QStringLiteral("title_name"));
    ASSERT_NE(nameTitle, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(nameTitle));
    EXPECT_EQ(browser->sort(), SortField::name);
    EXPECT_TRUE(browser->ascending());

    auto* gridChip = findItem(pane.get(), QStringLiteral("gridChip"));
    ASSERT_NE(gridChip, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(gridChip));
    EXPECT_EQ(browser->viewMode(), ViewMode::grid);
    ASSERT_TRUE(qmtest::waitUntil([&] { return row(0) != nullptr; }));
    click("b.txt");
    EXPECT_EQ(browser->selected(), set({root + "/b.txt"}));
    doubleClick("Inbox");
    EXPECT_TRUE(qmtest::waitUntil([&] { return browser->location() == root + "/Inbox"; }, 20s));
}

TEST_F(FolderPane, SelectsWithClickCtrlAndShift)
{
    click("a.txt");
    EXPECT_EQ(browser->selected(), set({root + "/a.txt"}));
    click("c.txt", Qt::ControlModifier);
    EXPECT_EQ(browser->selected(), set({root + "/a.txt", root + "/c.txt"}));
    click("Inbox");
    click("b.txt", Qt::ShiftModifier);
    EXPECT_EQ(browser->selected(), set({root + "/Inbox", root + "/Photos", root + "/a.txt", root + "/b.txt"}));
    EXPECT_TRUE(model()->rows()->data(model()->rows()->index(rowOf("Photos")), FolderListModel::SelectedRole).toBool());
}

TEST_F(FolderPane, DropsMoveIntoAFolderAndUndoPutsThemBack)
{
    FileOperationQueue& queue = FileOperationQueue::shared();
    const int inbox = rowOf("Inbox");
    // Web links, other hosts' files and a folder dropped on itself add nothing.
    const int before = int(queue.history().size());
    EXPECT_TRUE(model()->drop({QUrl("http://x/y"), QUrl("file://otherhost/z")}, inbox, false));
    EXPECT_TRUE(model()->drop({QUrl::fromLocalFile(root + "/Inbox")}, inbox, false));
    // A drop submits its job before it returns: none now, and only the one below once that is done.
    EXPECT_EQ(queue.history().size(), before);
    EXPECT_FALSE(queue.hasActive());
    EXPECT_FALSE(model()->drop({QUrl::fromLocalFile(root + "/a.txt")}, rowOf("b.txt"), false)); // not a folder

    EXPECT_TRUE(model()->drop({QUrl::fromLocalFile(root + "/a.txt"), QUrl::fromLocalFile(root + "/b.txt")}, inbox, false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(root + "/Inbox/a.txt") && QFile::exists(root + "/Inbox/b.txt"); }, 10s));
    EXPECT_FALSE(QFile::exists(root + "/a.txt"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !queue.hasActive(); }, 10s));
    EXPECT_EQ(queue.history().size(), before + 1);
    ASSERT_TRUE(waitRows(3));

    click("c.txt"); // the list takes the keys
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(root + "/a.txt") && QFile::exists(root + "/b.txt"); }, 10s));
    EXPECT_FALSE(QFile::exists(root + "/Inbox/a.txt"));
}

TEST_F(FolderPane, RenamesInPlace)
{
    click("c.txt");
    key(Qt::Key_F2);
    QQuickItem* field = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        field = findItem(pane.get(), QStringLiteral("renameField"), true);
        return field && field->hasActiveFocus();
    }));
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("c")); // the name without its extension
    for (const QChar c : QStringLiteral("renamed"))
        QTest::keyClick(&window, c.toLatin1());
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(root + "/renamed.txt"); }, 10s));
    EXPECT_FALSE(QFile::exists(root + "/c.txt"));
    EXPECT_TRUE(model()->renamingPath().isEmpty());
    // The renamed item stays selected under its new name.
    EXPECT_TRUE(qmtest::waitUntil([&] { return browser->selected() == set({root + "/renamed.txt"}); }, 10s));
    EXPECT_EQ(browser->selection(), root + "/renamed.txt");
}

// A name that cannot be taken is said under the field, which stays open with the typed text; the
// file keeps its name (no silent "b 2.txt", no silent refusal).
TEST_F(FolderPane, RenameSaysWhyANameCannotBeTaken)
{
    struct Case {
        QString typed;
        QString error;
    };
    const Case cases[] = {
        {QStringLiteral("b.txt"), QStringLiteral("A file named “b.txt” already exists.")},
        {QStringLiteral("Photos"), QStringLiteral("A folder named “Photos” already exists.")},
        {QStringLiteral("x/y.txt"), QStringLiteral("Names cannot contain “/”.")},
        // The system would read the name up to the NUL: "x" would be taken while "done" is said.
        {QStringLiteral("x") + QChar(0) + QStringLiteral("y.txt"), QStringLiteral("Names cannot contain a null character.")},
        {QStringLiteral(".."), QStringLiteral("A name cannot be “.” or “..”.")},
        {QStringLiteral("   "), QStringLiteral("A name cannot be empty.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        click("c.txt");
        key(Qt::Key_F2);
        QQuickItem* field = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            field = findItem(pane.get(), QStringLiteral("renameField"), true);
            return field && field->hasActiveFocus();
        }));
        field->setProperty("text", c.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(model()->renameError(), c.error);
        QQuickItem* message = findItem(pane.get(), QStringLiteral("renameError"), true);
        ASSERT_NE(message, nullptr);
        EXPECT_GT(message->width(), 0);
        EXPECT_TRUE(field->isVisible());
        EXPECT_TRUE(field->hasActiveFocus());
        EXPECT_EQ(field->property("text").toString(), c.typed);
        EXPECT_EQ(model()->renamingPath(), root + "/c.txt");
        // Typing on clears the message; Escape ends the editing.
        QTest::keyClick(&window, Qt::Key_A);
        EXPECT_TRUE(model()->renameError().isEmpty());
        key(Qt::Key_Escape);
        EXPECT_TRUE(model()->renamingPath().isEmpty());
    }
    // A rename let through would be a queued operation: let any such land before looking.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !FileOperationQueue::shared().hasActive(); }, 10s));
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_TRUE(QFile::exists(root + "/c.txt"));
    EXPECT_FALSE(QFile::exists(root + "/b 2.txt"));
    EXPECT_FALSE(QFile::exists(root + "/x")) << "no name cut at the NUL";
    EXPECT_EQ(QDir(root).entryList(QDir::Files).size(), 3);
}

// A drag out of a row or a cell shows the drag badge (the first name, the count) as its picture and
// carries every selected file.
TEST_F(FolderPane, ADragShowsTheBadgeAndCarriesTheSelection)
{
    for (const char* mode : {"list", "grid"}) {
        SCOPED_TRACE(mode);
        model()->setViewMode(QString::fromLatin1(mode));
        ASSERT_TRUE(qmtest::waitUntil([&] { return row(rowOf("a.txt")) != nullptr; }));
        QImage picture;
        QList<QUrl> urls;
        int drags = 0;
        DragStarter::setRunner([&](QDrag& drag) {
            ++drags;
            picture = drag.pixmap().toImage();
            urls = drag.mimeData()->urls();
            return Qt::IgnoreAction;
        });
        click("a.txt");
        click("b.txt", Qt::ControlModifier);
        const QPoint from = centre(row(rowOf("a.txt")));
        QTest::mousePress(&window, Qt::LeftButton, {}, from);
        QTest::mouseMove(&window, from + QPoint(6, 0));
        QTest::mouseMove(&window, from + QPoint(30, 6));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, from + QPoint(30, 6));
        DragStarter::setRunner({});
        EXPECT_EQ(drags, 1);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GE(picture.width(), 80);   // the thumbnail, the name and the count capsule
        EXPECT_EQ(urls.size(), 2);
        EXPECT_TRUE(urls.contains(QUrl::fromLocalFile(root + "/a.txt")));
        EXPECT_TRUE(urls.contains(QUrl::fromLocalFile(root + "/b.txt")));
    }
}

TEST_F(FolderPane, DeleteMovesToTheTrashAndUndoRestores)
{
    click("b.txt");
    key(Qt::Key_Delete);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !QFile::exists(root + "/b.txt"); }, 10s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !FileOperationQueue::shared().hasActive(); }, 10s));
    ASSERT_TRUE(waitRows(4));
    // The row after the trashed one takes the selection.
    EXPECT_TRUE(qmtest::waitUntil([&] { return browser->selected() == set({root + "/c.txt"}); }, 10s));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFile::exists(root + "/b.txt"); }, 10s));
}

TEST_F(FolderPane, TellsWhichRowsAreOnScreen)
{
    const auto band = [] { return ListViewport::shared().band(); };
    ASSERT_TRUE(qmtest::waitUntil([&] { return band().visibleLast == 4; }));
    EXPECT_EQ(band().visibleFirst, 0);

    for (int i = 0; i < 80; ++i)
        touch(root + QStringLiteral("/Inbox/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    doubleClick("Inbox");
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->location() == root + "/Inbox"; }, 20s));
    ASSERT_TRUE(waitRows(81));
    // A screenful, not the whole folder.
    ASSERT_TRUE(qmtest::waitUntil([&] { return band().visibleLast > 0 && band().visibleLast < 40; }));
    EXPECT_EQ(band().visibleFirst, 0);

    QQuickItem* list = view();
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(qmtest::waitUntil([&] { return band().visibleFirst > 40; }));
    EXPECT_EQ(band().visibleLast, 80);

    auto* gridChip = findItem(pane.get(), QStringLiteral("gridChip"));
    ASSERT_NE(gridChip, nullptr);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(gridChip));
    ASSERT_TRUE(qmtest::waitUntil([&] { return band().visibleFirst == 0 && band().visibleLast > 0; }));
    EXPECT_LT(band().visibleLast, 40); // a few rows of cells
}

namespace {
// The items under `item` (and `item`) that follow the view's every scroll step.
int followingTheView(QQuickItem* item)
{
    int n = item->flags().testFlag(QQuickItem::ItemObservesViewport) ? 1 : 0;
    for (QQuickItem* child : item->childItems())
        n += followingTheView(child);
    return n;
}
} // namespace

// Scrolling the list half a screen at a time to its end: nothing in it follows the view's every
// step (the column header's empty titles of the "#", clock and heart slots did, and were laid out
// again at every frame of a scroll).
TEST_F(FolderPane, NothingInTheListFollowsTheViewsEveryStep)
{
    ASSERT_NO_FATAL_FAILURE(openManyFiles(200));
    ASSERT_TRUE(qmtest::waitUntil([&] { return row(0) != nullptr && model()->rows()->rowCount() == 200; }, 10s));
    QQuickItem* list = view();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("fileList"));
    auto* content = list->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    ASSERT_NE(findItem(content, QStringLiteral("columnHeader")), nullptr);
    int steps = 0;
    while (!list->property("atYEnd").toBool() && steps < 400) {
        list->setProperty("contentY", list->property("contentY").toReal() + list->height() / 2);
        QCoreApplication::processEvents();
        ++steps;
    }
    ASSERT_TRUE(list->property("atYEnd").toBool());
    EXPECT_EQ(followingTheView(content), 0);
}

// Scrolling the grid from top to bottom over 3,000 items reuses its rows and their cells: the cells
// made stay a few screens' worth (a grid that made every cell afresh made one per item), and every
// reused cell shows the item now in its place.
TEST_F(FolderPane, TheGridReusesItsCellsWhileScrolling)
{
    browser->setViewMode(ViewMode::grid);
    ASSERT_NO_FATAL_FAILURE(openManyFiles(3000));
    ASSERT_TRUE(qmtest::waitUntil([&] { return row(0) != nullptr && model()->rows()->rowCount() == 3000; }, 10s));
    QQuickItem* grid = view();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("fileGrid"));

    // Every cell made from here on: a row brings its cells when it is made, and a row may grow one.
    int made = 0;
    std::vector<QMetaObject::Connection> watches;   // let go before the pane goes
    auto* content = grid->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    const QList<QQuickItem*> initialRows = content->childItems();
    QSet<QQuickItem*> rowsSeen(initialRows.begin(), initialRows.end());
    const auto watchRow = [&](QQuickItem* rowItem) {
        auto cells = std::make_shared<QSet<QQuickItem*>>();
        for (QQuickItem* c : rowItem->childItems())
            cells->insert(c);
        watches.push_back(QObject::connect(rowItem, &QQuickItem::childrenChanged, rowItem, [&made, rowItem, cells] {
            for (QQuickItem* c : rowItem->childItems())
                if (!cells->contains(c)) {
                    cells->insert(c);
                    ++made;
                }
        }));
        return int(cells->size());
    };
    for (QQuickItem* r : rowsSeen)
        watchRow(r);
    watches.push_back(QObject::connect(content, &QQuickItem::childrenChanged, content, [&] {
        for (QQuickItem* r : content->childItems())
            if (!rowsSeen.contains(r)) {
                rowsSeen.insert(r);
                made += watchRow(r) - 1; // the Repeater is a child too
            }
    }));

    const int columns = grid->property("columnCount").toInt();
    ASSERT_GT(columns, 1);
    int steps = 0;
    while (!grid->property("atYEnd").toBool() && steps < 2000) {
        grid->setProperty("contentY", grid->property("contentY").toReal() + grid->height() / 2);
        QCoreApplication::processEvents();
        ++steps;
    }
    for (const QMetaObject::Connection& c : watches)
        QObject::disconnect(c);
    ASSERT_TRUE(grid->property("atYEnd").toBool());
    const int rowsOfItems = (3000 + columns - 1) / columns;
    EXPECT_GT(steps, 20);
    // A screen holds about three rows: cells for a few screens, never one per item.
    EXPECT_LT(made, 12 * columns) << "rows " << rowsOfItems << ", steps " << steps;
    // Nothing scrolled follows the view's every step: a hidden chip's label or the header's absent
    // note that did was laid out again at each step, and the whole content walked to reach it.
    EXPECT_EQ(followingTheView(content), 0);

    ASSERT_TRUE(qmtest::waitUntil([&] { return row(2999) != nullptr; }));
    const QString lastPath = model()->rows()->data(model()->rows()->index(2999, 0),
                                                   model()->rows()->roleNames().key("path")).toString();
    EXPECT_EQ(row(2999)->property("shownPath").toString(), lastPath);
    EXPECT_TRUE(lastPath.endsWith("file 2999.txt"));
    click("many/file 2998.txt");
    EXPECT_EQ(browser->selected(), set({root + "/many/file 2998.txt"}));
}

// A row's texts are one picture drawn from its roles: each lies where the columns and the two lines
// put it, upright (the name's line above the subtitle's), and nothing is drawn outside them. A row
// reused for another item draws that item: its picture changes.
TEST_F(FolderPane, ARowsTextsAreDrawnInTheirSlotsAndFollowTheRowShown)
{
    QQuickItem* item = row(rowOf("a.txt"));
    ASSERT_NE(item, nullptr);
    auto* painter = item->findChild<FileRowPainter*>();
    ASSERT_NE(painter, nullptr);
    auto* columns = painter->columns();
    ASSERT_NE(columns, nullptr);
    const QImage picture = painter->render(1);
    ASSERT_FALSE(picture.isNull());
    // The picture has one clear pixel round it.
    const auto inkIn = [&](const QRectF& r) {
        int ink = 0;
        const QRect px = r.toAlignedRect().translated(1, 1).intersected(picture.rect());
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                ink += qAlpha(picture.pixel(x, y)) > 96;
        return ink;
    };
    const double h = painter->height();
    const double lineTop = painter->nameLineY();
    const double middle = h / 2;
    struct Case {
        const char* what;
        QRectF where;
        bool inked;
    };
    const SlotFrameValue size = columns->size(), leading = columns->leading(), name = columns->name();
    ASSERT_TRUE(size.visible);
    const Case cases[] = {
        {"the name, on the upper line", QRectF(painter->nameX(), lineTop, painter->nameWidth(), middle - lineTop), true},
        {"the subtitle, on the lower line", QRectF(painter->nameX(), middle, painter->nameWidth(), h - lineTop - middle), true},
        {"the size", QRectF(size.x, 0, size.width, h), true},
        {"the number", QRectF(leading.x, 0, leading.width, h), true},
        {"above the lines", QRectF(painter->nameX(), 0, painter->nameWidth(), lineTop - 1), false},
        {"under the thumbnail", QRectF(name.x, 0, painter->nameX() - name.x - 1, h), false},
        {"between the number and the name", QRectF(leading.x + leading.width, 0, name.x - leading.x - leading.width, h), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inkIn(c.where) > 0, c.inked) << c.what << ": " << inkIn(c.where) << " inked pixels";

    // The same item drawn again is the same picture; another item's row is another.
    EXPECT_EQ(painter->render(1), picture);
    const int before = painter->property("rowIndex").toInt();
    painter->setProperty("rowIndex", rowOf("b.txt"));
    EXPECT_NE(painter->render(1), picture);
    painter->setProperty("rowIndex", before);
    EXPECT_EQ(painter->render(1), picture);
}

// One hovered row in the whole program: the pointer moving from row to row hands the hover over at
// once, leaving the list drops it, and a row whose hover was taken by another (a sidebar row) drops
// its look though it never saw the pointer leave. The pointer resting on a folder row lists that
// folder ahead.
TEST_F(FolderPane, TheHoverPassesFromRowToRowAndAFolderRestedOnIsListedAhead)
{
    values.generatePreviews = true;
    QStringList warmed;
    browser->services().startWarm = [&](const QList<FileItem>& rows, const QList<int>&, int) {
        for (const FileItem& item : rows)
            warmed.append(item.path);
        return makeCancelToken();
    };
    const auto hoveredRows = [&] {
        QStringList names;
        for (const char* name : {"Inbox", "Photos", "a.txt", "b.txt", "c.txt"}) {
            QQuickItem* item = row(rowOf(name));
            if (item && item->property("hovered").toBool())
                names.append(name);
        }
        return names.join(',');
    };
    struct Step {
        const char* over;      // the row the pointer moves to; empty: away from the rows
        const char* hovered;   // the rows that show as hovered afterwards
    };
    const Step steps[] = {
        {"a.txt", "a.txt"},
        {"b.txt", "b.txt"},
        {"Photos", "Photos"},
        {"", ""},
        {"c.txt", "c.txt"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("over ") + step.over);
        const QString over = QString::fromLatin1(step.over);
        QTest::mouseMove(&window, over.isEmpty() ? QPoint(500, 595) : centre(row(rowOf(over))));
        EXPECT_TRUE(qmtest::waitUntil([&] { return hoveredRows() == QLatin1String(step.hovered); }, 5s))
            << "hovered: " << hoveredRows().toStdString();
    }
    // The sidebar's rows reach the same keeper through QML.
    EXPECT_EQ(engine.singletonInstance<RowHover*>(qmlTypeId("Quillmoor", 1, 0, "RowHover")), &RowHover::shared());
    // Another part of the window takes the one hover: the row drops its look at once.
    RowHover::shared().enter(QStringLiteral("place:Home"));
    EXPECT_EQ(hoveredRows(), QString());

    // Resting on Inbox: its first rows are listed and their pictures warmed; a file row lists nothing.
    QTest::mouseMove(&window, centre(row(rowOf("a.txt"))));
    QTest::mouseMove(&window, centre(row(rowOf("Inbox"))));
    ASSERT_TRUE(qmtest::waitUntil([&] { return warmed.contains(root + "/Inbox/inner"); }, 10s));
    // (The browser's own start warms the library places; nothing else of this folder is listed.)
    for (const QString& path : warmed)
        EXPECT_TRUE(!path.startsWith(root) || path == root + "/Inbox/inner") << path.toStdString();
    QTest::mouseMove(&window, QPoint(500, 595));
}

// A wheel's notch moves the list or the grid the same distance however fast the wheel turns: one
// notch the desktop's wheel lines of 24 pixels, a quick spin as many times that as it has notches
// (the view's own handling flung the rows further with every quick notch), notches back return to
// the same place, and no turn goes past the top. While the rows move under a resting pointer the
// hover holds still; once they rest, the row under the pointer has it.
TEST_F(FolderPane, AWheelNotchMovesTheRowsItsDistanceAndTheHoverFollowsOnceTheyRest)
{
    ASSERT_NO_FATAL_FAILURE(openManyFiles(400));
    const double notch = WheelScroller::notchDistance();
    EXPECT_EQ(notch, QGuiApplication::styleHints()->wheelScrollLines() * 24.0);

    quint64 clock = 1000;   // the wheel events' own times, in ms
    const auto turn = [&](QQuickItem* over, int notches, quint64 apart) {
        const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            clock += apart;
            event.setTimestamp(clock);
            QCoreApplication::sendEvent(&window, &event);
        }
    };
    for (const char* layout : {"list", "grid"}) {
        SCOPED_TRACE(layout);
        browser->setViewMode(QLatin1String(layout) == QLatin1String("grid") ? ViewMode::grid : ViewMode::list);
        ASSERT_TRUE(qmtest::waitUntil([&] { return view() && view()->isVisible() && row(0) != nullptr; }, 10s));
        QQuickItem* v = view();
        auto* wheel = v->findChild<WheelScroller*>();
        ASSERT_NE(wheel, nullptr);
        // Measured from the content's top: the header's column row is laid out at the header's next
        // polish, which may come after the rows show (1 start in 10 read the top 30 points short).
        const auto y = [&] { return v->property("contentY").toReal() - v->property("originY").toReal(); };
        const auto resting = [&](double at) { return qmtest::waitUntil([&] { return y() == at && !wheel->moving(); }, 10s); };
        const double top = y();
        QTest::mouseMove(&window, centre(v));

        struct Case {
            const char* what;
            int notches;        // down when positive
            quint64 apart;      // ms between the notches' events
            double movedAfter;  // notches' distances from the top once the rows rest
        };
        const Case cases[] = {
            {"one notch", 1, 1000, 1},
            {"a quick spin of five", 5, 10, 6},
            {"three slow notches back", -3, 300, 3},
            {"two notches that overlap", 2, 1, 5},
            {"back past the top", -20, 10, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            turn(v, c.notches, c.apart);
            EXPECT_TRUE(resting(top + c.movedAfter * notch)) << "at " << y() - top;
        }

        turn(v, 4, 1000);
        ASSERT_TRUE(resting(top + 4 * notch));
        if (QLatin1String(layout) == QLatin1String("list")) {
            // The row now under the resting pointer is the hovered one, and the only one.
            const QPointF pointer = QPointF(centre(v));
            QStringList hovered, under;
            for (int i = 0; i < 400; ++i) {
                QQuickItem* r = row(i);
                if (!r || !r->isVisible())
                    continue;
                if (r->property("hovered").toBool())
                    hovered.append(QString::number(i));
                if (r->contains(r->mapFromScene(pointer)))
                    under.append(QString::number(i));
            }
            ASSERT_EQ(under.size(), 1);
            EXPECT_TRUE(qmtest::waitUntil([&] { return model()->hoveredPath() == model()->rows()->itemAt(under.first().toInt())->path; }, 5s))
                << "hovered " << hovered.join(',').toStdString() << ", under " << under.first().toStdString();
        }
        turn(v, -4, 1000);
        ASSERT_TRUE(resting(top));

        // A slow notch tells which rows are on screen once, where it lands, and not also from the
        // first step of its glide: each telling restarts the pictures' and media facts' work ahead.
        const auto told = std::make_shared<int>(0);   // the listener outlives the test
        ListViewport::shared().addListener([told](const ListViewport::Band&) { ++*told; });
        for (int i = 1; i <= 3; ++i) {
            turn(v, 1, 1000);
            ASSERT_TRUE(resting(top + i * notch));
        }
        EXPECT_LE(*told, 3);
        turn(v, -3, 10);
        ASSERT_TRUE(resting(top));
    }
}

namespace {

// The pane over a player on a fake backend, made before the pane so that its rows follow it.
// In a narrow pane the kind and quick chips run past its edge: a chip the keys reach there slides
// into sight, and the first one back again (Tab went on among chips nobody could see).
TEST_F(FolderPane, AChipReachedByTheKeysSlidesIntoSight)
{
    pane->setWidth(560);
    // The list's header is made by the list: its items are found among the visual children.
    const auto shown = [](QQuickItem* under, const QString& name) { return qmtest::ViewHost::shown(under, name).value(0); };
    QQuickItem* chips = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        chips = shown(window.contentItem(), QStringLiteral("kindFilterRow"));
        return chips && chips->property("contentWidth").toDouble() > chips->width() + 100;
    }));
    const auto inSight = [&](QQuickItem* chip) {
        const double left = chip->mapToItem(chips, QPointF(0, 0)).x();
        return left >= 0 && left + chip->width() <= chips->width();
    };
    for (const char* name : {"quickChip_3", "kindChip_All"}) {
        SCOPED_TRACE(name);
        QQuickItem* chip = shown(chips, QString::fromLatin1(name));
        ASSERT_NE(chip, nullptr);
        ASSERT_FALSE(inSight(chip));
        chip->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(inSight(chip)) << "at " << chip->mapToItem(chips, QPointF(0, 0)).x() << " in a row " << chips->width() << " wide";
    }
}

class FolderPanePlaying : public FolderPane {
protected:
    mediatest::FakePlayerBackend* fake = new mediatest::FakePlayerBackend;
    PlayerEngine engine{std::unique_ptr<PlayerBackend>(fake)};

    void SetUp() override
    {
        PlayerBarModel::setDefaultEngine(&engine);
        FolderPane::SetUp();
    }
    void TearDown() override
    {
        FolderPane::TearDown();
        PlayerBarModel::setDefaultEngine(nullptr);
    }
};

} // namespace

// The row of the item the player holds carries the mark at its edge, and the moving bars in place of
// its number while it plays; paused, the number comes back and the mark stays; other rows have neither.
TEST_F(FolderPanePlaying, ThePlayersItemCarriesItsMarkAndBars)
{
    const auto marks = [&](const QString& name) {
        QQuickItem* item = row(rowOf(name));
        QQuickItem* marker = item ? findItem(item, "playingMarker", true) : nullptr;
        QQuickItem* bars = item ? findItem(item, "playingBars", true) : nullptr;
        return QString("%1%2").arg(marker ? "mark" : "-", bars ? "+bars" : "");
    };
    const FileItem* song = model()->rows()->itemAt(rowOf("b.txt"));
    ASSERT_NE(song, nullptr);
    engine.play(*song, {*song});
    ASSERT_TRUE(qmtest::waitUntil([&] { return engine.hasCurrent(); }, 5s));
    if (!engine.isPlaying())
        engine.togglePlayPause();
    ASSERT_TRUE(qmtest::waitUntil([&] { return engine.isPlaying(); }, 5s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return marks("b.txt") == "mark+bars"; }, 5s)) << marks("b.txt").toStdString();
    EXPECT_EQ(marks("a.txt"), "-");
    engine.togglePlayPause();
    EXPECT_TRUE(qmtest::waitUntil([&] { return marks("b.txt") == "mark"; }, 5s)) << marks("b.txt").toStdString();
}
