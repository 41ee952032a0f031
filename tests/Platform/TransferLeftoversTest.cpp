#include "Platform/FileTransfer.h"
#include "Platform/NativePath.h"
#include "Platform/TransferLeftovers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qm;
using Writer = TransferLeftovers::Writer;

namespace {

bool present(const QString& dir, const QByteArray& name)
{
    struct stat st;
    return ::fstatat(AT_FDCWD, (NativePath::encode(dir) + '/' + name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A child process that waits until it is told to end; its writer while it runs.
struct OtherProcess {
    pid_t pid = -1;
    int pipeEnds[2] = {-1, -1};

    OtherProcess()
    {
        if (::pipe(pipeEnds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[1]);
            char c;
            while (::read(pipeEnds[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(pipeEnds[0]);
    }
    void end()
    {
        if (pid <= 0)
            return;
        ::close(pipeEnds[1]);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~OtherProcess() { end(); }
};

} // namespace

TEST(TransferLeftovers, NamesRecordTheirWriterAndOnlyLiveWritersCount)
{
    const Writer self = TransferLeftovers::self();
    EXPECT_EQ(self.pid, qint64(::getpid()));
    EXPECT_GT(self.started, 0u);
    EXPECT_TRUE(TransferLeftovers::isAlive(self));
    EXPECT_FALSE(TransferLeftovers::isAlive(Writer{self.boot, self.pid, self.started + 1, self.machine}))
        << "an earlier holder of the id";
    EXPECT_FALSE(TransferLeftovers::isAlive(Writer{"00000000", self.pid, self.started, self.machine})) << "another boot";
    EXPECT_FALSE(TransferLeftovers::isAlive(Writer{self.boot, self.pid, self.started, "00000000"})) << "another machine";
    const QByteArray name = TransferLeftovers::temporaryName();
    EXPECT_TRUE(TransferLeftovers::isTemporaryName(name));
    EXPECT_LE(name.size(), 100);
    EXPECT_NE(name, TransferLeftovers::temporaryName());
}

TEST(TransferLeftovers, TheSweepRemovesDeadRunsAndKeepsLiveForeignAndLinkedItems)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("leftovers"));
    const QString canary = qmtest::makeTempDir(QStringLiteral("canary"));
    const QString records = qmtest::makeTempDir(QStringLiteral("leftoverrecords")) + QStringLiteral("/Transfers");
    ASSERT_TRUE(qmtest::writeFile(canary + QStringLiteral("/keep.txt"), "canary"));
    const QByteArray folder = NativePath::encode(dir);
    const Writer self = TransferLeftovers::self();
    const Writer earlier{self.boot, self.pid, self.started + 1, self.machine};
    const Writer otherBoot{self.boot == "ffffffff" ? "eeeeeeee" : "ffffffff", self.pid, self.started, self.machine};
    OtherProcess other;
    ASSERT_GT(other.pid, 0);
    std::optional<Writer> otherWriter;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (otherWriter = TransferLeftovers::writerOf(other.pid)).has_value(); }));
    // The dead run and the other process wrote here, as their records say.
    TransferLeftovers::recordFolder(dir, records, earlier);
    TransferLeftovers::recordFolder(dir, records, *otherWriter);

    struct Planted {
        const char* what;
        QByteArray name;
        bool swept;
    };
    QList<Planted> planted;
    const auto plantTree = [&](const char* what, const QByteArray& name, bool swept) {
        EXPECT_TRUE(qmtest::writeFile(NativePath::decode(folder + '/' + name + "/inner/deep.bin"), QByteArray(4096, 'd')));
        EXPECT_TRUE(qmtest::writeFile(NativePath::decode(folder + '/' + name + "/top.txt"), "t"));
        planted.append({what, name, swept});
    };
    const auto plantFile = [&](const char* what, const QByteArray& name, bool swept) {
        EXPECT_TRUE(qmtest::writeFile(NativePath::decode(folder + '/' + name), "partial"));
        planted.append({what, name, swept});
    };
    plantTree("a tree of a recorded dead run", TransferLeftovers::temporaryName(earlier), true);
    plantFile("a live writer: this process", TransferLeftovers::temporaryName(self), false);
    plantTree("a live writer: another process", TransferLeftovers::temporaryName(*otherWriter), false);
    plantFile("a name of another kind", "notes.txt", false);

    // Names alone vouch for nothing: an archive entry or a copied folder can carry any of them.
    // Kept: a dead writer of this boot that no record names, a tag of an earlier boot of this machine
    // on an item made since this boot began, another machine's tag, names without a writer.
    plantTree("an unrecorded dead writer of this boot",
              TransferLeftovers::temporaryName(Writer{self.boot, self.pid, self.started + 2, self.machine}), false);
    plantTree("an earlier boot's tag on an item made in this boot", TransferLeftovers::temporaryName(otherBoot), false);
    plantFile("another machine's tag",
              TransferLeftovers::temporaryName(Writer{otherBoot.boot, 1, 1, self.machine == "abcdef01" ? "abcdef02" : "abcdef01"}),
              false);
    const QByteArray oldUnowned = TransferLeftovers::prefix() + "0F8A2C1E-7D3B-4A51-9B1C-2E4F6A8B0C1D";
    plantFile("a name without a writer, two days old", oldUnowned, false);
    plantFile("a name without a writer", TransferLeftovers::prefix() + "junk", false);
    const struct timespec twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder + '/' + oldUnowned).constData(), twoDaysAgo, 0), 0);

    // A dead writer's item that someone still holds locked (a writer whose ids mean nothing here).
    const QByteArray locked = TransferLeftovers::temporaryName(earlier);
    plantTree("locked by a writer", locked, false);
    const int lockFd = ::open((folder + '/' + locked).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lockFd, 0);
    ASSERT_TRUE(TransferLeftovers::lockForWriting(lockFd));

    // A link of a dead run: the link goes, what it points at stays. A FIFO goes without being opened.
    const QByteArray link = TransferLeftovers::temporaryName(earlier);
    ASSERT_EQ(::symlink(NativePath::encode(canary).constData(), (folder + '/' + link).constData()), 0);
    planted.append({"a link to a canary folder", link, true});
    const QByteArray fifo = TransferLeftovers::temporaryName(earlier);
    ASSERT_EQ(::mkfifo((folder + '/' + fifo).constData(), 0600), 0);
    planted.append({"a FIFO", fifo, true});

    // Another user's item of a dead run is never touched (only root can plant one).
    if (::geteuid() == 0) {
        const QByteArray foreign = TransferLeftovers::temporaryName(earlier);
        plantTree("another user's", foreign, false);
        ASSERT_EQ(::chown((folder + '/' + foreign).constData(), 65534, 65534), 0);
    }

    const int removed = TransferLeftovers::sweep(dir, records);
    ::close(lockFd);
    int expectedRemoved = 0;
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(present(dir, p.name), !p.swept);
        expectedRemoved += p.swept ? 1 : 0;
    }
    EXPECT_EQ(removed, expectedRemoved);
    EXPECT_EQ(qmtest::entryNames(canary), QStringList{"keep.txt"}) << "nothing is followed through the link";

    // The other process ends: its item is a leftover now.
    other.end();
    EXPECT_TRUE(TransferLeftovers::sweep(dir, records) >= 1);
    EXPECT_FALSE(present(dir, planted[2].name));
    EXPECT_FALSE(present(dir, locked)) << "its lock is gone too";
    EXPECT_TRUE(present(dir, planted[1].name)) << "this process still runs";
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        if (!p.swept && p.name != locked && p.name != planted[2].name) {
            EXPECT_TRUE(present(dir, p.name));
        }
    }
}

// A record names folders, not paths: a record of another folder that happens to share a path with
// this one at another time (a folder replaced by one of the same name) or a recorded folder whose
// item came from somewhere else still needs the very writer in the item's name.
TEST(TransferLeftovers, ARecordVouchesOnlyForItsOwnWritersItemsInItsOwnFolders)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("vouch"));
    const QString elsewhere = qmtest::makeTempDir(QStringLiteral("vouchother"));
    const QString records = qmtest::makeTempDir(QStringLiteral("vouchrecords")) + QStringLiteral("/Transfers");
    const Writer self = TransferLeftovers::self();
    const Writer dead{self.boot, self.pid, self.started + 3, self.machine};
    const Writer unrecorded{self.boot, self.pid, self.started + 4, self.machine};
    TransferLeftovers::recordFolder(elsewhere, records, dead);
    TransferLeftovers::recordFolder(dir, records, unrecorded);
    const QByteArray item = TransferLeftovers::temporaryName(dead);
    ASSERT_TRUE(qmtest::writeFile(NativePath::decode(NativePath::encode(dir) + '/' + item), "x"));
    EXPECT_EQ(TransferLeftovers::sweep(dir, records), 0) << "its writer recorded another folder";
    EXPECT_TRUE(present(dir, item));
    TransferLeftovers::recordFolder(dir, records, dead);
    EXPECT_EQ(TransferLeftovers::sweep(dir, records), 1);
    EXPECT_FALSE(present(dir, item));
}

TEST(TransferLeftovers, ACopyInProgressIsKeptBySweepsAndLandsWhole)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("inflight"));
    const QByteArray big(8 << 20, 'b');
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/src/tree/a.bin"), big));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/src/tree/b.bin"), big));
    QDir().mkpath(dir + QStringLiteral("/dst"));

    // The copy waits inside its first progress report until the sweeps are done.
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false;
    bool released = false;
    FileTransfer::Result result;
    std::thread copier([&] {
        bool first = true;
        result = FileTransfer::copy(
            dir + QStringLiteral("/src/tree"), [&] { return dir + QStringLiteral("/dst/tree"); }, makeCancelToken(),
            [&](std::int64_t) {
                if (!first)
                    return;
                first = false;
                std::unique_lock lock(mutex);
                waiting = true;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return waiting; });
    }
    const QStringList during = qmtest::entryNames(dir + QStringLiteral("/dst"));
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during.first().startsWith(QStringLiteral(".quillmoor-copy-")));
    EXPECT_EQ(TransferLeftovers::sweep(dir + QStringLiteral("/dst")), 0);
    EXPECT_EQ(qmtest::entryNames(dir + QStringLiteral("/dst")), during) << "a running copy in this process is kept";
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    copier.join();
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(qmtest::entryNames(dir + QStringLiteral("/dst")), QStringList{"tree"});
    QFile landed(dir + QStringLiteral("/dst/tree/b.bin"));
    ASSERT_TRUE(landed.open(QIODevice::ReadOnly));
    EXPECT_EQ(landed.readAll(), big);
}

TEST(TransferLeftovers, TheLaunchSweepsTheFoldersThatDeadRunsRecorded)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("records"));
    const QString records = root + QStringLiteral("/Transfers");
    const QByteArray nativeRecords = NativePath::encode(records);
    const Writer self = TransferLeftovers::self();
    // A run of the build before names carried the machine: its record and names have none.
    const Writer earlier{self.boot, self.pid, self.started + 1};
    const auto tag = [](const Writer& w) {
        return (w.machine.isEmpty() ? QByteArray() : w.machine + '-') + w.boot + '-' + QByteArray::number(w.pid) + '-'
               + QByteArray::number(w.started);
    };
    const QString crashed = qmtest::makeTempDir(QStringLiteral("crashed"));
    const QString mine = qmtest::makeTempDir(QStringLiteral("mine"));
    const QByteArray deadItem = TransferLeftovers::temporaryName(earlier);
    ASSERT_TRUE(qmtest::writeFile(NativePath::decode(NativePath::encode(crashed) + '/' + deadItem + "/x"), "x"));
    ASSERT_TRUE(qmtest::writeFile(crashed + QStringLiteral("/kept.txt"), "k"));
    ASSERT_TRUE(qmtest::writeFile(NativePath::decode(NativePath::encode(mine) + '/' + deadItem), "y"));

    // This process records its folder; the dead run's record names the crashed one (and one gone since).
    TransferLeftovers::recordFolder(mine, records);
    TransferLeftovers::recordFolder(mine, records);
    ASSERT_TRUE(qmtest::writeFile(NativePath::decode(nativeRecords + '/' + tag(earlier)),
                                  NativePath::encode(crashed) + '\0' + "/no/such/folder" + '\0'));
    // Hostile records of dead writers: a FIFO (never opened for reading) and a link (never followed).
    const Writer otherBoot{"00000000", 1, 1};
    ASSERT_EQ(::mkfifo((nativeRecords + '/' + tag(otherBoot)).constData(), 0600), 0);
    const QString elsewhere = root + QStringLiteral("/elsewhere.txt");
    ASSERT_TRUE(qmtest::writeFile(elsewhere, NativePath::encode(mine) + '\0'));
    const Writer linked{"00000000", 2, 2};
    ASSERT_EQ(::symlink(NativePath::encode(elsewhere).constData(), (nativeRecords + '/' + tag(linked)).constData()), 0);

    // Another machine's record (a shared home folder) is neither read nor dropped.
    const Writer otherMachine{"00000000", 3, 3, self.machine == "abcdef01" ? "abcdef02" : "abcdef01"};
    ASSERT_TRUE(qmtest::writeFile(NativePath::decode(nativeRecords + '/' + tag(otherMachine)), NativePath::encode(mine) + '\0'));
    const QByteArray otherMachineItem = TransferLeftovers::temporaryName(otherMachine);
    ASSERT_TRUE(qmtest::writeFile(NativePath::decode(NativePath::encode(mine) + '/' + otherMachineItem), "z"));

    EXPECT_EQ(TransferLeftovers::sweepRecorded(records), 1);
    EXPECT_EQ(qmtest::entryNames(crashed), QStringList{"kept.txt"});
    EXPECT_TRUE(present(mine, deadItem)) << "only the dead runs' folders are swept at launch";
    EXPECT_TRUE(present(mine, otherMachineItem));
    QStringList expectedRecords{QString::fromLatin1(tag(self)), QString::fromLatin1(tag(otherMachine))};
    expectedRecords.sort();
    QStringList leftRecords = qmtest::entryNames(records);
    leftRecords.sort();
    EXPECT_EQ(leftRecords, expectedRecords);
    QFile own(records + QLatin1Char('/') + QString::fromLatin1(tag(self)));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), NativePath::encode(mine) + '\0') << "a folder is recorded once";
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), NativePath::encode(mine) + '\0');

    // A copy records its destination folder in the real records folder.
    const QString dir = qmtest::makeTempDir(QStringLiteral("copyrec"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/a"), "a"));
    QDir().mkpath(dir + QStringLiteral("/dst"));
    ASSERT_TRUE(FileTransfer::copy(dir + QStringLiteral("/a"), [&] { return dir + QStringLiteral("/dst/a"); }, makeCancelToken()).ok());
    QFile real(TransferLeftovers::recordsFolder() + QLatin1Char('/') + QString::fromLatin1(tag(self)));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    EXPECT_TRUE(real.readAll().split('\0').contains(NativePath::encode(dir + QStringLiteral("/dst"))));
}
