#include "Core/Index/IndexFile.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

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

// The stored folders come in the order their texts compare as QStrings (UTF-16 units, a text before
// the longer ones it begins), whatever they share: prefixes, separators that sort below or above
// '/', characters outside the basic plane, many siblings.
TEST(IndexFileSave, FoldersAreStoredInTextOrder)
{
    QStringList folders = {
        QStringLiteral("/a"), QStringLiteral("/a/b"), QStringLiteral("/a-b"), QStringLiteral("/a b"),
        QStringLiteral("/a/b/c"), QStringLiteral("/a0"), QStringLiteral("/A"), QStringLiteral("/\u00e9t\u00e9"),
        QStringLiteral("/e") + QChar(0x301), QString::fromUtf16(u"/\U0001F600 smile"), QStringLiteral("/\uFFFD"),
        QStringLiteral("/"),
    };
    for (int i = 0; i < 300; ++i)   // siblings and cousins under one long shared start
        folders.append(QStringLiteral("/home/user/Documents/Projects/%1/part %2").arg(i % 7).arg((i * 7919) % 1000));
    StorageSnapshot s;
    s.version = StorageSnapshot::currentVersion;
    for (const QString& f : folders)
        s.directories.insert(f, DirectoryAggregate{});
    PropertyListReader reader;
    ASSERT_TRUE(reader.open(IndexFile::encode(s)));
    const PlistNode stored = reader.root().value(QLatin1StringView("directories"));
    QStringList expected(s.directories.keyBegin(), s.directories.keyEnd());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(stored.count(), expected.size());
    for (qsizetype i = 0; i < stored.count(); ++i)
        ASSERT_EQ(stored.keyAt(i), expected[i]) << i;
}

// The saved file is the encoded document byte for byte, for a small index and for one whose
// container section is handed to the file in pieces of several megabytes, on a disk that takes
// writes past the page cache and in a memory file system (where it may not).
TEST(IndexFileSave, SavedFileIsTheEncodedDocument)
{
    QTemporaryDir inMemory(QStringLiteral("/dev/shm/qm-index-save-XXXXXX"));
    const QString folders[] = {qmtest::makeTempDir("index-save-pieces"), inMemory.isValid() ? inMemory.path() : QString()};
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        for (int count : {3, 20000}) {
            SCOPED_TRACE(testing::Message() << folder.toStdString() << ", " << count << " folders");
            const StorageSnapshot s = manyFolders(count);
            const QString path = folder + QStringLiteral("/storage-index-%1.plist").arg(count);
            ASSERT_TRUE(IndexFile::save(path, s));
            const QByteArray encoded = IndexFile::encode(s);
            const QByteArray saved = contents(path);
            EXPECT_EQ(saved.size(), encoded.size());
            EXPECT_TRUE(saved == encoded);
        }
    }
}
