// The main window as a person meets it, built by the program's own wiring (the services main makes,
// the folder view's services, the delegate) and opened on a folder given on the command line: where
// the keyboard is (the rows, at once and after each field, sheet, question or the first-run layer),
// the sheets' sizes in their real hosts, the colours of the irreversible and the reversible
// buttons, a row removed from a collection leaving the screen, a song played by a double click and
// a file previewed with Space.
#include "App/AppDelegate.h"
#include "App/FolderViewWiring.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/ShellWiring.h"
#include "Core/Archive/ArchiveService.h"
#include "Core/Browser/Browser.h"
#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/DateStamps.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FileContextMenu.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Time/DayIndex.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Views/Components/DragStarter.h"
#include "Views/Charts/ChartVisibility.h"
#include "support/SpotlightLog.h"
#include "support/TestSupport.h"
#include "Core/Thumbnails/MediaFixtures.h"
#include "ProgramWindow.h"
#include "support/ZipWriter.h"
#include "Core/Window/WindowPresenter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <cmath>
#include <QGuiApplication>
#include <QMimeData>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using qmtest::findShown;

// A 16-bit mono PCM WAV of a 440 Hz tone.
QByteArray windowToneWav(double seconds, int rate = 8000)
{
    const int frames = int(seconds * rate);
    QByteArray data(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    QByteArray out("RIFF");
    const auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    const auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    u32(quint32(36 + data.size()));
    out.append("WAVEfmt ");
    u32(16); u16(1); u16(1); u32(quint32(rate)); u32(quint32(rate * 2)); u16(2); u16(16);
    out.append("data");
    u32(quint32(data.size()));
    return out + data;
}

// Counts deliveries of one key press to Qt Quick items (a key a shortcut takes is never delivered).
class WindowTestKeyCounter : public QObject {
public:
    WindowTestKeyCounter(int key, Qt::KeyboardModifiers mods) : m_key(key), m_mods(mods) { qApp->installEventFilter(this); }
    ~WindowTestKeyCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->inherits("QQuickItem")) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == m_key && key->modifiers() == m_mods)
                ++count;
        }
        return false;
    }

private:
    int m_key;
    Qt::KeyboardModifiers m_mods;
};

class Window : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("window"))).canonicalFilePath();
        for (const char* name : {"apple.txt", "banana.txt", "cherry.txt"})
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
        ASSERT_TRUE(QDir().mkpath(folder + "/Docs"));
    }
    // Starts the program's window on the test's folder, as `quillmoor <folder>` does.
    void launch(bool firstRunDone = true)
    {
        ASSERT_NO_FATAL_FAILURE(start(firstRunDone));
        // The whole program starts here (its QML, fonts, stores and first listing): when eight window
        // tests start at once beside a CPU hog (load ~45 on 8 cores) it took over 30 s in 13 of 20.
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 4; }, 90s))
            << "shown at " << Browser::shared().location().toStdString() << ": " << shownNames();
        ASSERT_EQ(Browser::shared().location(), folder);
    }
    // Writes a small tree under the home (~/Walk/alpha/{src,docs}, ~/Walk/beta, ~/Other), starts the
    // window, indexes the home and shows the dashboard once its treemap holds ~/Walk/alpha.
    void showDashboardOverAWalkTree(QQuickItem*& screen)
    {
        const QString home = QDir::homePath();
        const QByteArray megabytes(3 * 1000 * 1000, 'm');
        for (const char* file : {"/Walk/alpha/src/a.bin", "/Walk/alpha/docs/b.bin", "/Walk/beta/c.bin", "/Other/d.bin"})
            ASSERT_TRUE(qmtest::writeFile(home + file, megabytes));
        ASSERT_NO_FATAL_FAILURE(launch());
        bool scanned = false;
        StorageIndex::shared().rescanEverything(true, [&] { scanned = true; });
        ASSERT_TRUE(qmtest::waitUntil([&] {
            const auto& snapshot = StorageIndex::shared().derived().dashboard;
            return scanned && !StorageIndex::shared().isScanning() && snapshot
                   && snapshot->treemap.links.contains(home + "/Walk/alpha");
        }, 60s));
        Browser::shared().showDashboard();
        ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = findShown(window->contentItem(), QStringLiteral("dashboardScreen"))); }, 30s));
    }
    static std::string shownNames()
    {
        QStringList names;
        for (const FileItem& item : Browser::shared().visibleItems())
            names.append(item.name);
        return names.join(QStringLiteral(", ")).toStdString();
    }
    QString focusName() const
    {
        QQuickItem* focused = window->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }
    // Where the keys are, for a failure's message: the focused item and the items above it.
    std::string focusChain() const
    {
        QStringList chain;
        for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
            chain.append(QString::fromLatin1(item->metaObject()->className()) + "(" + item->objectName() + ")");
        return chain.join(" < ").toStdString();
    }
    // The list or one of its rows (the list hands the focus to its current row; keys rise to it).
    bool rowsHoldTheKeys() const
    {
        return qmtest::waitUntil([&] {
            for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
                if (item->objectName() == QLatin1String("fileList"))
                    return true;
            return false;
        }, 20s);
    }
    bool rowsHoldTheKeysNow() const
    {
        for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName() == QLatin1String("fileList"))
                return true;
        return false;
    }
    QString selected() const
    {
        const QStringList paths = Browser::shared().selectedURLs();
        return paths.size() == 1 ? QFileInfo(paths.first()).fileName() : paths.join(',');
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window, Qt::Key(key), mods); }
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // The row of `name` in the file list (its delegate, whose model carries the path).
    QQuickItem* rowOf(const QString& name) const
    {
        QQuickItem* list = findShown(window->contentItem(), QStringLiteral("fileList"));
        return list ? qmtest::findShownRow(list, folder + "/" + name) : nullptr;
    }
    // The entries of the open row menu, by label (the menu's items sit in the window's overlay).
    QMap<QString, QQuickItem*> menuEntries() const
    {
        QMap<QString, QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* under) {
            for (QQuickItem* child : under->childItems()) {
                if (child->inherits("QQuickMenuItem") && child->isVisible() && child->property("key").isValid())
                    out.insert(child->property("text").toString(), child);
                walk(child);
            }
        };
        walk(window->contentItem());
        return out;
    }
    // Right-clicks `item` and gives the entries of the menu it opens, once the menu's entering
    // transition is over and its list has laid the entries out (on a busy machine the list may
    // still hold new entries stacked on the first place after the menu counts as opened); none
    // when no menu opened.
    QMap<QString, QQuickItem*> openMenuOf(QQuickItem* item)
    {
        // A menu still leaving (its exit transition runs on a busy machine) takes the next click.
        EXPECT_TRUE(qmtest::waitUntil([&] {
            for (QObject* popup : window->findChildren<QObject*>()) {
                if (popup->inherits("QQuickMenu") && popup->property("visible").toBool())
                    return false;
            }
            return true;
        }, 20s));
        click(item, Qt::RightButton);
        QMap<QString, QQuickItem*> entries;
        EXPECT_TRUE(qmtest::waitUntil([&] {
            entries = menuEntries();
            const QObject* menu = entries.isEmpty() ? nullptr : entries.first()->property("menu").value<QObject*>();
            if (!menu || !menu->property("opened").toBool())
                return false;
            QList<QRectF> places;
            for (QQuickItem* entry : std::as_const(entries)) {
                const QRectF place = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
                for (const QRectF& other : std::as_const(places)) {
                    if (place.intersects(other))
                        return false;
                }
                places.append(place);
            }
            return true;
        }, 20s));
        return entries;
    }
    // Starts the program, opens Docs and double-clicks `name` there with no notice up, as a person
    // plays a file.
    void playFromDocs(const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(launch());
        Browser::shared().navigate(folder + "/Docs");
        QQuickItem* row = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(QStringLiteral("Docs/") + name)) != nullptr; }, 30s));
        FileOperationQueue::shared().setNotice(std::nullopt);
        QTest::mouseDClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    }
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window, button, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Scrolls the dashboard page until the shown item named `name` stands inside the window, and
    // answers it (none when it never does). The item is found again at every step: the screen is
    // made when it is first shown, and its cards may make their rows again while they settle.
    QQuickItem* scrollIntoView(QQuickItem* screen, const QString& name)
    {
        QObject* page = screen->property("page").value<QObject*>();
        QQuickItem* item = nullptr;
        const bool inside = qmtest::waitUntil([&] {
            item = findShown(screen, name);
            if (!item)
                return false;
            const qreal y = item->mapToScene(QPointF(0, 0)).y();
            if (y > 80 && y + item->height() < window->height() - 20)
                return true;
            page->setProperty("contentY", page->property("contentY").toReal() + y - window->height() / 2);
            return false;
        }, 30s);
        return inside ? item : nullptr;
    }

    // The tick box of the row of `path` in a file-list sheet (its row carries the path), or none.
    static QQuickItem* tickOf(QQuickItem* sheet, const QString& path)
    {
        QQuickItem* tick = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* under) {
            for (QQuickItem* child : under->childItems()) {
                if (!tick && child->objectName() == QLatin1String("fileListTick") && child->isVisible()) {
                    for (QQuickItem* up = child; up; up = up->parentItem())
                        if (up->property("item").toMap().value("path").toString() == path)
                            tick = child;
                }
                walk(child);
            }
        };
        walk(sheet);
        return tick;
    }

    // Opens the row menu of `name` with a right-click; its entries once the menu sits still.
    QMap<QString, QQuickItem*> openMenu(const QString& name)
    {
        QQuickItem* row = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(name)) != nullptr; }, 20s)) << name.toStdString();
        if (!row)
            return QMap<QString, QQuickItem*>{};
        return openMenuOf(row);
    }
    // Chooses `label` in the row menu of `name`, as a person clicks it.
    void choose(const QString& name, const QString& label)
    {
        const QMap<QString, QQuickItem*> entries = openMenu(name);
        QQuickItem* entry = entries.value(label);
        ASSERT_NE(entry, nullptr) << label.toStdString() << " not among " << entries.keys().join(", ").toStdString();
        EXPECT_TRUE(entry->isEnabled()) << label.toStdString();
        // The pointer rests on the entry once the entry has stopped moving (three looks alike, each
        // after the pointer moved there and the window handled what came of it): on a busy machine
        // the menu's last layout can run after it says "opened", moving the entries under a pointer
        // placed a moment before (a click meant for "Add to Favorites" opened the file).
        QPoint at(-1, -1);
        int alike = 0;
        EXPECT_TRUE(qmtest::waitUntil([&] {
            const QPoint now = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
            alike = now == at ? alike + 1 : 0;
            at = now;
            QTest::mouseMove(window, at);
            return alike >= 3;
        }, 20s)) << label.toStdString();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        EXPECT_TRUE(qmtest::waitUntil([&] { return menuEntries().isEmpty(); }, 20s));
    }
    // Ticks `path` in the open file-list sheet and moves it to the Trash with the sheet's own
    // buttons, as one job; the sheet's model once the move has ended (null when a step failed).
    QObject* moveFromSheet(QQuickItem* sheet, const QString& path)
    {
        QQuickItem* tick = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] { return (tick = tickOf(sheet, path)) != nullptr; }, 30s));
        if (!tick)
            return nullptr;
        click(tick);
        QObject* model = sheet->property("model").value<QObject*>();
        EXPECT_TRUE(qmtest::waitUntil([&] { return model->property("selectedCount").toInt() == 1; }, 20s));
        click(findShown(sheet, QStringLiteral("fileListMove")));
        QQuickItem* confirm = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] { return (confirm = findShown(sheet, QStringLiteral("fileListConfirmMove"))); }, 20s));
        if (!confirm)
            return nullptr;
        const qsizetype before = FileOperationQueue::shared().history().size();
        click(confirm);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !QFileInfo::exists(path) && !model->property("isMoving").toBool(); }, 20s));
        EXPECT_EQ(FileOperationQueue::shared().history().size(), before + 1) << "one job";
        return model;
    }
};

} // namespace

// Started on a folder, the rows take the keys at once: type-ahead, arrows, Home and End work
// without a click; after Ctrl+L and after the search field they come back to the rows, and Down in
// the search field hands them to the matches.
TEST_F(Window, TheRowsHoldTheKeysFromTheStartAndAfterEachField)
{
    launch();
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();
    type("ch");
    EXPECT_EQ(selected(), "cherry.txt");
    const auto nameAt = [](int i) { return Browser::shared().visibleItems().at(i).name; };
    press(Qt::Key_Home);
    EXPECT_EQ(selected(), nameAt(0));
    press(Qt::Key_Down);
    EXPECT_EQ(selected(), nameAt(1));
    press(Qt::Key_End);
    EXPECT_EQ(selected(), nameAt(3));

    // Ctrl+L opens the path field; Escape closes it and the rows have the keys again.
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return qobject_cast<QQuickItem*>(window->activeFocusItem())
                                                   && window->activeFocusItem()->inherits("QQuickTextInput"); }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();

    // Ctrl+F puts the keyboard in the search field; Escape gives it back to the rows.
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return window->activeFocusItem()
                                                   && window->activeFocusItem()->inherits("QQuickTextInput"); }));
    QQuickItem* search = delegate->mainWindow()->contentItem();
    search = findShown(search, QStringLiteral("searchField"));
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->property("focused").toBool());
    press(Qt::Key_Escape);
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();

    // Down in the search field goes on to the matches: the rows take the keys, the first match selected.
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return search->property("focused").toBool(); }));
    type("an");
    ASSERT_TRUE(qmtest::waitUntil([&] { return shownNames() == "banana.txt"; })) << shownNames();
    press(Qt::Key_Down);
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();
    EXPECT_TRUE(qmtest::waitUntil([&] { return selected() == "banana.txt"; })) << selected().toStdString();
    Browser::shared().setQuery({});

    // Backspace goes back (as Alt+Left).
    Browser::shared().navigate(folder + "/Docs");
    ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().location() == folder + "/Docs"; }));
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();
    press(Qt::Key_Backspace);
    EXPECT_TRUE(qmtest::waitUntil([&] { return Browser::shared().location() == folder; }));
}

// Tab walks the pane as a keyboard user expects: from the sidebar to the toolbar's buttons and search
// field, the header's sort button and chips, then the rows (one stop), and back to the sidebar; each
// control the keyboard reaches keeps the keys (the rows took them back from every control in the pane
// before, so Tab never got past the sidebar and the rows). A click on a toolbar button that takes the
// focus still hands the keys back to the rows. In the grid, Tab reaches the cells once.
TEST_F(Window, TabWalksTheToolbarTheHeaderAndTheRows)
{
    launch();
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    QStringList stops;
    bool backAtTheRows = false;
    for (int i = 0; i < 80 && !backAtTheRows; ++i) {
        press(Qt::Key_Tab);
        settle();
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        const bool inRows = focused->parentItem() && focused->parentItem()->parentItem()
            && focused->parentItem()->parentItem()->objectName() == QLatin1String("fileList");
        QString name = focusName();
        // A field's text input lies inside the named field.
        for (QQuickItem* up = focused->parentItem(); name.isEmpty() && focused->inherits("QQuickTextInput") && up;
             up = up->parentItem())
            name = up->objectName();
        stops.append(inRows ? QStringLiteral("rows") : name);
        backAtTheRows = inRows && stops.contains(QStringLiteral("searchField"));
    }
    const std::string walked = stops.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(backAtTheRows) << walked;
    const auto at = [&](const QString& name) { return stops.indexOf(name); };
    EXPECT_GE(at(QStringLiteral("upButton")), 0) << walked;
    // The path's crumbs are no stops (the list makes them out of order, the outer ones out of sight).
    EXPECT_EQ(stops.indexOf(QStringLiteral(""), at(QStringLiteral("upButton"))), -1) << walked;
    EXPECT_GT(at(QStringLiteral("searchField")), at(QStringLiteral("upButton"))) << walked;
    EXPECT_GT(at(QStringLiteral("sortMenuButton")), at(QStringLiteral("searchField"))) << walked;
    EXPECT_GT(at(QStringLiteral("kindChip_All")), at(QStringLiteral("sortMenuButton"))) << walked;
    EXPECT_EQ(stops.lastIndexOf(QStringLiteral("rows")), stops.size() - 1) << walked;
    EXPECT_EQ(stops.count(QStringLiteral("rows")), 1) << "the rows are one stop: " << walked;
    // At the rows the arrows move the selection.
    const QString before = selected();
    press(Qt::Key_Down);
    EXPECT_TRUE(qmtest::waitUntil([&] { return selected() != before && !selected().isEmpty(); })) << selected().toStdString();
    // Tab again leaves the pane for the sidebar.
    press(Qt::Key_Tab);
    settle();
    EXPECT_FALSE(rowsHoldTheKeysNow()) << focusChain();

    // A click on a toolbar button that takes the focus (the panel's switch) hands the keys back to
    // the rows.
    QQuickItem* panelButton = findShown(window->contentItem(), QStringLiteral("panelButton"));
    ASSERT_NE(panelButton, nullptr);
    click(panelButton);
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();

    // In the grid, Tab reaches the cells once and the arrows move the selection there.
    QQuickItem* gridChip = findShown(window->contentItem(), QStringLiteral("gridChip"));
    ASSERT_NE(gridChip, nullptr);
    click(gridChip);
    QQuickItem* grid = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (grid = findShown(window->contentItem(), QStringLiteral("fileGrid"))); }));
    const auto inGrid = [&] {
        for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
            if (item == grid)
                return true;
        return false;
    };
    press(Qt::Key_Tab);   // off the grid first
    settle();
    bool reached = false;
    for (int i = 0; i < 80 && !reached; ++i) {
        press(Qt::Key_Tab);
        settle();
        reached = inGrid();
    }
    ASSERT_TRUE(reached) << focusChain();
    const QString inTheGrid = selected();
    press(Qt::Key_Right);
    EXPECT_TRUE(qmtest::waitUntil([&] { return selected() != inTheGrid && !selected().isEmpty(); })) << selected().toStdString();
}

// A space typed within the type-ahead pause is part of the name, not the window's Play/Preview: "cherry s"
// picks "cherry stone.txt" and nothing is previewed.
TEST_F(Window, ASpaceTypedWithinTheNameIsPartOfIt)
{
    launch();
    for (const char* name : {"cherry red.txt", "cherry stone.txt"})
        ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
    ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 6; }, 60s)) << shownNames();
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();
    type("cherry s");
    EXPECT_EQ(selected(), "cherry stone.txt");
    EXPECT_FALSE(qm::WindowPresenter::of(Browser::shared()).previewItem().has_value()) << "the space previewed";
}

// Each layer over the window (a sheet, a question of the stores, the collection editor) is sized in
// its real host and has a card a person can see; when it goes the rows have the keys again. The
// irreversible Delete is the red button; the reversible Move to Trash is not.
TEST_F(Window, SheetsAreSizedInTheirHostsAndGiveTheKeysBack)
{
    launch();
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();
    QQuickItem* content = window->contentItem();

    // The window's sheet (here the batch rename, at its full 940 by 620 in a window that has room).
    qm::WindowPresenter::of(Browser::shared()).setRenameTargets(QStringList{folder + "/apple.txt", folder + "/banana.txt"});
    QQuickItem* card = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (card = findShown(content, QStringLiteral("batchRenameSheet"))); }));
    EXPECT_EQ(card->width(), 940);
    EXPECT_EQ(card->height(), 620);
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([] { return !qm::WindowPresenter::of(Browser::shared()).renameTargets() || qm::WindowPresenter::of(Browser::shared()).renameTargets()->isEmpty(); }));
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();

    // Shift+Delete asks through the stores' question: the irreversible button is red.
    Browser::shared().setSelected({folder + "/apple.txt"});
    Browser::shared().setSelection(folder + "/apple.txt");
    press(Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_TRUE(qmtest::waitUntil([] { return PromptQueue::shared().isPending(); }));
    EXPECT_TRUE(PromptQueue::shared().destructive());
    QQuickItem* button = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (button = findShown(content, QStringLiteral("promptButton0"))); }));
    EXPECT_TRUE(button->property("destructive").toBool());
    EXPECT_EQ(button->property("text").toString(), "Delete");
    QQuickItem* promptCard = findShown(content, QStringLiteral("promptCard"));
    ASSERT_NE(promptCard, nullptr);
    EXPECT_GE(promptCard->width(), 300);
    EXPECT_GE(promptCard->height(), 60);
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([] { return !PromptQueue::shared().isPending(); }));
    EXPECT_TRUE(QFile::exists(folder + "/apple.txt"));
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();

    // The Trash question: Move to Trash can be undone, so it is not the red button.
    AppSettings::shared().setConfirmTrash(true);
    qm::WindowPresenter::of(Browser::shared()).requestTrash({folder + "/apple.txt"});
    QQuickItem* trash = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (trash = findShown(content, QStringLiteral("dialogButton:Move to Trash"))); }, 30s));
    EXPECT_FALSE(trash->property("destructive").toBool());
    QQuickItem* dialogCard = findShown(content, QStringLiteral("rootDialogCard"));
    ASSERT_NE(dialogCard, nullptr);
    EXPECT_GE(dialogCard->width(), 300);
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !findShown(content, QStringLiteral("rootDialogCard")); }));
    EXPECT_TRUE(QFile::exists(folder + "/apple.txt"));
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();

    // The collection editor, in the sidebar's popup: a card of its own width, inside the window.
    QQuickItem* sidebar = findShown(content, QStringLiteral("sidebarView"));
    ASSERT_NE(sidebar, nullptr);
    sidebar->setProperty("editorTarget", QStringLiteral("new"));
    QQuickItem* editor = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (editor = findShown(content, QStringLiteral("collectionEditor"))); }));
    ASSERT_TRUE(qmtest::waitUntil([&] { return editor->width() > 0 && editor->height() > 0; }));
    EXPECT_EQ(editor->width(), 470);
    EXPECT_GE(editor->height(), 200);
    const QRectF onScreen = editor->mapRectToScene(QRectF(0, 0, editor->width(), editor->height()));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(onScreen));
    if (qEnvironmentVariableIsSet("QM_SHOT_DIR"))
        window->grabWindow().save(qEnvironmentVariable("QM_SHOT_DIR") + "/collection-editor.png");
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return sidebar->property("editorTarget").toString().isEmpty(); }));
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();
}

// F2 on several rows opens the batch rename (on one it stays the inline edit); a find step typed in
// its card renames both files as one job once the preview has come, Return in a field renames
// nothing, and one Ctrl+Z puts both names back.
TEST_F(Window, BatchRenameFromF2IsUndoneByOneUndo)
{
    launch();
    QQuickItem* content = window->contentItem();
    const auto click = [&](QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    Browser::shared().setSelected({folder + "/apple.txt", folder + "/banana.txt"});
    Browser::shared().setSelection(folder + "/banana.txt");
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();
    press(Qt::Key_F2);
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = findShown(content, QStringLiteral("batchRenameSheet"))); }));
    EXPECT_EQ(findShown(sheet, QStringLiteral("renameTitle"))->property("text").toString(), "Rename 2 files");
    QQuickItem* button = findShown(sheet, QStringLiteral("renameButton"));
    ASSERT_NE(button, nullptr);

    click(findShown(sheet, QStringLiteral("stepHeader")));
    QQuickItem* find = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (find = findShown(sheet, QStringLiteral("field_find"))); }));
    click(find);
    for (char c : QByteArray("a"))
        QTest::keyClick(window, c);
    click(findShown(sheet, QStringLiteral("field_replace")));
    for (char c : QByteArray("o"))
        QTest::keyClick(window, c);
    press(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return button->isEnabled(); }))
        << focusChain() << " find=" << find->property("text").toString().toStdString()
        << " status=" << findShown(sheet, QStringLiteral("renameStatus"))->property("text").toString().toStdString();
    EXPECT_EQ(button->property("text").toString(), "Rename 2 files");
    EXPECT_TRUE(QFileInfo::exists(folder + "/apple.txt")) << "Return renamed nothing";
    click(button);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(folder + "/opple.txt") && QFileInfo::exists(folder + "/bonono.txt"); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !findShown(content, QStringLiteral("batchRenameSheet")); }));
    ASSERT_TRUE(rowsHoldTheKeys()) << focusChain();
    // The names change on the disk a moment before the finished job is recorded for undo.
    ASSERT_TRUE(qmtest::waitUntil([] { return !FileOperationQueue::shared().hasActive() && FileOperationQueue::shared().canUndo(); }, 20s));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(folder + "/apple.txt") && QFileInfo::exists(folder + "/banana.txt"); }, 30s));
    EXPECT_FALSE(QFileInfo::exists(folder + "/opple.txt"));
}

// On the first run the introduction holds the keys: on its last page, with "Start using Quillmoor"
// focused, Return, Enter and Space press it; then the rows take the keys.
TEST_F(Window, GetStartedAnswersReturnEnterAndSpaceAndTheRowsTakeTheKeys)
{
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Space, "Space"}};
    for (const auto& [key, name] : keys) {
        SCOPED_TRACE(name);
        // The product tour has been seen, so none follows the first run and takes the keys.
        AppSettings::shared().setHasCompletedProductTour(true);
        ASSERT_NO_FATAL_FAILURE(launch(false));
        ASSERT_TRUE(qmtest::waitUntil([&] { return focusName() == QLatin1String("onboardingView") || focusName() == QLatin1String("onboardingNext"); }))
            << focusName().toStdString();
        OnboardingFlow::shared().land(OnboardingFlow::Step::ready);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            if (focusName() != QLatin1String("onboardingDone"))
                press(Qt::Key_Tab);
            return focusName() == QLatin1String("onboardingDone");
        })) << focusName().toStdString();
        // A press within the page's beat of the landing is refused: press until the first run ends.
        EXPECT_TRUE(qmtest::waitUntil([&] {
            if (!AppSettings::shared().hasCompletedFirstLaunch())
                press(key);
            return AppSettings::shared().hasCompletedFirstLaunch();
        }));
        EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();
        quit();
    }
}

// Any focused button of the window answers Space, as a button does, before the window's Space
// shortcut (Play / Pause, else the selected file's preview) can take the key: a round button and a
// panel tab, kinds of control with no key handling of their own beyond their template's Space.
TEST_F(Window, AFocusedButtonOfAnyKindAnswersSpace)
{
    launch();
    ControlPanelStore::shared().setOpen(true);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(QStringLiteral("apple.txt"))) != nullptr; }, 20s));
    click(row);
    ASSERT_TRUE(qmtest::waitUntil([&] { return selected() == QStringLiteral("apple.txt"); }, 20s));
    // What a press changes: the panel shown or not, and whether its Operations section is among
    // those shown (a tab's press shows its section alone, or adds or takes it from the stack).
    const auto state = [] {
        return std::pair(ControlPanelStore::shared().isOpen(),
                         ControlPanelStore::shared().visibleNames().contains(QStringLiteral("operations")));
    };
    struct Case {
        const char* button;
        std::function<bool(std::pair<bool, bool>, std::pair<bool, bool>)> pressed;
    };
    const Case cases[] = {
        {"panelButton", [](auto before, auto now) { return before.first && !now.first; }},
        {"tab_operations", [](auto before, auto now) { return now.first && before.second != now.second; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const auto before = state();
        QQuickItem* button = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (button = findShown(window->contentItem(), QString::fromLatin1(c.button))); }));
        button->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasActiveFocus());
        press(Qt::Key_Space);
        EXPECT_TRUE(qmtest::waitUntil([&] { return c.pressed(before, state()); })) << focusChain();
        // The preview the shortcut would have opened for the selected file stays shut.
        EXPECT_EQ(findShown(window->contentItem(), QStringLiteral("previewSheet")), nullptr);
        ControlPanelStore::shared().setOpen(true);
    }
}

// "Remove from Collection" takes the row off the screen, through the program's wiring.
TEST_F(Window, RemovingFromACollectionTakesTheRowAway)
{
    launch();
    const FileCollection& made = CollectionStore::shared().create(QStringLiteral("Fruit"));
    const QString id = made.id.toString(QUuid::WithoutBraces);
    CollectionStore::shared().add({folder + "/apple.txt", folder + "/banana.txt"}, made.id);
    Browser::shared().showCollection(id);
    ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 2; }, 30s));
    ASSERT_TRUE(FolderViewServices::shared().removeFromCollection);
    FolderViewServices::shared().removeFromCollection({folder + "/apple.txt"});
    EXPECT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 1; }, 30s));
    EXPECT_TRUE(QFile::exists(folder + "/apple.txt"));   // out of the collection, not off the disk
}

// Hiding the control panel with its button is remembered: the next start opens without it, and
// showing it again is remembered too.
TEST_F(Window, TheControlPanelStaysAsTheButtonLeftIt)
{
    launch();
    QQuickItem* button = findShown(window->contentItem(), QStringLiteral("panelButton"));
    ASSERT_NE(button, nullptr);
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        ControlPanelStore::shared().setOpen(!open);
        QMetaObject::invokeMethod(button, "clicked");
        EXPECT_EQ(ControlPanelStore::shared().isOpen(), open);
        EXPECT_EQ(AppSettings::shared().showInspectorByDefault(), open);
    }
    // The next start: the panel stays hidden.
    delegate->willTerminate();
    delegate.reset();
    ControlPanelStore::resetShared();
    EXPECT_FALSE(ControlPanelStore::shared().isOpen());
    AppSettings::shared().setShowInspectorByDefault(true);
}

// A second start in one process, the control panel's stored layout read again: "Add to Shelf" still
// shows the file in the Shelf section of the new window. (The shelf store, made at the first start,
// held the panel store of that start; once it was dropped, revealing the section used freed memory.)
TEST_F(Window, AfterTheNextStartAddToShelfShowsTheShelfSection)
{
    launch();
    ShelfStore::shared().clear();
    quit();
    ControlPanelStore::resetShared();
    launch();
    choose(QStringLiteral("banana.txt"), QStringLiteral("Add to Shelf"));
    EXPECT_TRUE(qmtest::waitUntil([&] {
        const QQuickItem* row = findShown(window->contentItem(), "shelfRowName");
        return row && row->property("text") == "banana.txt";
    }, 30s));
    EXPECT_EQ(ShelfStore::shared().active()->paths, QStringList({folder + "/banana.txt"}));
}

// The storage screen in the real window: the sidebar's Dashboard row shows it, its charts draw the
// history's readings and the disk, the pointer reads a day off the growth chart, and the charts know
// they are on screen only while the screen shows.
TEST_F(Window, TheDashboardRowShowsTheStorageCharts)
{
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    for (qint64 day = today - 4; day <= today - 1; ++day) {
        HistoryStore::Reading reading;
        reading.volumeUsed = 40'000'000'000 + (day - today) * 500'000'000;
        reading.volumeFree = 60'000'000'000;
        HistoryStore::shared().record(reading, day, DayIndex::referenceSeconds(DayIndex::date(day)));
    }
    launch();
    EXPECT_FALSE(ChartVisibility::shared().onScreen());
    QQuickItem* row = nullptr;
    std::function<void(QQuickItem*)> find = [&](QQuickItem* under) {
        for (QQuickItem* child : under->childItems()) {
            if (!row && child->isVisible() && child->property("hoverKey").toString() == QLatin1String("sidebar:dashboard"))
                row = child;
            find(child);
        }
    };
    find(window->contentItem());
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    QQuickItem* chart = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        chart = findShown(window->contentItem(), QStringLiteral("storageGrowthChart"));
        return chart && chart->width() > 100 && chart->property("pixels").toList().size() >= 4;
    }, 30s));
    EXPECT_TRUE(ChartVisibility::shared().onScreen());
    EXPECT_NE(findShown(window->contentItem(), QStringLiteral("storageMeter")), nullptr);
    // The kinds card: its donut once something is indexed, before that its not-indexed note (the
    // donut with rows over an indexed home is the breakdown's own program test).
    EXPECT_TRUE(qmtest::waitUntil([&] {
        return findShown(window->contentItem(), QStringLiteral("storageDonut")) || findShown(window->contentItem(), QStringLiteral("breakdownPlaceholder"));
    }, 30s));
    // The screen stands on the dashboard ground; cards answer only inside their rounded plates; the
    // tile kit's rows stand beside the kinds donut.
    EXPECT_NE(findShown(window->contentItem(), QStringLiteral("dashboardGround")), nullptr);
    if (findShown(window->contentItem(), QStringLiteral("storageDonut"))) {
        EXPECT_NE(findShown(window->contentItem(), QStringLiteral("largestKindsTile")), nullptr);
    }
    // The growth curve fills the main area of the tile kit's adaptive frame; the cards drawn over
    // their atmosphere gather their title block as the clearance their backdrop drawings keep free.
    QQuickItem* mainContent = chart->parentItem();
    while (mainContent && mainContent->objectName() != QLatin1String("tileMainContent"))
        mainContent = mainContent->parentItem();
    EXPECT_NE(mainContent, nullptr);
    // The range picker stands in the growth card's trailing slot.
    EXPECT_NE(findShown(window->contentItem(), QStringLiteral("growthRangePicker")), nullptr);
    const std::function<bool(QQuickItem*)> gathersClearance = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("tileClearance") && item->isVisible()
            && !item->property("clear").toList().isEmpty())
            return true;
        const QList<QQuickItem*> children = item->childItems();
        return std::any_of(children.begin(), children.end(), gathersClearance);
    };
    EXPECT_TRUE(qmtest::waitUntil([&] { return gathersClearance(window->contentItem()); }, 20s));
    QQuickItem* disk = findShown(window->contentItem(), QStringLiteral("diskTile"));
    ASSERT_NE(disk, nullptr);
    EXPECT_FALSE(disk->contains(QPointF(1, 1)));
    EXPECT_TRUE(disk->contains(QPointF(disk->width() / 2, disk->height() / 2)));

    // Point just inside the last reading (it stands on the plot's trailing edge): the chart reads it out.
    // The card's frame lays the chart out in steps (its content glides to its place): wait until the
    // reading's point stands inside the window.
    QPointF last;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const QVariantList pixels = chart->property("pixels").toList();
        if (pixels.isEmpty() || chart->width() <= 0 || chart->height() <= 0)
            return false;
        last = pixels.last().toPointF() - QPointF(3, 0);
        const QPointF at = chart->mapToScene(last);
        return std::isfinite(at.x()) && std::isfinite(at.y()) && QRectF(0, 0, window->width(), window->height()).contains(at);
    }, 20s));
    // The dashboard is made when it is first shown: its cards may still be taking their widths, so
    // the pointer follows the last reading until the chart reads that one out.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const QVariantList pixels = chart->property("pixels").toList();
        if (!pixels.isEmpty())
            last = pixels.last().toPointF() - QPointF(3, 0);
        QTest::mouseMove(window, chart->mapToScene(last).toPoint());
        return chart->property("active").isValid() && chart->property("active").toLongLong() == today - 1;
    }, 20s));
    EXPECT_EQ(chart->property("active").toLongLong(), today - 1);
    // The charts' clock runs while the pointer rests on the chart (its bead breathes).
    if (ChartVisibility::motion()) {
        EXPECT_TRUE(qmtest::waitUntil([] { return ChartVisibility::shared().ticking(); }, 20s));
    }

    // Back to the folder: the charts are off screen and stop moving.
    Browser::shared().goBack();
    ASSERT_TRUE(qmtest::waitUntil([] { return !ChartVisibility::shared().onScreen(); }, 20s));
    EXPECT_FALSE(ChartVisibility::shared().ticking());
    HistoryStore::shared().clear();
}

// With one reading the growth card has no curve: its headline is the reading's used space, in the
// accent, over the day it was recorded.
TEST_F(Window, TheGrowthCardHeadsOneReadingWithItsUsedSpace)
{
    HistoryStore::shared().clear();
    const qint64 yesterday = DayIndex::index(QDateTime::currentDateTime()) - 1;
    HistoryStore::Reading reading;
    reading.volumeUsed = 42'000'000'000;
    reading.volumeFree = 58'000'000'000;
    HistoryStore::shared().record(reading, yesterday, DayIndex::referenceSeconds(DayIndex::date(yesterday)));
    launch();
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* figure = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (figure = findShown(window->contentItem(), QStringLiteral("growthUsedFigure"))); }, 30s));
    EXPECT_EQ(figure->property("value").toString(), ByteFormat::string(42'000'000'000));
    EXPECT_EQ(figure->property("caption").toString(), "recorded " + dayStamp(DayIndex::date(yesterday)));
    EXPECT_TRUE(figure->property("accent").toBool());
    EXPECT_NE(findShown(figure, QStringLiteral("tileFigureInk")), nullptr);
    HistoryStore::shared().clear();
}

// The disk card and the activity card in the real window: a click on the strip of the indexed card
// behind the front brings it forward (the deck makes its faces anew when it orders them, so each
// step finds them again), the recent list's "7 days" chip takes a click, and the range picker turns
// the activity card to a week.
TEST_F(Window, TheDiskDeckAndTheActivityCardAnswerClicks)
{
    launch();
    AppSettings::shared().setDashboardLayout({});
    AppSettings::shared().setDashboardRange(DashRange::month);
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = findShown(window->contentItem(), QStringLiteral("dashboardScreen"))); }, 30s));
    QQuickItem* disk = nullptr;
    QQuickItem* indexed = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        disk = findShown(screen, QStringLiteral("diskTile"));
        indexed = disk ? findShown(disk, QStringLiteral("diskCard:indexed")) : nullptr;
        return indexed && indexed->height() > 0;
    }, 30s));
    auto* page = qobject_cast<QQuickItem*>(screen->property("page").value<QObject*>());
    ASSERT_NE(page, nullptr);
    auto* content = page->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    // Scroll the page so the deck stands in the window.
    page->setProperty("contentY", std::max(0.0, disk->mapToItem(content, QPointF(0, 0)).y() - 20));
    // A face of the deck as it stands now, once it has come to rest in the window: at its place in
    // the deck and, like its tile (which springs to its slot), at the same spot on two looks running.
    // Whether `point` of `item` rests inside the window (`top` below its top edge, `bottom` above its
    // bottom edge) at the same spot on two looks running; else the page is scrolled to bring it there.
    const auto restsInWindow = [&](QQuickItem* item, QPointF point, QPointF& last, qreal top, qreal bottom) {
        const QPointF at = item->mapToScene(point);
        if (at.y() < top || at.y() > window->height() - bottom) {
            // The grid laid the page out anew after the scroll: bring the item back into the window.
            page->setProperty("contentY", std::max(0.0, page->property("contentY").toReal() + at.y() - window->height() / 3));
            last = QPointF(-1, -1);
            return false;
        }
        const bool still = at == last;
        last = at;
        return still;
    };
    QPointF lastFaceAt(-1, -1);
    const auto restingFace = [&](const QString& key) -> QQuickItem* {
        QQuickItem* tile = findShown(screen, QStringLiteral("diskTile"));
        QQuickItem* face = tile ? findShown(tile, QStringLiteral("diskCard:") + key) : nullptr;
        if (!face || std::abs(face->y() - face->property("info").toMap().value("top").toDouble()) > 0.5)
            return nullptr;
        return restsInWindow(face, QPointF(face->width() / 2, 12), lastFaceAt, 0, 200) ? face : nullptr;
    };
    QQuickItem* face = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (face = restingFace(QStringLiteral("indexed"))); }, 30s));
    EXPECT_FALSE(face->property("front").toBool());
    QTest::mouseClick(window, Qt::LeftButton, {}, face->mapToScene(QPointF(face->width() / 2, 12)).toPoint());
    // The indexed card comes to the front and, once the springs settle, sits lowest.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* now = restingFace(QStringLiteral("indexed"));
        return now && now->property("front").toBool() && std::abs(now->y() - 60) < 0.5;
    }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* whole = restingFace(QStringLiteral("disk"));
        return whole && !whole->property("front").toBool();
    }, 30s));

    // The chip, once it rests inside the window: the front card's list can reach below the window's
    // edge, and the grid may lay the page out anew after a scroll.
    QQuickItem* chip = nullptr;
    QPointF chipAt(-1, -1);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* tile = findShown(screen, QStringLiteral("diskTile"));
        chip = tile ? findShown(tile, QStringLiteral("recentChip7")) : nullptr;
        return chip && restsInWindow(chip, QPointF(chip->width() / 2, chip->height() / 2), chipAt, 80, 40);
    }, 30s));
    click(chip);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* tile = findShown(screen, QStringLiteral("diskTile"));
        QQuickItem* now = tile ? findShown(tile, QStringLiteral("recentChip7")) : nullptr;
        return now && now->property("modelData").toMap().value("selected").toBool();
    }, 30s));

    QQuickItem* activity = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        activity = findShown(screen, QStringLiteral("activityCard"));
        return activity && activity->property("act").toMap().value("days").toInt() == 30;
    }, 30s));
    page->setProperty("contentY", 0);
    QQuickItem* week = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (week = findShown(screen, QStringLiteral("range7"))); }, 30s));
    click(week);
    ASSERT_TRUE(qmtest::waitUntil([&] { return activity->property("act").toMap().value("days").toInt() == 7; }, 30s));
    AppSettings::shared().setDashboardRange(DashRange::month);
}

// The storage card as a person reads it: the headline gives the range's change; pointing at the first
// reading of the range turns it to that day (no change, no percent) and leaving the chart turns it
// back. The file formats and projects cards stand in the same grid.
TEST_F(Window, TheGrowthCardHeadlineFollowsTheScrubbedDay)
{
    HistoryStore::shared().clear();
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    for (qint64 day = today - 9; day <= today - 1; ++day) {
        HistoryStore::Reading reading;
        reading.volumeUsed = 40'000'000'000 + (day - today + 9) * 1'000'000'000;
        reading.volumeFree = 60'000'000'000;
        HistoryStore::shared().record(reading, day, DayIndex::referenceSeconds(DayIndex::date(day)));
    }
    launch();
    window->resize(1500, 1400);
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* chart = nullptr;
    QQuickItem* detail = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        chart = findShown(window->contentItem(), QStringLiteral("storageGrowthChart"));
        detail = findShown(window->contentItem(), QStringLiteral("growthHeadlineDetail"));
        return chart && detail && chart->property("pixels").toList().size() == 9;
    }, 20s));
    EXPECT_TRUE(detail->property("text").toString().contains(QStringLiteral(" over 8 days · ")));
    // The file formats card stands where its placeholder stood (empty before the first scan).
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("formatsEmpty")) != nullptr; }, 20s));
    // So does the projects card, with its count of projects found.
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("projectsFigure")) != nullptr; }, 20s));
    // Point at the first reading. Figures arriving late may lay the page out anew and move the chart
    // under a pointer that stood still: each look points at where the reading stands now.
    const auto pointAtFirst = [&] {
        const QVariantList pixels = chart->property("pixels").toList();
        if (pixels.size() != 9)
            return false;
        const QPointF at = chart->mapToScene(pixels.first().toPointF() + QPointF(2, 0));
        if (!QRectF(0, 0, window->width(), window->height()).contains(at))
            return false;
        QTest::mouseMove(window, at.toPoint());
        return true;
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return pointAtFirst() && chart->property("active").toLongLong() == today - 9; }, 30s));
    const QString stamp = dayStamp(DayIndex::date(today - 9));
    EXPECT_TRUE(qmtest::waitUntil([&] {
        pointAtFirst();
        return detail->property("text").toString().startsWith(stamp + " · " + ChartFormat::signedBytes(0) + " since " + stamp);
    }, 30s)) << detail->property("text").toString().toStdString();
    QQuickItem* badge = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        badge = findShown(window->contentItem(), QStringLiteral("growthHeadlineBadge"));
        return badge != nullptr;
    }, 30s));
    EXPECT_FALSE(badge->property("showsPercent").toBool());
    // Off the chart: the range again.
    QTest::mouseMove(window, QPoint(2, 2));
    EXPECT_TRUE(qmtest::waitUntil([&] { return detail->property("text").toString().contains(QStringLiteral(" over 8 days · ")); }, 30s));
    EXPECT_TRUE(badge->property("showsPercent").toBool());
    HistoryStore::shared().clear();
}

// The dashboard in the real window as a person uses it: the sidebar's Dashboard row opens it; Ctrl+2
// jumps to the activity card (the page scrolls and the card is lit); the jump menu's row of a card
// switched off switches it on and jumps; Edit layout, a layout written meanwhile, Reset layout and
// Done come back to the designed layout; the range picker writes the setting.
TEST_F(Window, TheDashboardJumpsEditsAndResets)
{
    launch();
    AppSettings::shared().setDashboardLayout({});
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = findShown(window->contentItem(), QStringLiteral("dashboardScreen"))); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(screen, QStringLiteral("tile:activity")); }, 30s));
    QObject* page = screen->property("page").value<QObject*>();
    ASSERT_NE(page, nullptr);

    const qint64 token = DashboardJump::shared().token();
    const qmtest::SpotlightLog spotlight;
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(DashboardJump::shared().token(), token + 1);
    EXPECT_EQ(DashboardJump::shared().piece(), QStringLiteral("activity"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return spotlight.lit(QStringLiteral("activity")); }, 20s)) << spotlight.text();

    AppSettings::shared().setCard(DashboardCard::fileTypes, false);
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    click(findShown(screen, QStringLiteral("jumpButton")));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = findShown(window->contentItem(), QStringLiteral("jumpRow:fileTypes"))); }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("jumpMenu"))->opacity() > 0.99; }, 20s));
    click(row);
    EXPECT_EQ(DashboardJump::shared().piece(), QStringLiteral("fileTypes"));
    // The jump glides the page on its spring: the clicks below wait until it has landed (a glide
    // still running takes the page back from the contentY set below) and the jump menu has gone.
    const QObject* glide = screen->findChild<QObject*>(QStringLiteral("pageGlide"));
    ASSERT_NE(glide, nullptr);
    // What the page went through, for a failure's message: each change of its place, its height,
    // the glide and the menu.
    QStringList seen;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const QQuickItem* menu = findShown(window->contentItem(), QStringLiteral("jumpMenu"));
        const double y = page->property("contentY").toDouble();
        const bool running = glide->property("running").toBool();
        const QString state = QStringLiteral("y %1 of %2 glide %3 menu %4 waits %5")
                                  .arg(y).arg(page->property("contentHeight").toDouble()).arg(running).arg(menu != nullptr)
                                  .arg(screen->property("jumpWaits").toBool());
        if (seen.isEmpty() || seen.last() != state)
            seen.append(state);
        return y > 300 && !running && !menu;
    }, 20s)) << seen.join(QStringLiteral("; ")).toStdString();

    click(findShown(screen, QStringLiteral("editLayoutButton")));
    ASSERT_TRUE(DashboardEdit::shared().isEditing());
    AppSettings::shared().setDashboardLayout({QStringLiteral("age|3|2")});
    page->setProperty("contentY", -54.0);
    QCoreApplication::processEvents();
    click(findShown(screen, QStringLiteral("resetLayoutButton")));
    EXPECT_TRUE(AppSettings::shared().dashboardLayout().isEmpty());
    click(findShown(screen, QStringLiteral("doneButton")));
    EXPECT_FALSE(DashboardEdit::shared().isEditing());

    click(findShown(screen, QStringLiteral("range90")));
    EXPECT_EQ(AppSettings::shared().dashboardRange(), DashRange::quarter);
    AppSettings::shared().setDashboardRange(DashRange::month);
    EXPECT_TRUE(AppSettings::shared().dashboardCards().contains(QStringLiteral("fileTypes")));

    // A jump that comes before its card has a place waits for it, and lands once the card is laid out.
    AppSettings::shared().setCard(DashboardCard::fileTypes, false);
    page->setProperty("contentY", -54.0);
    DashboardJump::shared().post(QStringLiteral("fileTypes"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return screen->property("jumpWaits").toBool(); }, 20s));
    EXPECT_EQ(page->property("contentY").toDouble(), -54.0);
    AppSettings::shared().setCard(DashboardCard::fileTypes, true);
    EXPECT_TRUE(qmtest::waitUntil([&] {
        return page->property("contentY").toDouble() > 300 && !glide->property("running").toBool();
    }, 20s)) << page->property("contentY").toDouble();
}

// A card's right-click menu in the real window: on a card, Edit Layout switches edit mode on and the
// same menu then offers Done Editing; on the disk card (reached by a jump, which glides the page on
// its spring), Open Home Folder leaves the dashboard for the home folder in the browser.
TEST_F(Window, ACardsMenuEditsTheLayoutAndOpensTheHomeFolder)
{
    launch();
    DashboardEdit::shared().setEditing(false);
    AppSettings::shared().setDashboardLayout({});
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = findShown(window->contentItem(), QStringLiteral("dashboardScreen"))); }, 30s));
    QQuickItem* growth = nullptr;
    QQuickItem* hero = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        growth = findShown(screen, QStringLiteral("tile:growth"));
        hero = findShown(screen, QStringLiteral("tile:hero"));
        return growth && hero && growth->width() > 0 && hero->width() > 0;
    }, 30s));
    // The card is looked up afresh and right-clicked once it stands still in the window: edit mode
    // lays the grid out anew (its cards may spring to other places or be made anew).
    const auto choose = [&](const QString& key, const QString& label) {
        QQuickItem* tile = nullptr;
        QPointF last(-1, -1);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            tile = findShown(screen, QStringLiteral("tile:") + key);
            if (!tile || tile->width() <= 0)
                return false;
            const QPointF at = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
            const bool still = at == last;
            last = at;
            return still && at.y() > 0 && at.y() < window->height() - 10;
        }, 30s)) << key.toStdString();
        const QMap<QString, QQuickItem*> entries = openMenuOf(tile);
        QQuickItem* entry = entries.value(label);
        ASSERT_NE(entry, nullptr) << label.toStdString() << " not among " << entries.keys().join(", ").toStdString();
        click(entry);
        ASSERT_TRUE(qmtest::waitUntil([&] { return menuEntries().isEmpty(); }, 20s));
    };

    choose(QStringLiteral("growth"), QStringLiteral("Edit Layout"));
    EXPECT_TRUE(DashboardEdit::shared().isEditing());
    choose(QStringLiteral("growth"), QStringLiteral("Done Editing"));
    EXPECT_FALSE(DashboardEdit::shared().isEditing());

    // The disk card stands below the first row: a jump glides the page until it is in view (asked
    // again should figures arriving after the glide lay the page out anew).
    DashboardJump::shared().post(QStringLiteral("hero"));
    QObject* glide = screen->findChild<QObject*>(QStringLiteral("pageGlide"));
    ASSERT_NE(glide, nullptr);
    QPointF heroLast(-1, -1);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return !glide->property("running").toBool()
               && qmtest::restsInView(window, hero->mapToScene(QPointF(hero->width() / 2, hero->height() / 2)), heroLast,
                              QStringLiteral("hero"));
    }, 20s));
    choose(QStringLiteral("hero"), QStringLiteral("Open Home Folder"));
    EXPECT_FALSE(Browser::shared().showStorage());
    EXPECT_TRUE(qmtest::waitUntil([] { return Browser::shared().location() == QFileInfo(QDir::homePath()).canonicalFilePath(); }, 20s))
        << Browser::shared().location().toStdString();
}

// "Find Duplicates…" as a person uses it: the View menu's command brings the duplicates pane into the
// main pane; a scan's groups show there; a marked copy goes to the Trash through the operation queue
// after its confirmation, and the kept copy stays.
TEST_F(Window, FindDuplicatesShowsTheGroupsAndMovesAMarkedCopyToTheTrash)
{
    launch();
    delegate->commands().trigger(QStringLiteral("findDuplicates"));
    ASSERT_TRUE(Browser::shared().showDuplicates());
    QQuickItem* paneItem = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (paneItem = findShown(window->contentItem(), "duplicatesPane")); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([] { return !DuplicateScanner::shared().isRunning(); }, 20s));

    // The index of this sandbox may not hold the files yet: the same shared engine scans them directly.
    const QByteArray bytes(5 * 1000 * 1000, 'q');
    const QString kept = folder + "/dup.bin", copy = folder + "/dup copy.bin";
    ASSERT_TRUE(qmtest::writeFile(kept, bytes));
    ASSERT_TRUE(qmtest::writeFile(copy, bytes));
    QList<FileEntry> entries;
    for (const QString& path : {kept, copy}) {
        const QFileInfo info(path);
        FileEntry e;
        e.path = path;
        e.bytes = info.size();
        e.modified = DayIndex::referenceSeconds(info.lastModified().toUTC());
        entries.append(e);
    }
    DuplicateScanner::shared().scan(entries);
    ASSERT_TRUE(qmtest::waitUntil([] { return DuplicateScanner::shared().groups().size() == 1 && !DuplicateScanner::shared().isRunning(); }, 20s));

    // The group is open (fewer than 13): one mark box per copy; the second is the copy ("dup copy.bin").
    QList<QQuickItem*> boxes;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        boxes.clear();
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
            for (QQuickItem* child : under->childItems()) {
                if (child->objectName() == QLatin1String("duplicateCopyMark") && child->isVisible())
                    boxes.append(child);
                collect(child);
            }
        };
        collect(paneItem);
        return boxes.size() == 2;
    }, 30s));
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    // The lower box: the second copy of the group. A click marks it once the double-click interval passed.
    QQuickItem* copyBox = boxes.first();
    for (QQuickItem* box : boxes) {
        if (box->mapToScene({0, 0}).y() > copyBox->mapToScene({0, 0}).y())
            copyBox = box;
    }
    click(copyBox);
    ASSERT_TRUE(qmtest::waitUntil([] { return DuplicateReview::shared().marked().size() == 1; }, 20s));
    EXPECT_TRUE(DuplicateReview::shared().marked().contains(copy) || DuplicateReview::shared().marked().contains(kept));
    const QString going = *DuplicateReview::shared().marked().cbegin();
    const QString staying = going == copy ? kept : copy;

    QQuickItem* move = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (move = findShown(paneItem, "duplicatesMove")); }, 30s));
    click(move);
    QQuickItem* confirm = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (confirm = findShown(window->contentItem(), "duplicatesConfirmMove")); }, 30s));
    click(confirm);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !QFileInfo::exists(going); }, 20s));
    EXPECT_TRUE(QFileInfo::exists(staying));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* notice = findShown(paneItem, "duplicatesNoticeText");
        return notice && notice->property("text").toString().endsWith("moved to the Trash.");
    }, 30s));
    EXPECT_EQ(DuplicateReview::shared().reclaimed(), 5 * 1000 * 1000);
    EXPECT_TRUE(DuplicateReview::shared().rows().isEmpty());
}

// The duplicates review in the real window over three copies in the home folder: a double click opens
// the inspector and leaves the marks; clicks mark, and a click on the last unmarked copy does nothing;
// Delete asks, "Move to Trash" puts the copy in the Trash with its record and the keeper stays; Ctrl+Z
// brings it back into its group and takes the move's notice away; a copy edited after the scan is
// refused with its notice and stays where it is.
TEST_F(Window, DuplicatesReviewMarksConfirmsTrashesAndUndoes)
{
    const QString dir = QDir::homePath() + "/Dups";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray bytes(5 * 1000 * 1000, 'd');   // above the duplicate floor
    const QString keeper = dir + "/song.mp3", first = dir + "/song copy.mp3", second = dir + "/song copy 2.mp3";
    for (const QString& path : {keeper, first, second})
        ASSERT_TRUE(qmtest::writeFile(path, bytes));
    launch();
    delegate->commands().trigger(QStringLiteral("findDuplicates"));
    QQuickItem* paneItem = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (paneItem = findShown(window->contentItem(), "duplicatesPane")); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([] { return !DuplicateScanner::shared().isRunning(); }, 20s));
    QList<FileEntry> entries;
    for (const QString& path : {keeper, first, second}) {
        const QFileInfo info(path);
        entries.append({path, info.size(), DayIndex::referenceSeconds(info.lastModified().toUTC())});
    }
    DuplicateScanner::shared().scan(entries);
    ASSERT_TRUE(qmtest::waitUntil([] { return DuplicateScanner::shared().groups().size() == 1 && !DuplicateScanner::shared().isRunning(); }, 20s));
    ASSERT_EQ(DuplicateReview::shared().rows().value(0).keeper, keeper);

    // The copy lines of the open group, by path.
    const auto lineOf = [&](const QString& path) { return qmtest::findShownCopyLine(paneItem, path); };
    ASSERT_TRUE(qmtest::waitUntil([&] { return lineOf(keeper) && lineOf(first) && lineOf(second); }, 30s));
    const auto centre = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 3, item->height() / 2)).toPoint(); };
    auto* screen = paneItem->property("screen").value<QObject*>();
    ASSERT_NE(screen, nullptr);

    // A double click opens the inspector; the mark stays as it was.
    QTest::mouseDClick(window, Qt::LeftButton, {}, centre(lineOf(first)));
    ASSERT_TRUE(qmtest::waitUntil([&] { return screen->property("inspecting").toBool(); }, 30s));
    QQuickItem* closeButton = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (closeButton = findShown(window->contentItem(), "duplicateInspectorClose")); }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, closeButton->mapToScene(QPointF(closeButton->width() / 2, closeButton->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !screen->property("inspecting").toBool(); }, 30s));
    EXPECT_TRUE(DuplicateReview::shared().marked().isEmpty());

    // Clicks mark both copies; the keeper, now the last unmarked copy, refuses its mark (its click is
    // taken before the next one, so once the later unmark shows, the keeper's click has been handled).
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(lineOf(first)));
    ASSERT_TRUE(qmtest::waitUntil([] { return DuplicateReview::shared().marked().size() == 1; }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(lineOf(second)));
    ASSERT_TRUE(qmtest::waitUntil([] { return DuplicateReview::shared().marked().size() == 2; }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(lineOf(keeper)));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(lineOf(second)));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !DuplicateReview::shared().marked().contains(second); }, 30s));
    EXPECT_EQ(DuplicateReview::shared().marked(), QSet<QString>{first});

    // Delete with a mark asks first; the confirmed copy lands in the Trash with its record.
    QQuickItem* list = findShown(paneItem, "duplicatesGroups");
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus();
    press(Qt::Key_Delete);
    QQuickItem* confirm = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (confirm = findShown(window->contentItem(), "duplicatesConfirmMove")); }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    const QString trashed = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/song copy.mp3";
    ASSERT_TRUE(qmtest::waitUntil([&] { return !QFileInfo::exists(first) && QFileInfo::exists(trashed); }, 20s));
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/info/song copy.mp3.trashinfo"));
    EXPECT_TRUE(QFileInfo::exists(keeper));
    EXPECT_TRUE(QFileInfo::exists(second));
    ASSERT_TRUE(qmtest::waitUntil([] { return !DuplicateReview::shared().hasPendingJob(); }, 20s));
    const auto noticeText = [&] {
        QQuickItem* notice = findShown(paneItem, "duplicatesNoticeText");
        return notice ? notice->property("text").toString() : QString();
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return noticeText().endsWith("moved to the Trash.") && !lineOf(first); }, 30s));

    // Ctrl+Z puts it back, and the review follows: the copy is in its group again, the move's notice gone.
    ASSERT_TRUE(qmtest::waitUntil([] { return FileOperationQueue::shared().canUndo(); }, 30s));
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(first) && !QFileInfo::exists(trashed); }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return lineOf(first) != nullptr; }, 30s)) << "the restored copy stays out";
    EXPECT_EQ(noticeText(), QString());
    EXPECT_EQ(DuplicateReview::shared().rows().value(0).copies.size(), 3);

    // A copy edited after the scan is refused and stays.
    ASSERT_TRUE(qmtest::waitUntil([&] { return lineOf(second) != nullptr; }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(lineOf(second)));
    ASSERT_TRUE(qmtest::waitUntil([] { return DuplicateReview::shared().marked().size() == 1; }, 30s));
    ASSERT_TRUE(qmtest::writeFile(second, QByteArray(5 * 1000 * 1000 + 7, 'e')));
    QQuickItem* move = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (move = findShown(paneItem, "duplicatesMove")); }, 30s));
    QTest::mouseClick(window, Qt::LeftButton, {}, move->mapToScene(QPointF(move->width() / 2, move->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* notice = findShown(paneItem, "duplicatesNoticeText");
        return notice && notice->property("text").toString().startsWith("Those copies have changed since the scan");
    }, 20s));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(findShown(window->contentItem(), "duplicatesConfirmMove"), nullptr);
}

// "You can free up" in the real window: the index finds two zero-byte files in the home folder; the
// card's row of empty items opens its file list; one ticked file goes to the Trash in one job (the
// other stays), and the Edit menu's Undo puts it back.
TEST_F(Window, TheReclaimCardMovesATickedFileToTheTrashAndUndoBringsItBack)
{
    const QString home = QDir::homePath();
    const QString going = home + "/Documents/going-nowhere.txt", staying = home + "/Documents/staying-put.txt";
    ASSERT_TRUE(qmtest::writeFile(going, {}));
    ASSERT_TRUE(qmtest::writeFile(staying, {}));
    launch();
    bool scanned = false;
    StorageIndex::shared().rescanEverything(true, [&] { scanned = true; });
    const auto listed = [&] {
        const auto& snapshot = StorageIndex::shared().derived().dashboard;
        if (!snapshot)
            return false;
        for (const ReclaimItem& item : snapshot->reclaimable.row(ReclaimCategory::emptyItems).items)
            if (item.path == going)
                return true;
        return false;
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return scanned && !StorageIndex::shared().isScanning() && listed(); }, 60s));

    Browser::shared().showDashboard();
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = findShown(window->contentItem(), QStringLiteral("dashboardScreen"))); }, 30s));
    QQuickItem* row = scrollIntoView(screen, QStringLiteral("reclaimRow:emptyItems"));
    ASSERT_NE(row, nullptr);
    click(row);
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = findShown(window->contentItem(), QStringLiteral("fileListSheet"))); }, 30s));
    // The list is built off the main thread: its title comes with it.
    EXPECT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* title = findShown(sheet, QStringLiteral("fileListTitle"));
        return title && title->property("text").toString() == "Zero-byte files and empty folders";
    }, 30s));

    QObject* model = moveFromSheet(sheet, going);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(QFileInfo::exists(staying));
    EXPECT_EQ(model->property("notes").toStringList().value(0).left(26), "Moved 1 item to the Trash.");

    // Escape closes the sheet; Undo (Edit menu) brings the file back.
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !findShown(window->contentItem(), QStringLiteral("fileListSheet")); }, 20s));
    delegate->commands().trigger(QStringLiteral("undo"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(going); }, 20s));
    Browser::shared().goBack();
    ASSERT_TRUE(qmtest::waitUntil([] { return !Browser::shared().showStorage(); }, 20s));
}

// "Worth a look" in the real window: the zero-byte plate opens its list in the file-list sheet; a
// ticked file goes to the Trash as one job, and Undo brings it back.
TEST_F(Window, TheHealthCardOpensItsListAndAMovedFileComesBackWithUndo)
{
    const QString home = QDir::homePath();
    const QString going = home + "/Documents/blank-page.txt";
    ASSERT_TRUE(qmtest::writeFile(going, {}));
    ASSERT_TRUE(qmtest::writeFile(home + "/Documents/blank-too.txt", {}));
    launch();
    bool scanned = false;
    StorageIndex::shared().rescanEverything(true, [&] { scanned = true; });
    const auto listed = [&] {
        const auto& snapshot = StorageIndex::shared().derived().dashboard;
        if (!snapshot)
            return false;
        for (const FileEntry& entry : snapshot->emptyFileList)
            if (entry.path == going)
                return true;
        return false;
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return scanned && !StorageIndex::shared().isScanning() && listed(); }, 60s));

    Browser::shared().showDashboard();
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = findShown(window->contentItem(), QStringLiteral("dashboardScreen"))); }, 30s));
    QQuickItem* plate = scrollIntoView(screen, QStringLiteral("healthPlate:zeroByte"));
    ASSERT_NE(plate, nullptr);
    click(plate);
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = findShown(window->contentItem(), QStringLiteral("fileListSheet"))); }, 30s));
    // The list is built off the main thread: its title comes with it.
    EXPECT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* title = findShown(sheet, QStringLiteral("fileListTitle"));
        return title && title->property("text").toString() == "Zero-byte files";
    }, 30s));

    QObject* model = moveFromSheet(sheet, going);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(QFileInfo::exists(home + "/Documents/blank-too.txt"));
    EXPECT_FALSE(tickOf(sheet, going)) << "the moved file leaves the sheet";

    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !findShown(window->contentItem(), QStringLiteral("fileListSheet")); }, 20s));
    delegate->commands().trigger(QStringLiteral("undo"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(going); }, 20s));
    Browser::shared().goBack();
    ASSERT_TRUE(qmtest::waitUntil([] { return !Browser::shared().showStorage(); }, 20s));
}

// "Where the space goes" in the real window: a block with subfolders goes one level down, twice;
// Back comes up again, level by level, to where it started.
TEST_F(Window, TheTreemapWalksTwoLevelsDownAndBack)
{
    const QString home = QDir::homePath();
    QQuickItem* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(showDashboardOverAWalkTree(screen));
    QQuickItem* plot = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (plot = findShown(screen, QStringLiteral("treemapPlot"))); }, 30s));
    QObject* page = screen->property("page").value<QObject*>();
    // The card's header (Back) below the dashboard's top bar, its blocks in the window. A dashboard
    // published late (the disk's figures come in after the scan on a busy machine) may move the cards,
    // so the card is brought back to this place before every click, not only once.
    const auto aligned = [&] {
        const qreal y = plot->mapToScene(QPointF(0, 0)).y();
        if (std::abs(y - 200) < 2)
            return true;
        page->setProperty("contentY", page->property("contentY").toReal() + y - 200);
        return false;
    };
    ASSERT_TRUE(qmtest::waitUntil(aligned, 30s));
    QQuickItem* pathText = findShown(screen, QStringLiteral("treemapPath"));
    ASSERT_NE(pathText, nullptr);
    const auto level = [&] { return pathText->property("text").toString().section(QStringLiteral(" \u00B7 "), 0, 0); };
    const auto blockOf = [&](const QString& path) -> QQuickItem* {
        for (QQuickItem* child : plot->childItems())
            if (child->isVisible() && child->property("path").toString() == path)
                return child;
        return nullptr;
    };
    // Down through the levels that lead to Walk, then into alpha.
    const QString start = level();
    QStringList visited{start};
    for (const QString& target : {home + "/Walk", home + "/Walk/alpha"}) {
        QQuickItem* block = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            if (!aligned())
                return false;
            block = blockOf(target);
            if (block)
                return true;
            // A level between the start and the target: go into the block that holds the target.
            for (QQuickItem* child : plot->childItems()) {
                const QString path = child->property("path").toString();
                if (child->isVisible() && !path.isEmpty() && target.startsWith(path + "/")) {
                    click(child);
                    return false;
                }
            }
            return false;
        }, 30s)) << "at " << level().toStdString();
        click(block);
        ASSERT_TRUE(qmtest::waitUntil([&] { return level() != visited.last(); }, 20s));
        visited.append(level());
    }
    EXPECT_TRUE(level().endsWith("/Walk/alpha"));
    // Back is found where it stands, in the same step as the card's place is checked, and clicked at
    // once. (A block's tooltip lying over Back does not take the click: Back gets it.)
    QQuickItem* back = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return aligned() && (back = findShown(screen, QStringLiteral("treemapBack"))); }, 30s));
    click(back);
    ASSERT_TRUE(qmtest::waitUntil([&] { return level().endsWith("/Walk"); }, 20s))
        << level().toStdString() << " back at " << back->mapToScene(QPointF(0, 0)).y() << " size " << back->width()
        << "x" << back->height() << " visited " << visited.join(" > ").toStdString();
    ASSERT_TRUE(qmtest::waitUntil([&] {
        if (!aligned())
            return false;
        if (QQuickItem* up = findShown(screen, QStringLiteral("treemapBack")))
            click(up);
        return level() == start;
    }, 30s)) << level().toStdString();
    EXPECT_EQ(findShown(screen, QStringLiteral("treemapBack")), nullptr);
    Browser::shared().goBack();
    ASSERT_TRUE(qmtest::waitUntil([] { return !Browser::shared().showStorage(); }, 20s));
}

// Another card switched off in Settings while the treemap is two levels down: the cards that stay
// are kept, so the treemap still shows the level it was at (it came back to its top level when every
// card was made anew).
TEST_F(Window, ACardSwitchedOffLeavesTheTreemapAtItsLevel)
{
    const QString home = QDir::homePath();
    QQuickItem* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(showDashboardOverAWalkTree(screen));
    // The card's own model takes the walk (the clicks on its blocks are the other test's).
    const auto card = [&]() -> QObject* {
        for (QQuickItem* item = findShown(screen, QStringLiteral("treemapPlot")); item; item = item->parentItem())
            if (QObject* model = item->property("model").value<QObject*>(); model && model->inherits("qm::TreemapCardModel"))
                return model;
        return nullptr;
    };
    const auto level = [&] { return card()->property("path").toString().section(QStringLiteral(" \u00B7 "), 0, 0).toStdString(); };
    ASSERT_TRUE(qmtest::waitUntil([&] { return card() != nullptr; }, 30s));
    ASSERT_EQ(level(), "~");
    for (const char* folder : {"/Walk", "/Walk/alpha"}) {
        QMetaObject::invokeMethod(card(), "open", Q_ARG(QString, home + folder));
        ASSERT_EQ(level(), std::string("~") + folder);
    }
    AppSettings::shared().setCard(DashboardCard::hourly, false);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return !findShown(screen, QStringLiteral("tile:hourly")) && findShown(screen, QStringLiteral("tile:treemap"));
    }, 30s));
    EXPECT_EQ(level(), "~/Walk/alpha");
    AppSettings::shared().setCard(DashboardCard::hourly, true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(screen, QStringLiteral("tile:hourly")) != nullptr; }, 30s));
    EXPECT_EQ(level(), "~/Walk/alpha") << "a card switched on leaves it there too";
    Browser::shared().goBack();
    ASSERT_TRUE(qmtest::waitUntil([] { return !Browser::shared().showStorage(); }, 20s));
}

// A .zip's menu through the program's wiring: "Extract To…" opens the extract sheet, Return extracts
// as a queue job into a folder named after the archive, and undo takes that folder away again.
TEST_F(Window, ExtractToOpensTheSheetAndReturnExtractsAnUndoableJob)
{
    launch();
    qmtest::ZipWriter zip;
    zip.entries = {qmtest::ZipWriter::Entry::file("a.txt", "alpha", 8), qmtest::ZipWriter::Entry::file("b.txt", "beta")};
    ASSERT_TRUE(zip.write(folder + "/Pack.zip"));
    ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 5; }, 30s));
    const FileItem item = *FileItem::make(folder + "/Pack.zip");
    FileContextMenu menu(FileActions::shared());
    QStringList labels;
    for (const MenuEntry& e : menu.entries(item))
        labels.append(e.label);
    EXPECT_TRUE(labels.contains("Extract Archive") && labels.contains("Extract Here") && labels.contains("Extract To\u2026"))
        << labels.join(", ").toStdString();

    menu.choose(item, QStringLiteral("extractTo"));
    QQuickItem* content = window->contentItem();
    QQuickItem* extract = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (extract = findShown(content, QStringLiteral("extractButton"))) && extract->isEnabled(); }, 30s));
    QQuickItem* landing = findShown(content, QStringLiteral("extractLanding"));
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->property("text").toString(), "Lands in " + QFileInfo(folder).fileName() + "/Pack");
    if (qEnvironmentVariableIsSet("QM_SHOT_DIR"))
        window->grabWindow().save(qEnvironmentVariable("QM_SHOT_DIR") + "/extract-sheet.png");
    press(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFile::exists(folder + "/Pack/b.txt") && !FileOperationQueue::shared().hasActive(); }, 20s));
    EXPECT_EQ(qmtest::readFileBytes(folder + "/Pack/a.txt"), "alpha");
    EXPECT_FALSE(ArchiveService::shared().picking().has_value());
    EXPECT_TRUE(rowsHoldTheKeys()) << focusChain();

    const auto record = FileOperationQueue::shared().undoable();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->kind, FileOperationKind::extract);
    FileOperationQueue::shared().undo(record->id);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !QFile::exists(folder + "/Pack") && !FileOperationQueue::shared().hasActive(); }, 20s));
    EXPECT_TRUE(QFile::exists(folder + "/Pack.zip"));
}

// Through the program's own wiring (as main builds it): a file's row menu, opened by a right-click,
// offers Move to Trash, Copy, Paste and Add to Favorites, enabled, and runs them; the sidebar's
// settings button opens the settings window.
TEST_F(Window, TheRowMenuRunsTheFileActionsAndTheGearOpensTheSettings)
{
    launch();
    const QMap<QString, QQuickItem*> entries = openMenu(QStringLiteral("apple.txt"));
    for (const char* label : {"Move to Trash", "Copy", "Add to Favorites", "Rename\u2026", "Show in Files", "Copy Path"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(entries.contains(QString::fromUtf8(label))) << entries.keys().join(", ").toStdString();
        EXPECT_TRUE(entries.value(QString::fromUtf8(label))->isEnabled());
    }
    EXPECT_TRUE(entries.contains(QStringLiteral("Paste")));
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return menuEntries().isEmpty(); }, 20s));

    choose(QStringLiteral("apple.txt"), QStringLiteral("Add to Favorites"));
    EXPECT_TRUE(Browser::shared().isFavorite(folder + "/apple.txt"));
    choose(QStringLiteral("apple.txt"), QStringLiteral("Copy"));
    choose(QStringLiteral("Docs"), QStringLiteral("Paste"));   // a folder's Paste takes the files itself
    EXPECT_TRUE(qmtest::waitUntil([&] { return QFile::exists(folder + "/Docs/apple.txt"); }, 20s));
    // Reaching the Trash question is the end of the menu's part (the question has its own test).
    AppSettings::shared().setConfirmTrash(true);
    choose(QStringLiteral("cherry.txt"), QStringLiteral("Move to Trash"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("dialogButton:Move to Trash")); }, 30s));
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !findShown(window->contentItem(), QStringLiteral("rootDialogCard")); }));
    EXPECT_TRUE(QFile::exists(folder + "/cherry.txt"));

    QQuickItem* gear = findShown(window->contentItem(), QStringLiteral("settingsButton"));
    ASSERT_NE(gear, nullptr);
    click(gear);
    ASSERT_TRUE(qmtest::waitUntil([&] { return delegate->settingsWindow() && delegate->settingsWindow()->isVisible(); }, 30s));
}

// A double-clicked song reaches the player through the program's wiring: it plays (the transport
// shows it and Space pauses it) or, on a machine without a sound device, the window's notice says
// so and the player rests idle. Never a hang.
TEST_F(Window, ADoubleClickedSongPlaysOrTheWindowSaysWhyNot)
{
    ASSERT_TRUE(qmtest::writeFile(folder + "/Docs/tone.wav", windowToneWav(3.0)));
    ASSERT_NO_FATAL_FAILURE(playFromDocs(QStringLiteral("tone.wav")));
    PlayerEngine& player = PlayerEngine::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return (player.isPlaying() && player.clock().currentTime() > 0.2) || FileOperationQueue::shared().notice().has_value();
    }, 30s));
    if (const auto notice = FileOperationQueue::shared().notice()) {
        EXPECT_EQ(notice->title, PlayerEngine::failureTitle());
        EXPECT_EQ(notice->details, QtPlayerBackend::noSoundDevice());
        EXPECT_FALSE(player.hasCurrent());
        EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("noticeDialog")); }, 20s));
        return;
    }
    EXPECT_EQ(player.currentPath(), folder + "/Docs/tone.wav");
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("playerDeck")); }, 20s));
    // Its row carries the playing marker and the moving bars.
    QQuickItem* songRow = rowOf(QStringLiteral("Docs/tone.wav"));
    ASSERT_NE(songRow, nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] {
        return findShown(songRow, QStringLiteral("playingMarker")) && findShown(songRow, QStringLiteral("playingBars"));
    }, 20s));
    press(Qt::Key_Space);
    EXPECT_FALSE(player.isPlaying());
    player.stop();
}

// A double-clicked film (no sound track, so no sound device is needed) plays in the video overlay
// through the program's wiring; the overlay's button pauses and plays it again, the transport bar's
// pauses it, and Escape (after a press on the picture) minimises the overlay to the bar while the film
// stays loaded.
TEST_F(Window, AFilmPlaysInTheOverlayAndItsButtonsPauseAndPlay)
{
    ASSERT_TRUE(qmtest::writeVideo(folder + "/Docs/clip.mp4", 160, 96, 8, Qt::red, Qt::blue));
    ASSERT_NO_FATAL_FAILURE(playFromDocs(QStringLiteral("clip.mp4")));
    PlayerEngine& player = PlayerEngine::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] { return player.isPlaying() || FileOperationQueue::shared().notice().has_value(); }, 30s));
    ASSERT_FALSE(FileOperationQueue::shared().notice().has_value()) << FileOperationQueue::shared().notice()->title.toStdString();
    EXPECT_EQ(player.currentPath(), folder + "/Docs/clip.mp4");
    QQuickItem* overlay = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (overlay = findShown(window->contentItem(), QStringLiteral("videoOverlay"))) != nullptr; }, 30s));
    QQuickItem* button = findShown(overlay, QStringLiteral("videoPlayPause"));
    ASSERT_NE(button, nullptr);
    click(button);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !player.isPlaying(); }, 30s));
    click(button);
    EXPECT_TRUE(qmtest::waitUntil([&] { return player.isPlaying(); }, 30s));

    // The list beneath took the keys back (as it does once its folder loads); a press on the picture
    // gives them to the card, not to the list, and Escape minimises to the bar; the bar's button
    // pauses the same film.
    QQuickItem* list = findShown(window->contentItem(), QStringLiteral("fileList"));
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus();
    click(findShown(overlay, QStringLiteral("videoPicture")));
    press(Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !findShown(window->contentItem(), QStringLiteral("videoOverlay")); }, 30s));
    EXPECT_TRUE(player.hasCurrent());
    QQuickItem* barButton = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (barButton = findShown(window->contentItem(), QStringLiteral("playerPlayPause"))) != nullptr; }, 30s));
    click(barButton);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !player.isPlaying(); }, 30s));
    EXPECT_TRUE(player.hasCurrent());
    player.stop();
}

// With nothing playing, Space previews the selected file in the sheet and closes it again.
TEST_F(Window, SpacePreviewsTheSelectedFileAndClosesTheSheet)
{
    launch();
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(QStringLiteral("apple.txt"))) != nullptr; }, 20s));
    click(row);
    ASSERT_TRUE(qmtest::waitUntil([&] { return selected() == QStringLiteral("apple.txt"); }, 20s));
    press(Qt::Key_Space);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("previewSheet")); }, 20s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("previewText")); }, 20s));
    QQuickItem* name = findShown(window->contentItem(), QStringLiteral("previewName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("apple.txt"));
    press(Qt::Key_Space);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !findShown(window->contentItem(), QStringLiteral("previewSheet")); }, 20s));
}

// With the preview sheet up the window's commands cannot run: a key whose command would do nothing
// (Alt+Left, Back) reaches the focused sheet instead of a shortcut, and Space closes the sheet.
TEST_F(Window, AKeyWhoseCommandCannotRunReachesTheFocusedItem)
{
    launch();
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = rowOf(QStringLiteral("apple.txt"))) != nullptr; }, 20s));
    click(row);
    ASSERT_TRUE(qmtest::waitUntil([&] { return selected() == QStringLiteral("apple.txt"); }, 20s));
    press(Qt::Key_Space);
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("previewSheet")); }, 20s));
    WindowTestKeyCounter back(Qt::Key_Left, Qt::AltModifier);
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_GE(back.count, 1) << focusChain();   // delivered (it rises through the items above)
    EXPECT_EQ(Browser::shared().location(), folder);
    press(Qt::Key_Space);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !findShown(window->contentItem(), QStringLiteral("previewSheet")); }, 20s));
}

// Through the program's own wiring: a selected file shows its rows in Details; "Add to Shelf" in the
// row menu puts it on the shelf and the Shelf section lists it; three rows dragged out of the list
// bring up the landing strip, whose outer edge takes the drop of the grabbed row and adds all three
// in front; a drag released elsewhere leaves no strip behind.
TEST_F(Window, DetailsShowsTheSelectionAndTheShelfTakesFilesFromTheMenuAndTheStrip)
{
    launch();
    ShelfStore& shelf = ShelfStore::shared();
    shelf.clear();
    ControlPanelStore::shared().tap(ControlPanelStore::Section::details, false);
    QQuickItem* apple = nullptr;   // the listing may still be arriving after the launch
    ASSERT_TRUE(qmtest::waitUntil([&] { return (apple = rowOf(QStringLiteral("apple.txt"))) != nullptr; }, 30s));
    click(apple);
    QQuickItem* details = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (details = findShown(window->contentItem(), "detailsSection")) != nullptr; }, 20s));
    QQuickItem* value = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (value = findShown(details, "detailValue")) && value->property("text") == "apple.txt"; }, 20s));

    choose(QStringLiteral("banana.txt"), QStringLiteral("Add to Shelf"));
    QQuickItem* shelfRow = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        shelfRow = findShown(window->contentItem(), "shelfRowName");
        return shelfRow && shelfRow->property("text") == "banana.txt";
    }, 30s));
    EXPECT_EQ(shelf.active()->paths, QStringList({folder + "/banana.txt"}));

    // Three rows dragged: while the drag runs the strip is up; its outer edge takes the drop.
    ControlPanelStore::shared().setOpen(false);
    // The list is laid out again as the panel closes: the row is waited for, never taken as there.
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowOf(QStringLiteral("apple.txt")) != nullptr; }, 20s));
    click(rowOf(QStringLiteral("apple.txt")));
    QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier,
                      rowOf(QStringLiteral("cherry.txt"))->mapToScene(QPointF(20, 10)).toPoint());
    ASSERT_EQ(Browser::shared().selectedURLs().size(), 3);
    bool stripShown = false;
    bool dropTaken = false;
    bool shelfRevealed = false;
    int drags = 0;
    DragStarter::setRunner([&](QDrag&) {
        ++drags;
        QQuickItem* strip = findShown(window->contentItem(), "shelfStrip");
        stripShown = strip && strip->width() == 150;
        if (!strip)
            return Qt::IgnoreAction;
        const QPoint at = strip->mapToScene(QPointF(strip->width() - 20, strip->height() / 2)).toPoint();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder + "/banana.txt")});
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &move);
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &dropped);
        dropTaken = dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
        // Read at the drop: the reveal ends (and the panel closes again) 1.6 s later.
        shelfRevealed = ControlPanelStore::shared().isShowing(ControlPanelStore::Section::shelf);
        return dropped.dropAction();
    });
    // Pressed on banana's row and moved past the drag threshold: the drag starts (the runner plays it).
    const QPoint from = rowOf(QStringLiteral("banana.txt"))->mapToScene(QPointF(40, 10)).toPoint();
    const auto dragRows = [&] {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(6, 0));
        QTest::mouseMove(window, from + QPoint(30, 6));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(30, 6));
        DragStarter::setRunner({});
    };
    dragRows();
    ASSERT_EQ(drags, 1);
    EXPECT_TRUE(stripShown);
    EXPECT_TRUE(dropTaken);
    EXPECT_TRUE(shelfRevealed);
    ASSERT_TRUE(qmtest::waitUntil([&] { return shelf.active()->paths.size() == 3; }, 30s));
    EXPECT_EQ(QSet<QString>(shelf.active()->paths.cbegin(), shelf.active()->paths.cend()),
              QSet<QString>({folder + "/apple.txt", folder + "/banana.txt", folder + "/cherry.txt"}));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shelf.isCatchingDrag() && !findShown(window->contentItem(), "shelfStrip"); }));

    // A drag released where nothing takes it: the strip goes once the session sees no button held.
    DragStarter::setRunner([&](QDrag&) {
        stripShown = findShown(window->contentItem(), "shelfStrip") != nullptr;
        return Qt::IgnoreAction;
    });
    dragRows();
    EXPECT_TRUE(stripShown);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shelf.isCatchingDrag() && !findShown(window->contentItem(), "shelfStrip"); }, 20s));
}
