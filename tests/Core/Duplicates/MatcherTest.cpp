// The content matcher on real files: which files group, what is never opened, where the sample
// reads fall, the throttle of its reports and a stop in the middle of a read.

#include "Core/Duplicates/ContentMatcher.h"
#include "DuplicatesFixture.h"
#include "Platform/CachedPages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qm;
using namespace qmtest;

namespace {

QString sha256sum(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("sha256sum"), {path});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

// Every progress record the matcher hands out, with a clock that moves one second per look, so the
// throttle lets every report through.
struct Recorder {
    QList<DuplicateProgress> seen;
    double t = 0;
    ContentMatcher::Clock clock() { return [this] { return t += 1.0; }; }
    ContentMatcher::Report report() { return [this](const DuplicateProgress& p) { seen.append(p); }; }
    qint64 hashingTotal() const
    {
        for (const DuplicateProgress& p : seen)
            if (p.stage == DuplicateProgress::Stage::hashing)
                return p.total;
        return -1;
    }
};

bool makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (fd < 0 || size_t(native.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// One table over what groups and what never does. Special files are listed with a size as the
// index might have recorded one; none of them may block the matcher or join a group.
TEST(ContentMatcher, GroupsOnlyRegularFilesWithTheSameContent)
{
    struct Case {
        const char* name;
        std::function<QList<FileEntry>(const QString& dir)> make;
        int groups;
    };
    const qint64 big = 5 * 1024 * 1024 + 17;   // more than one 4 MiB read
    const Case cases[] = {
        {"identical pair", [&](const QString& d) {
             const QByteArray bytes = pattern(big, 1);
             // Written newer first: the group lists the older copy first all the same.
             return QList<FileEntry>{makeFile(d + "/new.bin", bytes, 1700000200), makeFile(d + "/old.bin", bytes, 1700000100)};
         }, 1},
        {"same head and tail, other middle", [&](const QString& d) {
             QByteArray a = pattern(big, 2), b = a;
             b[big / 2] = char(b[big / 2] ^ 0x55);
             return QList<FileEntry>{makeFile(d + "/a.bin", a), makeFile(d + "/b.bin", b)};
         }, 0},
        {"hard links", [&](const QString& d) {
             const FileEntry a = makeFile(d + "/a.bin", pattern(300000, 3));
             ::link(QFile::encodeName(a.path).constData(), QFile::encodeName(d + "/b.bin").constData());
             return QList<FileEntry>{a, entryOf(d + "/b.bin")};
         }, 0},
        {"symbolic link to a copy", [&](const QString& d) {
             const FileEntry a = makeFile(d + "/a.bin", pattern(300000, 4));
             QFile::link(a.path, d + "/b.bin");
             FileEntry b = a;
             b.path = d + "/b.bin";
             return QList<FileEntry>{a, b};
         }, 0},
        {"empty files", [&](const QString& d) {
             return QList<FileEntry>{makeFile(d + "/a", QByteArray()), makeFile(d + "/b", QByteArray())};
         }, 0},
        {"FIFOs", [&](const QString& d) {
             ::mkfifo(QFile::encodeName(d + "/a").constData(), 0600);
             ::mkfifo(QFile::encodeName(d + "/b").constData(), 0600);
             return QList<FileEntry>{{d + "/a", 10}, {d + "/b", 10}};
         }, 0},
        {"sockets", [&](const QString& d) {
             makeSocket(d + "/a");
             makeSocket(d + "/b");
             return QList<FileEntry>{{d + "/a", 10}, {d + "/b", 10}};
         }, 0},
        {"a copy gone since it was listed", [&](const QString& d) {
             const QByteArray bytes = pattern(200000, 5);
             const FileEntry gone = makeFile(d + "/gone.bin", bytes);
             QFile::remove(gone.path);
             return QList<FileEntry>{makeFile(d + "/a.bin", bytes), gone, makeFile(d + "/c.bin", bytes)};
         }, 1},
        // Copies read side by side: two contents that part only after the first chunks, two copies
        // of each, come out as two groups, each named by its own content's digest.
        {"two contents parting late, two copies each", [&](const QString& d) {
             QByteArray a = pattern(big, 11), b = a;
             b[big / 2] = char(b[big / 2] ^ 0x33);
             return QList<FileEntry>{makeFile(d + "/a1", a), makeFile(d + "/b1", b), makeFile(d + "/a2", a),
                                     makeFile(d + "/b2", b)};
         }, 2},
        {"two copies and a near twin", [&](const QString& d) {
             QByteArray a = pattern(big, 12), twin = a;
             twin[big / 2] = char(twin[big / 2] ^ 0x44);
             return QList<FileEntry>{makeFile(d + "/twin", twin), makeFile(d + "/a1", a), makeFile(d + "/a2", a)};
         }, 1},
        // Too small for a tail sample, so only the full read sees that the last copy lost its end.
        {"a copy cut short since it was listed", [&](const QString& d) {
             const QByteArray bytes = pattern(100000, 13);
             FileEntry cut = makeFile(d + "/cut.bin", bytes.left(90000));
             cut.bytes = bytes.size();
             return QList<FileEntry>{makeFile(d + "/a.bin", bytes), makeFile(d + "/b.bin", bytes), cut};
         }, 1},
        {"more copies than are read side by side", [&](const QString& d) {
             QList<FileEntry> copies;
             for (int i = 0; i < 17; ++i)
                 copies.append(makeFile(d + QStringLiteral("/c%1").arg(i), pattern(150000, 14)));
             return copies;
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeTempDir(QStringLiteral("match"));
        const QList<FileEntry> files = c.make(dir);
        const QList<DuplicateGroup> groups = ContentMatcher::resolve(files, {}, makeCancelToken());
        ASSERT_EQ(groups.size(), c.groups);
        for (const DuplicateGroup& g : groups) {
            ASSERT_GE(g.entries.size(), 2);
            for (const FileEntry& e : g.entries)
                EXPECT_EQ(g.id, sha256sum(e.path)) << qPrintable(e.path);
            EXPECT_EQ(g.bytes, files.first().bytes);
            EXPECT_EQ(g.seen.size(), g.entries.size());
            for (qsizetype i = 1; i < g.entries.size(); ++i)
                EXPECT_LE(g.entries[i - 1].modified, g.entries[i].modified);
        }
    }
}

// The tail sample starts above 131,072 bytes, not at it: two files differing only in their last
// byte are told apart by the sample at 131,073 bytes and need the full read at 131,072.
TEST(ContentMatcher, TailSampleBeginsAboveTwiceTheSample)
{
    struct Case {
        qint64 size;
        qint64 hashed;
    };
    for (const Case c : {Case{131072, 2}, Case{131073, 0}, Case{100000, 2}}) {
        SCOPED_TRACE(c.size);
        const QString dir = makeTempDir(QStringLiteral("tail"));
        QByteArray a = pattern(c.size, 6), b = a;
        b[c.size - 1] = char(b[c.size - 1] ^ 0x01);
        Recorder rec;
        const QList<DuplicateGroup> groups = ContentMatcher::resolve(
            {makeFile(dir + "/a", a), makeFile(dir + "/b", b)}, rec.report(), makeCancelToken(), rec.clock());
        EXPECT_TRUE(groups.isEmpty());
        EXPECT_EQ(rec.hashingTotal(), c.hashed);
        // Sampling counts at most 131,072 bytes a file.
        EXPECT_GE(rec.seen.last().bytesRead, 2 * std::min<qint64>(c.size, 131072));
    }
}

TEST(ContentMatcher, ExclusionsMatchWholeFoldersAndExtensionsWithoutCase)
{
    const QList<FileEntry> files = {{"/a/Media/x.mov", 1}, {"/a/Media2/x.mov", 1}, {"/b/x.IsO", 1},
                                    {"/b/y.iso.txt", 1},   {"/b/iso", 1}};
    struct Case {
        const char* name;
        QStringList folders, extensions;
        QStringList kept;
    };
    const Case cases[] = {
        {"folder without slash", {"/a/Media"}, {}, {"/a/Media2/x.mov", "/b/x.IsO", "/b/y.iso.txt", "/b/iso"}},
        {"folder with slash", {"/a/Media/"}, {}, {"/a/Media2/x.mov", "/b/x.IsO", "/b/y.iso.txt", "/b/iso"}},
        {"dotted capital extension with blanks", {}, {" .ISO "}, {"/a/Media/x.mov", "/a/Media2/x.mov", "/b/y.iso.txt", "/b/iso"}},
        {"only dots and blanks", {}, {" . "}, {"/a/Media/x.mov", "/a/Media2/x.mov", "/b/x.IsO", "/b/y.iso.txt", "/b/iso"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList kept;
        for (const FileEntry& e : ContentMatcher::filtered(files, c.folders, c.extensions))
            kept.append(e.path);
        EXPECT_EQ(kept, c.kept);
    }
}

// With a clock that never moves, only the two reports that go out at once are made: the start of
// hashing and the end.
TEST(ContentMatcher, ReportsAtMostEveryEighthOfASecond)
{
    const QString dir = makeTempDir(QStringLiteral("throttle"));
    QList<FileEntry> files;
    for (int i = 0; i < 6; ++i)
        files.append(makeFile(dir + QStringLiteral("/f%1").arg(i), pattern(70000, char(i % 2))));
    QList<DuplicateProgress> seen;
    const QList<DuplicateGroup> groups = ContentMatcher::resolve(
        files, [&](const DuplicateProgress& p) { seen.append(p); }, makeCancelToken(), [] { return 5.0; });
    EXPECT_EQ(groups.size(), 2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].stage, DuplicateProgress::Stage::hashing);
    EXPECT_EQ(seen[0].done, 0);
    EXPECT_EQ(seen[1].done, seen[1].total);
    EXPECT_EQ(seen[1].groupsFound, 2);
    EXPECT_FALSE(seen[1].currentName.has_value());
}

// Stopped while the first big file is being read: the run gives back nothing, also for the pair
// that would have matched.
TEST(ContentMatcher, StopInTheMiddleOfAReadGivesNothing)
{
    const QString dir = makeTempDir(QStringLiteral("stop"));
    const QByteArray bytes = pattern(12 * 1024 * 1024, 7);
    const QList<FileEntry> files = {makeFile(dir + "/a", bytes), makeFile(dir + "/b", bytes)};
    const CancelToken token = makeCancelToken();
    Recorder rec;
    qint64 readWhenStopped = -1;
    const QList<DuplicateGroup> groups = ContentMatcher::resolve(
        files,
        [&](const DuplicateProgress& p) {
            rec.seen.append(p);
            // The first report after a whole-file read has begun.
            if (p.stage == DuplicateProgress::Stage::hashing && p.bytesRead > 2 * 131072 && readWhenStopped < 0) {
                readWhenStopped = p.bytesRead;
                token->cancel();
            }
        },
        token, rec.clock());
    EXPECT_TRUE(groups.isEmpty());
    ASSERT_GT(readWhenStopped, 0);
    // No further report after the stop: the run ended at the next check.
    EXPECT_EQ(rec.seen.last().bytesRead, readWhenStopped);
}

// Groups keep the order of their first file in the list, however the stages and threads split the
// work: here the first and third contents share their first 4 KiB and part later, the second parts
// from both at once, and the group of the second still comes second.
TEST(ContentMatcher, GroupsComeInTheOrderOfTheirFirstFile)
{
    const QString dir = makeTempDir(QStringLiteral("order"));
    const qint64 size = 200000;
    const QByteArray first = pattern(size, 8);
    QByteArray second = first, third = first;
    second[10] = char(second[10] ^ 0x21);       // within the first 4 KiB
    third[20000] = char(third[20000] ^ 0x21);   // past them, within the head sample
    QList<FileEntry> files;
    for (int copy = 0; copy < 2; ++copy)
        for (const auto& [name, bytes] : {std::pair{"first", first}, std::pair{"second", second}, std::pair{"third", third}})
            files.append(makeFile(dir + QStringLiteral("/%1-%2").arg(QLatin1String(name)).arg(copy), bytes));
    const QList<DuplicateGroup> groups = ContentMatcher::resolve(files, {}, makeCancelToken());
    QStringList firstOfEach;
    for (const DuplicateGroup& g : groups)
        firstOfEach.append(g.entries.first().path.mid(dir.size() + 1));
    EXPECT_EQ(firstOfEach, (QStringList{"first-0", "second-0", "third-0"}));
}

// The scan leaves the page cache as it found it: the pages of a file the user had cached are still
// there after the whole file was read, those of a file read cold are gone again.
TEST(ContentMatcher, KeepsCachedPagesAndDropsOnlyWhatItBroughtIn)
{
    const QString dir = makeTempDir(QStringLiteral("cache"));
    const QByteArray warm = pattern(1024 * 1024, 9), cold = pattern(1024 * 1024, 10);
    const QList<FileEntry> files = {makeFile(dir + "/warm-a", warm), makeFile(dir + "/warm-b", warm),
                                    makeFile(dir + "/cold-a", cold), makeFile(dir + "/cold-b", cold)};
    std::vector<int> fds;
    for (const FileEntry& f : files)
        fds.push_back(::open(QFile::encodeName(f.path).constData(), O_RDONLY | O_CLOEXEC));
    const auto resident = [&](int i) { return CachedPages::isResident(fds[std::size_t(i)], 512 * 1024); };
    for (int i = 0; i < 4; ++i) {
        ASSERT_GE(fds[std::size_t(i)], 0);
        ::fdatasync(fds[std::size_t(i)]);
        ::posix_fadvise(fds[std::size_t(i)], 0, 0, POSIX_FADV_DONTNEED);
    }
    if (resident(2))
        GTEST_SKIP() << "this file system keeps every page resident";
    char byte;
    for (int i = 0; i < 2; ++i)   // the user's files: read, so cached
        for (off_t at = 0; at < warm.size(); at += 4096)
            ASSERT_EQ(::pread(fds[std::size_t(i)], &byte, 1, at), 1);
    ASSERT_TRUE(resident(0));

    const QList<DuplicateGroup> groups = ContentMatcher::resolve(files, {}, makeCancelToken());
    EXPECT_EQ(groups.size(), 2);
    EXPECT_TRUE(resident(0) && resident(1)) << "a page cached before the scan was evicted";
    EXPECT_FALSE(resident(2) || resident(3)) << "a page the scan brought in was left behind";
    for (const int fd : fds)
        ::close(fd);
}
