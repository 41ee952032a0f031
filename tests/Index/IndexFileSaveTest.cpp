#include "Core/Index/IndexFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qm;

namespace {

// An index whose file runs to a few hundred kilobytes.
StorageSnapshot manyFolders(int count)
{
    StorageSnapshot s;
    s.complete = true;
    s.version = StorageSnapshot::currentVersion;
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("/home/u/folder %1").arg(i);
        DirectoryAggregate record;
        record.folder.path = folder;
        record.subfolders = {QStringLiteral("sub %1").arg(i)};
        FileEntry entry;
        entry.path = folder + QStringLiteral("/a file with a name of some length %1.txt").arg(i);
        entry.bytes = 1000 + i;
        entry.modified = 700000000.0 + i;
        record.recent.append(entry);
        s.directories.insert(folder, record);
    }
    return s;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A save that cannot be written whole (a full disk) says so and leaves the file it would have replaced
// as it was; the next save that can be written replaces it.
TEST(IndexFileSave, FailedWriteKeepsTheOldFile)
{
    const QString path = qmtest::makeTempDir("index-save") + QStringLiteral("/storage-index.plist");
    const StorageSnapshot small = manyFolders(2);
    ASSERT_TRUE(IndexFile::save(path, small));
    const QByteArray before = contents(path);
    ASSERT_FALSE(before.isEmpty());

    const StorageSnapshot large = manyFolders(4000);
    {
        qmtest::FileSizeLimit limit(64 * 1024);
        if (!limit.isSet())
            GTEST_SKIP() << "cannot limit the size of written files here";
        QString error;
        EXPECT_FALSE(IndexFile::save(path, large, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(contents(path), before);
    const auto kept = IndexFile::load(path);
    ASSERT_TRUE(kept.loaded) << kept.error.toStdString();
    EXPECT_EQ(kept.snapshot.directories.size(), 2);

    ASSERT_TRUE(IndexFile::save(path, large));
    EXPECT_EQ(contents(path), IndexFile::encode(large));
    EXPECT_GT(contents(path).size(), 64 * 1024);
}
