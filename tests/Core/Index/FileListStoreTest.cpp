// Packed file lists moved into a mapping of a private file read back exactly, unpack into the heap
// when changed, keep the mapping while any of them points into it, and stay in the heap where the
// file cannot be made.
#include "Core/Index/FileListStore.h"

#include "FileListChecks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using qmtest::expectSameFiles;
using qmtest::walkDate;

namespace {

// Builds count files whose figures follow from the index: sizes climb 1, 4100, 8199 and modified
// dates climb 61 seconds at a time, so sorting by either, descending, reverses the list. Kinds
// alternate between document and image, and only the file at index 1 is a package. A folder that
// already ends in a slash gets no second one, so the root gives "/file0", not "//file0".
QList<FileEntry> filesIn(const QString& folder, int count, const QString& stem = QStringLiteral("file"))
{
    QList<FileEntry> files;
    for (int i = 0; i < count; ++i)
        files.append(FileEntry{folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + stem
                                   + QString::number(i),
                               qint64(i) * 4099 + 1, walkDate(1760000000 + i * 61, i * 7919), walkDate(1765000000, i),
                               i % 2 ? QStringLiteral("image") : QStringLiteral("document"), i == 1});
    return files;
}

// Appends each file against the given folder, then squeezes, since squeezing is what packs a list
// into rows. A list with a figure no row can hold stays unpacked here, and the store then leaves
// it in the heap.
FileList squeezed(const QString& folder, const QList<FileEntry>& files)
{
    FileList list;
    for (const FileEntry& e : files)
        list.append(e, folder);
    list.squeeze();
    return list;
}

// The pointers go to the vector's own elements, so they hold only until it is cleared or grows;
// the callers use them within a single map call.
std::vector<FileList*> pointersTo(std::vector<FileList>& lists)
{
    std::vector<FileList*> out;
    for (FileList& list : lists)
        out.push_back(&list);
    return out;
}

} // namespace

// Lists of every kind of folder and name read back exactly once mapped, a block two lists share is
// written once, a list no row holds stays in the heap, and the mapping goes with the last list in it.
TEST(FileListStore, MappedListsReadBackExactlyAndKeepTheirMapping)
{
    const QString longFolder = QStringLiteral("/home/u/") + QString(300, u'd');
    // Cyrillic letters lie outside Latin-1, so here the folder itself is wide, and the camera sign
    // in the names below takes a surrogate pair in UTF-16.
    const QString wide = QString::fromUtf8("/home/u/\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE");
    QList<FileEntry> elsewhere = filesIn(wide, 3, QString::fromUtf8("\xF0\x9F\x93\xB7 "));
    elsewhere.append(FileEntry{QStringLiteral("/elsewhere/a.txt"), 3, 1, 2, QStringLiteral("document"), false});
    QList<FileEntry> undated = filesIn(QStringLiteral("/home/u"), 2);
    // NaN is a date a packed row cannot hold, so this one file keeps its whole list out of the
    // mapping.
    undated[1].modified = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* trace;
        QString folder;
        QList<FileEntry> files;
        bool mapped;
    } cases[] = {
        {"Latin-1 names", QStringLiteral("/home/u"), filesIn(QStringLiteral("/home/u"), 20), true},
        {"a second list of the same folder", QStringLiteral("/home/u"), filesIn(QStringLiteral("/home/u"), 3, "big "), true},
        {"wide names and a file elsewhere", wide, elsewhere, true},
        {"the root folder", QStringLiteral("/"), filesIn(QStringLiteral("/"), 2), true},
        {"a long folder", longFolder, filesIn(longFolder, 130), true},
        {"a date no row holds", QStringLiteral("/home/u"), undated, false},
    };
    std::vector<FileList> lists;
    for (const Case& c : cases)
        lists.push_back(squeezed(c.folder, c.files));
    lists.push_back(lists[2]);   // shares its block
    // The count of mappings belongs to the store, not to these lists, so it is compared with its
    // value from before the call.
    const FileListStore::Figures before = FileListStore::figures();
    // Seven lists go in and six are mapped: the undated one stays behind, while the copy sharing a
    // block counts as a list of its own.
    EXPECT_EQ(FileListStore::map(pointersTo(lists), qmtest::makeTempDir("mapped-lists")), qsizetype(lists.size()) - 1);
    EXPECT_EQ(FileListStore::figures().mappings, before.mappings + 1);
    // The first pass ends by letting the pages go, so the second shows that the lists still read
    // back the same afterwards.
    for (int pass = 0; pass < 2; ++pass) {   // again once the pages were let go
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].trace);
            EXPECT_EQ(lists[i].isMapped(), cases[i].mapped);
            expectSameFiles(lists[i], cases[i].files);
        }
        expectSameFiles(lists.back(), cases[2].files);
        FileListStore::letPagesGo();
    }
    EXPECT_TRUE(lists.back().isMapped());

    // A plain copy of the long folder's list points into the same mapping, so it alone must keep
    // the mapping alive when the vector is cleared.
    FileList kept = lists[4];
    lists.clear();
    EXPECT_EQ(FileListStore::figures().mappings, before.mappings + 1);
    expectSameFiles(kept, cases[4].files);
    // Assigning an empty list drops the last hold on the mapping, and the count falls back to
    // where it began.
    kept = FileList();
    EXPECT_EQ(FileListStore::figures().mappings, before.mappings);
}

// A mapped list that changes unpacks into the heap and keeps its files once the mapping has gone; a
// copy made before the change keeps what it saw.
TEST(FileListStore, AChangedMappedListUnpacksAndOutlivesTheMapping)
{
    const QString folder = QStringLiteral("/home/u/Pictures");
    const QList<FileEntry> original = filesIn(folder, 6);
    const FileEntry added = filesIn(folder, 1, QStringLiteral("added")).first();
    const auto largestFirst = [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; };
    const auto newestFirst = [](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; };
    // Each case makes the same change twice, to the mapped list and to a plain QList, and the
    // plain one says what the mapped one must then hold.
    struct Case {
        const char* trace;
        std::function<void(FileList&)> change;
        std::function<void(QList<FileEntry>&)> expected;
    } cases[] = {
        {"a file appended", [&](FileList& l) { l.append(added, folder); }, [&](QList<FileEntry>& f) { f.append(added); }},
        {"a file in front", [&](FileList& l) { l.insert(0, added, folder); }, [&](QList<FileEntry>& f) { f.prepend(added); }},
        {"the last file out", [](FileList& l) { l.removeLast(); }, [](QList<FileEntry>& f) { f.removeLast(); }},
        {"cut to two", [](FileList& l) { l.truncate(2); }, [](QList<FileEntry>& f) { f.resize(2); }},
        {"sorted largest first", [](FileList& l) { l.sortLargestFirst(); },
         [&](QList<FileEntry>& f) { std::stable_sort(f.begin(), f.end(), largestFirst); }},
        {"sorted newest first", [](FileList& l) { l.sortNewestFirst(); },
         [&](QList<FileEntry>& f) { std::stable_sort(f.begin(), f.end(), newestFirst); }},
        {"the largest picked", [](FileList& l) { l = l.largest(2); },
         [&](QList<FileEntry>& f) {
             // With six files the sizes run from 1 to 20496, so the two kept are those of 20496
             // and 16397 bytes, the last two files in reverse order.
             std::stable_sort(f.begin(), f.end(), largestFirst);
             f.resize(2);
         }},
        {"the newest picked", [](FileList& l) { l = l.newest(3); },
         [&](QList<FileEntry>& f) {
             std::stable_sort(f.begin(), f.end(), newestFirst);
             f.resize(3);
         }},
    };
    const int mappingsBefore = FileListStore::figures().mappings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        std::vector<FileList> lists{squeezed(folder, original)};
        ASSERT_EQ(FileListStore::map(pointersTo(lists), qmtest::makeTempDir("mapped-lists")), 1);
        // Once the vector is cleared, this list and the copy below are the only holders of the
        // mapping, so what happens to it depends on them alone.
        FileList list = lists[0];
        lists.clear();
        FileList copy = list;
        c.change(list);
        QList<FileEntry> expected = original;
        c.expected(expected);
        EXPECT_FALSE(list.isMapped());
        expectSameFiles(list, expected);
        EXPECT_TRUE(copy.isMapped());
        expectSameFiles(copy, original);
        // The untouched copy was the last list in the mapping. Letting it go ends the mapping, and
        // reading the changed list afterwards proves that it kept nothing pointing there.
        copy = FileList();
        EXPECT_EQ(FileListStore::figures().mappings, mappingsBefore);
        expectSameFiles(list, expected);
        // Packing the changed list anew must not alter any figure either.
        list.squeeze();
        expectSameFiles(list, expected);
    }
}

// Where the private file cannot be made or written, nothing moves: the lists stay in the heap as
// they were and no mapping is left behind.
TEST(FileListStore, ListsStayInTheHeapWhereTheFileCannotBeMade)
{
    const QString scratch = qmtest::makeTempDir("unmappable-lists");
    const QString target = scratch + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, scratch + QStringLiteral("/link")));
    ASSERT_TRUE(qmtest::writeFile(scratch + QStringLiteral("/plain"), "not a folder"));
    const QString readOnly = scratch + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Mode 0555 leaves the folder readable and searchable but takes away the right to create files
    // in it.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    struct Case {
        const char* trace;
        QString folder;
        rlim_t fileSizeLimit = 0;   // none
    } cases[] = {
        {"no such folder", scratch + QStringLiteral("/missing")},
        {"a link in the folder's place", scratch + QStringLiteral("/link")},
        {"a file in the folder's place", scratch + QStringLiteral("/plain")},
        {"a read-only folder", readOnly},
        {"no room for the file", target, 4096},
    };
    // The 2000 names alone come to 14890 characters in each list, so the file cannot fit within
    // the 4096-byte limit of the last case.
    const QList<FileEntry> files = filesIn(QStringLiteral("/home/u"), 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        if (c.folder == readOnly && ::geteuid() == 0)
            continue;   // permissions do not stop the superuser
        std::vector<FileList> lists{squeezed(QStringLiteral("/home/u"), files), squeezed(QStringLiteral("/home/u"), files)};
        const FileListStore::Figures before = FileListStore::figures();
        {
            // The limit lives only in this block, so it is destroyed before the checks below run.
            // It stays empty for the cases that set none.
            std::optional<qmtest::FileSizeLimit> limit;
            if (c.fileSizeLimit) {
                limit.emplace(c.fileSizeLimit);
                // Where the limit could not be set, the file would have room and the case would
                // prove nothing, so it is skipped.
                if (!limit->isSet())
                    continue;
            }
            EXPECT_EQ(FileListStore::map(pointersTo(lists), c.folder), 0);
        }
        EXPECT_EQ(FileListStore::figures().mappings, before.mappings);
        for (const FileList& list : lists) {
            EXPECT_FALSE(list.isMapped());
            expectSameFiles(list, files);
        }
    }
    // Both the link and the size limit case lead to this folder, so it would show a file made
    // through the link or one left half written.
    EXPECT_TRUE(qmtest::entryNames(target).isEmpty());   // nothing left behind
}
