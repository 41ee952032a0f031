// The Trash as the program meets it: the reclaimable card's Trash row opens its sheet, and the
// sheet's "Open in Files" shows the trashed items in this window's own browser (never in whichever
// program the desktop's opener picks for a folder); a file moved to the Trash leaves the index, its
// file-name table and the status bar's count.

#include "ProgramWindow.h"

#include "Core/Browser/Browser.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/IndexService/FileNameIndex.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Palette/PaletteServices.h"
#include "Platform/Trash.h"

#include <QTest>

#include <algorithm>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class TrashProgram : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        const QString home = QDir::homePath();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Documents/old%1.bin").arg(i), QByteArray(200'000, 'o')));
        ASSERT_TRUE(Trash::moveToTrash(home + QStringLiteral("/Documents/old0.bin")));
        ASSERT_TRUE(Trash::moveToTrash(home + QStringLiteral("/Documents/old1.bin")));
    }
    // Whether the program's file-name table (the palette's files) offers a file named `name`.
    static bool offered(const QString& name)
    {
        StorageIndex* index = StorageIndex::existing();
        FileNameIndex* names = index ? index->findChild<FileNameIndex*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!names)
            return false;
        const QList<NameTable::Hit> hits = names->table()->query(name);
        return std::any_of(hits.begin(), hits.end(), [&](const NameTable::Hit& hit) { return hit.name == name; });
    }
    // Whether the palette's inputs offer the file among the index's notable files.
    static bool listed(const QString& path)
    {
        const PaletteInputs in = PaletteServices::shared().read();
        return std::any_of(in.indexFiles.begin(), in.indexFiles.end(), [&](const auto& file) { return file.path == path; });
    }
    static qint64 indexedFiles() { return StorageIndex::existing() ? StorageIndex::existing()->working().totalFiles() : -1; }
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
    void click(QQuickItem* item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
};

} // namespace

TEST_F(TrashProgram, TheTrashSheetOpensTheTrashInTheBrowser)
{
    ASSERT_NO_FATAL_FAILURE(startOnDashboard({1400, 1000}));
    DashboardActions::shared().browser = &Browser::shared();   // as wireApplication() hands it over
    // The Trash row, once the page rests with it in view.
    QQuickItem* row = nullptr;
    QPointF last(-1, -1);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        row = find(QStringLiteral("reclaimRow:trash"));
        if (!row || row->width() < 10)
            return false;
        const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        return qmtest::restsInView(window, at, last, QStringLiteral("reclaimable"));
    }, 90s));
    click(row);
    QQuickItem* open = nullptr;
    QString why;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* sheet = find(QStringLiteral("emptyTrashSheet"));
        open = sheet ? find(QStringLiteral("openTrashInFiles"), sheet) : nullptr;
        why = !sheet ? QStringLiteral("no sheet") : !open ? QStringLiteral("no button") : QString();
        return open && open->width() > 0;
    }, 30s)) << why.toStdString();
    QMetaObject::invokeMethod(open, "clicked");   // the sheet may still be sliding in
    const QString items = Trash::homeTrash() + QStringLiteral("/files");
    ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().location() == items && !Browser::shared().showStorage(); }, 30s))
        << Browser::shared().location().toStdString();
    EXPECT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 2; }, 30s));
    EXPECT_EQ(find(QStringLiteral("emptyTrashSheet")), nullptr);
}

TEST_F(TrashProgram, AFileMovedToTheTrashLeavesTheIndexAndItsNames)
{
    const QString name = QStringLiteral("quartz-ledger.txt");
    const QString path = QDir::homePath() + QStringLiteral("/Documents/") + name;
    ASSERT_TRUE(qmtest::writeFile(path, "ledger"));
    folder = QDir::homePath() + QStringLiteral("/Documents");
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return StorageIndex::existing() && StorageIndex::existing()->isLoaded() && !StorageIndex::existing()->isScanning()
               && offered(name) && listed(path) && indexedFiles() >= 2;
    }, 120s)) << "the first scan never offered the file";
    const qint64 before = indexedFiles();

    // As the window's Move to Trash submits it (the question answered).
    ASSERT_TRUE(FileOperationQueue::shared().submit(FileOperationKind::trash, {path}));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !QFileInfo::exists(path); }, 30s));
    // Well within the two minutes a fold is held back while the dashboard is hidden.
    EXPECT_TRUE(qmtest::waitUntil([&] { return !offered(name) && !listed(path) && indexedFiles() == before - 1; }, 60s))
        << "offered: " << offered(name) << ", listed: " << listed(path) << ", files " << indexedFiles() << " of " << before;
}
