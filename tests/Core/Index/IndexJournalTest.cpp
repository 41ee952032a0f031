// The change journal beside the index file: what each state of the two files reads back as, and
// what a process killed in the middle of an append or a fold leaves behind.

#include "Core/Index/IndexFile.h"
#include "Core/Index/IndexJournal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qmtest;

namespace {

const VolumeIdentity boot{QStringLiteral("boot"), QStringLiteral("Disk"), QStringLiteral("/"), true, false};

DirectoryAggregate record(qint64 files, qint64 bytes, const QStringList& subfolders = {})
{
    DirectoryAggregate r;
    r.byKind[QStringLiteral("document")].add(files, bytes);
    r.byExtension[QStringLiteral("document|txt")].add(files, bytes);
    r.ageByDay[qint64(3)].add(files, bytes);
    r.subfolders = subfolders;
    return r;
}

// Three states of one index: the file's, then one folder changed, then one removed and the dates on.
struct States {
    StorageSnapshot s0, s1, s2;
    QStringList touched1{QStringLiteral("/home/me/b")};
    QStringList touched2{QStringLiteral("/home/me/c"), QStringLiteral("/home/me/b")};

    States()
    {
        s0.roots = {IndexRoot{QStringLiteral("/home/me"), boot, false}};
        s0.directories.insert(QStringLiteral("/home/me"), record(1, 10, {QStringLiteral("b"), QStringLiteral("c")}));
        s0.directories.insert(QStringLiteral("/home/me/b"), record(2, 200));
        s0.directories.insert(QStringLiteral("/home/me/c"), record(3, 3000));
        s0.complete = true;
        s0.version = StorageSnapshot::currentVersion;
        s0.scannedAt = s0.fullyScannedAt = 800000000;
        s1 = s0;
        s1.directories.insert(QStringLiteral("/home/me/b"), record(5, 555));
        s1.scannedAt = 800000100;
        s2 = s1;
        s2.directories.remove(QStringLiteral("/home/me/c"));
        s2.directories[QStringLiteral("/home/me/b")].subfolders = {QStringLiteral("new")};
        s2.scannedAt = 800000200;
        s2.inaccessible = {QStringLiteral("/home/me/locked")};
    }
};

QByteArray bytesOf(const StorageSnapshot& s) { return IndexFile::encode(s); }

QStringList asideIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("storage-index.unreadable-*.journal")}, QDir::Files | QDir::System);
}

// A folder with the file of s0, its journal holding the entries of s1 and s2.
struct Stored {
    States states;
    QString folder = makeTempDir(QStringLiteral("journal"));
    QString file = folder + QStringLiteral("/storage-index.plist");
    QString journal = IndexJournal::pathFor(file);
    IndexJournal::FileIdentity base;
    QByteArray entry1 = IndexJournal::encodeEntry(states.s1, states.touched1);
    QByteArray entry2 = IndexJournal::encodeEntry(states.s2, states.touched2);

    Stored()
    {
        EXPECT_TRUE(IndexJournal::fold(file, states.s0, &base));
        EXPECT_TRUE(IndexJournal::append(journal, base, entry1));
        EXPECT_TRUE(IndexJournal::append(journal, base, entry2));
    }
};

} // namespace

TEST(IndexJournal, AppendedChangesReadBackOntoTheFile)
{
    Stored stored;
    const QByteArray fileBefore = readFileBytes(stored.file);
    IndexJournal::Loaded loaded = IndexJournal::load(stored.file);
    ASSERT_TRUE(loaded.file.loaded);
    EXPECT_EQ(loaded.journal.outcome, IndexJournal::Outcome::Read);
    EXPECT_EQ(loaded.journal.entries, 2);
    EXPECT_EQ(bytesOf(loaded.file.snapshot), bytesOf(stored.states.s2));
    // The file is the same bytes; a change cost its own size only.
    EXPECT_EQ(readFileBytes(stored.file), fileBefore);
    EXPECT_LT(QFileInfo(stored.journal).size(), 48 + stored.entry1.size() + stored.entry2.size() + 1);
    EXPECT_LT(stored.entry1.size(), 1024);

    // A fold writes the whole index into the file and starts an empty journal naming it.
    IndexJournal::FileIdentity base;
    ASSERT_TRUE(IndexJournal::fold(stored.file, loaded.file.snapshot, &base));
    EXPECT_EQ(readFileBytes(stored.file), bytesOf(stored.states.s2));
    EXPECT_EQ(QFileInfo(stored.journal).size(), 48);
    loaded = IndexJournal::load(stored.file);
    EXPECT_EQ(loaded.journal.entries, 0);
    EXPECT_EQ(bytesOf(loaded.file.snapshot), bytesOf(stored.states.s2));
}

// Each state the journal may be found in reads back exactly (to the last change, or the one before
// when the last was cut short) or is set aside; the index file is never lost.
TEST(IndexJournal, EveryStateReadsBackOrIsSetAside)
{
    enum class Expect { s0, s1, s2 };
    struct Case {
        const char* name;
        std::function<void(Stored&)> spoil;
        IndexJournal::Outcome outcome;
        Expect reads;
        bool rescan;   // the index's full scan falls due
    };
    const std::vector<Case> cases{
        {"no journal", [](Stored& s) { QFile::remove(s.journal); }, IndexJournal::Outcome::None, Expect::s0, false},
        {"empty journal",
         [](Stored& s) { QFile f(s.journal); ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); },
         IndexJournal::Outcome::Read, Expect::s0, false},
        {"torn inside its header", [](Stored& s) { ASSERT_EQ(::truncate(QFile::encodeName(s.journal), 20), 0); },
         IndexJournal::Outcome::TornTail, Expect::s0, false},
        {"torn last entry",
         [](Stored& s) { ASSERT_EQ(::truncate(QFile::encodeName(s.journal), QFileInfo(s.journal).size() - 7), 0); },
         IndexJournal::Outcome::TornTail, Expect::s1, false},
        {"last entry's head only",
         [](Stored& s) {
             ASSERT_EQ(::truncate(QFile::encodeName(s.journal), 48 + s.entry1.size() + 10), 0);
         },
         IndexJournal::Outcome::TornTail, Expect::s1, false},
        {"last entry's pages never written",
         [](Stored& s) {
             QFile f(s.journal);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(48 + s.entry1.size());
             f.write(QByteArray(s.entry2.size(), '\0'));
         },
         IndexJournal::Outcome::TornTail, Expect::s1, false},
        {"damaged first entry",
         [](Stored& s) {
             QFile f(s.journal);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(48 + 40);
             f.write("XX");
         },
         IndexJournal::Outcome::SetAside, Expect::s0, true},
        {"damaged header",
         [](Stored& s) {
             QFile f(s.journal);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(9);
             f.write("X");
         },
         IndexJournal::Outcome::SetAside, Expect::s0, true},
        {"journal of another index",
         [](Stored& s) {
             Stored other;
             QFile::remove(s.journal);
             ASSERT_TRUE(QFile::copy(other.journal, s.journal));
         },
         IndexJournal::Outcome::SetAside, Expect::s0, true},
        {"journal older than the file (a fold stopped before the new journal)",
         [](Stored& s) { ASSERT_TRUE(IndexFile::save(s.file, s.states.s2)); }, IndexJournal::Outcome::SetAside,
         Expect::s2, false},
        {"a link in the journal's place",
         [](Stored& s) {
             const QString elsewhere = s.folder + QStringLiteral("/elsewhere");
             ASSERT_TRUE(QFile::rename(s.journal, elsewhere));
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(s.journal).constData()), 0);
         },
         IndexJournal::Outcome::SetAside, Expect::s0, true},
        {"a FIFO in the journal's place",
         [](Stored& s) {
             QFile::remove(s.journal);
             ASSERT_EQ(::mkfifo(QFile::encodeName(s.journal).constData(), 0600), 0);
         },
         IndexJournal::Outcome::SetAside, Expect::s0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stored stored;
        c.spoil(stored);
        const QByteArray file = readFileBytes(stored.file);
        const bool hadJournal = QFileInfo(stored.journal).exists() || QFileInfo(stored.journal).isSymLink();
        IndexJournal::Loaded loaded = IndexJournal::load(stored.file);
        ASSERT_TRUE(loaded.file.loaded);
        EXPECT_EQ(loaded.journal.outcome, c.outcome) << qPrintable(loaded.journal.problem);
        const States& st = stored.states;
        StorageSnapshot expected = c.reads == Expect::s0 ? st.s0 : c.reads == Expect::s1 ? st.s1 : st.s2;
        if (c.rescan)
            expected.fullyScannedAt = distantPast;
        EXPECT_EQ(bytesOf(loaded.file.snapshot), bytesOf(expected));
        EXPECT_EQ(readFileBytes(stored.file), file);   // the file itself is never touched by a load
        if (c.outcome == IndexJournal::Outcome::SetAside) {
            // Moved aside whole, never deleted; a link is moved, not what it names.
            EXPECT_EQ(asideIn(stored.folder).size(), 1);
            EXPECT_FALSE(QFileInfo(stored.journal).exists());
            if (QFileInfo::exists(stored.folder + QStringLiteral("/elsewhere"))) {
                EXPECT_EQ(readFileBytes(stored.folder + QStringLiteral("/elsewhere")).size(), 48 + stored.entry1.size() + stored.entry2.size());
            }
        } else {
            EXPECT_TRUE(asideIn(stored.folder).isEmpty());
            EXPECT_EQ(QFileInfo(stored.journal).exists(), hadJournal);
        }
        // The next change is appended where the read left off and reads back on top.
        ASSERT_TRUE(loaded.journalUsable);
        ASSERT_TRUE(loaded.base);
        StorageSnapshot next = loaded.file.snapshot;
        next.directories.insert(QStringLiteral("/home/me/d"), record(9, 9));
        next.scannedAt += 1000;
        ASSERT_TRUE(IndexJournal::append(stored.journal, *loaded.base,
                                         IndexJournal::encodeEntry(next, {QStringLiteral("/home/me/d")})));
        EXPECT_EQ(bytesOf(IndexJournal::load(stored.file).file.snapshot), bytesOf(next));
    }
}

// A process killed (SIGKILL, by a hook at a chosen step) in the middle of an append or a fold
// leaves a file and journal that read back to the last change or the one before.
TEST(IndexJournal, KilledDuringAnAppendOrAFoldLosesAtMostTheChangeUnderWay)
{
    enum class Work { append, fold };
    struct Case {
        const char* name;
        Work work;
        const char* step;   // the step at which the process dies
        int nth;            // ...the nth time it is reached
        bool reachesNew;    // the change under way is read back (else the one before)
    };
    const std::vector<Case> cases{
        {"append, after the first piece", Work::append, "append-piece", 1, false},
        {"append, after the third piece", Work::append, "append-piece", 3, false},
        {"append, after the last piece, before the sync", Work::append, "append-piece", -1, true},
        {"fold, file written, journal not yet", Work::fold, "fold-saved", 1, true},
        {"fold, new journal written aside", Work::fold, "journal-written", 1, true},
        {"fold, done", Work::fold, "folded", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stored stored;
        // The change under way: s2 and one more folder.
        StorageSnapshot s3 = stored.states.s2;
        s3.directories.insert(QStringLiteral("/home/me/e"), record(7, 70000));
        s3.scannedAt = 800000300;
        const QByteArray entry3 = IndexJournal::encodeEntry(s3, {QStringLiteral("/home/me/e")});
        const qsizetype piece = 64;
        const int pieces = int((entry3.size() + piece - 1) / piece);
        ASSERT_GT(pieces, 3);
        const int nth = c.nth > 0 ? c.nth : pieces;

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int reached = 0;
            const IndexJournal::Hook hook = [&](const char* step) {
                if (std::strcmp(step, c.step) == 0 && ++reached == nth)
                    ::raise(SIGKILL);
            };
            bool ok = false;
            if (c.work == Work::append)
                ok = IndexJournal::append(stored.journal, stored.base, entry3, hook, piece);
            else
                ok = IndexJournal::fold(stored.file, s3, nullptr, hook);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        IndexJournal::Loaded loaded = IndexJournal::load(stored.file);
        ASSERT_TRUE(loaded.file.loaded);
        EXPECT_NE(loaded.journal.outcome, IndexJournal::Outcome::Blocked);
        EXPECT_EQ(bytesOf(loaded.file.snapshot), bytesOf(c.reachesNew ? s3 : stored.states.s2))
            << qPrintable(loaded.journal.problem);
        // A second load of what the first left reads the same.
        EXPECT_EQ(bytesOf(IndexJournal::load(stored.file).file.snapshot), bytesOf(loaded.file.snapshot));
    }
}

// A fold stopped on the way (the quit does so) leaves both files as they were.
TEST(IndexJournal, AStoppedFoldTouchesNeither)
{
    Stored stored;
    StorageSnapshot big = stored.states.s2;
    for (int i = 0; i < 10000; ++i)
        big.directories.insert(QStringLiteral("/home/me/many/%1").arg(i), record(1, i));
    const QByteArray file = readFileBytes(stored.file);
    const QByteArray journal = readFileBytes(stored.journal);
    std::atomic<bool> stop{true};
    QString error;
    EXPECT_FALSE(IndexJournal::fold(stored.file, big, nullptr, {}, &stop, &error));
    EXPECT_EQ(readFileBytes(stored.file), file);
    EXPECT_EQ(readFileBytes(stored.journal), journal);
    EXPECT_EQ(QDir(stored.folder).entryList(QDir::Files | QDir::Hidden).size(), 2);   // nothing half-written left
}
