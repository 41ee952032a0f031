/*
 * Checks how an incremental scanner turns changed folder paths into updated folder records. The
 * first two tests only classify made-up paths against a scan context; the others work on temporary
 * trees. There the order matters: build the tree, take a baseline with a full scan, change the
 * disk, then hand the changed folders or blocks to the scanner together with the baseline. Results
 * map a path to an optional record, and an empty optional means that the path's record goes. Two
 * tests fold such a result into the baseline and check the merged records.
 */
#include "Core/IndexService/IncrementalScanner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace qm;
using namespace qmtest;

namespace {

const VolumeIdentity boot{"boot", "Disk", "/", true, true};

// The first root doubles as the home folder, so roots must not be empty and their order matters.
ScanContext contextFor(const QList<IndexRoot>& roots, const QStringList& exclusions = {})
{
    IndexScope::Configuration configuration;
    configuration.home = roots.first().path;
    return ScanContext(configuration, exclusions, roots, {}, QStringList{}, LocalClock::around(QDateTime::currentDateTime()));
}

// The baseline comes from the finished event's snapshot. It is returned as soon as scan returns,
// so it stays empty if that event has not arrived by then.
DirectoryRecords scanned(const QString& root)
{
    DirectoryRecords records;
    const QList<IndexRoot> roots{IndexRoot{root, boot, false}};
    StorageScanner::scan(roots, roots, nullptr, false, contextFor(roots), [&](const ScanEvent& e) {
        if (e.kind == ScanEvent::Kind::finished)
            records = e.snapshot.directories;
    });
    return records;
}

} // namespace

// The test creates none of these paths, so the answers rest on the path text, the context and the
// known block roots.
TEST(IncrementalScanner, DispositionOfChangedFolders)
{
    const QString r = QStringLiteral("/data/r");
    const VolumeIdentity away{"stick", "Stick", "/media/stick", false, false};
    const QList<IndexRoot> roots{IndexRoot{r, boot, false}, IndexRoot{"/media/stick", away, false}};
    const ScanContext context = contextFor(roots, {r + "/private"});
    // The nested pair under a/build tells the topmost match from the nearest one: for
    // a/build/sub/build/x the nearest would be a/build/sub/build, but a/build is expected.
    const QSet<QString> known{r + "/a/build", r + "/a/build/sub/build", r + "/proj/target"};
    using D = EventDisposition;
    // The expected value names the top of the block, not the changed path, so a change deep inside
    // node_modules leads to the whole block.
    const auto build = [](const QString& p) { return D::collapsed({p, CollapsedRoot::Kind::build}); };
    struct Case {
        QString path;
        D expected;
    };
    // Hidden folders differ by depth: one directly under the home is ignored, while one below docs
    // is refreshed only if the index already holds it.
    const Case cases[] = {
        {r + "/docs", D::refresh()},
        {r, D::refresh()},
        {r + "/docs/.notes/x", D::refreshIfIndexed()},
        {r + "/.config/app", D::ignore()},   // the user's library is not walked
        {r + "/web/node_modules", build(r + "/web/node_modules")},
        {r + "/web/node_modules/pkg/lib", build(r + "/web/node_modules")},
        {r + "/Tool.app/Contents", D::collapsed({r + "/Tool.app", CollapsedRoot::Kind::package})},
        {r + "/private/x", D::ignore()},
        {r + "/code/.git/objects", D::ignore()},
        {"/media/stick/photos", D::ignore()},                  // its volume is away
        {r + "/proj/target/debug", build(r + "/proj/target")},  // known only from the index
        {r + "/a/build/sub/build/x", build(r + "/a/build")},    // the topmost known root wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(IncrementalScanner::disposition(c.path, context, known), c.expected);
    }
}

TEST(IncrementalScanner, WatchesStopAtSkippedHiddenAndBlockFolders)
{
    const QString r = QStringLiteral("/data/r");
    const ScanContext context = contextFor({IndexRoot{r, boot, false}}, {r + "/private"});
    struct Case {
        QString folder;
        bool watched;
    };
    const Case cases[] = {
        {r, true}, {r + "/docs/a", true}, {r + "/.cache", false}, {r + "/private", false},
        {r + "/web/node_modules", true},          // the block's top: changes there mark the block
        {r + "/web/node_modules/pkg", false},     // inside the block
        {r + "/Tool.app/Contents", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(IncrementalScanner::deservesWatch(c.folder, context), c.watched);
    }
}

TEST(IncrementalScanner, RefreshMeasuresChangesAdoptsNewFoldersAndEvictsVanishedOnes)
{
    const QString r = makeTempDir(QStringLiteral("inc"));
    writeFile(r + "/docs/a.txt", QByteArray(10, 'a'));
    writeFile(r + "/gone/sub/deeper/f.txt", "x");
    writeFile(r + "/gone/g.txt", "x");
    writeFile(r + "/keep/k.txt", "k");
    // Taken before the deletion below: the folders under gone are then known only from these
    // records, no longer from the disk.
    const DirectoryRecords previous = scanned(r);
    ASSERT_TRUE(previous.contains(r + "/gone/sub/deeper"));
    const ScanContext context = contextFor({IndexRoot{r, boot, false}});

    ASSERT_TRUE(QDir(r + "/gone").removeRecursively());
    writeFile(r + "/docs/b.txt", QByteArray(30, 'b'));
    writeFile(r + "/docs/new/inner/n.txt", QByteArray(7, 'n'));
    writeFile(r + "/docs/Tool.app/Contents/bin", QByteArray(5, 't'));

    // Only two folders are named. The new folder docs/new/inner has to be found by walking down
    // from docs, and gone/sub/deeper through the previous records.
    const Refresh result = IncrementalScanner::refresh({r + "/docs/", r + "/gone"}, context, previous);
    const auto& m = result.measured;
    ASSERT_TRUE(m.contains(r + "/docs"));
    ASSERT_TRUE(m.value(r + "/docs").has_value());
    // 10 bytes of a.txt plus 30 of b.txt, and 5 from the package. The 7 bytes in new/inner are not
    // in this sum, as an ordinary subfolder has its own record.
    EXPECT_EQ(m.value(r + "/docs")->totalBytes(), 40 + 5);   // the package counts in its parent
    EXPECT_TRUE(m.contains(r + "/docs/") && !m.value(r + "/docs/"));   // the raw key goes
    ASSERT_TRUE(m.contains(r + "/docs/new/inner"));
    EXPECT_EQ(m.value(r + "/docs/new/inner")->totalBytes(), 7);
    for (const char* gone : {"/gone", "/gone/sub", "/gone/sub/deeper"}) {
        SCOPED_TRACE(gone);
        // The key must be checked first: value() on a missing key also gives an empty optional, so
        // a folder never looked at would pass for a removed one.
        ASSERT_TRUE(m.contains(r + gone));
        EXPECT_FALSE(m.value(r + gone).has_value());
    }
    EXPECT_FALSE(m.contains(r + "/keep"));

    // A change inside a package is left to the block pass; its own record goes.
    const Refresh inside = IncrementalScanner::refresh({r + "/docs/Tool.app/Contents"}, context, previous);
    EXPECT_TRUE(inside.collapsed.contains(CollapsedRoot{r + "/docs/Tool.app", CollapsedRoot::Kind::package}));
    // The default passed here is a filled optional, so a missing key fails the check; only an
    // entry that says "removed" passes.
    EXPECT_FALSE(inside.measured.value(r + "/docs/Tool.app/Contents", DirectoryAggregate{}).has_value());
}

TEST(IncrementalScanner, RemeasureBuildBlocksAndPackagesThroughTheirParent)
{
    const QString r = makeTempDir(QStringLiteral("blocks"));
    writeFile(r + "/web/package.json", "{}");
    writeFile(r + "/web/node_modules/x/index.js", QByteArray(100, 'j'));
    writeFile(r + "/apps/Tool.app/Contents/bin", QByteArray(50, 'b'));
    const DirectoryRecords previous = scanned(r);
    const ScanContext context = contextFor({IndexRoot{r, boot, false}});

    writeFile(r + "/web/node_modules/y/index.js", QByteArray(20, 'j'));
    writeFile(r + "/apps/Tool.app/Contents/more", QByteArray(25, 'b'));
    // The third block was never created in this tree, so it stands for one that has vanished.
    const QSet<CollapsedRoot> blocks{{r + "/web/node_modules", CollapsedRoot::Kind::build},
                                     {r + "/apps/Tool.app", CollapsedRoot::Kind::package},
                                     {r + "/old/build", CollapsedRoot::Kind::build}};
    const auto result = IncrementalScanner::remeasure(blocks, context, previous);
    ASSERT_TRUE(result.value(r + "/web/node_modules").has_value());
    EXPECT_EQ(result.value(r + "/web/node_modules")->totalBytes(), 120);
    ASSERT_TRUE(result.value(r + "/apps").has_value());
    // The package has no record of its own, so its 50 + 25 bytes show up in its parent, which
    // holds no other files.
    EXPECT_EQ(result.value(r + "/apps")->totalBytes(), 75);
    EXPECT_FALSE(result.contains(r + "/apps/Tool.app"));
    ASSERT_TRUE(result.contains(r + "/old/build"));   // gone from disk: removed
    EXPECT_FALSE(result.value(r + "/old/build").has_value());
}

// A folder measured in a refresh and gone from its parent's listing by the time the parent is listed
// loses its record, and so does everything this refresh measured below it: no folder is counted at
// its old place and its new one.
TEST(IncrementalScanner, AChildGoneFromItsParentsListingLosesItsRecordWhateverWasMeasuredBefore)
{
    struct Case {
        const char* name;
        QStringList changed;      // relative to the tree
        QString after;            // once this folder is measured ...
        std::function<void(const QString& r)> act;   // ... this happens on disk
        QStringList gone;         // folders that must have no record (or be recorded as removed)
        qint64 parentBytes;       // what the parent "p" then holds below it
    };
    // The target lies beside p, not below it, so the moved bytes must drop out of p's sum. A
    // failed ASSERT here leaves only the lambda, and the test's later checks still run.
    const auto moveOut = [](const QString& r) { ASSERT_TRUE(QDir(r).rename("p/c", "elsewhere")); };
    const auto remove = [](const QString& r) { ASSERT_TRUE(QDir(r + "/p/c").removeRecursively()); };
    const Case cases[] = {
        {"moved away", {"/p", "/p/c"}, "/p/c", moveOut, {"/p/c", "/p/c/d"}, 1},
        {"deleted", {"/p", "/p/c"}, "/p/c", remove, {"/p/c", "/p/c/d"}, 1},
        {"a nested child moved with its parent", {"/p", "/p/c/d"}, "/p/c/d", moveOut, {"/p/c", "/p/c/d"}, 1},
        {"a nested child measured with it", {"/p", "/p/c", "/p/c/d"}, "/p/c", moveOut, {"/p/c", "/p/c/d"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, because act changes the disk.
        const QString r = makeTempDir(QStringLiteral("churn"));
        writeFile(r + "/p/own.txt", "x");
        writeFile(r + "/p/c/c.txt", QByteArray(10, 'c'));
        writeFile(r + "/p/c/d/d.txt", QByteArray(100, 'd'));
        const DirectoryRecords previous = scanned(r);
        ASSERT_TRUE(previous.contains(r + "/p/c/d"));
        const ScanContext context = contextFor({IndexRoot{r, boot, false}});
        // New data in the folders to be measured, so that a stale record would differ from the old one.
        writeFile(r + "/p/c/more.txt", QByteArray(5, 'm'));
        writeFile(r + "/p/c/d/more.txt", QByteArray(5, 'm'));

        QSet<QString> changed;
        for (const QString& f : c.changed)
            changed.insert(r + f);
        // The callback makes the disk change in the middle of the refresh, after the named folder
        // is measured. If it never named that folder, nothing would move and p would still hold 1
        // + 15 + 105 = 121 bytes.
        const Refresh result = IncrementalScanner::refresh(changed, context, previous, {}, [&](const QString& f) {
            if (f == r + c.after)
                c.act(r);
        });
        // Starting from the old records makes an omission visible: if the refresh said nothing
        // about p/c, its old record would survive and fail the checks below.
        DirectoryRecords folded = previous;
        for (auto it = result.measured.cbegin(); it != result.measured.cend(); ++it) {
            if (it.value())
                folded.insert(it.key(), *it.value());
            else
                folded.remove(it.key());
        }
        for (const QString& g : c.gone) {
            SCOPED_TRACE(g.toStdString());
            EXPECT_FALSE(folded.contains(r + g));
        }
        // The sum includes p itself, whose own.txt gives the expected 1 byte. A leftover new
        // record for p/c would add 15, one for p/c/d 105.
        qint64 below = 0;
        for (auto it = folded.cbegin(); it != folded.cend(); ++it)
            if (IndexScope::covers(r + "/p", it.key()))
                below += it->totalBytes();
        EXPECT_EQ(below, c.parentBytes);
    }
}

// The full walk keeps no record for a folder with neither counted files nor subfolders; a refresh of
// the same tree gives the same records.
TEST(IncrementalScanner, ARefreshGivesTheRecordsAFullScanGives)
{
    const QString r = makeTempDir(QStringLiteral("same"));
    writeFile(r + "/a/f.txt", "f");
    const DirectoryRecords before = scanned(r);
    ASSERT_TRUE(QDir(r).mkpath("empty"));
    ASSERT_TRUE(QDir(r).mkpath("a/emptied/sub"));
    // Removing sub leaves a/emptied behind as an empty folder that the baseline has never seen.
    ASSERT_TRUE(QDir(r + "/a/emptied/sub").removeRecursively());
    writeFile(r + "/onlyhidden/.secret", "s");
    // Neither nested nor empty-leaf is named as changed later, so the refresh has to reach them
    // from a.
    writeFile(r + "/a/nested/empty-leaf/.x", "");
    // The reference is taken once the tree is final; nothing may touch the disk between this scan
    // and the refresh.
    const DirectoryRecords full = scanned(r);
    EXPECT_FALSE(full.contains(r + "/empty"));
    EXPECT_FALSE(full.contains(r + "/onlyhidden"));

    const ScanContext context = contextFor({IndexRoot{r, boot, false}});
    // The changed folders themselves, and folders adopted below a changed one.
    const Refresh result = IncrementalScanner::refresh({r, r + "/a", r + "/empty", r + "/onlyhidden"}, context, before);
    DirectoryRecords folded = before;
    for (auto it = result.measured.cbegin(); it != result.measured.cend(); ++it) {
        if (it.value())
            folded.insert(it.key(), *it.value());
        else
            folded.remove(it.key());
    }
    // Sorted so that the comparison does not hang on the order in which the containers give their
    // keys.
    QStringList fullKeys = full.keys(), foldedKeys = folded.keys();
    fullKeys.sort();
    foldedKeys.sort();
    EXPECT_EQ(foldedKeys, fullKeys);
    for (const QString& key : std::as_const(fullKeys)) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(folded.value(key).totalBytes(), full.value(key).totalBytes());
        // Byte totals alone would miss a wrong child list, since an empty subfolder adds no bytes.
        EXPECT_EQ(folded.value(key).subfolders.size(), full.value(key).subfolders.size());
    }
}
