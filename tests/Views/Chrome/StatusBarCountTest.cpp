// The status bar's file count over a real storage index: a file moved into an indexed folder from
// outside is counted as soon as the index has folded it in, while the dashboard is hidden and the
// index holds its new result back from the dashboard (for up to two minutes).
#include "StatusBarModel.h"
#include "../../Core/IndexService/IndexServiceFixture.h"
#include "Core/IndexService/StorageIndex.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

TEST(StatusBarCount, AFileMovedInWhileTheDashboardIsHiddenIsCountedOnceIndexed)
{
    FakeWorld world;
    const QString tree = makeTree();
    auto options = world.options(tree, makeTempDir() + "/storage-index.plist");
    options.timing.launchDelay = 1h;
    options.timing.settle = 150ms;
    options.timing.holdRelease = 1h;   // nothing reaches the dashboard until it shows
    StorageIndex index(std::move(options));
    ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
    int scans = 0;
    QObject::connect(&index, &StorageIndex::scanFinished, [&] { ++scans; });
    index.rescanEverything(true);
    ASSERT_TRUE(waitUntil([&] { return scans == 1 && !index.isScanning(); }, 30s));
    index.setDashboardOnScreen(false);

    StatusBarModel bar(nullptr, &index, nullptr, &ScanProgress::monotonicMs);
    const qint64 before = index.snapshot().totalFiles();
    ASSERT_GT(before, 0);
    EXPECT_EQ(bar.filesValue(), QLocale().toString(before));

    // Moved in from a folder the index does not cover; the folder's change reaches the index.
    const QString outside = makeTempDir(QStringLiteral("outside")) + "/arrived.gif";
    ASSERT_TRUE(writeFile(outside, QByteArray(1200, 'g')));
    ASSERT_TRUE(QFile::rename(outside, tree + "/photos/arrived.gif"));
    index.enqueue({tree + "/photos"});
    EXPECT_TRUE(waitUntil([&] { return bar.filesValue() == QLocale().toString(before + 1); }, 20s))
        << "shows " << bar.filesValue().toStdString() << ", held: " << index.isHeld();
    EXPECT_TRUE(index.isHeld()) << "the dashboard still waits for it";

    // Shown again, the dashboard takes the result; the count stays.
    index.setDashboardOnScreen(true);
    EXPECT_FALSE(index.isHeld());
    EXPECT_EQ(bar.filesValue(), QLocale().toString(before + 1));
}
