#include "Platform/Defaults.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {
bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
} // namespace

// A FIFO that blocked open() would hang the test here: the open must return at once.
TEST(StoredFile, OpensOnlyARegularFileAndNeverBlocks)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("stored"));
    ASSERT_TRUE(qmtest::writeFile(dir + "/plain", "bytes"));
    ASSERT_TRUE(makeFifo(dir + "/fifo"));
    ASSERT_TRUE(QFile::link(dir + "/plain", dir + "/link-to-plain"));
    ASSERT_TRUE(QFile::link(dir + "/fifo", dir + "/link-to-fifo"));
    ASSERT_TRUE(QFile::link(dir + "/nowhere", dir + "/dangling"));
    ASSERT_TRUE(QDir().mkpath(dir + "/folder"));

    using S = StoredFile::Status;
    struct Case {
        const char* name;
        bool follow;
        S expected;
    };
    const Case cases[] = {
        {"plain", false, S::Opened},
        {"missing", false, S::Missing},
        {"fifo", false, S::NotRegular},
        {"fifo", true, S::NotRegular},
        {"link-to-plain", false, S::NotRegular},
        {"link-to-plain", true, S::Opened},
        {"link-to-fifo", true, S::NotRegular},
        {"dangling", false, S::NotRegular},
        {"folder", false, S::NotRegular},
        {"/dev/null", false, S::NotRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.follow ? " (following links)" : ""));
        const QString path = c.name[0] == '/' ? QString::fromUtf8(c.name) : dir + "/" + c.name;
        QFile file;
        QString error;
        EXPECT_EQ(StoredFile::openRegular(file, path, &error, c.follow ? StoredFile::Links::Follow : StoredFile::Links::Refuse), c.expected);
        EXPECT_EQ(file.isOpen(), c.expected == S::Opened);
        if (c.expected == S::Opened) {
            EXPECT_EQ(file.readAll(), "bytes");
        } else if (c.expected != S::Missing) {
            EXPECT_FALSE(error.isEmpty());
        }
    }

    const auto whole = StoredFile::read(dir + "/plain");
    EXPECT_EQ(whole.status, S::Opened);
    EXPECT_EQ(whole.bytes, "bytes");
    const auto capped = StoredFile::read(dir + "/plain", 4);
    EXPECT_TRUE(capped.tooLarge);
    EXPECT_TRUE(capped.bytes.isEmpty());

    if (::geteuid() != 0) {   // root reads whatever the permissions say
        ASSERT_TRUE(QFile::setPermissions(dir + "/plain", QFileDevice::WriteOwner));
        EXPECT_EQ(StoredFile::read(dir + "/plain").status, S::Unreadable);
    }
}

TEST(Defaults, AFifoOrLinkInPlaceOfTheFileIsSetAsideNeverRead)
{
    struct Case {
        const char* name;
        bool fifo;
    };
    for (const Case& c : {Case{"fifo", true}, Case{"link", false}}) {
        SCOPED_TRACE(c.name);
        const QString dir = qmtest::makeTempDir(QStringLiteral("defaults-hostile"));
        const QString path = dir + "/defaults.plist";
        const QString target = qmtest::makeTempDir(QStringLiteral("elsewhere")) + "/theirs.plist";
        const QByteArray theirs = PropertyList::encode(QVariantMap{{QStringLiteral("QVR.theirs"), true}});
        if (c.fifo) {
            ASSERT_TRUE(makeFifo(path));
        } else {
            ASSERT_TRUE(qmtest::writeFile(target, theirs));
            ASSERT_TRUE(QFile::link(target, path));
        }
        Defaults store(path);
        EXPECT_TRUE(store.loadFailed());
        EXPECT_FALSE(store.isReadOnly());
        EXPECT_TRUE(store.keys().isEmpty());   // the link's target was not read
        ASSERT_FALSE(store.setAsidePath().isEmpty());
        EXPECT_TRUE(QFileInfo(store.setAsidePath()).fileName().startsWith("defaults.unreadable-"));

        store.setValue(QStringLiteral("QVR.ours"), 1);
        store.flush();
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(qmtest::entryNames(dir).size(), 2);
        if (!c.fifo) {
            EXPECT_EQ(qmtest::readFile(target), theirs);   // the file the link pointed at is untouched
        }
        Defaults reread(path);
        EXPECT_EQ(reread.integerValue(QStringLiteral("QVR.ours")), 1);
    }
}

TEST(Defaults, ChangesAreCoalescedOffTheCallingThreadAndFlushed)
{
    const QString path = qmtest::makeTempDir(QStringLiteral("coalesce")) + "/defaults.plist";
    const QByteArray before = PropertyList::encode(QVariantMap{{QStringLiteral("QVR.n"), 0}});
    ASSERT_TRUE(qmtest::writeFile(path, before));
    {
        // A delay no test waits out: nothing reaches the disk until the flush.
        Defaults store(path, nullptr, std::chrono::hours(1));
        for (int i = 1; i <= 100; ++i)
            store.setValue(QStringLiteral("QVR.n"), i);
        store.setValue(QStringLiteral("QVR.lastFolder"), QStringLiteral("/somewhere"));
        EXPECT_EQ(store.integerValue(QStringLiteral("QVR.n")), 100);   // reads see the change at once
        EXPECT_EQ(qmtest::readFile(path), before);
        EXPECT_EQ(store.writeCount(), 0);
        store.flush();
        EXPECT_EQ(store.writeCount(), 1);
        EXPECT_EQ(Defaults(path).integerValue(QStringLiteral("QVR.n")), 100);
        store.flush();   // nothing pending: no second write
        EXPECT_EQ(store.writeCount(), 1);

        store.setValue(QStringLiteral("QVR.n"), 101);
    }   // the destructor flushes
    EXPECT_EQ(Defaults(path).integerValue(QStringLiteral("QVR.n")), 101);

    // With the standard delay a change lands on its own, without a flush.
    Defaults store(path);
    store.setValue(QStringLiteral("QVR.n"), 102);
    EXPECT_TRUE(qmtest::waitUntil([&] { return Defaults(path).integerValue(QStringLiteral("QVR.n")) == 102; }, 10s));
    // The writer counts a write once the file is in place: the count may trail the file by a moment.
    EXPECT_TRUE(qmtest::waitUntil([&] { return store.writeCount() == 1; }, 10s));
    store.flush();   // waits for anything pending or under way: there is nothing, so no second write
    EXPECT_EQ(store.writeCount(), 1);
}

// A write that runs out of room part way leaves the old file as it was: the new bytes go to a
// temporary file that only replaces the old one once complete. A plain rewrite in place would leave
// a truncated file here.
TEST(AtomicWrite, AFullDiskLeavesTheOldFileWhole)
{
    const QString mount = qmtest::makeTempDir(QStringLiteral("small-disk"));
    QProcess mounting;
    mounting.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mount});
    if (!mounting.waitForFinished(10000) || mounting.exitStatus() != QProcess::NormalExit || mounting.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root in a system that allows mounts): "
                     << mounting.readAllStandardError().toStdString();
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mount}); });

    const QString path = mount + "/defaults.plist";
    const QByteArray old = PropertyList::encode(QVariantMap{{QStringLiteral("QVR.kept"), QString(8000, 'o')}});
    ASSERT_TRUE(OwnFileWriter::writeFile(path, old));
    const QByteArray larger = PropertyList::encode(QVariantMap{{QStringLiteral("QVR.new"), QString(200'000, 'n')}});
    QString error;
    EXPECT_FALSE(OwnFileWriter::writeFile(path, larger, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(qmtest::readFile(path), old);
    EXPECT_EQ(qmtest::entryNames(mount), QStringList{"defaults.plist"});   // no temporary file left behind

    // The store on top of it keeps its file whole as well, and its values in memory.
    Defaults store(path);
    store.setValue(QStringLiteral("QVR.new"), QString(200'000, 'n'));
    store.flush();
    EXPECT_EQ(qmtest::readFile(path), old);
    EXPECT_TRUE(store.contains(QStringLiteral("QVR.new")));
}
