/*
 * Exercises the disk store of thumbnails against real temporary folders: how files are named, when
 * they are trimmed, touched or forgotten, which volumes may hold them, and what happens when links
 * or FIFOs stand in their place. The store is treated as asynchronous: a result comes through a
 * callback, and drain() waits for work already asked for, so a test drains before it looks at the
 * folder. Where age matters, the store gets a clock fixed at kNow and plant() dates files relative
 * to it, which keeps the outcome apart from the real time.
 */
#include "support/TestSupport.h"

#include "Core/Thumbnails/ThumbnailStore.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>

using namespace qm;
using namespace qmtest;

namespace {

// Shared by plant() and the stores' clocks, so an age given in a test is exact to the second.
const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Builds a 16-character name as long as a digest: token('a', 'b', 1) is "ab00000000000001". The
// first two characters choose the subfolder, so a test can place tokens in the same one or in
// different ones.
QString token(char a, char b, int n) { return QString("%1%2%3").arg(a).arg(b).arg(n, 14, 10, QChar('0')); }

// RGB32 has no alpha channel, and the tests look for such pictures under a .jpg name.
QImage opaque(int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return image;
}

// Turns the callback into a return value. get() blocks until the callback has run, so a load that
// gave no answer would hang the test instead of failing it.
QImage loadNow(ThumbnailStore& store, const QString& pt, const QString& ct, int side)
{
    std::promise<QImage> got;
    store.load(pt, ct, side, [&](QImage image) { got.set_value(image); });
    return got.get_future().get();
}

// Foretells how many bytes a save will write by using the same format and quality. The limits in
// the test of saves past the limit are exact to one byte and rest on this.
qint64 encodedSize(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(ThumbnailStore::kQuality);
    writer.write(image);
    return bytes.size();
}

// A file of `bytes` bytes at `relative`, last seen `age` seconds before kNow.
void plant(const QString& root, const QString& relative, qint64 bytes, qint64 age)
{
    const QString path = root + "/" + relative;
    ASSERT_TRUE(writeFile(path, QByteArray(bytes, 'z')));
    // Access and modification time get the same value, so the age holds whichever of the two is
    // read.
    const struct timespec times[2] = {{kNow.toSecsSinceEpoch() - age, 0}, {kNow.toSecsSinceEpoch() - age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Gives paths relative to `root`, which may not end in a slash, since one character more than its
// length is cut off. They are sorted because the iterator promises no order and the tests compare
// whole lists. Linked folders are not entered.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files.append(it.next().mid(root.size() + 1));
    files.sort();
    return files;
}

void sweepNow(ThumbnailStore& store, bool force)
{
    store.sweep(force);
    store.drain();
}

} // namespace

TEST(ThumbnailStore, DigestAndNames)
{
    EXPECT_EQ(ThumbnailStore::digest("abc"), "ba7816bf8f01cfea"); // SHA-256("abc") begins so
    // The digest is 16 characters long whatever the length of its input, here a text shaped like a
    // content key.
    EXPECT_EQ(ThumbnailStore::digest("/a|1.0|2").size(), 16);
    // The subfolder repeats the first two characters of the first token; the file name joins both
    // tokens and the side, and a last argument of false gives .jpg.
    EXPECT_EQ(ThumbnailStore::relativePath("0123456789abcdef", "fedcba9876543210", 74, false),
              "01/0123456789abcdef_fedcba9876543210_74.jpg");
    EXPECT_EQ(ThumbnailStore::defaultRoot(), QDir::homePath() + "/.cache/Quillmoor/Thumbnails");
}

TEST(ThumbnailStore, SweepTrimsOldestFirstToThreeQuartersAndDropsMonthOldFiles)
{
    const QString root = makeTempDir() + "/Thumbnails";
    // With a limit of 1000, three quarters are 750, the mark a trim has to get down to.
    ThumbnailStore store(root, 1000, [] { return kNow; });
    // 12 files of 100 bytes seen 1..12 hours ago, and one seen 31 days ago.
    for (int i = 1; i <= 12; ++i)
        plant(root, QString("%1/f%2.jpg").arg(i % 3).arg(i), 100, i * 3600);
    plant(root, "9/ancient.jpg", 10, 31 * 24 * 3600);
    sweepNow(store, false);
    // The ancient file goes for its age, which leaves 1200 bytes. That is over 1000, so files are
    // dropped until at most 750 remain: five of 100 bytes go and 700 stay.
    EXPECT_EQ(store.knownBytes(), 700);
    QStringList left = filesUnder(root);
    EXPECT_EQ(left.size(), 7);
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        // File i was seen i hours ago, so the seven that stay are f1 to f7. They are spread over
        // three subfolders, which shows that age is compared across the whole root and not folder
        // by folder.
        EXPECT_EQ(left.contains(QString("%1/f%2.jpg").arg(i % 3).arg(i)), i <= 7); // the oldest went first
    }
    EXPECT_TRUE(QFileInfo(root + "/9").isDir()); // emptied subfolders stay

    // Once per launch unless forced.
    plant(root, "9/stale.jpg", 10, 40 * 24 * 3600);
    sweepNow(store, false);
    EXPECT_TRUE(QFileInfo::exists(root + "/9/stale.jpg"));
    sweepNow(store, true);
    EXPECT_FALSE(QFileInfo::exists(root + "/9/stale.jpg"));
}

TEST(ThumbnailStore, ASavePastTheLimitStartsAForcedSweep)
{
    const QImage image = opaque();
    const qint64 n = encodedSize(image);
    struct Case {
        const char* name;
        // The planted files come to 1000 bytes and the save adds n. In the first case the total
        // meets the limit and nothing may happen; in the second it is one byte over, which is
        // enough to trim.
        qint64 limit;
        bool trims;
    } cases[] = {{"total equal to the limit", 1000 + n, false}, {"one byte over", 1000 + n - 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = makeTempDir() + "/Thumbnails";
        ThumbnailStore store(root, c.limit, [] { return kNow; });
        // Ten files of 100 bytes, about an hour old, so the month rule leaves them alone and the
        // size alone decides.
        for (int i = 0; i < 10; ++i)
            plant(root, QString("0%1/old%1.jpg").arg(i), 100, 3600 + i);
        // Before the first sweep no bytes are counted, so no save can start one.
        store.save(image, token('a', 'b', 1), token('c', 'd', 1), 64);
        store.drain();
        // knownBytes() is empty, not 0, until a sweep has counted the folder.
        EXPECT_FALSE(store.knownBytes());
        // Takes the first saved file away again, so that the sweep counts the planted 1000 bytes
        // and not 1000 + n.
        ASSERT_TRUE(QFile::remove(root + "/ab/" + token('a', 'b', 1) + "_" + token('c', 'd', 1) + "_64.jpg"));
        sweepNow(store, false);
        ASSERT_EQ(store.knownBytes(), 1000);
        // No sweep is asked for here: any trimming has to be started by the save itself, and
        // drain() has to wait for that as well.
        store.save(image, token('a', 'b', 2), token('c', 'd', 2), 64);
        store.drain();
        if (c.trims)
            EXPECT_LE(*store.knownBytes(), c.limit * 3 / 4);
        else
            EXPECT_EQ(store.knownBytes(), 1000 + n);
    }
}

TEST(ThumbnailStore, LoadTouchesOncePerDayAndNeverFollowsLinks)
{
    const QString root = makeTempDir() + "/Thumbnails";
    // The store's clock reads this variable by reference, so assigning to it moves the store's
    // time. It is declared before the store and so outlives it.
    QDateTime now = kNow;
    ThumbnailStore store(root, ThumbnailStore::kByteLimit, [&now] { return now; });
    const QString pt = token('a', 'a', 1), ct = token('b', 'b', 1);
    store.save(opaque(), pt, ct, 32);
    store.drain();
    const QString file = root + "/" + ThumbnailStore::relativePath(pt, ct, 32, false);
    ASSERT_TRUE(QFileInfo::exists(file));

    const auto mtime = [&] { return QFileInfo(file).lastModified().toSecsSinceEpoch(); };
    // Two days back is more than a day, so the next load has to set the file's time to the clock's
    // kNow.
    const struct timespec twoDays[2] = {{kNow.toSecsSinceEpoch() - 2 * 86400, 0}, {kNow.toSecsSinceEpoch() - 2 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), twoDays, 0), 0);
    EXPECT_EQ(loadNow(store, pt, ct, 32).size(), QSize(40, 30));
    EXPECT_EQ(mtime(), kNow.toSecsSinceEpoch());
    // A touch now would leave kNow + 3600, so finding kNow again shows that this load wrote no
    // time.
    now = kNow.addSecs(3600);
    EXPECT_FALSE(loadNow(store, pt, ct, 32).isNull());
    EXPECT_EQ(mtime(), kNow.toSecsSinceEpoch()); // within a day: not written again

    // A link planted where a thumbnail belongs is not read, nor is a linked subfolder.
    const QString elsewhere = makeTempDir() + "/real.jpg";
    // The link's target is a copy of a good thumbnail: if the link were followed, the load would
    // return a picture and the check would fail.
    ASSERT_TRUE(QFile::copy(file, elsewhere));
    const QString linked = token('c', 'c', 2);
    QDir().mkpath(root + "/cc");
    ASSERT_TRUE(QFile::link(elsewhere, root + "/" + ThumbnailStore::relativePath(linked, ct, 32, false)));
    EXPECT_TRUE(loadNow(store, linked, ct, 32).isNull());
    const QString folderOutside = makeTempDir();
    // mid(3) drops the leading "dd/", because the linked folder itself takes the place of that
    // subfolder. The file then lies exactly where a followed link would find it.
    ASSERT_TRUE(QFile::copy(file, folderOutside + "/" + ThumbnailStore::relativePath(token('d', 'd', 3), ct, 32, false).mid(3)));
    ASSERT_TRUE(QFile::link(folderOutside, root + "/dd"));
    EXPECT_TRUE(loadNow(store, token('d', 'd', 3), ct, 32).isNull());

    // A corrupt file gives nothing and stays.
    const QString broken = root + "/" + ThumbnailStore::relativePath(token('e', 'e', 4), ct, 32, false);
    ASSERT_TRUE(writeFile(broken, QByteArrayLiteral("\xff\xd8\xff\xe0 not a picture")));
    EXPECT_TRUE(loadNow(store, token('e', 'e', 4), ct, 32).isNull());
    EXPECT_TRUE(QFileInfo::exists(broken));

    // A FIFO in a thumbnail's place gives nothing, at once.
    const QString fifo = root + "/" + ThumbnailStore::relativePath(token('e', 'e', 5), ct, 32, false);
    // Opening a FIFO for reading blocks by default until somebody writes to it, and nobody does
    // here, so a plain open would hang the load. The subfolder "ee" exists because the corrupt
    // file was written there.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(loadNow(store, token('e', 'e', 5), ct, 32).isNull());
}

TEST(ThumbnailStore, ForgetRemovesEveryVersionOfOnePath)
{
    const QString root = makeTempDir() + "/Thumbnails";
    ThumbnailStore store(root, ThumbnailStore::kByteLimit, [] { return kNow; });
    // Both tokens begin with "ab" and share a subfolder, so forgetting one has to go by the whole
    // token and not by the folder.
    const QString mine = token('a', 'b', 1), neighbour = token('a', 'b', 2);
    // Two sides times two versions make four files; the neighbour and the transparent picture
    // below bring the total to six.
    for (const int side : {32, 64})
        for (const int version : {1, 2})
            store.save(opaque(), mine, token('c', 'c', version), side);
    store.save(opaque(), neighbour, token('c', 'c', 1), 32);
    // A transparent picture under the same path token, so that forget() is tried on more than the
    // opaque kind.
    QImage alpha(8, 8, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    store.save(alpha, mine, token('c', 'c', 3), 32);
    store.drain();
    EXPECT_EQ(filesUnder(root).size(), 6);
    store.forget({mine});
    store.drain();
    EXPECT_EQ(filesUnder(root), QStringList{"ab/" + neighbour + "_" + token('c', 'c', 1) + "_32.jpg"});

    std::promise<qint64> size;
    store.size([&](qint64 bytes) { size.set_value(bytes); });
    // The reported size has to equal that of the one file left, the neighbour's.
    EXPECT_EQ(size.get_future().get(), QFileInfo(root + "/" + filesUnder(root).first()).size());
    store.empty();
    store.drain();
    std::promise<qint64> after;
    store.size([&](qint64 bytes) { after.set_value(bytes); });
    EXPECT_EQ(after.get_future().get(), 0);
}

TEST(ThumbnailStore, OnlyLocalFixedVolumesKeepThumbnails)
{
    struct Case {
        const char* type;
        // The type alone does not decide: ext4 appears with both values and keeps thumbnails just
        // when it is not removable. The network and FUSE file systems are refused although they
        // are marked as not removable.
        bool removable;
        bool persists;
    } cases[] = {
        {"ext4", false, true},      {"btrfs", false, true},     {"tmpfs", false, true},
        {"overlay", false, true},   {"ext4", true, false},      {"vfat", true, false},
        {"nfs4", false, false},     {"cifs", false, false},     {"fuse.sshfs", false, false},
        {"fuse.rclone", false, false}, {"fuseblk", true, false}, {"iso9660", false, false},
        {"proc", false, false},     {"squashfs", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ThumbnailStore::mayPersistOn(c.type, c.removable), c.persists);
    }
    // Goes by a real path and the mounts of this machine, while the table above tests the rule by
    // itself.
    EXPECT_FALSE(ThumbnailStore::mayPersist("/proc/self/status"));
}

// The root of a bare chroot is no mount point in the mount table: a path the table does not cover
// is judged by the file system found for the path itself, and a path the table covers by the table.
// The tables are the test's own, so where the temporary folder really lives does not matter.
TEST(ThumbnailStore, APathTheMountTableLacksIsJudgedByItsOwnFileSystem)
{
    const QString picture = makeTempDir() + "/picture.jpg";
    const auto mountAt = [](const QString& point, const QString& type) {
        Volumes::Mount m;
        m.root = QStringLiteral("/");
        m.mountPoint = point;
        m.fsType = type;
        return m;
    };
    // None of these mounts holds the picture. The third begins with the picture's path as text but
    // is a sibling of it, so comparing bare strings must not count it as covering.
    const QList<Volumes::Mount> lacking = {mountAt("/proc", "proc"), mountAt("/sys", "sysfs"),
                                           mountAt(picture + ".elsewhere", "ext4")};
    // The mount at "/" covers the picture. With the path itself reporting ext4, the two sources
    // disagree, and the expected refusal shows that the table wins.
    const QList<Volumes::Mount> listing = {mountAt("/", "nfs4"), mountAt("/proc", "proc")};
    struct Case {
        const char* trace;
        QList<Volumes::Mount> table;
        std::optional<QString> ownType;   // what the path itself tells; none: unreadable or unknown
        bool persists;
    };
    const Case cases[] = {
        {"unlisted, ext4", lacking, "ext4", true},
        {"unlisted, xfs", lacking, "xfs", true},
        {"unlisted, btrfs", lacking, "btrfs", true},
        {"unlisted, tmpfs", lacking, "tmpfs", true},
        {"unlisted, overlay", lacking, "overlay", true},
        {"unlisted, nfs", lacking, "nfs", false},
        {"unlisted, cifs", lacking, "cifs", false},
        {"unlisted, FUSE", lacking, "fuse", false},
        {"unlisted, squashfs", lacking, "squashfs", false},
        {"unlisted, unknown", lacking, std::nullopt, false},
        {"an empty table, ext4", {}, "ext4", true},
        {"listed as nfs4: the table holds", listing, "ext4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // Answers with the type the case sets, whatever path it is asked about; std::nullopt means
        // that nothing could be found out, which has to end in a refusal.
        const auto unlisted = [&c](const QString&) -> std::optional<Volumes::Mount> {
            if (!c.ownType)
                return std::nullopt;
            Volumes::Mount m;
            m.fsType = *c.ownType;
            return m;
        };
        EXPECT_EQ(ThumbnailStore::mayPersistOver(picture, c.table, unlisted), c.persists);
    }
    // The path's own file system as statfs tells it: the kernel's files are never local pictures,
    // and a missing path has none.
    if (QFileInfo::exists(QStringLiteral("/proc/self/status"))) {
        const auto proc = Volumes::unlistedMountOf(QStringLiteral("/proc/self/status"));
        ASSERT_TRUE(proc.has_value());
        EXPECT_EQ(proc->fsType, QStringLiteral("proc"));
        // The table is empty, so the answer rests on the real lookup passed in.
        EXPECT_FALSE(ThumbnailStore::mayPersistOver(QStringLiteral("/proc/self/status"), {}, &Volumes::unlistedMountOf));
    }
    EXPECT_FALSE(Volumes::unlistedMountOf(picture + ".missing").has_value());
}

// A link (or anything but a folder of ours) at the root, or at the folder holding it, must never let
// a sweep, an emptying, a forget or a save reach what it points to. The canary tree holds old files
// (a launch sweep would delete them), enough bytes to be trimmed, and a subfolder.
TEST(ThumbnailStore, ARootThatIsNoFolderOfOursIsNeverSweptTrimmedOrEmptied)
{
    // Every operation is run against every kind of planted root, 24 rounds in all, each with its
    // own canary, cache folder and store, so no round sees what another left behind.
    struct Operation {
        const char* name;
        std::function<void(ThumbnailStore&)> run;
    } operations[] = {
        {"launch sweep", [](ThumbnailStore& s) { sweepNow(s, false); }},
        {"forced trim", [](ThumbnailStore& s) { sweepNow(s, true); }},
        {"previews off: empty", [](ThumbnailStore& s) { s.empty(); s.drain(); }},
        {"forget", [](ThumbnailStore& s) { s.forget({token('a', 'b', 1)}); s.drain(); }},
        {"size", [](ThumbnailStore& s) {
             // Has to report 0 even where the root links to the canary, whose files add up to 2800
             // bytes.
             std::promise<qint64> got;
             s.size([&](qint64 bytes) { got.set_value(bytes); });
             EXPECT_EQ(got.get_future().get(), 0);
         }},
        {"save", [](ThumbnailStore& s) { s.save(opaque(), token('c', 'd', 2), token('e', 'f', 2), 32); s.drain(); }},
    };
    enum class Planted { RootLink, ParentLink, RootFile, RootFifo };
    const std::pair<Planted, const char*> plants[] = {{Planted::RootLink, "root is a link"},
                                                      {Planted::ParentLink, "the folder above is a link"},
                                                      {Planted::RootFile, "root is a file"},
                                                      {Planted::RootFifo, "root is a FIFO"}};
    for (const auto& [planted, plantName] : plants) {
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(plantName) + ", " + op.name);
            const QString canary = makeTempDir("canary");
            plant(canary, "old.jpg", 100, 40 * 24 * 3600);
            // Named the way the store names files, under the very token the forget operation is
            // given, so a forget that went through the link would delete it.
            plant(canary, "ab/" + token('a', 'b', 1) + "_" + token('c', 'c', 1) + "_32.jpg", 600, 40 * 24 * 3600);
            // Recent, so the month rule would spare it, but its 2000 bytes alone are over the
            // store's limit of 1000 and would draw a trim.
            plant(canary, "keep/big.jpg", 2000, 3600);
            // Needed for the parent link: there "Quillmoor" points to the canary, so the root
            // resolves to the canary's own "Thumbnails" folder.
            plant(canary, "Thumbnails/old.jpg", 100, 40 * 24 * 3600);
            const QStringList before = filesUnder(canary);

            const QString home = makeTempDir("cache");
            QString root = home + "/Quillmoor/Thumbnails";
            switch (planted) {
            case Planted::RootLink:
                // Makes the folder above alone, since the root's own name has to be free for the
                // link.
                ASSERT_TRUE(QDir().mkpath(home + "/Quillmoor"));
                ASSERT_TRUE(QFile::link(canary, root));
                break;
            case Planted::ParentLink:
                ASSERT_TRUE(QFile::link(canary, home + "/Quillmoor"));
                break;
            case Planted::RootFile:
                ASSERT_TRUE(writeFile(root, "not a folder"));
                break;
            case Planted::RootFifo:
                ASSERT_TRUE(QDir().mkpath(home + "/Quillmoor"));
                // Like the FIFO in a thumbnail's place, this one has no writer, so a blocking open
                // of the root would hang the round.
                ASSERT_EQ(::mkfifo(QFile::encodeName(root).constData(), 0600), 0);
                break;
            }
            ThumbnailStore store(root, 1000, [] { return kNow; });
            op.run(store);
            // Compares the names of all files before and after, so it catches a deletion as well
            // as a file that a save wrote through the link.
            EXPECT_EQ(filesUnder(canary), before);
            EXPECT_TRUE(loadNow(store, token('a', 'b', 1), token('c', 'c', 1), 32).isNull());
        }
    }
}

// Inside a root of ours, a linked subfolder or file is removed as a link: its target stays whole.
TEST(ThumbnailStore, LinksInsideTheCacheAreRemovedNotFollowed)
{
    const QString canary = makeTempDir("canary");
    plant(canary, "old.jpg", 100, 40 * 24 * 3600);
    plant(canary, "sub/old.jpg", 100, 40 * 24 * 3600);
    const QStringList before = filesUnder(canary);
    struct Case {
        const char* name;
        std::function<void(ThumbnailStore&)> run;
    } cases[] = {{"launch sweep", [](ThumbnailStore& s) { sweepNow(s, false); }},
                 {"previews off: empty", [](ThumbnailStore& s) { s.empty(); s.drain(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = makeTempDir() + "/Thumbnails";
        ThumbnailStore store(root, 1000, [] { return kNow; });
        // An ordinary old file beside the links. Its removal, checked below, shows that the
        // operation really worked on this root and did not simply refuse it.
        plant(root, "ab/stale.jpg", 10, 40 * 24 * 3600);
        ASSERT_TRUE(QFile::link(canary, root + "/cd"));
        ASSERT_TRUE(QFile::link(canary + "/old.jpg", root + "/ab/linked.jpg"));
        const struct timespec old[2] = {{kNow.toSecsSinceEpoch() - 40 * 86400, 0}, {kNow.toSecsSinceEpoch() - 40 * 86400, 0}};
        // AT_SYMLINK_NOFOLLOW dates the link itself; without it the call would change the target
        // in the canary and the link would look new to the sweep.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root + "/ab/linked.jpg").constData(), old, AT_SYMLINK_NOFOLLOW), 0);
        c.run(store);
        EXPECT_EQ(filesUnder(canary), before);
        EXPECT_FALSE(QFileInfo::exists(root + "/ab/stale.jpg"));
        // isSymLink() looks at the entry itself, while exists() follows a link and answers for its
        // target.
        EXPECT_FALSE(QFileInfo(root + "/ab/linked.jpg").isSymLink());
    }
}
