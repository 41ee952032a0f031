// The reclaim cards' sheets and cards in a window (offscreen platform) over the fixture snapshot,
// driven by pointer events: the long file-list sheet's count line and literal names, the row actions
// a file and a folder offer on hover; the largest files card's provenance tag and row menu; the
// treemap's merged block opening its list of folders, and a pick closing it.

#include "Core/IndexService/StorageIndex.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"
#include "views/ReclaimFixture.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class FileListViews : public ::testing::Test {
protected:
    void TearDown() override
    {
        host.close();
        StorageIndex::dropShared();
    }
    // `body` (QML inside a tile of `tile`) in a window over the fixture snapshot (with three old
    // downloads moved away since it was built, when `moved`).
    void open(const QString& body, QSize tile, bool moved = false)
    {
        host.close();
        ASSERT_TRUE(home.isValid());
        viewshot::reclaimFixtureIndex(home.path(), true);
        if (moved)
            viewshot::reclaimFixtureHideMoved();
        window = host.open(QStringLiteral("Item { x: 10; y: 10; width: %2; height: %3\n"
                                          "  Tile.size: Qt.size(width, height)\n"
                                          "  %1 }")
                               .arg(body)
                               .arg(tile.width())
                               .arg(tile.height())
                               .toUtf8(),
                           QSize(std::max(tile.width() + 20, 760), std::max(tile.height() + 20, 640)));
        ASSERT_NE(window, nullptr) << host.error().toStdString();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    }
    // The first shown item named `name` among the visual children (delegates have no QObject parent).
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        QList<QQuickItem*> found;
        allShown(under ? under : window->contentItem(), name, found);
        return found.value(0);
    }
    static void allShown(QQuickItem* under, const QString& name, QList<QQuickItem*>& out)
    {
        for (QQuickItem* child : under->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out.append(child);
            allShown(child, name, out);
        }
    }
    QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    // The row (a FileListRow) whose name reads `name`, once the sheet shows it.
    QQuickItem* rowNamed(const QString& name)
    {
        QList<QQuickItem*> names;
        allShown(window->contentItem(), QStringLiteral("fileListName"), names);
        for (QQuickItem* n : names)
            if (n->property("text").toString() == name)
                return n->parentItem()->parentItem()->parentItem();
        return nullptr;
    }

    QTemporaryDir home;
    qmtest::QmlWindow host;
    QQuickWindow* window = nullptr;
};

// 500 listed of 1,204 old downloads, three of them gone since: the heading counts 497 of 1,201 in
// the locale's digits, a name in markup reads literally, and a file row offers Show, Preview and
// Show in Files on hover while a folder row (a build folder) offers no preview.
TEST_F(FileListViews, TheSheetCountsWhatItLeavesOutAndOffersEachRowsActions)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("FileListSheet { objectName: \"sheet\"; category: \"oldDownloads\" }"), {460, 600}, true));
    QQuickItem* sheet = find(QStringLiteral("sheet"));
    ASSERT_NE(sheet, nullptr);
    QObject* model = sheet->property("model").value<QObject*>();
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->property("shownCount").toInt() == 497; }, 20s))
        << model->property("shownCount").toInt();
    QQuickItem* count = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (count = find(QStringLiteral("fileListCountLine"))) != nullptr; }, 20s));
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("Showing the 497 largest of %1").arg(QLocale().toString(1201)));

    QQuickItem* markup = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (markup = rowNamed(QStringLiteral("<b>x<i>.txt"))) != nullptr; }, 20s));
    QTest::mouseMove(window, centreOf(markup));
    ASSERT_TRUE(qmtest::waitUntil([&] { return markup->property("hovering").toBool(); }, 20s));
    EXPECT_NE(find(QStringLiteral("fileListShow"), markup), nullptr);
    EXPECT_NE(find(QStringLiteral("fileListPreview"), markup), nullptr);
    EXPECT_NE(find(QStringLiteral("fileListReveal"), markup), nullptr);

    // A folder row: no preview.
    sheet->setProperty("category", QStringLiteral("rebuildable"));
    QQuickItem* folder = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (folder = rowNamed(QStringLiteral("node_modules"))) != nullptr; }, 20s));
    QTest::mouseMove(window, centreOf(folder) + QPoint(0, 1));
    ASSERT_TRUE(qmtest::waitUntil([&] { return folder->property("hovering").toBool(); }, 20s));
    EXPECT_NE(find(QStringLiteral("fileListShow"), folder), nullptr);
    EXPECT_EQ(find(QStringLiteral("fileListPreview"), folder), nullptr);
    EXPECT_NE(find(QStringLiteral("fileListReveal"), folder), nullptr);
}

// The largest files card names how its figure was obtained beside the title (the symbol alone on a
// narrow tile), and a row's menu, opened by the right button's press, offers Show in Quillmoor,
// Show in Files, Preview and Move to Trash.
TEST_F(FileListViews, TheLargestFilesCardTagsItsFigureAndItsRowsOfferTheirActions)
{
    for (const QSize tile : {QSize(620, 520), QSize(280, 560)}) {
        SCOPED_TRACE(tile.width());
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("LargestFilesCard { anchors.fill: parent }"), tile));
        QQuickItem* tag = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (tag = find(QStringLiteral("largestFilesTag"))) != nullptr; }, 20s));
        EXPECT_EQ(tag->property("confidence").toString(), QStringLiteral("observed"));
        EXPECT_EQ(tag->property("compact").toBool(), tile.width() < 300);
        EXPECT_GE(tag->width(), 12);
        EXPECT_GE(tag->height(), 10);
    }
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = find(QStringLiteral("largestRow"))) != nullptr; }, 20s));
    QObject* menu = nullptr;
    for (QObject* child : row->findChildren<QObject*>())
        if (child->inherits("QQuickMenu"))
            menu = child;
    ASSERT_NE(menu, nullptr);
    QTest::mousePress(window, Qt::RightButton, {}, centreOf(row));
    EXPECT_TRUE(qmtest::waitUntil([&] { return menu->property("opened").toBool(); }, 20s));
    QTest::mouseRelease(window, Qt::RightButton, {}, centreOf(row));
    EXPECT_EQ(menu->property("count").toInt(), 4);
}

// A click on the merged block opens its list: the block's name, what it gathers, one row per folder;
// a picked folder closes the list.
TEST_F(FileListViews, TheMergedBlockListsItsFoldersUntilOneIsPicked)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("TreemapCard { objectName: \"card\"; anchors.fill: parent }"), {720, 560}));
    QQuickItem* card = find(QStringLiteral("card"));
    ASSERT_NE(card, nullptr);
    QQuickItem* merged = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QList<QQuickItem*> blocks;
        allShown(card, QStringLiteral("treemapBlock"), blocks);
        for (QQuickItem* b : blocks)
            if (b->property("modelData").toMap().value(QStringLiteral("merged")).toBool() && b->width() > 4 && b->height() > 4)
                merged = b;
        return merged != nullptr;
    }, 20s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(merged));
    QQuickItem* title = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (title = find(QStringLiteral("treemapOtherTitle"))) != nullptr; }, 20s));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Other (24 folders)"));
    QObject* model = card->property("model").value<QObject*>();
    EXPECT_EQ(model->property("otherNote").toString(),
              QStringLiteral("Folders under 1% of this level, gathered into one block."));
    QQuickItem* rows = find(QStringLiteral("treemapOtherRows"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->property("count").toInt(), 24);
    QQuickItem* first = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (first = find(QStringLiteral("treemapOtherRow"), rows)) != nullptr; }, 20s));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(first));
    EXPECT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("treemapOtherTitle")) == nullptr; }, 20s));
    EXPECT_TRUE(model->property("otherFolders").toList().isEmpty());
}

} // namespace
