// The completion of emptying the disk tier: it runs once the emptying ended, so a size asked for
// then reads what the folder still holds (the settings' "Clear" of kept artwork measures again
// there), and it runs also when there is no folder to empty.

#include "support/TestSupport.h"

#include "Core/Thumbnails/ThumbnailStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <future>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace qm;

namespace {

// Sets or clears the immutable flag of `path`; false where this process may not.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

qint64 sizeOf(ThumbnailStore& store)
{
    std::promise<qint64> size;
    store.size([&](qint64 bytes) { size.set_value(bytes); });
    return size.get_future().get();
}

} // namespace

TEST(ThumbnailStoreEmptied, TheCompletionComesOnceTheEmptyingEnded)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("emptied")) + QStringLiteral("/Thumbnails");
    ASSERT_TRUE(qmtest::writeFile(root + QStringLiteral("/ab/one.jpg"), QByteArray(4000, 'a')));
    const QString stuck = root + QStringLiteral("/cd/stuck.jpg");
    ASSERT_TRUE(qmtest::writeFile(stuck, QByteArray(1234, 's')));
    const bool immutable = setImmutable(stuck, true);
    struct Release {
        QString path;
        ~Release() { setImmutable(path, false); }
    } release{stuck};

    ThumbnailStore store(root, ThumbnailStore::kByteLimit);
    ASSERT_EQ(sizeOf(store), 5234);
    std::promise<void> emptied;
    store.empty([&] { emptied.set_value(); });
    emptied.get_future().get();
    // What the folder holds once the emptying ended: the file it could not remove, else nothing.
    EXPECT_EQ(sizeOf(store), immutable ? 1234 : 0);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/ab/one.jpg")));

    // Nothing left to empty: the completion still comes.
    setImmutable(stuck, false);
    QDir(root).removeRecursively();
    std::promise<void> again;
    store.empty([&] { again.set_value(); });
    again.get_future().get();
    store.drain();
}
