#include "IndexServiceFixture.h"

#include "Core/IndexService/FileNameIndex.h"
#include "Platform/FileEvents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

namespace {

// The fixture tree with a file inside a hidden folder: the index's walk leaves it unread, a walk of
// the table's own would not.
QString fileNameIndexTree()
{
    const QString tree = makeTree();
    EXPECT_TRUE(writeFile(tree + "/.cache/inner.txt", "x"));
    return tree;
}

} // namespace

// The index's name table follows the tree: filled by the first scan's walk (no walk of its own: the
// inside of a hidden folder the index leaves unread lends it no names) and saved beside the index file,
// then a file created, renamed and deleted enters and leaves the hits through the change follower,
// without another scan.
TEST(FileNameIndex, FollowsTheTreeThroughScansAndChanges)
{
    FakeWorld world;
    const QString tree = fileNameIndexTree();
    const QString store = makeTempDir(QStringLiteral("support")) + "/storage-index.plist";
    auto options = world.options(tree, store);
    options.followsFileEvents = true;
    options.timing.launchDelay = 200ms;
    StorageIndex index(std::move(options));
    FileNameIndex names(index, {});
    int changes = 0;
    QObject::connect(&names, &FileNameIndex::changed, [&] { ++changes; });
    int scans = 0;
    QObject::connect(&index, &StorageIndex::scanFinished, [&] { ++scans; });
    const auto hits = [&](const QString& term) {
        QStringList out;
        for (const NameTable::Hit& hit : names.table()->query(term))
            out.append(hit.path.mid(tree.size() + 1));
        return out;
    };

    ASSERT_TRUE(waitUntil([&] { return scans > 0 && changes > 0 && !names.isBuilding() && !index.isScanning(); }, 30s));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(names.cacheFile()); }, 30s));
    EXPECT_EQ(hits("report"), QStringList{"work/a/b/deep/report.pdf"});
    EXPECT_EQ(hits(".cache"), QStringList{".cache"});
    EXPECT_EQ(hits(".txt"), QStringList{"notes.txt"}) << "read by the index's walk, which leaves a hidden folder unread";
    EXPECT_EQ(QFileInfo(names.cacheFile()).path(), QFileInfo(store).path());

    ASSERT_TRUE(index.watcher());
    ASSERT_TRUE(waitUntil([&] { return index.watcher()->isReady(); }, 20s));
    ASSERT_TRUE(QDir().mkpath(tree + "/inbox"));
    ASSERT_TRUE(writeFile(tree + "/inbox/quarterly-figures.ods", "x"));
    EXPECT_TRUE(waitUntil([&] { return hits("quarterly") == QStringList{"inbox/quarterly-figures.ods"}; }, 30s));

    ASSERT_TRUE(QFile::rename(tree + "/inbox/quarterly-figures.ods", tree + "/inbox/yearly-figures.ods"));
    EXPECT_TRUE(waitUntil([&] { return hits("yearly") == QStringList{"inbox/yearly-figures.ods"}; }, 30s));
    EXPECT_EQ(hits("quarterly"), QStringList{});

    ASSERT_TRUE(QFile::remove(tree + "/inbox/yearly-figures.ods"));
    EXPECT_EQ(hits("yearly"), QStringList{}) << "a vanished name never reaches the hits";
    const int before = changes;
    EXPECT_TRUE(waitUntil([&] { return changes > before; }, 30s)) << "the change follower's refresh reaches the table";
    EXPECT_GT(names.table()->count(), 0);
}

// On a first start (no index, no name cache) the table waits for the launch's full scan and is filled
// by its walk: it never walks the roots on its own first, which would read the disk twice. Its own
// walk would read the hidden folder's inside, which the index's walk leaves unread.
TEST(FileNameIndex, AFirstStartWaitsForTheLaunchScanInsteadOfWalkingItself)
{
    FakeWorld world;
    auto options = world.options(fileNameIndexTree(), makeTempDir(QStringLiteral("support")) + "/storage-index.plist");
    options.timing.launchDelay = 1500ms;
    StorageIndex index(std::move(options));
    FileNameIndex names(index, {});
    int changes = 0;
    int changesBeforeTheScan = -1;
    QObject::connect(&names, &FileNameIndex::changed, [&] { ++changes; });
    QObject::connect(&index, &StorageIndex::isScanningChanged, [&] {
        if (index.isScanning() && changesBeforeTheScan < 0)
            changesBeforeTheScan = changes;
    });
    int scans = 0;
    QObject::connect(&index, &StorageIndex::scanFinished, [&] { ++scans; });
    ASSERT_TRUE(waitUntil([&] { return scans > 0 && changes > 0 && !names.isBuilding(); }, 30s));
    EXPECT_EQ(changesBeforeTheScan, 0) << "the table was filled by a walk of its own before the scan";
    EXPECT_TRUE(names.table()->query(QStringLiteral("inner")).isEmpty());
    EXPECT_FALSE(names.table()->query(QStringLiteral("report")).isEmpty());
}

// A table filled by a full scan's walk is saved with it: when it first says it changed, its cache file
// is written and its ordered store is a mapping, not the heap the quiet program would hold on to.
TEST(FileNameIndex, AWholeTableIsSavedAsItIsFilled)
{
    FakeWorld world;
    auto options = world.options(fileNameIndexTree(), makeTempDir(QStringLiteral("support")) + "/storage-index.plist");
    options.timing.launchDelay = 100ms;
    StorageIndex index(std::move(options));
    FileNameIndex names(index, {});
    int changes = 0;
    bool savedAtFirstChange = false;
    bool mappedAtFirstChange = false;
    QObject::connect(&names, &FileNameIndex::changed, [&] {
        if (changes++ == 0) {
            savedAtFirstChange = QFileInfo::exists(names.cacheFile());
            mappedAtFirstChange = names.table()->isMapped();
        }
    });
    ASSERT_TRUE(waitUntil([&] { return changes > 0 && !names.isBuilding(); }, 30s));
    EXPECT_TRUE(savedAtFirstChange);
    EXPECT_TRUE(mappedAtFirstChange);
    EXPECT_FALSE(names.table()->query(QStringLiteral("report")).isEmpty());
}
