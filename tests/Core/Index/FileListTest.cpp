// A folder record's compact file lists give back exactly the files put in, whatever their paths.
#include "Core/Index/FileList.h"
#include "Platform/NativePath.h"

#include "FileListChecks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

using namespace qm;
using qmtest::expectSameFiles;
using qmtest::walkDate;

namespace {

FileEntry listEntry(const QString& path, qint64 bytes, Instant modified, const char* kind = "document")
{
    return FileEntry{path, bytes, modified, modified + 5, QString::fromUtf8(kind), false};
}

} // namespace

TEST(FileList, GivesBackEveryPathExactly)
{
    struct Case {
        const char* trace;
        QString folder;
        QString path;
    } cases[] = {
        {"direct file", "/home/u", "/home/u/a.txt"},
        {"below a subfolder", "/home/u/node_modules", "/home/u/node_modules/a/b/c.js"},
        {"in the root folder", "/", "/top.txt"},
        {"another folder", "/home/u", "/elsewhere/a.txt"},
        {"a folder that only starts alike", "/home/u", "/home/user/a.txt"},
        {"the folder itself", "/home/u", "/home/u"},
        {"the folder with a slash", "/home/u", "/home/u/"},
        {"a doubled slash", "/home/u", "/home/u//x"},
        {"no folder known", "", "/home/u/a.txt"},
        {"not Latin-1", "/home/u", QString::fromUtf8("/home/u/\xF0\x9F\x93\xB7 ключ.jpg")},
        {"bytes that are not UTF-8", "/home/u", "/home/u/" + NativePath::decode("raw\xff.bin")},
        {"a relative path", "/home/u", "a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        FileList list;
        FileEntry e = listEntry(c.path, 7, 100, "a kind of its own");
        e.isPackage = true;
        list.append(e, c.folder);
        list.append(listEntry(c.folder + QStringLiteral("/next"), 1, 2), c.folder);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list.at(0), e);
        EXPECT_EQ(list.at(1).path, c.folder + QStringLiteral("/next"));
        QString path;
        list.pathInto(0, path);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(list.kindAt(0), QStringLiteral("a kind of its own"));
        EXPECT_TRUE(list.isPackageAt(0));
    }
}

TEST(FileList, CopiesStayApartAndTrimsKeepTheRightFiles)
{
    FileList list;
    for (int i = 0; i < 300; ++i)
        list.append(listEntry(QStringLiteral("/h/file number %1").arg(i), i % 7, i), QStringLiteral("/h"));
    const FileList copy = list;
    // Removing most of the files gives their names' room back without losing the rest.
    for (int i = 0; i < 290; ++i)
        list.removeLast();
    list.squeeze();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.last().path, QStringLiteral("/h/file number 9"));
    ASSERT_EQ(copy.size(), 300);
    EXPECT_EQ(copy.last().path, QStringLiteral("/h/file number 299"));

    const FileList largest = copy.largest(3);   // stable: the first files of the largest size
    ASSERT_EQ(largest.size(), 3);
    EXPECT_EQ(largest.at(0).path, QStringLiteral("/h/file number 6"));
    EXPECT_EQ(largest.at(1).path, QStringLiteral("/h/file number 13"));
    const FileList newest = copy.newest(1000);
    ASSERT_EQ(newest.size(), 300);
    EXPECT_EQ(newest.first().path, QStringLiteral("/h/file number 299"));

    FileList inserted;
    inserted.append(listEntry("/h/b", 1, 1), "/h");
    inserted.insert(0, listEntry("/h/a", 1, 1), "/h");
    inserted.insert(2, listEntry("/x/c", 1, 1), "/h");
    EXPECT_EQ(inserted.toList(), (QList<FileEntry>{listEntry("/h/a", 1, 1), listEntry("/h/b", 1, 1), listEntry("/x/c", 1, 1)}));
    EXPECT_EQ(inserted, FileList(inserted.toList()));   // the same files, however they were named
    EXPECT_FALSE(inserted == FileList({listEntry("/h/a", 1, 1)}));
}

// Names of every length come back whole, whether the list grew, churned like a recent list (a file in
// front, the last one out, the dropped names' room taken back) or was squeezed, and a copy made
// midway keeps what it saw.
TEST(FileList, NamesOfAnyLengthSurviveGrowthChurnAndSqueezing)
{
    const QString folder = QStringLiteral("/home/u");
    QList<FileEntry> named;
    int n = 0;
    for (qsizetype length : {1, 127, 128, 16383, 16384, 70000})
        for (QChar c : {QChar(u'a'), QChar(u'\u00e9'), QChar(u'\u6587')})
            named.append(listEntry(folder + u'/' + QString(length, c), length, ++n));
    named.append(listEntry(QStringLiteral("/elsewhere/") + QString(300, u'x'), 1, ++n));

    FileList list;
    FileList copy;
    for (qsizetype i = 0; i < named.size(); ++i) {
        list.insert(0, named[i], folder);
        if (list.size() > 5)
            list.removeLast();
        if (i == 8)
            copy = list;
    }
    // The five last files in, newest first.
    const QList<FileEntry> kept{named[18], named[17], named[16], named[15], named[14]};
    EXPECT_EQ(list.toList(), kept);
    EXPECT_EQ(copy.toList(), (QList<FileEntry>{named[8], named[7], named[6], named[5], named[4]}));
    list.squeeze();
    EXPECT_EQ(list.toList(), kept);
    list.append(named[0], folder);
    EXPECT_EQ(list.last(), named[0]);
    EXPECT_EQ(FileList(named).toList(), named);
}

// A selection picked from several folders' lists gives back what the lists held when picked, in the
// order picked, and keeps doing so once those lists change (each list is shared, never copied).
TEST(FileSelection, GivesBackThePickedFilesInItsOrderWhateverTheListsDoLater)
{
    FileList photos;
    photos.append(listEntry(QStringLiteral("/home/u/Photos/a.jpg"), 30, 1, "image"), QStringLiteral("/home/u/Photos"));
    photos.append(listEntry(QStringLiteral("/home/u/Photos/b.jpg"), 10, 2, "image"), QStringLiteral("/home/u/Photos"));
    FileList films;
    FileEntry package = listEntry(QStringLiteral("/home/u/Films/c.app"), 20, 3, "application");
    package.isPackage = true;
    films.append(package, QStringLiteral("/home/u/Films"));
    films.append(listEntry(QString::fromUtf8("/home/u/Films/\xF0\x9F\x8E\xAC d.mkv"), 40, 4, "video"),
                 QStringLiteral("/home/u/Films"));

    FileSelection largest;
    for (auto [list, at] : {std::pair{&films, 1}, {&photos, 0}, {&films, 0}, {&photos, 1}})
        largest.append(*list, at);
    const QList<FileEntry> expected{films.at(1), photos.at(0), films.at(0), photos.at(1)};

    photos.removeLast();
    photos.append(listEntry(QStringLiteral("/home/u/Photos/new.jpg"), 99, 9), QStringLiteral("/home/u/Photos"));
    films.clear();

    ASSERT_EQ(largest.size(), expected.size());
    EXPECT_EQ(largest.toList(), expected);
    QString path;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(largest.at(i), expected[i]);
        EXPECT_EQ(largest.bytesAt(i), expected[i].bytes);
        EXPECT_EQ(largest.kindAt(i), expected[i].kind);
        EXPECT_EQ(largest.isPackageAt(i), expected[i].isPackage);
        largest.pathInto(i, path);
        EXPECT_EQ(path, expected[i].path);
    }
    QList<FileEntry> iterated;
    for (const FileEntry& e : largest)
        iterated.append(e);
    EXPECT_EQ(iterated, expected);
    // Files of its own, and whole lists, read the same as the files they were made of.
    EXPECT_EQ(FileSelection(expected), largest);
    EXPECT_EQ(FileSelection(FileList(expected)).toList(), expected);
    EXPECT_FALSE(FileSelection(expected.mid(1)) == largest);

    // A copy shares what it was copied from until either changes; then each keeps its own files.
    FileSelection copy = largest;
    const FileEntry added = listEntry(QStringLiteral("/home/u/extra.bin"), 5, 5);
    copy.append(added);
    EXPECT_EQ(largest.toList(), expected);
    EXPECT_EQ(copy.toList(), expected + QList<FileEntry>{added});
    FileSelection kept = largest;
    largest.append(photos, 0);
    EXPECT_EQ(kept.toList(), expected);
    EXPECT_EQ(largest.at(expected.size()), photos.at(0));
}

// A squeezed list packs its files into rows as narrow as its figures allow; whatever a row cannot hold
// exactly (a date off the 2^-30 s grid or too far out, a negative size, -0.0, NaN) keeps the list
// unpacked. Either way every figure reads back bit for bit, in the list and in a copy made before
// it was squeezed, and again once a change unpacks it.
TEST(FileList, SqueezedListsGiveBackEveryFigureExactly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* trace;
        qint64 bytes;
        Instant modified;
        Instant arrived;
    } cases[] = {
        {"walk dates with nanoseconds", 4096, walkDate(1760000000, 123456789), walkDate(1765000000, 999999999)},
        {"whole seconds", 1, 800000000, 800000001},
        {"a date before the reference date", 7, walkDate(315532800, 1), -5.25},
        {"the reference date itself", 0, 0.0, 0.0},
        {"the largest sizes a row holds", std::numeric_limits<qint64>::max(), 1, 1},
        {"the earliest date", 5, distantPast, distantPast},
        {"a nanosecond after the reference date", 5, 1e-9, 1},
        {"minus zero", 5, -0.0, 1},
        {"no date at all", 5, nan, 1},
        {"an endless date", 5, 1, infinity},
        {"a date far ahead", 5, 0x1p40, 1},
        {"a negative size", -1, 1, 1},
    };
    const QString folder = QStringLiteral("/home/u");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        QList<FileEntry> files{
            listEntry(folder + QStringLiteral("/first.txt"), 300, walkDate(1765432100, 1)),
            FileEntry{folder + QStringLiteral("/odd.bin"), c.bytes, c.modified, c.arrived, QStringLiteral("a kind of its own"),
                      true},
            FileEntry{QString::fromUtf8("/elsewhere/\xF0\x9F\x93\xB7 ключ.jpg"), 2, walkDate(1700000000, 5),
                      walkDate(1765432100, 7), QStringLiteral("image")},
        };
        FileList list;
        for (const FileEntry& e : files)
            list.append(e, folder);
        const FileList unsqueezed = list;
        list.squeeze();
        expectSameFiles(list, files);
        expectSameFiles(unsqueezed, files);

        const FileList packed = list;
        list.insert(1, listEntry(folder + QStringLiteral("/new.txt"), 9, 9), folder);
        files.insert(1, listEntry(folder + QStringLiteral("/new.txt"), 9, 9));
        expectSameFiles(list, files);
        files.removeAt(1);
        expectSameFiles(packed, files);
        EXPECT_EQ(packed.largest(1).at(0).bytes, std::max<qint64>(300, c.bytes));
    }
}

// A folder's recent files as a walk meets them, their dates with nanoseconds in any year the walk may
// read, pack to rows of at most 16 bytes and read back exactly.
TEST(FileList, WalkDatesOfAnyYearPackExactly)
{
    const QString folder = QStringLiteral("/home/u/Photos");
    for (std::int64_t year = 1975; year <= 2150; year += 5) {
        SCOPED_TRACE(year);
        const std::int64_t start = (year - 1970) * 31556952;
        QList<FileEntry> files;
        FileList list;
        for (int i = 0; i < 20; ++i) {
            const std::int64_t nanoseconds = (std::int64_t(i) * 387420489 + year * 7919) % 1000000000;
            const FileEntry e{folder + QStringLiteral("/IMG_%1.jpg").arg(i), 1000 + i * 40000,
                              walkDate(start - i * 86400, 0), walkDate(start + i * 61, nanoseconds),
                              i % 3 ? QStringLiteral("image") : QStringLiteral("video"), false};
            files.append(e);
            list.append(e, folder);
        }
        std::size_t names = 0;
        for (const FileEntry& e : files)
            names += FileList::storedNameBytes(e.name());
        list.squeeze();
        expectSameFiles(list, files);
        EXPECT_LE(list.heldBytes(), 48 + 16 + 20 * 16 + names);
    }
}
