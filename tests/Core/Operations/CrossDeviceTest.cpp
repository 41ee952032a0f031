/*
 * Moves and copies go through a queue with their target on another file system, where a plain
 * rename cannot carry the data and a move has to copy first and delete afterwards. OtherFileSystem
 * supplies that target, and a test that needs one skips itself when none can be had. The tests
 * write their sources, submit a job, wait for it to end, and then compare the job's state, the
 * names at the target and what remains of the source. One test stays on a single file system and
 * checks how copies are numbered.
 */
#include "QueueFixture.h"

#include "Core/Operations/StepActions.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

using namespace qm;
using qmtest::QueueFixture;

namespace {

// A path that cannot be examined gives 0, so two missing paths count as being on the same device.
dev_t deviceOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

// A folder on another file system than `near`: a tmpfs mounted here when the process may mount,
// else a folder in /dev/shm when that is another file system; empty (with the reason) when neither.
struct OtherFileSystem {
    QString folder;
    QString mounted;
    QString reason;

    explicit OtherFileSystem(const QString& near, const char* options = "size=64m", bool mountOnly = false)
    {
        const QString point = qmtest::makeTempDir(QStringLiteral("tmpfs"));
        if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, options) == 0) {
            mounted = point;
            folder = point;
            return;
        }
        const QString mountError = QString::fromLocal8Bit(strerror(errno));
        // The /dev/shm fallback does not have the size asked for in `options`, so a caller that
        // depends on that limit gets no folder instead.
        if (mountOnly) {
            reason = QStringLiteral("cannot mount a tmpfs: %1").arg(mountError);
            return;
        }
        // QTemporaryDir replaces the X characters with a unique suffix and deletes the folder
        // together with this object.
        shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quillmoor-test-XXXXXX"));
        if (shm->isValid() && deviceOf(shm->path()) != deviceOf(near)) {
            folder = shm->path();
            return;
        }
        reason = QStringLiteral("cannot mount a tmpfs (%1) and /dev/shm is not another file system").arg(mountError);
    }
    ~OtherFileSystem()
    {
        // Only a tmpfs mounted by the constructor is detached. MNT_DETACH takes it out of the tree
        // even while something still holds a file open on it, where a plain unmount would fail as
        // busy.
        if (!mounted.isEmpty())
            ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    }
    std::unique_ptr<QTemporaryDir> shm;
};

// Hashes each relative path followed by the file's content, so two trees at different roots match
// when names and bytes match. Empty folders leave no trace in the digest, and a link to a file is
// read through to its target, so whether it is still a link needs a check of its own.
QByteArray digestOfTree(const QString& root)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size());
    // QDirIterator promises no order, and the digest depends on order.
    files.sort();
    for (const QString& file : files) {
        hash.addData(file.toUtf8());
        hash.addData(QueueFixture::read(root + file));
    }
    return hash.result();
}

} // namespace

TEST(QueueCrossDevice, AMoveAcrossFileSystemsKeepsEveryByteAndRemovesTheSourceAfter)
{
    QueueFixture f;
    OtherFileSystem other(f.root);
    if (other.folder.isEmpty())
        GTEST_SKIP() << other.reason.toStdString();
    ASSERT_NE(deviceOf(other.folder), deviceOf(f.root));

    QByteArray big(5 << 20, Qt::Uninitialized);
    // The i / 977 term shifts the repeating pattern by one every 977 bytes: at i = 977 the value
    // is (6839 + 1) & 0xff = 184 instead of 183. A block that lands at the wrong offset is
    // therefore likely to change the digest, which a plain 256-byte cycle could hide.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 7 + i / 977) & 0xff);
    ASSERT_TRUE(qmtest::writeFile(f.path("src/tree/big.bin"), big));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(qmtest::writeFile(f.path(QStringLiteral("src/tree/sub/f%1").arg(i)), QByteArray::number(i * 12345)));
    // The link target is relative, so after the move it has to resolve to the big.bin beside it in
    // the new folder.
    ASSERT_EQ(::symlink("big.bin", QFile::encodeName(f.path("src/tree/link")).constData()), 0);
    // An existing "tree" at the target makes the moved folder land as "tree 2" and must come
    // through untouched.
    ASSERT_TRUE(qmtest::writeFile(other.folder + QStringLiteral("/tree/keep"), "already there"));
    const QByteArray before = digestOfTree(f.path("src/tree"));

    const auto id = f.queue->submit(FileOperationKind::move, {f.path("src/tree")}, other.folder);
    ASSERT_TRUE(f.finish(id));
    EXPECT_EQ(f.job(id)->state, OperationState::finished) << f.job(id)->failures.join('\n').toStdString();
    EXPECT_FALSE(QueueFixture::exists(f.path("src/tree")));
    const QString landed = other.folder + QStringLiteral("/tree 2");
    EXPECT_EQ(digestOfTree(landed), before);
    EXPECT_EQ(QFile::symLinkTarget(landed + QStringLiteral("/link")), landed + QStringLiteral("/big.bin"));
    EXPECT_EQ(QueueFixture::read(other.folder + QStringLiteral("/tree/keep")), "already there");
    EXPECT_EQ(QueueFixture::names(other.folder), (QStringList{"tree", "tree 2"})) << "no temporary left";

    // And back again by undo.
    f.queue->undo(*id);
    // The undo is a cross-device move as well, so its result can only be checked once the queue
    // has settled.
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(digestOfTree(f.path("src/tree")), before);
    EXPECT_FALSE(QueueFixture::exists(landed));
}

// The target holds 1 MiB. "fits.txt" and the 200 KiB a.bin have room, but the 2 MiB b.bin cannot
// fit, so the folder fails as a whole and an already copied a.bin has to go too.
TEST(QueueCrossDevice, ACopyThatRunsOutOfSpaceLeavesNothingBehind)
{
    QueueFixture f;
    OtherFileSystem small(f.root, "size=1m", true);
    if (small.folder.isEmpty())
        GTEST_SKIP() << small.reason.toStdString();
    ASSERT_TRUE(qmtest::writeFile(f.path("src/fits.txt"), "fits"));
    ASSERT_TRUE(qmtest::writeFile(f.path("src/tree/a.bin"), QByteArray(200 << 10, 'a')));
    ASSERT_TRUE(qmtest::writeFile(f.path("src/tree/b.bin"), QByteArray(2 << 20, 'b')));
    const auto id = f.queue->submit(FileOperationKind::copy, {f.path("src/fits.txt"), f.path("src/tree")}, small.folder);
    ASSERT_TRUE(f.finish(id));
    const OperationJob* job = f.job(id);
    // One of the two items landed, so the job ends as finished and carries the failure in its
    // list. The move below has a single item, and its failure makes the whole job failed.
    EXPECT_EQ(job->state, OperationState::finished);
    ASSERT_EQ(job->failures.size(), 1);
    // The message names the submitted item, then the file inside it that failed. The system's
    // reason after that is not compared.
    EXPECT_TRUE(job->failures.first().startsWith(QStringLiteral("tree: b.bin: "))) << job->failures.first().toStdString();
    EXPECT_EQ(QueueFixture::names(small.folder), QStringList{"fits.txt"}) << "no partial folder, no temporary";
    EXPECT_TRUE(QueueFixture::exists(f.path("src/tree/b.bin")));

    // A move that cannot be completed keeps its source whole.
    const auto moved = f.queue->submit(FileOperationKind::move, {f.path("src/tree")}, small.folder);
    ASSERT_TRUE(f.finish(moved));
    EXPECT_EQ(f.job(moved)->state, OperationState::failed);
    EXPECT_EQ(QueueFixture::read(f.path("src/tree/b.bin")), QByteArray(2 << 20, 'b'));
    EXPECT_EQ(QueueFixture::names(small.folder), QStringList{"fits.txt"});
}

TEST(QueueCrossDevice, CopyingIntoTheItemsOwnFolderNumbersTheCopies)
{
    QueueFixture f;
    ASSERT_TRUE(qmtest::writeFile(f.path("Report.pdf"), "r"));
    QDir().mkpath(f.path("Photos/inner"));
    // Each copy ends before the next is submitted, so the second finds "Report 2.pdf" taken and
    // becomes "Report 3.pdf". The number goes before the extension.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(f.finish(f.queue->submit(FileOperationKind::copy, {f.path("Report.pdf")}, f.root)));
    ASSERT_TRUE(f.finish(f.queue->submit(FileOperationKind::copy, {f.path("Photos")}, f.root)));
    EXPECT_EQ(QueueFixture::names(f.root), (QStringList{"Photos", "Photos 2", "Report 2.pdf", "Report 3.pdf", "Report.pdf"}));
    // The inner folder is empty, so this shows that folders without files are copied too.
    EXPECT_TRUE(QueueFixture::exists(f.path("Photos 2/inner")));
}

TEST(QueueCrossDevice, AMoveCancelledMidCopyKeepsEverySourceByteAndLeavesTheTargetEmpty)
{
    // The token is cancelled from inside the copy, by the first report of copied bytes.
    auto env = QueueFixture::standardEnv();
    env.perform = [](FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                     const std::function<void(std::int64_t)>& progress) {
        // The token is cancelled before the report is passed on, so the cancellation is already
        // set when the copy continues.
        return StepActions::perform(kind, step, cancel, [&](std::int64_t bytes) {
            cancel->cancel();
            progress(bytes);
        });
    };
    QueueFixture f(env);
    OtherFileSystem other(f.root);
    if (other.folder.isEmpty())
        GTEST_SKIP() << other.reason.toStdString();
    ASSERT_NE(deviceOf(other.folder), deviceOf(f.root));

    struct Case {
        const char* what;
        QString source;
    };
    ASSERT_TRUE(qmtest::writeFile(f.path("src/one.bin"), QByteArray(3 << 20, 'o')));
    // Each file has its own fill byte, 'a' to 'd', so swapped contents would change the digest.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(qmtest::writeFile(f.path(QStringLiteral("src/tree/f%1.bin").arg(i)), QByteArray(1 << 20, char('a' + i))));
    ASSERT_TRUE(qmtest::writeFile(f.path("src/small.txt"), "small"));
    const QList<Case> cases = {
        {"a file", f.path("src/one.bin")},
        {"a folder", f.path("src/tree")},
        {"a file smaller than one chunk", f.path("src/small.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = QFileInfo(c.source).isDir() ? digestOfTree(c.source) : QueueFixture::read(c.source);
        const auto id = f.queue->submit(FileOperationKind::move, {c.source}, other.folder);
        ASSERT_TRUE(f.finish(id));
        EXPECT_EQ(f.job(id)->state, OperationState::cancelled) << f.job(id)->failures.join('\n').toStdString();
        EXPECT_EQ(QFileInfo(c.source).isDir() ? digestOfTree(c.source) : QueueFixture::read(c.source), before);
        // An empty target is also what the next case starts from, as the cases share one queue and
        // one target folder.
        EXPECT_EQ(QueueFixture::names(other.folder), QStringList{}) << "nothing lands, no temporary stays";
        EXPECT_FALSE(f.queue->undoable().has_value()) << "a cancelled move has nothing to undo";
    }
}
