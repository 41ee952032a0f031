// The live index keeps each change in the journal beside its file: a change costs its own size,
// the quit writes only what is not yet kept, and a quiet moment folds the journal into the file.

#include "IndexServiceFixture.h"

#include "Core/Index/IndexFile.h"
#include "Core/Index/IndexJournal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

namespace {

StorageIndex::Options quietOptions(FakeWorld& world, const QString& tree, const QString& store)
{
    auto options = world.options(tree, store);
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.timing.saveDebounce = 20ms;
    options.timing.journalQuiet = 24h;
    return options;
}

DirectoryAggregate measured(qint64 files, qint64 bytes)
{
    DirectoryAggregate r;
    r.byKind[QStringLiteral("document")].add(files, bytes);
    r.byExtension[QStringLiteral("document|txt")].add(files, bytes);
    return r;
}

// A full scan of the tree, and its result written.
void scanWhole(StorageIndex& index)
{
    ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
    int finished = 0;
    auto connection = QObject::connect(&index, &StorageIndex::scanFinished, [&] { ++finished; });
    index.rescanEverything(true);
    ASSERT_TRUE(waitUntil([&] { return finished == 1 && !index.isScanning(); }, 30s));
    QObject::disconnect(connection);
    index.writerDrain();
}

void foldOne(StorageIndex& index, const QString& folder, std::optional<DirectoryAggregate> record)
{
    bool done = false;
    index.fold({{folder, record}}, [&](bool) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10s));
}

} // namespace

TEST(StorageIndexJournal, ChangesGoToTheJournalAndTheQuitWritesOnlyTheTail)
{
    FakeWorld world;
    const QString tree = makeTree();
    const QString store = makeTempDir(QStringLiteral("support")) + "/storage-index.plist";
    const QString journal = IndexJournal::pathFor(store);
    QByteArray fileAfterScan;
    {
        StorageIndex index(quietOptions(world, tree, store));
        scanWhole(index);
        // A scan's result is written whole, with an empty journal naming the file.
        fileAfterScan = readFileBytes(store);
        ASSERT_FALSE(fileAfterScan.isEmpty());
        EXPECT_EQ(QFileInfo(journal).size(), 48);

        // A folded change is appended after the debounce; the file stays as it was.
        foldOne(index, tree + "/photos", measured(40, 4000000));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(journal).size() > 48 && !index.isSavePending(); }, 10s));
        index.writerDrain();
        const qint64 afterOne = QFileInfo(journal).size();
        EXPECT_LT(afterOne, 48 + 2048);
        EXPECT_EQ(readFileBytes(store), fileAfterScan);

        // A change and a folder gone, then the quit at once: only they are written.
        foldOne(index, tree + "/music", measured(3, 33));
        foldOne(index, tree + "/work/a/b/deep", std::nullopt);
        index.flush();
        EXPECT_GT(QFileInfo(journal).size(), afterOne);
        EXPECT_EQ(readFileBytes(store), fileAfterScan);
    }
    {
        // The next start reads the file and the journal's three changes on top.
        StorageIndex index(quietOptions(world, tree, store));
        ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
        EXPECT_EQ(folderBytes(index.snapshot(), tree + "/photos"), 4000000);
        EXPECT_EQ(folderBytes(index.snapshot(), tree + "/music"), 33);
        EXPECT_EQ(folderBytes(index.snapshot(), tree + "/work/a/b/deep"), -1);
        EXPECT_TRUE(index.snapshot().isFinished());
        index.flush();   // nothing changed: nothing written
        EXPECT_EQ(readFileBytes(store), fileAfterScan);
    }
    {
        // A quiet moment folds the journal into the file.
        auto options = quietOptions(world, tree, store);
        options.timing.journalQuiet = 50ms;
        StorageIndex index(std::move(options));
        ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(journal).size() == 48; }, 10s));
        index.writerDrain();
        const IndexFile::LoadResult file = IndexFile::load(store);
        ASSERT_TRUE(file.loaded);
        EXPECT_EQ(folderBytes(file.snapshot, tree + "/photos"), 4000000);
        EXPECT_FALSE(file.snapshot.directories.contains(tree + "/work/a/b/deep"));
    }
}

// A rule change is a change of the index's dates only: one small entry, and the next start finds the
// full scan due.
TEST(StorageIndexJournal, ARuleChangeIsKeptAsASmallEntry)
{
    FakeWorld world;
    world.indexing = false;   // the rule change starts no scan
    const QString tree = makeTree();
    const QString store = makeTempDir(QStringLiteral("support")) + "/storage-index.plist";
    const QString journal = IndexJournal::pathFor(store);
    {
        StorageIndex index(quietOptions(world, tree, store));
        scanWhole(index);
        const QByteArray file = readFileBytes(store);
        index.ruleConfigurationChanged();
        index.flush();
        EXPECT_EQ(readFileBytes(store), file);
        EXPECT_GT(QFileInfo(journal).size(), 48);
    }
    const IndexJournal::Loaded loaded = IndexJournal::load(store);
    EXPECT_EQ(loaded.journal.entries, 1);
    EXPECT_EQ(loaded.file.snapshot.fullyScannedAt, distantPast);
}
