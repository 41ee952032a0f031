// The health and kind lists: titles and notes (the index floor), what each reading lists, the user
// content filter of the huge and kind lists (packages never, transient names only while that rule is
// off, folders outside the user's activity never), the 300 cap, and the hidden paths of a move.
#include "Core/FileLists/HealthLists.h"
#include "Core/FileLists/ReclaimLists.h"
#include "Core/Format/ByteFormat.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Leaves the candidate size and floor at their defaults; a test that checks the index floor sets
// them itself. The home folder is /home/u, so the paths in these tests lie below it. Decimal units
// make 9'000'000 bytes read "9 MB", which the expected texts rely on.
HealthLists::Inputs healthListsTestInputs(QStringList disabled = {})
{
    HealthLists::Inputs inputs;
    inputs.configuration = IndexScope::Configuration(disabled, {}, false, QStringLiteral("/home/u"));
    inputs.format = [](qint64 bytes) { return ByteFormat::string(bytes, SizeUnits::decimal); };
    return inputs;
}

// The defaults describe a plain video file, the case that passes the filter. The kind is stored as
// text, so a test can also pass a word that names no known kind.
FileEntry healthListsTestEntry(const QString& path, qint64 bytes, const QString& kind = QStringLiteral("video"),
                               bool isPackage = false)
{
    FileEntry entry;
    entry.path = path;
    entry.bytes = bytes;
    entry.kind = kind;
    entry.isPackage = isPackage;
    return entry;
}

// Keeps the order of the list, so a comparison with its result checks the sorting as well as which
// files were let through.
QStringList healthListsTestPaths(const FilteredFileList& list)
{
    QStringList out;
    for (const FilteredFile& item : list.items)
        out.append(item.path);
    return out;
}

} // namespace

TEST(HealthLists, TitlesAndNotes)
{
    // The title is made from the thresholds and the formatter, so figures such as 5 GB or 14 days
    // hold for default thresholds and decimal units. Changing either may need new expected texts
    // here.
    const IntelligenceThresholds defaults;
    const auto format = healthListsTestInputs().format;
    const struct {
        ListTarget target;
        const char* title;
    } cases[] = {
        {ListTarget::stale, "Untouched for 2+ years"},
        {ListTarget::huge, "Files over 5 GB"},
        {ListTarget::notOpened, "Files over 100 MB that have not been opened in over a year"},
        {ListTarget::screenRecordings, "Screen recordings over 14 days"},
        {ListTarget::oldDownloads, "Downloads untouched 30+ days"},
        {ListTarget::trash, "The Trash"},
        {ListTarget::rebuildable, "Build output that can be rebuilt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(HealthLists::title(c.target, defaults, format), QString::fromUtf8(c.title));
        // The raw value must lead back to the same target, so no two targets in this table may
        // share one.
        EXPECT_EQ(HealthLists::targetFromRawValue(HealthLists::rawValue(c.target)), c.target);
    }

    // The index floor: 4 MiB as the index writes it counts as 4 MB; a larger candidate size wins.
    const struct {
        // The result is the larger of the two sizes, after exactly 4'194'304 has been read as
        // 4'000'000. With 1'000'000 as candidate size the floor wins; with 5'000'000 the candidate
        // wins. One byte more, 4'194'305, is no longer the special value and comes back unchanged.
        qint64 candidateSize, candidateFloor, floor;
    } floors[] = {{1'000'000, 4'194'304, 4'000'000}, {5'000'000, 4'194'304, 5'000'000}, {0, 4'194'305, 4'194'305}};
    for (const auto& f : floors)
        EXPECT_EQ(HealthLists::indexFloor(f.candidateSize, f.candidateFloor), f.floor);
    HealthLists::Inputs inputs = healthListsTestInputs();
    inputs.candidateSize = 1'000'000;
    inputs.candidateFloor = 4'194'304;
    const DashboardSnapshot snapshot;
    // Both kinds of list must name the size that really applies: the candidate size of 1 MB loses
    // to the floor, so the note says 4 MB even though the snapshot is empty.
    EXPECT_TRUE(HealthLists::list(ListTarget::stale, snapshot, inputs).note.contains(QStringLiteral("of 4 MB or more")));
    EXPECT_TRUE(HealthLists::kindList(FileKind::image, snapshot, inputs).note.contains(QStringLiteral("of 4 MB or more")));
    const FilteredFileList trash = HealthLists::list(ListTarget::trash, snapshot, inputs);
    EXPECT_EQ(trash.id, "health.trash");
    EXPECT_TRUE(trash.items.isEmpty());
}

TEST(HealthLists, ItemsByReading)
{
    DashboardSnapshot snapshot;
    // More entries than a list may hold, with sizes falling by one byte each, so the first one
    // expected below is 0.mov with the full 9'000'000 bytes.
    for (int i = 0; i < 1000; ++i)
        snapshot.staleList.append(healthListsTestEntry(QStringLiteral("/home/u/old/%1.mov").arg(i), 9'000'000 - i));
    FileEntry empty = healthListsTestEntry(QStringLiteral("/home/u/a.txt"), 0);
    empty.modified = 43200;   // noon of 2001-01-01 UTC: in 2001 in every zone, -12 to +14
    snapshot.emptyFileList = {empty};
    FolderNode folder;
    folder.path = QStringLiteral("/home/u/Empty");
    snapshot.emptyFolders = {folder};
    RebuildableFolder build;
    build.path = QStringLiteral("/home/u/p/node_modules");
    build.bytes = 2'000'000;
    snapshot.rebuildableSummary.folders = {build};
    const HealthLists::Inputs inputs = healthListsTestInputs();

    const FilteredFileList stale = HealthLists::list(ListTarget::stale, snapshot, inputs);
    EXPECT_EQ(stale.items.size(), 300) << "at most 300";
    EXPECT_FALSE(stale.total.has_value()) << "so the sheet shows no count line";
    EXPECT_EQ(stale.items.first(), (FilteredFile{"/home/u/old/0.mov", 9'000'000, false, "9 MB", std::nullopt}));
    // value(0) gives a default item when the list is empty, so a missing entry fails the
    // expectations below instead of reading out of range. An empty file has no size worth showing,
    // so its trailing text carries the date.
    const FilteredFile zero = HealthLists::list(ListTarget::zeroByte, snapshot, inputs).items.value(0);
    EXPECT_EQ(zero.bytes, 0);
    EXPECT_TRUE(zero.trailing.contains(QStringLiteral("2001"))) << zero.trailing.toStdString();
    // Folders set the third field to true. An empty folder has no trailing text, while a
    // rebuildable one shows its size.
    EXPECT_EQ(HealthLists::list(ListTarget::emptyFolders, snapshot, inputs).items.value(0),
              (FilteredFile{"/home/u/Empty", 0, true, {}, std::nullopt}));
    EXPECT_EQ(HealthLists::list(ListTarget::rebuildable, snapshot, inputs).items.value(0),
              (FilteredFile{"/home/u/p/node_modules", 2'000'000, true, "2 MB", std::nullopt}));
    // The answer depends on the reading and not on the entries being folders: both lists hold one
    // folder, but only the first is about empty things.
    EXPECT_TRUE(HealthLists::list(ListTarget::emptyFolders, snapshot, inputs).holdsEmptyItems());
    EXPECT_FALSE(HealthLists::list(ListTarget::rebuildable, snapshot, inputs).holdsEmptyItems());
}

TEST(HealthLists, UserContentOfTheHugeAndKindLists)
{
    const QString kept = QStringLiteral("/home/u/Movies/film.mkv");
    DashboardSnapshot snapshot;
    // Largest first, and each entry but the film meets a different rule: the first is a package,
    // the second has a transient name, the last lies in a cache folder. The film alone passes
    // under the default rules.
    snapshot.hugeList = {
        healthListsTestEntry(QStringLiteral("/home/u/Photos.photoslibrary"), 9e9, QStringLiteral("other"), true),
        healthListsTestEntry(QStringLiteral("/home/u/server.log"), 8e9, QStringLiteral("document")),
        healthListsTestEntry(kept, 7e9),
        healthListsTestEntry(QStringLiteral("/home/u/.cache/blob.mkv"), 6e9),
    };
    // The kind lists read from this list and not from the huge list, so the entry with the unknown
    // kind is added here only.
    snapshot.sizableByBytes = FileList(snapshot.hugeList);
    snapshot.sizableByBytes.append(healthListsTestEntry(QStringLiteral("/home/u/odd.xyz"), 5e9, QStringLiteral("strange")));

    // Turning the transient rule off brings back server.log alone; the package and the cached file
    // stay out. The log comes before the film because the order by size is kept (8e9 before 7e9).
    const struct {
        const char* name;
        QStringList disabled;
        QStringList huge;
    } cases[] = {
        {"defaults", {}, {kept}},
        {"transient names allowed", {QStringLiteral("transientFiles")}, {QStringLiteral("/home/u/server.log"), kept}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(healthListsTestPaths(HealthLists::list(ListTarget::huge, snapshot, healthListsTestInputs(c.disabled))),
                  c.huge);
    }
    const HealthLists::Inputs inputs = healthListsTestInputs();
    const FilteredFileList videos = HealthLists::kindList(FileKind::video, snapshot, inputs);
    EXPECT_EQ(videos.id, "kind.video");
    EXPECT_EQ(videos.title, FileKind(FileKind::video).label() + QStringLiteral(" \u00B7 largest files"));
    // blob.mkv is a video too, so its absence shows that the folder rule also works in the kind
    // lists.
    EXPECT_EQ(healthListsTestPaths(videos), QStringList{kept});
    EXPECT_EQ(healthListsTestPaths(HealthLists::kindList(FileKind::other, snapshot, inputs)),
              QStringList{QStringLiteral("/home/u/odd.xyz")})
        << "an unknown kind counts as other; a package never shows";

    // 300 matches at most, counted after the filter.
    DashboardSnapshot many;
    // Even numbers are packages, which leaves 350 odd ones for a cap of 300. The 300th odd number
    // is 2 × 300 − 1 = 599, the last path expected below. Cutting to 300 before filtering would
    // leave only 150 files, ending at 299.
    for (int i = 0; i < 700; ++i)
        many.sizableByBytes.append(healthListsTestEntry(QStringLiteral("/home/u/v/%1.mkv").arg(i), 1e9 - i,
                                                        QStringLiteral("video"), i % 2 == 0));
    const FilteredFileList capped = HealthLists::kindList(FileKind::video, many, inputs);
    // Stops the test here on a wrong size, since last() must not be called on an empty list.
    ASSERT_EQ(capped.items.size(), 300);
    EXPECT_EQ(capped.items.last().path, "/home/u/v/599.mkv");
}

TEST(HealthLists, CachedPerBuildAndWithoutMovedPaths)
{
    ReclaimLists lists;
    DashboardSnapshot snapshot;
    snapshot.builtAt = 5;
    snapshot.volume.id = QStringLiteral("vol");
    snapshot.sizableByBytes = FileList(QList<FileEntry>{healthListsTestEntry(QStringLiteral("/home/u/a.mkv"), 3e9),
                                                        healthListsTestEntry(QStringLiteral("/home/u/b.mkv"), 2e9)});
    int made = 0;
    // Captures by reference, so a later change to the snapshot is seen by the next call, and the
    // counter tells a rebuilt list from a cached one.
    const auto make = [&] {
        ++made;
        return HealthLists::kindList(FileKind::video, snapshot, healthListsTestInputs());
    };
    EXPECT_EQ(lists.cached(QStringLiteral("kind.video"), snapshot, make).items.size(), 2);
    EXPECT_EQ(lists.cached(QStringLiteral("kind.video"), snapshot, make).items.size(), 2);
    EXPECT_EQ(made, 1) << "the second look is served from the cache";

    // The maker still returns both files, so it is the cache object that leaves out the hidden
    // path. Hiding also drops the stored list, which is why the maker runs a second time.
    lists.hide({QStringLiteral("/home/u/a.mkv")});   // moved from a health sheet
    EXPECT_EQ(healthListsTestPaths(lists.cached(QStringLiteral("kind.video"), snapshot, make)),
              QStringList{QStringLiteral("/home/u/b.mkv")});
    EXPECT_EQ(made, 2);

    snapshot.builtAt = 6;   // a new build shows it again
    // Nothing takes the hiding back explicitly: the new build time alone ends it and makes the
    // stored list stale, hence the third run.
    EXPECT_EQ(lists.cached(QStringLiteral("kind.video"), snapshot, make).items.size(), 2);
    EXPECT_EQ(made, 3);
}
