// The Shelf section and the landing strip over the shared shelf store and a real browser on a
// temporary folder: renaming a shelf deleted meanwhile, Copy here and Move here, a cancelled new
// collection, drops taken as a copy and refused without a local file, the switcher and the editor
// sheet, and the strip that reveals the section and takes a drag's files.
#include "ShelfPanel/ShelfSectionModel.h"
#include "Chrome/ChromeSources.h"
#include "Core/Browser/Browser.h"
#include "Core/Browser/DragSession.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;
using namespace std::chrono_literals;

namespace shelfpaneltest {

class ShelfFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = QFileInfo(qmtest::makeTempDir(QStringLiteral("shelf"))).canonicalFilePath();
        ASSERT_TRUE(QDir().mkpath(root + "/Here"));
        ASSERT_TRUE(QDir().mkpath(root + "/Away"));
        for (const char* name : {"Here/in.txt", "Away/a.txt", "Away/b.txt", "Away/c.txt"})
            ASSERT_TRUE(qmtest::writeFile(root + "/" + name, QByteArray(32, 's')));
        browser = std::make_unique<Browser>(root + "/Here", &BrowserSettings::fromAppSettings, BrowserServices{});
        ChromeSources::setBrowser(browser.get());
        FileActions::shared().setBrowser(*browser);
        ShelfStore& shelf = ShelfStore::shared();
        while (shelf.shelves().size() > 1)
            shelf.deleteShelf(shelf.shelves().last().id);
        shelf.clear();
        ASSERT_TRUE(shelf.active());
    }
    void TearDown() override
    {
        host.view.reset();
        FileOperationQueue::shared().setPaused(false);
        for (const OperationJob& job : FileOperationQueue::shared().active())
            FileOperationQueue::shared().cancel(job.id);
        qmtest::waitUntil([] { return !FileOperationQueue::shared().hasActive(); }, 10s);
        ChromeSources::setBrowser(nullptr);
        FileActions::shared().setBrowser(Browser::shared());
    }
    // Waits until the active shelf lists exactly `paths` as rows.
    bool listed(const ShelfSectionModel& model, const QStringList& paths)
    {
        return qmtest::waitUntil([&] {
            if (model.count() != paths.size())
                return false;
            for (int i = 0; i < paths.size(); ++i)
                if (model.data(model.index(i), ShelfSectionModel::PathRole).toString() != paths[i])
                    return false;
            return true;
        }, 10s);
    }
    QQuickItem* show(const QByteArray& qml, QSize size) { return host.show(qml, size); }
    static QList<QQuickItem*> shown(QQuickItem* under, const QString& name) { return qmtest::ViewHost::shown(under, name); }
    QQuickItem* first(const QString& name) const { return host.first(name); }
    void click(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(&window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Drags `urls` onto `at` and drops them; whether the target lit, took the drop, and how.
    std::tuple<bool, Qt::DropAction> drop(QPoint at, const QList<QUrl>& urls, const std::function<void()>& hovering = {})
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(&window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(&window, &move);
        if (hovering)
            hovering();
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(&window, &dropped);
        return {dropped.isAccepted(), dropped.dropAction()};
    }
    QList<QUrl> urlsOf(const QStringList& names) const
    {
        QList<QUrl> out;
        for (const QString& name : names)
            out.append(QUrl::fromLocalFile(root + "/" + name));
        return out;
    }

    QString root;
    std::unique_ptr<Browser> browser;
    qmtest::ViewHost host;
    QQuickWindow& window = host.window;
};

} // namespace shelfpaneltest

using shelfpaneltest::ShelfFixture;

// The sheet renames a shelf deleted while it was up: nothing is renamed, the active shelf stays,
// and the view is told; a rename of a shelf that exists makes it the active one.
TEST_F(ShelfFixture, RenamingAShelfDeletedMeanwhileKeepsTheActiveShelf)
{
    ShelfStore& shelf = ShelfStore::shared();
    ShelfSectionModel model;
    const Shelf doomed = shelf.create(QStringLiteral("Doomed"));
    const Shelf kept = shelf.create(QStringLiteral("Kept"));
    ASSERT_EQ(shelf.activeId(), kept.id);
    model.openEditor(doomed.id.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(model.editorRenaming());
    EXPECT_EQ(model.editorInitial(), "Doomed");
    shelf.deleteShelf(doomed.id);
    QSignalSpy missing(&model, &ShelfSectionModel::savedMissing);
    EXPECT_TRUE(model.saveEditor(QStringLiteral("Renamed")));
    EXPECT_EQ(missing.size(), 1);
    EXPECT_EQ(shelf.activeId(), kept.id);
    EXPECT_EQ(model.editorTarget(), "");
    for (const Shelf& s : shelf.shelves())
        EXPECT_NE(s.name, "Renamed");

    // A rename that finds its shelf: trimmed, and the renamed shelf becomes the active one.
    const QUuid first = shelf.shelves().first().id;
    model.openEditor(first.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(model.saveEditor(QStringLiteral("   ")));
    EXPECT_EQ(model.editorTarget(), first.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(model.saveEditor(QStringLiteral("  Client work ")));
    EXPECT_EQ(shelf.activeId(), first);
    EXPECT_EQ(shelf.active()->name, "Client work");
}

// "Copy here" submits every existing file, also one already in the folder; "Move here" leaves that
// one out. A cancelled "New Collection…" creates nothing.
TEST_F(ShelfFixture, CopyHereTakesEverythingMoveHereSkipsTheFolderAndACancelledCollectionMakesNothing)
{
    ShelfStore& shelf = ShelfStore::shared();
    ShelfSectionModel model;
    shelf.add({root + "/Here/in.txt", root + "/Away/a.txt"});
    ASSERT_TRUE(listed(model, {root + "/Here/in.txt", root + "/Away/a.txt"}));
    ASSERT_TRUE(model.actionsEnabled());
    ASSERT_TRUE(model.moveCopyEnabled());
    EXPECT_EQ(model.destination(), "Destination: Here");

    FileOperationQueue& queue = FileOperationQueue::shared();
    queue.setPaused(true);
    const auto sources = [&](FileOperationKind kind) {
        QStringList out;
        for (const OperationJob& job : queue.active())
            if (job.kind == kind)
                for (const OperationStep& step : job.steps)
                    out.append(step.source);
        return out;
    };
    model.copyHere();
    EXPECT_EQ(sources(FileOperationKind::copy), QStringList({root + "/Here/in.txt", root + "/Away/a.txt"}));
    model.moveHere();
    EXPECT_EQ(sources(FileOperationKind::move), QStringList({root + "/Away/a.txt"}));

    int asked = 0;
    FolderViewServices& services = FolderViewServices::shared();
    const FolderViewServices saved = services;
    int created = 0;
    services.askName = [&](const QString&, const QString&, const QString&, std::function<void(std::optional<QString>)> done) {
        ++asked;
        done(std::nullopt);
    };
    services.createCollection = [&](const QString&) { ++created; return std::optional<QString>("new"); };
    services.addToCollection = [](const QString&, const QStringList&) {};
    const qsizetype collections = CollectionStore::shared().collections().size();
    model.newCollection();
    services = saved;
    EXPECT_EQ(created, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(CollectionStore::shared().collections().size(), collections);
}

// Files dropped on the section land in front of the shelf and the drop answers a copy; a web link,
// or a drop with no file, is refused and the shelf is unchanged. The switcher lists the shelves;
// the editor creates a shelf under the trimmed name and makes it active.
TEST_F(ShelfFixture, TheSectionTakesFilesRefusesLinksSwitchesAndCreatesShelves)
{
    QQuickItem* section = show("ShelfSection {}", {340, 600});
    ASSERT_NE(section, nullptr);
    ASSERT_NE(first("shelfEmpty"), nullptr);
    EXPECT_FALSE(first("shelfClear")->isEnabled());
    const QPoint middle(170, 300);

    const auto [taken, action] = drop(middle, urlsOf({"Away/a.txt", "Away/b.txt"}),
                                      [&] { EXPECT_TRUE(section->property("targeted").toBool()); });
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::CopyAction);
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown(section, "shelfRow").size() == 2; }, 10s));
    EXPECT_FALSE(section->property("targeted").toBool());
    EXPECT_EQ(first("shelfRowFolder")->property("text").toString(), "Away");
    EXPECT_TRUE(first("shelfClear")->isEnabled());

    const QStringList before = ShelfStore::shared().active()->paths;
    for (const QList<QUrl>& refused : {QList<QUrl>{QUrl("https://example.org/a.txt")}, QList<QUrl>{}}) {
        const auto [webTaken, webAction] = drop(middle, refused);
        EXPECT_FALSE(webTaken);
        EXPECT_EQ(ShelfStore::shared().active()->paths, before);
    }

    // A click shows the file in Details through the browser, the folder view stays where it is.
    click(shown(section, "shelfRow").first());
    ASSERT_TRUE(browser->selectedItem());
    EXPECT_EQ(browser->selectedItem()->path, before.first());
    EXPECT_EQ(browser->location(), root + "/Here");

    // The switcher: one row per shelf, no delete with one shelf.
    click(first("switcherButton"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown(section, "switcherRow").size() == 1; }));
    EXPECT_TRUE(shown(section, "switcherDelete").isEmpty());
    click(first("switcherButton"));   // the backdrop takes the click and closes the card
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown(section, "switcherRow").isEmpty(); }));

    // The editor: Create stays disabled for a blank name; a padded name is stored trimmed.
    click(first("newShelfButton"));
    QQuickItem* field = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (field = first("editorField")) && field->hasActiveFocus(); }));
    EXPECT_EQ(first("editorConfirm")->property("text").toString(), "Create");
    for (char c : QByteArray("   "))
        QTest::keyClick(&window, c);
    EXPECT_FALSE(first("editorConfirm")->isEnabled());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_NE(first("editorField"), nullptr);
    for (char c : QByteArray("Client work  "))
        QTest::keyClick(&window, c);
    EXPECT_TRUE(first("editorConfirm")->isEnabled());
    click(first("editorConfirm"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return first("editorField") == nullptr; }));
    EXPECT_EQ(ShelfStore::shared().active()->name, "Client work");
    EXPECT_EQ(first("activeShelfName")->property("text").toString(), "Client work");
    click(first("switcherButton"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown(section, "switcherDelete").size() == 2; }));
}

// The strip comes up closed to the section: the chip shows and only the outer 96 points take the
// drag. A drag entering them reveals the Shelf section; then the whole strip takes it, the chip
// goes, and the drop puts the files in front of the shelf and ends the catching of the drag.
TEST_F(ShelfFixture, TheStripRevealsTheSectionAndTakesTheDrop)
{
    ControlPanelStore& panel = ControlPanelStore::shared();
    panel.setOpen(false);
    ShelfStore& shelf = ShelfStore::shared();
    shelf.add({root + "/Here/in.txt"});
    panel.setOpen(false);   // adding revealed the section
    const QStringList dragged{root + "/Away/a.txt", root + "/Away/b.txt", root + "/Away/c.txt"};
    // As the program's wiring links the session and the shelf.
    const DragSession::Hooks hooks = DragSession::shared().hooks();
    DragSession::Hooks linked;
    linked.shelfIsCatchingDrag = [&shelf] { return shelf.isCatchingDrag(); };
    linked.shelfEndCatchingDrag = [&shelf] { shelf.endCatchingDrag(); };
    DragSession::shared().setHooks(linked);
    DragSession::shared().begin(dragged, std::nullopt, dragged[1]);
    shelf.setCatchingDrag(true);

    QQuickItem* strip = show("ShelfLandingStrip { anchors.right: parent ? parent.right : undefined }", {150, 500});
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->width(), 150);
    ASSERT_NE(first("shelfStripChip"), nullptr);
    EXPECT_EQ(first("shelfStripZone")->width(), 96);

    // Only the grabbed row is in the drop: the whole dragged selection lands.
    const auto [taken, action] = drop(QPoint(120, 250), {QUrl::fromLocalFile(dragged[1])}, [&] {
        EXPECT_TRUE(panel.isShowing(ControlPanelStore::Section::shelf));
        EXPECT_EQ(first("shelfStripZone")->width(), 150);
        EXPECT_EQ(first("shelfStripChip"), nullptr);
    });
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shelf.isCatchingDrag(); }));
    DragSession::shared().setHooks(hooks);
    ASSERT_TRUE(qmtest::waitUntil([&] { return shelf.active()->paths.size() == 4; }, 10s));
    EXPECT_EQ(shelf.active()->paths, QStringList({dragged[0], dragged[1], dragged[2], root + "/Here/in.txt"}));
}
