/*
 * Runs the storage scanner, for the greater part on real folder trees built in temporary folders,
 * and compares its records with sums worked out by hand. The helpers hand each walk its root,
 * rules and clock, which keeps the machine's own home and settings out of the result. The tests go
 * from a single walk to scans that merge walks into a snapshot, then to measuring one folder again
 * and to the pace that rests between slices of work. The stored breath outlasts a single walk, so
 * tests that change it set it again before they end.
 */
#include "Core/Index/FileListStore.h"
#include "Core/Index/IndexFile.h"
#include "Core/Index/StorageScanner.h"
#include "Core/Settings/ScannerSettings.h"
#include "Platform/NativePath.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace qm;

namespace {

// A failed assertion here returns from put alone; the calling test carries on. Callers pass paths
// whose parent folders do not exist yet and rely on writeFile to make them.
void put(const QString& path, qint64 bytes)
{
    ASSERT_TRUE(qmtest::writeFile(path, QByteArray(bytes, 'x'))) << path.toStdString();
}

const VolumeIdentity bootVolume{"/", "Disk", "/", true, true};

// The context knows one root and is given no mount points. Tests that need more roots or mounts
// replace context.ownership or fill context.mountPoints afterwards.
ScanContext contextFor(const QString& root, bool indexHidden = false, QStringList exclusions = {})
{
    // The home is elsewhere, so only the walk's own rules apply to the fixture.
    IndexScope::Configuration configuration({}, {}, indexHidden, QStringLiteral("/nonexistent-home"));
    return ScanContext(configuration, exclusions, {IndexRoot{root, bootVolume, false}}, {}, QStringList{},
                       LocalClock::around(QDateTime::currentDateTimeUtc()));
}

// Today's index is derived from the same instant and the same clock that the walk uses, so a file
// cannot fall on a different day than the walk believes it is.
StorageScanner::WalkResult walkTree(const QString& root, const ScanContext& context)
{
    StorageScanner::Pace pace;
    const Instant now = StorageScanner::nowReference();
    return StorageScanner::walk(IndexRoot{root, bootVolume, false}, context, now,
                                StorageScanner::todayIndex(now, context.clock), pace);
}

// The fixture: a small home-like tree with every case the walk must tell apart.
QString buildFixture()
{
    const QString r = qmtest::makeTempDir("walk");
    put(r + "/a.txt", 10);
    // Two names for one inode. Outside a package both are counted, which gives the 10 + 10 in the
    // expected totals.
    EXPECT_EQ(::link(QFile::encodeName(r + "/a.txt").constData(), QFile::encodeName(r + "/a-link.txt").constData()), 0);
    put(r + "/Tool.app/Contents/bin", 100);
    EXPECT_EQ(::link(QFile::encodeName(r + "/Tool.app/Contents/bin").constData(),
                     QFile::encodeName(r + "/Tool.app/Contents/bin-link").constData()),
              0);
    put(r + "/Tool.app/.hidden", 5);
    // The Makefile is what turns proj/build into a build block; notes/build below has only a text
    // file beside it and stays an ordinary folder.
    put(r + "/proj/Makefile", 3);
    put(r + "/proj/build/out.o", 50);
    put(r + "/proj/build/sub/.o2", 6);
    put(r + "/notes/readme.txt", 4);
    put(r + "/notes/build/x.txt", 7);
    put(r + "/.git/config", 9);
    put(r + "/.github/ci.yml", 11);
    put(r + "/.hiddendir/f", 13);
    put(r + "/.hiddenfile", 17);
    put(r + "/.venv/lib/x.py", 19);
    put(r + "/node_modules/pkg/index.js", 23);
    put(r + "/app.log", 29);
    QDir(r).mkpath("empty");
    // Followed as folders, these links would lead the walk back into its own parent and out to the
    // whole disk.
    EXPECT_EQ(::symlink("..", QFile::encodeName(r + "/notes/loop").constData()), 0);
    EXPECT_EQ(::symlink("/", QFile::encodeName(r + "/rootlink").constData()), 0);
    EXPECT_EQ(::symlink("a.txt", QFile::encodeName(r + "/a-symlink.txt").constData()), 0);
    return r;
}

} // namespace

TEST(Walk, FixtureTree)
{
    const QString r = buildFixture();
    const auto result = walkTree(r, contextFor(r));
    const auto& d = result.directories;

    QStringList keys = d.keys();
    keys.sort();
    // No record stands for "empty", which holds nothing, or for the package, whose size is kept by
    // its parent. The hidden folders other than .venv are missing because this context does not
    // index them.
    EXPECT_EQ(keys, (QStringList{r, r + "/.venv", r + "/node_modules", r + "/notes", r + "/notes/build",
                                 r + "/proj", r + "/proj/build"}));

    const DirectoryAggregate& root = d[r];
    // Hard links in an ordinary folder count per link; the package counts its linked file once but
    // keeps its hidden file.
    EXPECT_EQ(root.seldom().packages.value("Tool.app"), 105);
    // That is a.txt, its hard link, the package and app.log: 154 bytes. Files in subfolders are
    // not included, as each folder's record holds its own files.
    EXPECT_EQ(root.totalBytes(), 10 + 10 + 105 + 29);
    // The package counts as one file, beside a.txt, a-link.txt and app.log. The symbolic links and
    // .hiddenfile do not count.
    EXPECT_EQ(root.totalFiles(), 4);
    EXPECT_EQ(root.excluded, (CategoryStat{1, 29}));   // the log file is transient
    EXPECT_TRUE(root.hasRepository);
    QStringList subfolders = root.subfolders;
    subfolders.sort();
    // Hidden folders are passed over unless they are build output; links are not folders.
    EXPECT_EQ(subfolders, (QStringList{".venv", "Tool.app", "empty", "node_modules", "notes", "proj"}));
    // Six names but five folders: Tool.app is listed as a subfolder and counted as a file.
    EXPECT_EQ(root.folderCount(), 5);

    // "build" beside a Makefile is one block for its whole tree, hidden files included.
    const DirectoryAggregate& block = d[r + "/proj/build"];
    EXPECT_EQ(block.scope, ScopeMark::build(r + "/proj/build"));
    EXPECT_TRUE(block.rebuildable);
    // 50 bytes of out.o and 6 of the hidden sub/.o2.
    EXPECT_EQ(block.totalBytes(), 56);
    EXPECT_TRUE(block.subfolders.isEmpty());
    EXPECT_EQ(d[r + "/proj"].seldom().markers, QStringList{"makefile"});
    // "build" beside a text file is an ordinary folder.
    EXPECT_EQ(d[r + "/notes/build"].scope, ScopeMark::user());
    EXPECT_FALSE(d[r + "/notes/build"].rebuildable);
    EXPECT_EQ(d[r + "/notes/build"].totalBytes(), 7);
    EXPECT_EQ(d[r + "/.venv"].totalBytes(), 19);
    EXPECT_EQ(d[r + "/node_modules"].totalBytes(), 23);
    // A build folder is measured whole, so the folders inside it get no records of their own.
    EXPECT_FALSE(d.contains(r + "/node_modules/pkg"));
    EXPECT_GT(result.seen, 0);
}

TEST(Walk, HiddenIndexedAndExclusions)
{
    const QString r = buildFixture();
    // The exclusion is written with a trailing slash and must still match the folder and
    // everything below it.
    const auto result = walkTree(r, contextFor(r, true, {r + "/notes/"}));
    const auto& d = result.directories;
    EXPECT_TRUE(d.contains(r + "/.github"));   // walked: only ".git" itself is left out
    EXPECT_FALSE(d.contains(r + "/.git"));
    EXPECT_TRUE(d.contains(r + "/.hiddendir"));
    // Walking a hidden folder does not make it an ordinary one: its record still carries the
    // hidden-folders rule as its scope.
    EXPECT_EQ(d[r + "/.github"].scope, ScopeMark::excluded(IndexScope::Rule::hiddenFolders));
    EXPECT_FALSE(d.contains(r + "/notes"));
    EXPECT_FALSE(d.contains(r + "/notes/build"));
    EXPECT_EQ(d[r].totalBytes(), 10 + 10 + 105 + 29 + 17);   // the hidden file counts now

    // An exclusion of "/" leaves out everything.
    EXPECT_TRUE(walkTree(r, contextFor(r, false, {"/"})).directories.isEmpty());
}

TEST(Walk, DoesNotCrossIntoAnotherFileSystem)
{
    const QString r = qmtest::makeTempDir("mount");
    put(r + "/here.txt", 1);
    QDir(r).mkpath("mnt");
    // The user check comes first, so mount is attempted only by root. On success the tmpfs hides
    // whatever lies under mnt until it is unmounted.
    if (::geteuid() != 0 || ::mount("quillmoor-test", QFile::encodeName(r + "/mnt").constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root and mount rights, which this run does not have";
    put(r + "/mnt/inside.txt", 1000);
    const auto result = walkTree(r, contextFor(r));
    // Results are copied out and checked after the unmount, so that a failing expectation does not
    // leave the tmpfs in place.
    const bool crossed = result.directories.contains(r + "/mnt");
    const DirectoryAggregate root = result.directories.value(r);
    // Walked as a root of its own, the mount is measured.
    ScanContext both = contextFor(r);
    // Only r is walked here. Knowing that mnt is a root too makes the walk name it as a subfolder,
    // while its record is left to a walk of its own.
    both.ownership = RootOwnership({IndexRoot{r, bootVolume, false}, IndexRoot{r + "/mnt", bootVolume, false}});
    const auto withRoot = walkTree(r, both);
    ::umount2(QFile::encodeName(r + "/mnt").constData(), MNT_DETACH);
    EXPECT_FALSE(crossed);
    // One byte from here.txt; the 1,000 bytes of inside.txt would show at once if the walk had
    // crossed over.
    EXPECT_EQ(root.totalBytes(), 1);
    EXPECT_FALSE(root.subfolders.contains("mnt"));
    EXPECT_TRUE(withRoot.directories.value(r).subfolders.contains("mnt"));
    EXPECT_FALSE(withRoot.directories.contains(r + "/mnt"));
}

// A mount point inside a root is not walked unless it is a root of its own, whatever file system it
// shows: a bind mount of a folder of the same file system would otherwise be counted twice.
TEST(Walk, StopsAtMountPointsFromTheMountTable)
{
    const QString r = qmtest::makeTempDir("binds");
    put(r + "/data/big.bin", 1000);
    put(r + "/data/nested/n.bin", 10);
    put(r + "/view/.keep-not-hidden", 0);
    QDir(r).mkpath("view/inner");
    put(r + "/view/inner/own.txt", 5);
    put(r + "/web/node_modules/p/i.js", 7);
    QDir(r).mkpath("web/node_modules/p/linked");
    put(r + "/web/node_modules/p/linked/x.js", 500);
    put(r + "/web/package.json", 2);
    put(r + "/Kit.app/bin", 40);
    put(r + "/Kit.app/shared/s.bin", 300);

    // Adding up the records counts each file once, because a record covers its own folder, or a
    // whole block or package, and not its subfolders' records.
    const auto bytesBelow = [&](const StorageScanner::WalkResult& w) {
        qint64 sum = 0;
        for (auto it = w.directories.cbegin(); it != w.directories.cend(); ++it)
            sum += it->totalBytes();
        return sum;
    };
    struct Case {
        const char* name;
        QStringList mounts;          // relative to r
        QStringList roots;           // extra roots, relative to r
        qint64 bytes;
        bool viewInnerWalked;
    };
    // Everything together is 1,864 bytes, and the file sizes all differ, so a wrong sum points to
    // the file behind it. Stopping at view/inner takes off 5 and gives 1,859, stopping inside the
    // build block takes off 500, and stopping inside the package takes off 300. A mount point at
    // the walked root itself takes off nothing.
    const Case cases[] = {
        {"no mounts", {}, {}, 1000 + 10 + 5 + 7 + 500 + 2 + 40 + 300, true},
        {"a folder is a mount point", {"/view/inner"}, {}, 1000 + 10 + 7 + 500 + 2 + 40 + 300, false},
        {"the mount point is a root of its own", {"/view/inner"}, {"/view/inner"}, 1000 + 10 + 7 + 500 + 2 + 40 + 300, false},
        {"inside a build block", {"/web/node_modules/p/linked"}, {}, 1000 + 10 + 5 + 7 + 2 + 40 + 300, true},
        {"inside a package", {"/Kit.app/shared"}, {}, 1000 + 10 + 5 + 7 + 500 + 2 + 40, true},
        {"the root itself", {""}, {}, 1000 + 10 + 5 + 7 + 500 + 2 + 40 + 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanContext context = contextFor(r);
        QList<IndexRoot> roots{IndexRoot{r, bootVolume, false}};
        for (const QString& extra : c.roots)
            roots.append(IndexRoot{r + extra, bootVolume, false});
        // Ownership is replaced, not extended, so r has to be in the new list along with the extra
        // roots.
        context.ownership = RootOwnership(roots);
        // The mount points are only entries in the context; nothing is mounted. That lets these
        // cases run without root rights.
        for (const QString& m : c.mounts)
            context.mountPoints.insert(IndexScope::normalise(r + m));
        const auto result = walkTree(r, context);
        EXPECT_EQ(bytesBelow(result), c.bytes);
        EXPECT_EQ(result.directories.contains(r + "/view/inner"), c.viewInnerWalked);
        // A mount point that is a root of its own is still named by its parent, as another file system is.
        const bool named = result.directories.value(r + "/view").subfolders.contains("inner");
        // The name is expected unless view/inner is a mount point and not a root as well. The
        // isEmpty test has to come first, since first() needs a list with something in it.
        EXPECT_EQ(named, c.mounts.isEmpty() || c.mounts.first() != "/view/inner" || !c.roots.isEmpty());

        // Measuring the parent alone leaves the mount out the same way.
        const Instant now = StorageScanner::nowReference();
        StorageScanner::Pace pace;
        // This path does not go through walk, so it needs its own check that the mount rules
        // apply. It must agree with the walk about "inner".
        const auto view = StorageScanner::measureDirectory(
            r + "/view", r, {context, now, StorageScanner::todayIndex(now, context.clock), pace});
        ASSERT_TRUE(view);
        EXPECT_EQ(view->subfolders.contains("inner"), named);
    }
}

// The same with a real bind mount, read from the mount table by the context the index uses.
TEST(Walk, ABindMountInsideTheTreeIsCountedOnce)
{
    const QString r = qmtest::makeTempDir("bind");
    put(r + "/data/big.bin", 1000);
    QDir(r).mkpath("again");
    if (::geteuid() != 0
        || ::mount(QFile::encodeName(r + "/data").constData(), QFile::encodeName(r + "/again").constData(), nullptr,
                   MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a bind mount needs root and mount rights, which this run does not have";
    const QList<IndexRoot> roots{IndexRoot{r, bootVolume, false}};
    // The mount table is read while the bind mount is in place, so this line has to stay between
    // the mount and the unmount.
    const ScanContext made = ScanContext::current(roots);
    ScanContext context = contextFor(r);
    // Only the mount points are taken from the real context. The rest comes from contextFor, so
    // the rules of the machine's home do not affect the sum.
    context.mountPoints = made.mountPoints;
    const auto result = walkTree(r, context);
    ::umount2(QFile::encodeName(r + "/again").constData(), MNT_DETACH);
    EXPECT_TRUE(made.mountPoints.contains(r + "/again"));
    qint64 sum = 0;
    for (auto it = result.directories.cbegin(); it != result.directories.cend(); ++it)
        sum += it->totalBytes();
    // Counted through both paths, big.bin would give 2,000.
    EXPECT_EQ(sum, 1000);
    EXPECT_FALSE(result.directories.contains(r + "/again"));
}

int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

TEST(Walk, ThreadedWalkMatchesOneThreadAndStopsCleanly)
{
    // The fixture's cases, plus a tree wide and deep enough to keep several threads busy.
    const QString r = buildFixture();
    // 12 wide folders with 6 folders each and 4 files in each of those: 288 files in 84 folders on
    // top of the fixture.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 4; ++k)
                put(r + QString("/wide%1/mid%2/f%3.jpg").arg(i).arg(j).arg(k), i * 100 + j * 10 + k);
    const ScanContext context = contextFor(r);
    const Instant now = StorageScanner::nowReference();
    const qint64 today = StorageScanner::todayIndex(now, context.clock);
    const int descriptorsBefore = openDescriptors();
    // Both walks share one context, one instant and one day, so a difference between them can only
    // come from the way they were run or a change on disk.
    auto walkWith = [&](double breath, CancelToken stop = {}) {
        StorageScanner::setStoredBreath(breath);   // a pausing walk keeps to one thread
        StorageScanner::Pace pace({}, std::move(stop));
        return StorageScanner::walk(IndexRoot{r, bootVolume, false}, context, now, today, pace);
    };
    const auto single = walkWith(0.001);
    const auto threaded = walkWith(0);
    EXPECT_EQ(threaded.seen, single.seen);
    // Equal sizes, together with the lookup of every key below, mean that neither walk has a
    // folder the other lacks.
    EXPECT_EQ(threaded.directories.size(), single.directories.size());
    for (auto it = single.directories.constBegin(); it != single.directories.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(threaded.directories.contains(it.key()));
        EXPECT_TRUE(threaded.directories.value(it.key()) == it.value());
    }
    // For i = 11 and j = 5 the sizes are 1150, 1151, 1152 and 1153, which is 4 * 1150 + 6 = 4,606
    // bytes.
    EXPECT_EQ(threaded.directories.value(r + "/wide11/mid5").totalBytes(), 4 * 1150 + 6);

    // Stopped before it starts, a threaded walk returns at once and leaves no folder open.
    CancelToken cancelled = makeCancelToken();
    cancelled->cancel();
    const auto stopped = walkWith(0, cancelled);
    // The check asks for fewer records, not for none, so it does not fix how much a cancelled walk
    // may still hand back.
    EXPECT_LT(stopped.directories.size(), single.directories.size());
    // The breath was left at 0 by the last walk; later tests in the same run would otherwise walk
    // with it.
    StorageScanner::setStoredBreath(0.025);
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST(Walk, EveryRecordOfAWideTreeArrivesOnceOnOneThreadOrMany)
{
    // Far more folders than a walking thread hands the table at once: no record may be lost or
    // doubled between its batches, on one thread or on many.
    const QString r = qmtest::makeTempDir("wide");
    // 13 groups of 100 folders give 1,300 files whose sizes run from 1 to 1,300 without a gap or a
    // repeat.
    constexpr int groups = 13;
    constexpr int perGroup = 100;
    for (int i = 0; i < groups; ++i)
        for (int j = 0; j < perGroup; ++j)
            put(r + QString("/g%1/f%2/a.txt").arg(i).arg(j), i * perGroup + j + 1);
    const ScanContext context = contextFor(r);
    const Instant now = StorageScanner::nowReference();
    const qint64 today = StorageScanner::todayIndex(now, context.clock);
    for (const double breath : {0.001, 0.0}) {
        SCOPED_TRACE(breath > 0 ? "one thread" : "threads");
        StorageScanner::setStoredBreath(breath);
        StorageScanner::Pace pace;
        const auto result = StorageScanner::walk(IndexRoot{r, bootVolume, false}, context, now, today, pace);
        // The root, 13 groups and 1,300 folders below them: 1,314 records.
        EXPECT_EQ(result.directories.size(), 1 + groups + groups * perGroup);
        qint64 files = 0;
        qint64 bytes = 0;
        for (auto it = result.directories.cbegin(); it != result.directories.cend(); ++it) {
            files += it->totalFiles();
            bytes += it->totalBytes();
        }
        EXPECT_EQ(files, groups * perGroup);
        const qint64 n = groups * perGroup;
        // The sum of 1 to 1,300 is 845,650. A folder lost or counted twice changes it, even where
        // the number of records happens to come out right.
        EXPECT_EQ(bytes, n * (n + 1) / 2);
        // The last file written has size 12 * 100 + 99 + 1 = 1,300, which is n.
        EXPECT_EQ(result.directories.value(r + "/g12/f99").totalBytes(), n);
        // A group's list of subfolders must be complete as well, whichever batches the records of
        // those folders came in.
        EXPECT_EQ(result.directories.value(r + "/g3").subfolders.size(), perGroup);
    }
    StorageScanner::setStoredBreath(0.025);
}

TEST(Walk, NamesInAnyEncodingKeepTheirPlace)
{
    // Listing names are decoded together; a malformed name must not shift or swallow its neighbours.
    const QString r = qmtest::makeTempDir("names");
    const QByteArray base = QFile::encodeName(r);
    // The sizes are powers of two, so the total of 63 can only come from each file being counted
    // once. A total of 59, for example, would mean that the 4-byte file with the bad name was
    // dropped.
    const struct {
        QByteArray name;
        qint64 bytes;
    } files[] = {
        {"plain.txt", 1}, {"caf\xc3\xa9.txt", 2}, {"bad\xff.txt", 4}, {"cut\xe2\x82", 8},
        {"\xe6\x97\xa5\xe6\x9c\xac.jpg", 16}, {"z-last.txt", 32},
    };
    for (const auto& f : files) {
        // The path is put together as bytes and opened with fopen, because a trip through QString
        // could alter the malformed names before they reach the disk.
        const QByteArray path = base + '/' + f.name;
        FILE* out = std::fopen(path.constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(QByteArray(f.bytes, 'x').constData(), 1, size_t(f.bytes), out);
        std::fclose(out);
    }
    // The literal is split because a hex escape takes in every hex digit that follows it:
    // "\xbcber" would read b and e as part of the number.
    ASSERT_EQ(::mkdir((base + "/\xc3\xbc" "ber").constData(), 0755), 0);
    put(r + QString::fromUtf8("/\xc3\xbc" "ber/in.txt"), 64);
    // A name alone in its folder that begins with a byte order mark keeps it.
    const QString marked = QString::fromUtf8("\xef\xbb\xbfmarked.txt");
    put(r + "/bom/" + marked, 1);
    const auto result = walkTree(r, contextFor(r));
    // With a single entry in the folder, the mark is the very first thing decoded, the place where
    // a decoder may take it for an encoding signature and drop it.
    ASSERT_EQ(result.directories.value(r + "/bom").recent.size(), 1);
    EXPECT_EQ(result.directories.value(r + "/bom").recent.first().name(), marked);
    const DirectoryAggregate root = result.directories.value(r);
    EXPECT_EQ(root.totalFiles(), 6);
    // The 64 bytes in the subfolder and the 1 byte in bom belong to their own records.
    EXPECT_EQ(root.totalBytes(), 63);
    EXPECT_EQ(root.subfolders.size(), 2);
    EXPECT_TRUE(root.subfolders.contains(QString::fromUtf8("\xc3\xbc" "ber")));
    EXPECT_EQ(result.directories.value(r + QString::fromUtf8("/\xc3\xbc" "ber")).totalBytes(), 64);
    QStringList recentNames;
    for (const FileEntry& e : root.recent)
        recentNames.append(e.name());
    // These names stand beside the malformed ones in the same listing, so they show whether
    // decoding has shifted or cut a neighbour.
    EXPECT_TRUE(recentNames.contains(QString::fromUtf8("caf\xc3\xa9.txt")));
    EXPECT_TRUE(recentNames.contains(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac.jpg")));
    EXPECT_TRUE(recentNames.contains("z-last.txt"));
    // Names that do not decode cannot be removed through QDir: remove them by their bytes.
    for (const auto& f : files)
        ::unlink((base + '/' + f.name).constData());
}

TEST(Walk, SkipRules)
{
    IndexScope::Configuration configuration({}, {}, false, "/home/me");
    // The second root lies below .local/share, a folder that is otherwise passed over. It is what
    // makes the path under Derived walkable.
    const QList<IndexRoot> roots{IndexRoot{"/home/me", bootVolume, false},
                                 IndexRoot{"/home/me/.local/share/app/Derived", bootVolume, false}};
    const ScanContext c(configuration, {"/home/me/skip"}, roots, {"/home/me/Desktop"}, QStringList{},
                        LocalClock::around(QDateTime::currentDateTimeUtc()));
    // Several paths come in pairs. Desktop is skipped when reached from the home root and not when
    // no root is given. The names .cachex, .github and skipper differ from a skipped name only by
    // extra letters, so they catch a rule that compares prefixes instead of whole folder names.
    struct Case {
        const char* path;
        bool fromHome;
        bool skip;
    } cases[] = {
        {"/home/me/.cache/x", true, true},
        {"/home/me/.local/share", true, true},
        {"/home/me/.local/share/app/Derived/x", true, false},
        {"/home/me/.cachex", true, false},
        {"/home/me/Desktop", true, true},
        {"/home/me/Desktop", false, false},
        {"/media/u/.Trash-1000/files", false, true},
        {"/home/me/.local/share/Trash/files/x", false, true},
        {"/home/me/p/.git", true, true},
        {"/home/me/p/.git/objects", true, true},
        {"/home/me/p/.github", true, false},
        {"/media/u/.Spotlight-V100", false, true},
        {"/media/u/lost+found", false, true},
        {"/home/me/skip/a", true, true},
        {"/home/me/skipper", true, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.path);
        const QString p = QString::fromUtf8(cs.path);
        // The cases that are not from the home pass no root at all, so what is skipped there must
        // follow from the path itself.
        const auto root = cs.fromHome ? std::optional<QString>("/home/me") : std::nullopt;
        EXPECT_EQ(StorageScanner::shouldSkip(p, root, c), cs.skip);
    }
}

TEST(Walk, BuildRootsAndMarkers)
{
    const QString r = qmtest::makeTempDir("markers");
    // A marker is matched without regard to case, as PACKAGE.swift and Cargo.TOML show, and it
    // vouches only for certain child names: package.json does not make "target" a build folder.
    struct Case {
        const char* marker;
        const char* child;
        bool build;
    } cases[] = {
        {"PACKAGE.swift", "build", true}, {"notes.txt", "build", false}, {"Cargo.TOML", "target", true},
        {"pom.xml", "target", true},      {"package.json", "target", false}, {"App.xcodeproj", "build", true},
        {"App.xcworkspace", "target", false}, {"makefile", "Build", true}, {"makefile", "TARGET", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + " / " + c.child);
        // Each case gets a parent folder of its own; in a shared one, an earlier marker would
        // vouch for a later child.
        const QString parent = r + QString("/p%1").arg(n++);
        put(parent + "/" + c.marker, 1);
        EXPECT_EQ(StorageScanner::isBuildRoot(QString::fromUtf8(c.child), parent), c.build);
    }
    // The name node_modules is enough without any marker, but only in this exact spelling.
    EXPECT_TRUE(StorageScanner::isBuildRoot("node_modules", r));
    EXPECT_FALSE(StorageScanner::isBuildRoot("NODE_MODULES", r));
    EXPECT_FALSE(StorageScanner::isBuildRoot("DerivedData", r));
    // What counts is the parent's name: folders inside DerivedData are build folders, DerivedData
    // itself is not. Neither folder exists here.
    EXPECT_TRUE(StorageScanner::isBuildRoot("App-abc", r + "/DerivedData"));
    // With no parent folder to list there is no marker to find, and the answer is no.
    EXPECT_FALSE(StorageScanner::isBuildRoot("build", r + "/missing"));
}

TEST(Scan, FullAndPartialBookkeeping)
{
    const QString r = buildFixture();
    const QString other = qmtest::makeTempDir("other");
    put(other + "/o.txt", 3);
    const QList<IndexRoot> roots{IndexRoot{r, bootVolume, false}, IndexRoot{other, bootVolume, false}};
    StorageScanner::setStoredDuplicateCandidateSize(4000000);
    std::optional<StorageSnapshot> full;
    int progress = 0;
    // The last event carries the finished snapshot, and the callback copies it out; the others are
    // counted as progress.
    ASSERT_TRUE(StorageScanner::scan(roots, std::nullopt, nullptr, false, contextFor(r), [&](const ScanEvent& e) {
        if (e.kind == ScanEvent::Kind::finished)
            full = e.snapshot;
        else
            ++progress;
    }));
    ASSERT_TRUE(full);
    EXPECT_GE(progress, 1);   // the first counted file reports at once
    EXPECT_TRUE(full->complete);
    // The version is spelled out instead of being taken from currentVersion, so a change of format
    // has to be made here too.
    EXPECT_EQ(full->version, 8);
    EXPECT_EQ(full->roots, roots);
    EXPECT_EQ(full->directories[other].totalBytes(), 3);
    EXPECT_EQ(full->totalBytes(), full->totalsByRoot[r].bytes() + full->totalsByRoot[other].bytes());

    // A partial scan of one root keeps the other root's folders and the full scan's bookkeeping.
    StorageSnapshot kept = *full;
    kept.complete = false;
    kept.version = 7;
    kept.zoneIdentifier = "Mars/Base";
    kept.candidateFloor = 9000000;
    put(r + "/new.txt", 1);
    std::optional<StorageSnapshot> partial;
    // The first argument is the root to walk and the second the full list of roots; kept supplies
    // the folders that are not walked.
    ASSERT_TRUE(StorageScanner::scan({roots[0]}, roots, &kept, true, contextFor(r), [&](const ScanEvent& e) {
        if (e.kind == ScanEvent::Kind::finished)
            partial = e.snapshot;
    }));
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->complete);
    EXPECT_EQ(partial->version, 7);
    EXPECT_EQ(partial->zoneIdentifier, "Mars/Base");
    EXPECT_EQ(partial->candidateFloor, 9000000);
    EXPECT_EQ(partial->directories[other], full->directories[other]);
    // The root grew by the one byte of new.txt, which shows that r was really walked again and not
    // copied from kept.
    EXPECT_EQ(partial->directories[r].totalBytes(), full->directories[r].totalBytes() + 1);

    // A root that became unreadable keeps its measured folders.
    const IndexRoot gone{r + "-gone", bootVolume, false};
    // The path was never created, so scanning it cannot succeed. A borrowed record stands in for
    // what an earlier scan had measured there.
    StorageSnapshot withGone = *full;
    withGone.directories[gone.path] = full->directories[other];
    std::optional<StorageSnapshot> again;
    // The return value is left unchecked; what matters is that a snapshot arrives and still holds
    // the old folder.
    StorageScanner::scan({gone}, QList<IndexRoot>{roots[0], gone}, &withGone, true, contextFor(r),
                         [&](const ScanEvent& e) {
                             if (e.kind == ScanEvent::Kind::finished)
                                 again = e.snapshot;
                         });
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->directories.contains(gone.path));
}

// A protected folder that does not exist (a home without a Desktop) is not reported as refused; one that
// exists and was walked is not either.
TEST(Scan, AMissingProtectedFolderIsNotCountedAsRefused)
{
    const QString r = buildFixture();
    const QString missing = r + "-no-desktop";
    const QList<IndexRoot> roots{IndexRoot{r, bootVolume, false}, IndexRoot{missing, bootVolume, false}};
    IndexScope::Configuration configuration({}, {}, false, QStringLiteral("/nonexistent-home"));
    // The fourth argument lists the protected folders: r, which can be read, and missing, which
    // was never created. Neither may end up in the inaccessible list.
    const ScanContext context(configuration, {}, roots, {r, missing}, QStringList{},
                              LocalClock::around(QDateTime::currentDateTimeUtc()));
    std::optional<StorageSnapshot> full;
    ASSERT_TRUE(StorageScanner::scan(roots, std::nullopt, nullptr, false, context, [&](const ScanEvent& e) {
        if (e.kind == ScanEvent::Kind::finished)
            full = e.snapshot;
    }));
    ASSERT_TRUE(full);
    // On failure the message prints the paths that were wrongly reported.
    EXPECT_TRUE(full->inaccessible.isEmpty()) << full->inaccessible.join(", ").toStdString();
}

TEST(Scan, StoppedScanEmitsNothing)
{
    const QString r = qmtest::makeTempDir("big");
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 25; ++j)
            put(r + QString("/d%1/f%2.txt").arg(i).arg(j), 1);

    CancelToken stop = makeCancelToken();
    // The token is cancelled before the scan begins, so the 1,000 files above are there to be left
    // unread.
    stop->cancel();
    bool finished = false;
    EXPECT_FALSE(StorageScanner::scan({IndexRoot{r, bootVolume, false}}, std::nullopt, nullptr, false, contextFor(r),
                                      [&](const ScanEvent& e) { finished |= e.kind == ScanEvent::Kind::finished; },
                                      stop));
    EXPECT_FALSE(finished);
    // A walk that is abandoned must still sign off, or the count would stay above zero after scan
    // has returned.
    EXPECT_EQ(StorageScanner::activeWalks(), 0);
}

TEST(Measure, SingleFoldersAndAdoptedSubfolders)
{
    const QString r = qmtest::makeTempDir("measure");
    put(r + "/f.txt", 2);
    put(r + "/Old/x.txt", 1);
    put(r + "/Kit.app/bin", 40);
    QDir(r).mkpath("Empty");
    const ScanContext c = contextFor(r);
    const Instant now = StorageScanner::nowReference();
    const qint64 today = StorageScanner::todayIndex(now, c.clock);
    StorageScanner::Pace pace;

    // An empty folder gives a record with nothing in it, while a missing one gives no record.
    // Callers can tell "nothing here" from "gone" by that difference.
    const auto empty = StorageScanner::measureDirectory(r + "/Empty", r, {c, now, today, pace});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->totalFiles(), 0);
    EXPECT_FALSE(StorageScanner::measureDirectory(r + "/missing", r, {c, now, today, pace}));

    // No earlier record is passed, so the package has to be summed. This result then serves as the
    // known state for the calls below.
    const auto before = StorageScanner::measureDirectory(r, r, {c, now, today, pace});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->seldom().packages.value("Kit.app"), 40);

    // The package's known size is reused unless it is asked to be summed again.
    put(r + "/Kit.app/more", 10);
    // On disk the package now holds 50 bytes, but the earlier record is passed in and its 40 is
    // used again. The next call names the package in its last argument and gets 50.
    EXPECT_EQ(StorageScanner::measureDirectory(r, r, {c, now, today, pace}, &*before)->seldom().packages.value("Kit.app"), 40);
    EXPECT_EQ(StorageScanner::measureDirectory(r, r, {c, now, today, pace}, &*before, {r + "/Kit.app"})
                  ->seldom().packages.value("Kit.app"),
              50);

    // Rename Old to New (with a subtree), add node_modules and a package.
    ASSERT_TRUE(QDir(r).rename("Old", "New"));
    put(r + "/New/deep/y.txt", 3);
    put(r + "/node_modules/p/i.js", 1);
    put(r + "/Other.app/bin", 1);
    // The folder is measured with its earlier record at hand, but only the folder itself; what its
    // new subfolders hold is left to adoptSubfolders.
    const auto after = StorageScanner::measureDirectory(r, r, {c, now, today, pace}, &*before);
    ASSERT_TRUE(after);
    Refresh refresh;
    QStringList vanished;
    QSet<QString> adopted;
    // Compares the subfolders named in the two records. A name that is gone is reported as
    // vanished, a new ordinary folder is measured with its whole subtree, and a new build folder
    // is put down as collapsed instead of being measured.
    StorageScanner::adoptSubfolders(r, *after, &*before, {}, {c, now, today, pace}, {refresh, vanished, adopted});
    EXPECT_EQ(vanished, QStringList{r + "/Old"});
    EXPECT_TRUE(refresh.measured.contains(r + "/Old"));
    // The entry exists but holds no value, which marks the folder as removed. An absent key would
    // mean that nothing is known about it.
    EXPECT_FALSE(refresh.measured.value(r + "/Old").has_value());
    // Only new names are adopted: Empty was in the earlier record and is left alone.
    EXPECT_EQ(adopted, (QSet<QString>{r + "/New", r + "/New/deep"}));
    EXPECT_EQ(refresh.measured.value(r + "/New/deep")->totalBytes(), 3);
    EXPECT_EQ(refresh.collapsed, (QSet<CollapsedRoot>{CollapsedRoot{r + "/node_modules", CollapsedRoot::Kind::build}}));
    // A package is sized in its parent's record, so it gets no entry of its own.
    EXPECT_FALSE(refresh.measured.contains(r + "/Other.app"));
}

// Folders whose names differ only in bytes that are not UTF-8 stay apart: each has its own record,
// every file is counted, and each stored path reaches its folder again.
TEST(Walk, NamesThatAreNotUtf8KeepTheirBytes)
{
    const QString r = qmtest::makeTempDir("bytes");
    const QByteArray base = NativePath::encode(r);
    // Plain UTF-8 decoding turns each of these bytes into the same replacement character, and the
    // three folders would then share one key and overwrite one another.
    const QList<QByteArray> folders{"x\xff", "x\xfe", "x\xfd"};
    const int files[] = {3, 4, 4};   // 11 in all
    for (int i = 0; i < 3; ++i) {
        const QByteArray folder = base + '/' + folders[i];
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        for (int f = 0; f < files[i]; ++f) {
            // The file names carry an undecodable byte as well, so the paths in the records are
            // put to the same test as the folder keys.
            FILE* out = std::fopen((folder + "/f" + QByteArray::number(f) + "\xe9.bin").constData(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite("0123456789", 1, 10, out);
            std::fclose(out);
        }
    }
    const auto result = walkTree(r, contextFor(r));
    qint64 counted = 0;
    QSet<QString> keys;
    for (auto it = result.directories.cbegin(); it != result.directories.cend(); ++it) {
        counted += it->totalFiles();
        if (it.key() != r)
            keys.insert(it.key());
        struct stat st {};
        // Asking the file system for the encoded key proves that decoding lost nothing: a changed
        // byte would name a folder that does not exist.
        EXPECT_EQ(::lstat(NativePath::encode(it.key()).constData(), &st), 0) << it.key().toStdString();
        for (const FileEntry& e : it->recent)
            EXPECT_EQ(::lstat(NativePath::encode(e.path).constData(), &st), 0);
    }
    EXPECT_EQ(counted, 11);
    // The root's own key was left out above, so the three left are the odd folders.
    EXPECT_EQ(keys.size(), 3);
    for (const QByteArray& f : folders)
        EXPECT_TRUE(keys.contains(r + '/' + NativePath::decode(f)));
    EXPECT_EQ(result.directories.value(r).subfolders.size(), 3);

    // A single folder measured again reaches the same folder and keeps the same key.
    const QString odd = r + '/' + NativePath::decode(folders[1]);
    const ScanContext c = contextFor(r);
    const Instant now = StorageScanner::nowReference();
    StorageScanner::Pace pace;
    // The decoded key is used as a path again, here for the folder with the byte 0xfe, which holds
    // 4 files.
    const auto again =
        StorageScanner::measureDirectory(odd, r, {c, now, StorageScanner::todayIndex(now, c.clock), pace});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->totalFiles(), 4);
}

// A scan stopped in the middle of its walk (here from its own progress report) returns nothing and
// emits no snapshot, whichever root it was on.
TEST(Walk, AScanStoppedDuringItsWalkGivesNothing)
{
    const QString r = qmtest::makeTempDir("stopmid");
    // The number is added after the name, so d0 gets f.txt0, f.txt40 and so on: 40 folders with 10
    // files each.
    for (int i = 0; i < 400; ++i)
        put(r + QStringLiteral("/d%1/f.txt").arg(i % 40) + QString::number(i), 1);
    const QString second = qmtest::makeTempDir("stopmid2");
    put(second + "/g.txt", 1);
    struct Case {
        const char* name;
        QList<IndexRoot> roots;
        int stopAt;   // the progress report that stops the scan
    };
    const Case cases[] = {
        {"first report, one root", {IndexRoot{r, bootVolume, false}}, 1},
        {"first report, two roots", {IndexRoot{r, bootVolume, false}, IndexRoot{second, bootVolume, false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CancelToken stop = makeCancelToken();
        int reports = 0;
        int finished = 0;
        const bool done = StorageScanner::scan(
            c.roots, std::nullopt, nullptr, false, contextFor(r),
            [&](const ScanEvent& e) {
                if (e.kind == ScanEvent::Kind::finished) {
                    ++finished;
                } else if (++reports == c.stopAt) {
                    // The token is cancelled from inside the scan's own callback, at a moment when
                    // the walk is surely under way.
                    stop->cancel();
                }
            },
            stop);
        // More reports may arrive after the one that stopped the scan, so the count is a lower
        // bound.
        EXPECT_GE(reports, c.stopAt);
        EXPECT_FALSE(done);
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(StorageScanner::activeWalks(), 0);
    }
}

// The pace rests the stored breath after each 25 ms of work, unless it is the first index's, which
// never rests; progress is reported either way. The clock and the sleep are the test's.
TEST(Pace, RestsAfterEachSliceOfWorkUnlessMadeNeverToRest)
{
    // Four ticks, each 30 ms after the last, go past the 25 ms slice every time. That gives 4
    // sleeps where a breath is set and rests are allowed, and none otherwise.
    struct Case {
        const char* name;
        StorageScanner::Pace::Rests rests;
        double breath;
        int sleeps;
    };
    const Case cases[] = {
        {"balanced", StorageScanner::Pace::Rests::asSet, 0.025, 4},
        {"gentle", StorageScanner::Pace::Rests::asSet, 0.05, 4},
        {"no breath set", StorageScanner::Pace::Rests::asSet, 0.0, 0},
        {"first index, balanced", StorageScanner::Pace::Rests::never, 0.025, 0},
        {"first index, gentle", StorageScanner::Pace::Rests::never, 0.05, 0},
    };
    // The breath is a stored setting, so the value found here is put back after the last case.
    const double before = ScannerSettings::breath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScannerSettings::setBreath(c.breath);
        using Clock = StorageScanner::Pace::Clock;
        // The clock starts at the real time and then moves only when the test adds to it, so a
        // slow machine cannot add a rest.
        std::atomic<Clock::rep> now{Clock::now().time_since_epoch().count()};
        std::vector<double> slept;
        int reports = 0;
        // The last argument replaces the clock and the sleep. The sleep only notes how long it was
        // asked to last, so the test does not wait and the clock does not advance.
        StorageScanner::Pace pace([&](const ScanEvent&) { ++reports; }, {}, c.rests,
                                  {[&] { return Clock::time_point(Clock::duration(now.load())); },
                                   [&](std::chrono::duration<double> d) { slept.push_back(d.count()); }});
        for (int i = 0; i < 4; ++i) {
            now += std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(30)).count();
            pace.tick(QStringLiteral("/folder"), 10);
        }
        EXPECT_EQ(int(slept.size()), c.sleeps);
        for (double d : slept)
            EXPECT_DOUBLE_EQ(d, c.breath);
        EXPECT_GE(reports, 1);
        // Four ticks of 10 each; the count goes on whether or not the pace rests.
        EXPECT_EQ(pace.discovered(), 40);
    }
    ScannerSettings::setBreath(before);
}

// A scan told where to keep them moves its walked records' packed lists out of the heap into a
// mapping: the records read the same, and the index file holds the same bytes, as a scan that keeps
// them in the heap.
TEST(Scan, WalkedListsLeaveTheHeapAndTheFileKeepsItsBytes)
{
    const QString r = buildFixture();
    for (int i = 0; i < 30; ++i)
        put(r + QString("/photos/p%1.jpg").arg(i), 1000 + i);
    const QString store = qmtest::makeTempDir("lists");
    // Both scans read this one wall time. With the real clock their snapshots would carry
    // different times and the bytes at the end could not match.
    const QDateTime at = QDateTime::currentDateTimeUtc();
    auto scanWith = [&](const QString& listFolder) {
        ScanContext context = contextFor(r);
        context.wall.read = [at] { return at; };
        context.listFolder = listFolder;
        std::optional<StorageSnapshot> result;
        EXPECT_TRUE(StorageScanner::scan({IndexRoot{r, bootVolume, false}}, std::nullopt, nullptr, false, context,
                                         [&](const ScanEvent& e) {
                                             if (e.kind == ScanEvent::Kind::finished)
                                                 result = e.snapshot;
                                         }));
        return result;
    };
    // Other snapshots in the process may hold mappings already, so the checks look at the change
    // and not at the count itself.
    const int mappingsBefore = FileListStore::figures().mappings;
    const std::optional<StorageSnapshot> inHeap = scanWith(QString());
    ASSERT_TRUE(inHeap);
    EXPECT_EQ(FileListStore::figures().mappings, mappingsBefore);
    const std::optional<StorageSnapshot> mapped = scanWith(store);
    ASSERT_TRUE(mapped);
    // One scan adds one mapping for all its records, not one for each record.
    EXPECT_EQ(FileListStore::figures().mappings, mappingsBefore + 1);
    EXPECT_EQ(mapped->directories.size(), inHeap->directories.size());
    // With equal sizes checked first, finding each key in the other snapshot shows that both hold
    // the same folders.
    for (auto it = inHeap->directories.constBegin(); it != inHeap->directories.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(mapped->directories.contains(it.key()));
        EXPECT_TRUE(mapped->directories.value(it.key()) == it.value());
    }
    EXPECT_EQ(mapped->directories.value(r + "/photos").recent.size(), inHeap->directories.value(r + "/photos").recent.size());
    EXPECT_EQ(IndexFile::encode(*mapped), IndexFile::encode(*inHeap));
}
