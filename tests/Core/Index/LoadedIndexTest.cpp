// What the load does to a stored index before it is published: the records the current rules no
// longer keep are dropped, the rest re-keyed to normal form, and the totals rebuilt; large indexes
// take the split passes, small ones the single one.
#include "Core/Index/IndexRecords.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

const VolumeIdentity boot{"boot", "Disk", "/", true, true};
const VolumeIdentity usb{"usb", "Stick", "/media/stick", false, true};

IndexScope::Configuration configuration(bool indexHidden = false)
{
    return IndexScope::Configuration({}, {}, indexHidden, "/home/me");
}

DirectoryAggregate record(qint64 files, qint64 bytes, const QStringList& subfolders = {})
{
    DirectoryAggregate r;
    r.byKind["document"] = CategoryStat{files, bytes};
    r.subfolders = subfolders;
    return r;
}

// A stored index in normal form: /home/me, `count` / 100 folders in it and 99 in each of those.
StorageSnapshot largeIndex(int count)
{
    StorageSnapshot s;
    s.roots = {IndexRoot{"/home/me", boot, false}};
    QStringList top;
    for (int d = 0; d < count / 100; ++d)
        top.append(QString("d%1").arg(d));
    s.directories["/home/me"] = record(1, 1, top);
    for (int d = 0; d < count / 100; ++d) {
        QStringList names;
        for (int f = 0; f < 99; ++f)
            names.append(QString("f%1").arg(f));
        const QString parent = QString("/home/me/d%1").arg(d);
        s.directories[parent] = record(1, 1, names);
        for (const QString& name : std::as_const(names))
            s.directories[parent + u'/' + name] = record(2, 10);
    }
    return s;
}

} // namespace

TEST(LoadedIndex, SanitiseKeepsWhatTheRulesKeepWhetherOrNotTheParentsAreStored)
{
    struct Case {
        const char* path;
        bool kept;
    };
    const Case cases[] = {
        {"/home/me", true},
        {"/home/me/docs", true},
        {"/home/me/docs/a", true},
        {"/home/me/DerivedData", true},
        {"/home/me/DerivedData/x.photoslibrary", true},   // the block of the derived data's child
        {"/home/me/DerivedData/x.photoslibrary/y", false},
        {"/home/me/DerivedData/.cache", false},
        {"/home/me/Pics.photoslibrary", false},
        {"/home/me/Pics.photoslibrary/Masters", false},
        {"/home/me/web/node_modules", true},
        {"/home/me/web/node_modules/react", false},
        {"/home/me/Tool.app", false},
        {"/home/me/.hidden", false},
        {"/home/me/.hidden/x", false},
        {"/home/me/Library/Developer/CoreSimulator/Caches", true},
        {"/home/me/Library/Developer/CoreSimulator/Caches/x", false},
        {"/home/me/lost+found", false},
        {"/home/me/code/.git", false},
        {"/home/me/.cache/x", false},
        {"/", true},
    };
    // Every parent stored (the usual case: the answers for the parents are reused) and every path alone.
    StorageSnapshot together;
    for (const Case& c : cases) {
        QStringList pieces = IndexScope::pathComponents(QString(c.path));
        QString path;
        for (const QString& piece : std::as_const(pieces)) {
            const QString parent = path.isEmpty() ? QStringLiteral("/") : path;
            path += u'/' + piece;
            together.directories[parent].subfolders.append(piece);
        }
    }
    for (const Case& c : cases)
        together.directories[c.path].emptyFiles = 1;   // makes the case's own folders recognisable
    together.sanitise(configuration());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(together.directories.contains(c.path), c.kept);
        StorageSnapshot alone;
        alone.directories[c.path] = record(1, 1);
        alone.sanitise(configuration());
        EXPECT_EQ(alone.directories.contains(c.path), c.kept);
    }
}

TEST(LoadedIndex, AnIndexInNormalFormIsKeptAsStoredWithoutACopy)
{
    StorageSnapshot s = largeIndex(60000);
    const auto stored = s.directories;
    s.sanitise(configuration());
    EXPECT_TRUE(s.directories.isSharedWith(stored));   // nothing dropped or re-keyed: not even detached
    EXPECT_EQ(s.directories.size(), 60001);
}

TEST(LoadedIndex, AChangedConfigurationStillDropsAndReKeysInALargeIndex)
{
    StorageSnapshot s = largeIndex(60000);
    s.directories["/home/me/.hidden"] = record(1, 1, {"y"});
    s.directories["/home/me//.hidden/y/"] = record(3, 30);
    s.directories["/home/me/d7//f3"] = record(5, 50);   // replaces the stored "/home/me/d7/f3"
    s.directories["/home/me/web/node_modules/react"] = record(1, 1);

    StorageSnapshot hiddenIndexed = s;
    hiddenIndexed.sanitise(configuration(true));
    EXPECT_EQ(hiddenIndexed.directories.size(), 60003);
    EXPECT_EQ(hiddenIndexed.directories.value("/home/me/.hidden/y").totalBytes(), 30);
    EXPECT_EQ(hiddenIndexed.directories.value("/home/me/d7/f3").totalBytes(), 50);
    EXPECT_FALSE(hiddenIndexed.directories.contains("/home/me/web/node_modules/react"));

    s.sanitise(configuration(false));
    EXPECT_EQ(s.directories.size(), 60001);
    EXPECT_FALSE(s.directories.contains("/home/me/.hidden"));
    EXPECT_FALSE(s.directories.contains("/home/me/.hidden/y"));
    EXPECT_EQ(s.directories.value("/home/me/d7/f3").totalBytes(), 50);
    EXPECT_FALSE(s.directories.contains("/home/me/d7//f3"));
}

TEST(LoadedIndex, TotalsOfALargeIndexAddUpOverRootsVolumesAndNotableFiles)
{
    StorageSnapshot s = largeIndex(60000);   // 601 parents of 1 file and 1 byte, 59,400 of 2 files and 10 bytes
    s.roots.append(IndexRoot{"/media/stick", usb, false});
    for (int i = 0; i < 30000; ++i)
        s.directories[QString("/media/stick/s%1").arg(i)] = record(1, 7);
    s.directories["/elsewhere"] = record(4, 4, {"a", "b"});
    DirectoryAggregate build = record(3, 300);
    build.rebuildable = true;
    build.scope = ScopeMark::build("/home/me/d1/f1");
    s.directories["/home/me/d1/f1"] = build;   // replaces one plain folder
    const Instant now = 800000000;
    for (int i = 0; i < 1000; ++i) {
        // Notable files, the largest of them in the last folders met and on the stick (never counted).
        const QString folder = QString("/home/me/d%1/f%2").arg(i % 600).arg(i / 600 + 10);
        s.directories[folder].notable.append(
            FileEntry{folder + "/big.bin", 100000000 + i, now - i, now - i, "document", false}, folder);
        const QString stick = QString("/media/stick/s%1").arg(i);
        s.directories[stick].notable.append(
            FileEntry{stick + "/huge.bin", 900000000 + i, now, now, "document", false}, stick);
    }
    s.rebuildTotals();

    const RootTotals home = s.totalsByRoot.value("/home/me");
    EXPECT_EQ(home.files(), 601 + 59399 * 2 + 3);
    EXPECT_EQ(home.bytes(), 601 + 59399 * 10 + 300);
    EXPECT_EQ(home.folders, 600 + 600 * 99);
    EXPECT_EQ(home.rebuildable, (CategoryStat{3, 300}));
    EXPECT_EQ(s.totalsByVolume.value("usb").bytes(), 30000 * 7);
    EXPECT_EQ(s.totalsByVolume.value("boot"), home);
    EXPECT_EQ(s.totalFiles(), home.files() + 4);   // the boot volume and the unowned folder
    EXPECT_EQ(s.totalBytes(), home.bytes() + 4);
    EXPECT_EQ(s.folderCount, home.folders + 2);
    EXPECT_EQ(s.buildRoots, QSet<QString>{"/home/me/d1/f1"});
    // The 150 largest and the 150 newest of the boot volume's notable files, which overlap in none.
    EXPECT_EQ(s.notable.size(), 300);
    qint64 largest = 0;
    for (const FileEntry& e : s.notable)
        largest = std::max(largest, e.bytes);
    EXPECT_EQ(largest, 100000000 + 999);
}
