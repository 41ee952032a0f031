// The duplicates review in the program's own window, fed by the program's own index: what the review
// offers follows what the index holds, not a count kept beside it.

#include "Core/Browser/Browser.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/IndexService/StorageIndex.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class DuplicatesWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override { folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("duplicates"))).canonicalFilePath(); }

    void clickOn(QQuickItem* item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
};

} // namespace

// Two same large files in the home, indexed by the program's own scan: the review's find button and
// its idle view's button are offered, and the find button scans the indexed files and finds the pair.
TEST_F(DuplicatesWindow, FindButtonScansTheLargeFilesTheIndexHolds)
{
    const QString videos = QDir::homePath() + "/Videos";
    ASSERT_TRUE(QDir().mkpath(videos));
    const QByteArray bytes(5 * 1000 * 1000, 'v');   // above the duplicate floor
    const QString one = videos + "/clip.mov", two = videos + "/clip copy.mov";
    for (const QString& path : {one, two})
        ASSERT_TRUE(qmtest::writeFile(path, bytes));
    ASSERT_NO_FATAL_FAILURE(start(true));

    // The program's own scan of the home; the review is open meanwhile (the dashboard is not shown).
    delegate->commands().trigger(QStringLiteral("findDuplicates"));
    ASSERT_TRUE(Browser::shared().showDuplicates());
    bool scanned = false;
    StorageIndex::shared().rescanEverything(true, [&] { scanned = true; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return scanned && !StorageIndex::shared().isScanning(); }, 90s));

    QQuickItem* pane = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (pane = findShown(window->contentItem(), "duplicatesPane")); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([] { return !DuplicateScanner::shared().isRunning(); }, 30s));
    QQuickItem* find = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        find = findShown(pane, "duplicatesFind");
        return find && find->isEnabled();
    }, 30s)) << "the find button stays disabled";
    if (!DuplicateScanner::shared().hasFinished()) {
        EXPECT_NE(findShown(pane, "duplicatesIdleFind"), nullptr);
        QQuickItem* idle = findShown(pane, "duplicatesIdleMessage");
        ASSERT_NE(idle, nullptr);
        EXPECT_FALSE(idle->property("text").toString().contains("There is nothing of"))
            << idle->property("text").toString().toStdString();
    }

    clickOn(find);
    ASSERT_TRUE(qmtest::waitUntil([] {
        return DuplicateScanner::shared().hasFinished() && !DuplicateScanner::shared().isRunning();
    }, 60s));
    ASSERT_EQ(DuplicateScanner::shared().groups().size(), 1);
    QStringList found;
    for (const FileEntry& entry : DuplicateScanner::shared().groups().first().entries)
        found.append(entry.path);
    found.sort();
    EXPECT_EQ(found, (QStringList{two, one}));
    EXPECT_TRUE(qmtest::waitUntil([] { return DuplicateReview::shared().rows().size() == 1; }, 30s));
}
