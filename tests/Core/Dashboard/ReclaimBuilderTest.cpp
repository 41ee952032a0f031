// The reclaim rows: statuses, caps, overlaps counted once, cutoffs and the empty-items order.

#include "DashboardFixture.h"

#include "Core/Dashboard/ProjectFigures.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace dashtest;

namespace {

// Decimal megabytes, typed qint64 so products such as 20 * MB are worked out in 64 bits.
constexpr qint64 MB = 1'000'000;

// Inputs with every list available and nothing in them, on the fixed day.
ReclaimableBuilder::Inputs reclaimInputs()
{
    ReclaimableBuilder::Inputs in;
    in.listsAvailable = true;
    in.now = fixedNow();
    in.configuration = IndexScope::Configuration();
    return in;
}

// Noon of the day `daysAgo` before the fixed day.
Instant daysAgo(qint64 n)
{
    // Steps back in days of exactly 86400 seconds, so daysAgo(30) is 2,592,000 seconds before
    // fixedNow(); the cutoff cases depend on that exactness.
    return fixedNow() - double(n) * 86400.0;
}

// A downloads folder record holding `files`, with its per-day map filled as the index fills it.
DirectoryAggregate downloadsRecord(const QList<FileEntry>& files)
{
    DirectoryAggregate d;
    d.isDownloads = true;
    d.editSeldom().downloads = files;
    // Files whose touch() falls on the same day in the system time zone add up in one bucket. The
    // map has to agree with the downloads list above, since both describe the same files.
    for (const FileEntry& e : files)
        d.editSeldom().downloadsByDay[DayIndex::index(e.touch(), QTimeZone::systemTimeZone())].add(1, e.bytes);
    return d;
}

// The volume id and the kind are the same for each folder made here, so the tests differ only in
// path and bytes.
RebuildableFolder buildFolder(const QString& path, qint64 bytes)
{
    return RebuildableFolder{path, QStringLiteral("boot-uuid"), RebuildableKind::nodeModules, bytes, 1, std::nullopt};
}

// Keeps the order of the snapshot's rows, so comparing with an expected list checks the row order
// as well as the statuses.
QList<ReclaimStatus> statusesOf(const ReclaimableSnapshot& s)
{
    QList<ReclaimStatus> out;
    for (const ReclaimRow& r : s.rows)
        out.append(r.status);
    return out;
}

// Compares the kind alone, whatever else the note carries; a row without notes gives false.
bool hasNote(const ReclaimRow& row, ReclaimNote::Kind kind)
{
    return std::any_of(row.notes.cbegin(), row.notes.cend(), [&](const ReclaimNote& n) { return n.kind == kind; });
}

} // namespace

TEST(ReclaimBuilder, StatusesOfEmptyAndOldIndexes)
{
    using S = ReclaimStatus;
    struct Case {
        const char* name;
        bool listsAvailable;
        QStringList downloadsFolders;
        QStringList inaccessible;
        // One status per row, in the order the builder emits the rows.
        QList<S> statuses;
    };
    // The fourth and fifth rows tell three situations apart: no downloads folder at all, one that
    // cannot be read (not measured), and one that is readable but empty (measured). Without the
    // lists the last four rows all read "not measured", while the first three stay as they were.
    const QList<Case> cases = {
        {"all empty", true, {}, {}, {S::notScanned, S::measured, S::notMeasured, S::noDownloadsFolder, S::noDownloadsFolder, S::measured, S::measured}},
        {"index version 6", false, {}, {}, {S::notScanned, S::measured, S::notMeasured, S::notMeasured, S::notMeasured, S::notMeasured, S::notMeasured}},
        {"downloads unreadable", true, {"/home/me/Downloads"}, {"/home/me/Downloads"},
         {S::notScanned, S::measured, S::notMeasured, S::notMeasured, S::notMeasured, S::measured, S::measured}},
        {"downloads empty", true, {"/home/me/Downloads"}, {}, {S::notScanned, S::measured, S::notMeasured, S::measured, S::measured, S::measured, S::measured}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReclaimableBuilder::Inputs in = reclaimInputs();
        in.listsAvailable = c.listsAvailable;
        in.downloadsFolders = c.downloadsFolders;
        in.inaccessible = QSet<QString>(c.inaccessible.cbegin(), c.inaccessible.cend());
        const ReclaimableSnapshot s = ReclaimableBuilder::build(in);
        EXPECT_EQ(statusesOf(s), c.statuses);
        EXPECT_EQ(s.total, CategoryStat{});
        EXPECT_EQ(s.confidence, Confidence::computed);
        // Nothing was counted, so nothing lowers the weakest confidence below exact;
        // CutoffsAreAtOrBefore shows it become observed once an old download counts.
        EXPECT_EQ(s.weakest, Confidence::exact);
    }
    // A version-6 index reads "not measured" whatever its records hold.
    ReclaimableBuilder::Inputs old = reclaimInputs();
    old.listsAvailable = false;
    // At 90 days this file is well past the 30-day cutoff and would count if the lists were
    // available, so the flag alone explains the result.
    old.directories.insert(QStringLiteral("/home/me/Downloads"), downloadsRecord({file(QStringLiteral("/home/me/Downloads/a.iso"), 5 * MB, daysAgo(90))}));
    EXPECT_EQ(ReclaimableBuilder::build(old).row(ReclaimCategory::oldDownloads), ReclaimRow::plain(ReclaimCategory::oldDownloads, S::notMeasured));
    EXPECT_EQ(ReclaimableSnapshot::empty().row(ReclaimCategory::trash), ReclaimRow::plain(ReclaimCategory::trash, S::notMeasured));
}

TEST(ReclaimBuilder, FiveHundredListedTheFiveHundredFirstNoted)
{
    // One run exactly at the cap and one just past it, so an off-by-one in either the cut or the
    // note fails.
    for (int n : {500, 501}) {
        SCOPED_TRACE(n);
        ReclaimableBuilder::Inputs in = reclaimInputs();
        // Equal sizes list by path whatever the order they came in: here the last path first.
        for (int i = n - 1; i >= 0; --i)
            in.rebuildable.folders.append(buildFolder(QStringLiteral("/p/%1/node_modules").arg(i, 4, 10, QLatin1Char('0')), 100));
        const ReclaimRow row = ReclaimableBuilder::build(in).row(ReclaimCategory::rebuildable);
        // The figure covers every folder found, 501 in the second run, although the items stop at
        // 500.
        EXPECT_EQ(row.stat.count, n);
        EXPECT_EQ(row.items.size(), 500);
        // The padding to four digits makes path order the same as number order, so the folder
        // appended last must come out first.
        EXPECT_EQ(row.items.first().path, QStringLiteral("/p/0000/node_modules"));
        EXPECT_EQ(hasNote(row, ReclaimNote::Kind::largestListed), n == 501);
    }
}

TEST(ReclaimBuilder, DuplicateCopiesCountOnce)
{
    const QString dl = QStringLiteral("/home/me/Downloads");
    // This copy is at once an old download and an extra copy, and buildCopy is at once an extra
    // copy and part of a rebuildable folder; each must be counted under duplicates only.
    const FileEntry oldCopy = file(dl + QStringLiteral("/movie.mkv"), 10 * MB, daysAgo(60), "video");
    const FileEntry buildCopy = file(QStringLiteral("/home/me/app/node_modules/x/big.bin"), 10 * MB, daysAgo(60));
    ReclaimableBuilder::Inputs in = reclaimInputs();
    in.directories.insert(dl, downloadsRecord({oldCopy, file(dl + QStringLiteral("/other.iso"), 3 * MB, daysAgo(60))}));
    in.sizable = {oldCopy, buildCopy};
    in.rebuildable.folders = {buildFolder(QStringLiteral("/home/me/app/node_modules"), 12 * MB),
                              buildFolder(QStringLiteral("/home/me/lib/node_modules"), 10 * MB)};
    DuplicateFigures dup;
    dup.source = DuplicateFigures::Source::live;
    dup.extraCopies = {{oldCopy.path, oldCopy.bytes}, {buildCopy.path, buildCopy.bytes}, {QStringLiteral("/gone"), 5 * MB}};
    // The inputs hold only a pointer, so dup must stay alive until build() has returned.
    in.duplicates = &dup;
    const ReclaimableSnapshot s = ReclaimableBuilder::build(in);

    // "/gone" is in neither the sizable list nor the downloads record, so its 5 MB is left out:
    // two copies and 20 MB, not three and 25 MB.
    EXPECT_EQ(s.row(ReclaimCategory::duplicates).stat, (CategoryStat{2, 20 * MB}));
    EXPECT_EQ(s.row(ReclaimCategory::oldDownloads).stat, (CategoryStat{1, 3 * MB}));
    const ReclaimRow build = s.row(ReclaimCategory::rebuildable);
    // Taking the copy out lowers the folder's bytes but not the folder count: 12 - 10 = 2 MB for
    // app, plus 10 MB for lib.
    EXPECT_EQ(build.stat, (CategoryStat{2, 12 * MB}));
    ASSERT_EQ(build.items.size(), 2);
    // Items are ordered by what is left after the overlap is taken out, so lib (10 MB) comes
    // before app (2 MB), which was the larger one at first.
    EXPECT_EQ(build.items[0].bytes, 10 * MB);
    EXPECT_EQ(build.items[1].path, QStringLiteral("/home/me/app/node_modules"));
    EXPECT_EQ(build.items[1].bytes, 2 * MB);
    // The sum is 35 MB; adding the raw figures, 20 + 13 + 22, would give 55 MB and count both
    // copies twice.
    EXPECT_EQ(s.total.bytes, 20 * MB + 3 * MB + 12 * MB);
}

TEST(ReclaimBuilder, CutoffsAreAtOrBefore)
{
    const QString dl = QStringLiteral("/home/me/Downloads");
    struct Case {
        qint64 modifiedDaysAgo;
        qint64 arrivedDaysAgo;
        bool old;
    };
    // Both dates must be at least 30 days back. The last case was modified 40 days ago but arrived
    // only 5 days ago, so it is still recent.
    for (const Case& c : {Case{30, 30, true}, Case{29, 29, false}, Case{40, 5, false}}) {
        // Packs both ages into one number for the failure message: 40 and 5 read as 4005.
        SCOPED_TRACE(c.modifiedDaysAgo * 100 + c.arrivedDaysAgo);
        ReclaimableBuilder::Inputs in = reclaimInputs();
        in.directories.insert(dl, downloadsRecord({file(dl + QStringLiteral("/a.pdf"), MB, daysAgo(c.modifiedDaysAgo), "document",
                                                        daysAgo(c.arrivedDaysAgo))}));
        const ReclaimableSnapshot s = ReclaimableBuilder::build(in);
        EXPECT_EQ(s.row(ReclaimCategory::oldDownloads).stat.count, c.old ? 1 : 0);
        EXPECT_EQ(s.weakest, c.old ? Confidence::observed : Confidence::exact);
    }
}

TEST(ReclaimBuilder, EmptyItemsFoldersInNameOrderThenFiles)
{
    ReclaimableBuilder::Inputs in = reclaimInputs();
    DirectoryAggregate parent;
    parent.emptyFiles = 1;
    parent.empties = QList<FileEntry>{file(QStringLiteral("/home/me/e.txt"), 0, daysAgo(1))};
    in.directories.insert(QStringLiteral("/home/me"), parent);
    DirectoryAggregate excluded;
    // Marks the folder as out of scope, so the empty folder "build" added below must not be
    // listed.
    excluded.scope = ScopeMark::build(QStringLiteral("/home/me/build"));
    in.directories.insert(QStringLiteral("/home/me/build"), excluded);
    // Given out of order and in mixed case: numbers compare by value and case is ignored, so "Item
    // 2", "item 3", "Item 10". A plain text comparison would put "Item 10" first.
    for (const char* name : {"Item 10", "build", "Item 2", "item 3"}) {
        FolderNode n;
        n.path = QStringLiteral("/home/me/") + QString::fromLatin1(name);
        n.name = QString::fromLatin1(name);
        in.emptyFolders.append(n);
    }
    const ReclaimRow row = ReclaimableBuilder::build(in).row(ReclaimCategory::emptyItems);
    QStringList paths;
    for (const ReclaimItem& i : row.items)
        paths.append(FolderNode::nameOf(i.path));
    EXPECT_EQ(paths, (QStringList{"Item 2", "item 3", "Item 10", "e.txt"}));
    // One file and three folders, the excluded one not among them; together they make the count of
    // 4 below.
    EXPECT_EQ(row.notes, QList<ReclaimNote>{ReclaimNote::files(1, 3)});
    EXPECT_EQ(row.stat, (CategoryStat{4, 0}));
}

TEST(ReclaimBuilder, EmptyFilesNewestFirstAndCapped)
{
    DirectoryRecords dirs;
    QList<FileEntry> empties;
    // The remainder makes the last three files repeat days 0, 1 and 2, so the sort also meets
    // equal times.
    for (int i = 0; i < 1000; ++i)
        empties.append(file(QStringLiteral("/e/%1").arg(i), 0, daysAgo(i % 997)));
    dirs[QStringLiteral("/e")].empties = empties;
    const QList<FileEntry> list = ReclaimableBuilder::emptyFiles(dirs, 300);
    ASSERT_EQ(list.size(), 300);
    EXPECT_EQ(list.first().modified, daysAgo(0));
    // The comparison is strict, so neighbours with equal times still pass as sorted.
    EXPECT_TRUE(std::is_sorted(list.cbegin(), list.cend(), [](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; }));
}
