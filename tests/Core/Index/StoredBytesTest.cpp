// The stored index keeps its exact bytes: a file written by an earlier build of the index (committed
// beside this test) is what encoding the same records gives today, their lists packed or mapped, and
// it still loads to them.
#include "Core/Index/FileListStore.h"
#include "Core/Index/IndexFile.h"
#include "Platform/NativePath.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qm;

namespace {

// The kind goes in as given, without a check, which lets records() add an entry whose kind is "a
// kind of its own".
FileEntry file(const QString& path, qint64 bytes, Instant modified, Instant arrived, const char* kind = "document",
               bool package = false)
{
    return FileEntry{path, bytes, modified, arrived, QString::fromUtf8(kind), package};
}

// Records as a walk leaves them (files named relative to their folder, a block measured whole, the
// volume's root folder), and as older files hold them (files of another folder, odd kinds).
StorageSnapshot records()
{
    StorageSnapshot s;
    const QString home = QStringLiteral("/home/u");
    DirectoryAggregate h;
    h.byKind["document"] = {3, 3000};
    h.byKind["image"] = {2, 90000000};
    h.byExtension["document|txt"] = {3, 3000};
    h.byExtension["image|jpg"] = {2, 90000000};
    h.ageByDay[20000] = {4, 1000};
    h.ageBeyondWindow["older"] = {1, 2000};
    // The counts agree with byKind: 3 documents of 3,000 bytes and 2 images of 90,000,000 make the
    // 5 files and 90,003,000 bytes entered for day 20400.
    h.touchedByDay[20400] = 5;
    h.bytesTouchedByDay[20400] = 90003000;
    h.touchedByHour[13] = 5;
    h.weekendByHour[13] = 2;
    h.arrivedTouchByDay[20400] = 5;
    h.arrivalsBySlot[2937600] = 5;
    h.arrivalBytesBySlot[2937600] = 90003000;
    // With the five odd entries that follow, recent ends up holding 30. The fractions in the times
    // matter: 1000.25 * 3 is 3000.75, so an encoder that rounded them would change the bytes.
    for (int i = 0; i < 25; ++i)
        h.recent.append(file(home + QStringLiteral("/r%1 é.txt").arg(i), 100 + i, 1000.25 * i, 2000.5 * i));
    h.recent.append(file(home + QString::fromUtf8("/\xF0\x9F\x93\xB7 photo.jpg"), 45000000, 7000, 7000, "image"));
    // The byte 0xff is not valid UTF-8, so this name goes through NativePath::decode. The packed,
    // saved and mapped forms must all give it back unchanged.
    h.recent.append(file(home + NativePath::decode("/raw\xff.bin"), 7, 10, 10, "other"));
    // This path lies outside the home folder, so it cannot be stored as a name relative to the
    // record's own folder.
    h.recent.append(file(QStringLiteral("/elsewhere/moved.txt"), 8, 11, 12));
    h.recent.append(file(home + QStringLiteral("/Tool.app"), 12, 13, 13, "application", true));
    h.recent.append(file(home + QStringLiteral("/odd.kind"), 5, 13, 14, "a kind of its own"));
    // Sizes fall by 3 bytes an entry, from 80,000,000 to 79,999,523. The 160 entries are ten more
    // than the 150 the test expects to read back.
    for (int i = 0; i < 160; ++i)
        h.notable.append(file(home + QStringLiteral("/n%1").arg(i), 80000000 - i * 3, 500 - i, 500 - i, "video"));
    h.sizable = {file(home + QStringLiteral("/big.mov"), 5000000000, 1, 1, "video")};
    // Times rise with i, so the newest entries stand at the end: of these 110, the trimmed list
    // should hold e109 down to e10.
    for (int i = 0; i < 110; ++i)
        h.empties.append(file(home + QStringLiteral("/e%1").arg(i), 0, i, i));
    h.emptyFiles = 110;
    h.excluded = {2, 20};
    h.subfolders = {"p", "Tool.app", "Downloads"};
    h.editSeldom().packages = {{"Tool.app", 12}};
    h.editSeldom().markers = {"makefile"};
    h.hasRepository = true;
    s.directories.insert(home, h);

    DirectoryAggregate downloads;
    downloads.isDownloads = true;
    downloads.byKind["archive"] = {3, 30};
    for (int i = 0; i < 3; ++i)
        downloads.editSeldom().downloads.append(file(home + QStringLiteral("/Downloads/d%1.zip").arg(i), 10 * i, i, i, "archive"));
    downloads.editSeldom().downloadsByDay[20400] = {3, 30};
    downloads.editSeldom().downloadsEmptyByDay[20400] = 1;
    downloads.captures = {file(home + QStringLiteral("/Downloads/Screenshot 1.png"), 5, 1, 1, "image")};
    downloads.screenshotsByDay[20400] = {1, 5};
    downloads.editSeldom().recordingsByDay[20399] = {1, 9};
    s.directories.insert(home + QStringLiteral("/Downloads"), downloads);

    DirectoryAggregate block;
    block.scope = ScopeMark::build(home + QStringLiteral("/p/node_modules"));
    block.rebuildable = true;
    block.editSeldom().linkedProject = home + QStringLiteral("/p");
    block.byKind["code"] = {2, 900000000};
    // The file sits two folders below the block and is still listed in the block's own record,
    // since a build folder has one record for its whole tree.
    block.notable = {file(home + QStringLiteral("/p/node_modules/a/b/huge.js"), 900000000, 40, 40, "code")};
    block.sizable = block.notable;
    s.directories.insert(home + QStringLiteral("/p/node_modules"), block);

    DirectoryAggregate root;
    root.byKind["document"] = {1, 1};
    root.recent = {file(QStringLiteral("/top.txt"), 1, 2, 3)};
    root.subfolders = {"home"};
    root.scope = ScopeMark::excluded(IndexScope::Rule::library);
    s.directories.insert(QStringLiteral("/"), root);
    s.directories.insert(home + QStringLiteral("/p"), DirectoryAggregate{});

    s.inaccessible = {home + QStringLiteral("/Desktop")};
    s.downloadsFolders = {home + QStringLiteral("/Downloads")};
    s.roots = {IndexRoot{home, VolumeIdentity{"uuid-1", "Disk", "/", true, false}, false}};
    s.complete = true;
    // The times are constants, not the current time; otherwise the encoded bytes would differ from
    // one run to the next.
    s.scannedAt = 123456.25;
    s.fullyScannedAt = 123000;
    s.candidateFloor = 4000000;
    s.version = StorageSnapshot::currentVersion;
    s.zoneIdentifier = QStringLiteral("Europe/Stockholm");
    return s;
}

// Gives an empty array when the file cannot be opened. The test asserts against that first, so a
// missing fixture stops it before any comparison.
QByteArray fixture()
{
    QFile f(QStringLiteral(QM_TEST_SOURCE_DIR "/fixtures/storage-index-v8.plist"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StoredBytes, WrittenAsBeforeAndReadBack)
{
    const QByteArray before = fixture();
    ASSERT_FALSE(before.isEmpty());
    const StorageSnapshot s = records();
    EXPECT_EQ(IndexFile::encode(s), before);
    // Squeezed as a walk leaves them, their lists packed, the records still write the same bytes.
    StorageSnapshot squeezed = s;
    // Squeezing changes the records in place, so it is done on a copy: s stays as built and serves
    // as the reference further down.
    for (DirectoryAggregate& record : squeezed.directories)
        record.squeeze();
    EXPECT_EQ(IndexFile::encode(squeezed), before);

    const QString folder = qmtest::makeTempDir("stored-bytes");
    const QString path = folder + QStringLiteral("/storage-index.plist");
    ASSERT_TRUE(IndexFile::save(path, s));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);

    // Their packed lists moved out of the heap into a mapping: still the same bytes, encoded and saved.
    ASSERT_GT(FileListStore::map(squeezed, folder), 0);
    // Without this check the byte comparisons below could pass on lists that were still in the
    // heap.
    EXPECT_TRUE(squeezed.directories.value(QStringLiteral("/home/u")).recent.isMapped());
    EXPECT_EQ(IndexFile::encode(squeezed), before);
    const QString mappedPath = folder + QStringLiteral("/mapped.plist");
    ASSERT_TRUE(IndexFile::save(mappedPath, squeezed));
    EXPECT_EQ(qmtest::readFileBytes(mappedPath), before);

    // The earlier file loads to the records, less what writing trims.
    const auto loaded = IndexFile::load(path);
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
    const auto decoded = IndexFile::decode(before);
    ASSERT_TRUE(decoded);
    // Loading reads the file just saved, decoding takes the fixture's bytes; both must give the
    // same snapshot.
    EXPECT_EQ(loaded.snapshot, *decoded);
    // Decoded records are already trimmed, so writing them again drops nothing more.
    EXPECT_EQ(IndexFile::encode(*decoded), before);
    const DirectoryAggregate& h = decoded->directories.value(QStringLiteral("/home/u"));
    EXPECT_EQ(h.recent, s.directories.value(QStringLiteral("/home/u")).recent);
    EXPECT_EQ(h.notable.size(), 150);
    EXPECT_EQ(h.empties.size(), 100);
    for (const QString& key : s.directories.keys()) {
        SCOPED_TRACE(key.toStdString());
        DirectoryAggregate expected = s.directories.value(key);
        // The expected record is the original with its two trimmed lists cut the same way; the
        // remaining fields must match as they were built.
        expected.notable = DirectoryAggregate::trimmedNotable(expected.notable);
        if (expected.empties.size() > 100) {
            QList<FileEntry> newest(expected.empties.begin(), expected.empties.end());
            // Sorting by falling time and cutting at 100 keeps the newest; the stable sort leaves
            // entries of equal time in their stored order.
            std::stable_sort(newest.begin(), newest.end(),
                             [](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; });
            newest.resize(100);
            expected.empties = newest;
        }
        EXPECT_EQ(decoded->directories.value(key), expected);
    }
}
