// The reclaim cards' sheets and cards in a window (offscreen platform) over the fixture snapshot,
// driven by pointer events: the reclaim and largest files cards' slots in the tile frame in the five
// variants and over an empty snapshot; the long file-list sheet's count line and literal names, the
// row actions a file and a folder offer on hover; the largest files card's provenance tag and row menu; the
// treemap's merged block opening its list of folders, and a pick closing it.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/IndexService/StorageIndex.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"
#include "views/QuietIndex.h"
#include "views/ReclaimFixture.h"

#include <gtest/gtest.h>

#include <functional>

#include <QLocale>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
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
    void open(const QString& body, QSize tile, bool moved = false, bool filled = true)
    {
        host.close();
        ASSERT_TRUE(home.isValid());
        viewshot::reclaimFixtureIndex(home.path(), filled);
        if (moved)
            viewshot::reclaimFixtureHideMoved();
        ASSERT_NO_FATAL_FAILURE(show(body, tile));
    }
    // `body` in a tile of `tile` over the index as it stands.
    void show(const QString& body, QSize tile)
    {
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
    void openEmpty(const QString& body, QSize tile) { open(body, tile, false, false); }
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
// Show in Files, Preview and Move to Trash, the last one marked destructive.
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
    // Only Move to Trash reads as destructive.
    QStringList destructive;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        if (entry && entry->property("destructive").toBool())
            destructive.append(entry->property("key").toString());
    }
    EXPECT_EQ(destructive, QStringList{QStringLiteral("trash")});
}

// Both cards stand in the tile kit's frame in each of the five variants: the kit's heading names
// them, the reclaim card's numeral is sized by the variant, rows show in every variant but the small
// one, the side list only beside a wide tile, the lit horizon always; the largest files card keeps
// its figure pill, its rows and concentration line outside the small tile, and its picture (or
// drawn file stack) behind.
TEST_F(FileListViews, TheReclaimAndLargestFilesCardsFillTheTileKitsSlotsInEachVariant)
{
    struct Case {
        QSize tile;
        const char* variant;
        int numeral;
    };
    const Case cases[] = {
        {{300, 200}, "small", 34}, {{420, 330}, "medium", 44}, {{620, 520}, "large", 56},
        {{300, 560}, "tall", 46},  {{1040, 300}, "wide", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const bool small = QLatin1String(c.variant) == QLatin1String("small");
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ReclaimableCard { objectName: \"card\"; anchors.fill: parent }"), c.tile));
        QQuickItem* card = find(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->property("variant").toString(), QLatin1String(c.variant));
        QQuickItem* title = find(QStringLiteral("tileTitle"), card);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), QStringLiteral("You can free up"));
        QQuickItem* numeral = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (numeral = find(QStringLiteral("reclaimFigure"), card)) != nullptr; }, 20s));
        EXPECT_EQ(numeral->property("size").toInt(), c.numeral);
        EXPECT_FALSE(numeral->property("text").toString().isEmpty());
        EXPECT_NE(find(QStringLiteral("reclaimHorizon"), card), nullptr);
        QList<QQuickItem*> rows;
        const auto countRows = [&] {
            rows.clear();
            for (const char* category : {"duplicates", "rebuildable", "trash", "oldDownloads", "installers",
                                         "screenRecordings", "emptyItems"})
                if (QQuickItem* row = find(QStringLiteral("reclaimRow:") + QLatin1String(category), card); row && row->height() >= 42)
                    rows.append(row);
            return rows.size();
        };
        if (small) {
            EXPECT_EQ(countRows(), 0);
        } else {
            EXPECT_TRUE(qmtest::waitUntil([&] { return countRows() > 0; }, 20s));
            // Every row lies inside the card.
            for (QQuickItem* row : rows) {
                const QRectF box = row->mapRectToItem(card, QRectF(0, 0, row->width(), row->height()));
                EXPECT_TRUE(QRectF(0, 0, card->width(), card->height()).contains(box)) << row->objectName().toStdString();
            }
        }
        QQuickItem* side = find(QStringLiteral("reclaimSide"), card);
        EXPECT_EQ(side != nullptr, QLatin1String(c.variant) == QLatin1String("wide"));
        if (side) {
            EXPECT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("reclaimSideItem"), side) != nullptr; }, 20s));
        }

        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("LargestFilesCard { objectName: \"card\"; anchors.fill: parent }"), c.tile));
        card = find(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        title = find(QStringLiteral("tileTitle"), card);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), QStringLiteral("Largest files"));
        EXPECT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("figureCaptionPill"), card) != nullptr; }, 20s));
        EXPECT_TRUE(find(QStringLiteral("largestFilesPicture"), card) || find(QStringLiteral("largestFilesStack"), card));
        EXPECT_EQ(find(QStringLiteral("largestEmpty"), card), nullptr);
        if (small) {
            EXPECT_EQ(find(QStringLiteral("largestRow"), card), nullptr);
        } else {
            EXPECT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("largestRow"), card) != nullptr; }, 20s));
            QQuickItem* line = find(QStringLiteral("largestConcentration"), card);
            ASSERT_NE(line, nullptr);
            EXPECT_TRUE(line->property("text").toString().startsWith(QLatin1String("Top ")));
            EXPECT_GT(card->property("concentrationTextWidth").toDouble(), 0);
        }
    }
}

// A tile whose height moves by a point or less at a time (its layout settling, a resize animation)
// keeps its rows, the same items, and its model does not hand the view a new list of them at each
// step (the rows were made anew as a list for every step, each a map of texts); a height that fits
// fewer rows shows fewer.
TEST_F(FileListViews, TheCardsKeepTheirRowsWhileTheirTileMovesALittle)
{
    for (const char* card : {"ReclaimableCard", "LargestFilesCard"}) {
        SCOPED_TRACE(card);
        ASSERT_NO_FATAL_FAILURE(
            open(QStringLiteral("%1 { objectName: \"card\"; anchors.fill: parent }").arg(QLatin1String(card)), {620, 520}));
        const bool reclaim = QLatin1String(card) == QLatin1String("ReclaimableCard");
        const QString prefix = reclaim ? QStringLiteral("reclaimRow:") : QStringLiteral("largestRow");
        const auto rows = [&] {
            QList<QQuickItem*> found;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* under) {
                for (QQuickItem* child : under->childItems()) {
                    if (child->isVisible() && child->objectName().startsWith(prefix))
                        found.append(child);
                    walk(child);
                }
            };
            walk(window->contentItem());
            return found;
        };
        // The rows once the card has taken the index's figures (the same items over five looks).
        QList<QQuickItem*> settled;
        int alike = 0;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            const QList<QQuickItem*> now = rows();
            alike = now == settled && now.size() > 1 ? alike + 1 : 0;
            settled = now;
            QTest::qWait(50);
            return alike >= 5;
        }, 20s));
        QObject* model = nullptr;
        for (QObject* child : find(QStringLiteral("card"))->findChildren<QObject*>())
            if (child->inherits(reclaim ? "qm::ReclaimCardModel" : "qm::LargestFilesCardModel"))
                model = child;
        ASSERT_NE(model, nullptr);
        const QMetaObject* meta = model->metaObject();
        QSignalSpy rowsAnnounced(model, meta->property(meta->indexOfProperty("rows")).notifySignal());
        QQuickItem* tile = window->contentItem()->childItems().value(0);
        ASSERT_NE(tile, nullptr);
        QList<QPointer<QQuickItem>> kept(settled.begin(), settled.end());
        for (const double step : {0.4, 0.8, 1.0, 0.6, 0.2}) {
            tile->setHeight(520 + step);
            QTest::qWait(20);
        }
        EXPECT_EQ(rowsAnnounced.count(), 0);
        EXPECT_EQ(rows(), settled);
        for (const QPointer<QQuickItem>& row : kept)
            EXPECT_FALSE(row.isNull()) << "a row was made again";
        tile->setHeight(300);
        EXPECT_TRUE(qmtest::waitUntil([&] { return rows().size() < settled.size(); }, 20s)) << rows().size();
    }
}

// Over an empty snapshot the largest files card shows its empty line and no figure, and the reclaim
// card shows its en dash and the first-scan line beside a wide tile.
TEST_F(FileListViews, OverAnEmptySnapshotBothCardsSayNothingIsHereYet)
{
    ASSERT_NO_FATAL_FAILURE(openEmpty(QStringLiteral("LargestFilesCard { objectName: \"card\"; anchors.fill: parent }"), {620, 520}));
    QQuickItem* card = find(QStringLiteral("card"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("largestEmpty"), card) != nullptr; }, 20s));
    EXPECT_EQ(find(QStringLiteral("figureValue"), card), nullptr);
    EXPECT_EQ(find(QStringLiteral("largestFilesTag"), card), nullptr);

    ASSERT_NO_FATAL_FAILURE(openEmpty(QStringLiteral("ReclaimableCard { objectName: \"card\"; anchors.fill: parent }"), {1040, 300}));
    card = find(QStringLiteral("card"));
    ASSERT_NE(card, nullptr);
    QQuickItem* numeral = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (numeral = find(QStringLiteral("reclaimFigure"), card)) != nullptr; }, 20s));
    EXPECT_EQ(numeral->property("text").toString(), QStringLiteral("\u2013"));
    EXPECT_EQ(find(QStringLiteral("reclaimTag"), card), nullptr);
    QQuickItem* side = find(QStringLiteral("reclaimSide"), card);
    ASSERT_NE(side, nullptr);
    QQuickItem* line = find(QStringLiteral("emptyLineText"), side);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Nothing here yet \u2014 the first scan finds what can go."));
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

// A card's list sheet takes the keys as it opens: Escape, with no click inside the sheet first,
// closes it (the reclaimable list, the Trash sheet, a health list), and the keys go back to the card.
TEST_F(FileListViews, EscapeClosesACardsSheetWithNoClickInsideIt)
{
    struct Case {
        const char* card;
        const char* open;
        const char* sheet;
    };
    const Case cases[] = {
        {"ReclaimableCard", "oldDownloads", "fileListSheet"},
        {"ReclaimableCard", "trash", "emptyTrashSheet"},
        {"FileHealthCard", "health.huge", "fileListSheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.open);
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("%1 { objectName: \"card\"; anchors.fill: parent }").arg(QLatin1String(c.card)),
                                     {620, 520}));
        QQuickItem* card = find(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        card->setProperty("open", QString::fromLatin1(c.open));
        ASSERT_TRUE(qmtest::waitUntil([&] { return find(QString::fromLatin1(c.sheet)) != nullptr; }, 20s));
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(qmtest::waitUntil([&] { return card->property("open").toString().isEmpty(); }, 20s))
            << card->property("open").toString().toStdString();
        EXPECT_TRUE(qmtest::waitUntil([&] { return find(QString::fromLatin1(c.sheet)) == nullptr; }, 20s));
    }
}

// The file formats card's category badge sits beside its panel's title, never over a row's size, at
// the dashboard's full-width tile and the large one.
TEST_F(FileListViews, TheFormatsBadgeLeavesTheRowsSizesClear)
{
    for (const QSize tile : {QSize(1040, 400), QSize(620, 520)}) {
        SCOPED_TRACE(tile.width());
        host.close();
        ASSERT_TRUE(home.isValid());
        // Three categories, their formats with sizes in the hundreds of megabytes (the widest size
        // texts), one that could be converted.
        auto snapshot = std::make_shared<DashboardSnapshot>();
        snapshot->categories = {{FileKind::video, {30, 9'400'000'000}, 0.5},
                                {FileKind::image, {900, 3'100'000'000}, 0.2},
                                {FileKind::document, {400, 812'000'000}, 0.1}};
        const auto row = [](const char* ext, qint64 count, qint64 bytes) {
            FormatFigure f;
            f.ext = QString::fromLatin1(ext);
            f.stat = {count, bytes};
            return f;
        };
        snapshot->formats[FileKind::video] = {row("MKV", 20, 888'000'000), row("MP4", 10, 512'000'000)};
        snapshot->formats[FileKind::image] = {row("JPG", 700, 788'000'000), row("PNG", 200, 312'000'000)};
        snapshot->formats[FileKind::document] = {row("PDF", 300, 688'000'000), row("ODT", 100, 124'000'000)};
        viewshot::publishingIndex(home.path(), snapshot);
        ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("FileFormatsCard { anchors.fill: parent }"), tile));
        ASSERT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("formatsBadge")) && find(QStringLiteral("formatBytes")); }, 20s));
        QList<QQuickItem*> badges, sizes;
        allShown(window->contentItem(), QStringLiteral("formatsBadge"), badges);
        allShown(window->contentItem(), QStringLiteral("formatBytes"), sizes);
        const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        for (QQuickItem* badge : badges)
            for (QQuickItem* size : sizes)
                EXPECT_FALSE(sceneRect(badge).intersects(sceneRect(size)))
                    << "the badge covers " << size->property("text").toString().toStdString();
    }
}

} // namespace
