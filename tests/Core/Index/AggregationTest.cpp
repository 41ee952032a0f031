/*
 * Counts made-up files into folder records, and folder records into a snapshot's totals, and
 * checks which tallies each one reaches. The early tests add one file at a time and probe the
 * limits of size, age and arrival; the snapshot tests fill the directories table by hand and then
 * call rebuildTotals, sanitise or the duplicate queries. The later ones count a whole folder in
 * one call and require the same record as file-by-file counting. A record's folder path and
 * Downloads flag have to be set before its files are added, because the tallies depend on them.
 */
#include "Core/Index/IndexRecords.h"
#include "Core/Index/StorageScanner.h"
#include "Core/Time/DayIndex.h"
#include "Core/Time/LocalClock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <vector>

using namespace qm;

namespace {

// One reading of the present, shared by a whole test so that file times, day numbers and limits
// are measured from the same instant. The order of the fields matters: members are initialised as
// declared, and today is worked out from now.
struct Moment {
    Instant now = StorageScanner::nowReference();
    qint64 today = DayIndex::index(now, QTimeZone::systemTimeZone());
    LocalClock clock = LocalClock::around(QDateTime::currentDateTimeUtc());

    // Local noon of the day `daysAgo` before today.
    Instant noonDaysAgo(qint64 daysAgo) const
    {
        return DayIndex::referenceSeconds(DayIndex::date(today - daysAgo));
    }
};

// Without an arrival time the file counts as arriving when it was modified, so only tests that
// pass one can tell the two apart.
FileEntry file(const QString& name, qint64 bytes, Instant modified, std::optional<Instant> arrived = {},
               const QString& kind = QStringLiteral("document"))
{
    return FileEntry{QStringLiteral("/home/me/f/") + name, bytes, modified, arrived.value_or(modified), kind, false};
}

} // namespace

TEST(Aggregation, NotableBoundaries)
{
    const Moment m;
    // A file is notable for its size from 64 MiB (64 * 1024 * 1024 = 67108864) up, user content or
    // not. Below that it must be user content modified less than 14 days ago: 14 * 86400 = 1209600
    // seconds is already too old, 1209599 is not.
    struct Case {
        const char* trace;
        qint64 bytes;
        Instant modified;
        bool user;
        bool notable;
    } cases[] = {
        {"exactly 64 MiB, old", 67108864, m.noonDaysAgo(100), true, true},
        {"one byte less, old", 67108863, m.noonDaysAgo(100), true, false},
        {"one byte less, 13 days old", 67108863, m.now - 13 * 86400.0, true, true},
        {"modified exactly 14 days ago", 10, m.now - 1209600.0, true, false},
        {"modified a second later", 10, m.now - 1209599.0, true, true},
        {"not user content, recent and small", 10, m.now - 60, false, false},
        {"not user content, 64 MiB", 67108864, m.noonDaysAgo(500), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        DirectoryAggregate a;
        a.add(file("x.bin", c.bytes, c.modified), m.now, m.today, c.user, &m.clock);
        EXPECT_EQ(a.notable.size(), c.notable ? 1 : 0);
    }
}

TEST(Aggregation, AgeWindowBuckets)
{
    const Moment m;
    // Ages of up to 399 days are kept by day; older files go into one of three buckets, which
    // start at 400, 730 and 1825 days. Both sides of each limit are tried. A file dated three days
    // ahead still gets its own day, today + 3, but no touch and no place in the recent list.
    struct Case {
        qint64 daysAgo;
        const char* beyond;   // nullptr: counted in ageByDay
    } cases[] = {{0, nullptr}, {399, nullptr}, {400, "twoYears"}, {729, "twoYears"},
                 {730, "fiveYears"}, {1824, "fiveYears"}, {1825, "older"}, {-3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        DirectoryAggregate a;
        a.add(file("a.txt", 7, m.noonDaysAgo(c.daysAgo)), m.now, m.today, true, &m.clock);
        if (c.beyond) {
            EXPECT_TRUE(a.ageByDay.isEmpty());
            EXPECT_EQ(a.ageBeyondWindow.value(c.beyond), (CategoryStat{1, 7}));
        } else {
            EXPECT_EQ(a.ageByDay.value(m.today - c.daysAgo), (CategoryStat{1, 7}));
            EXPECT_TRUE(a.ageBeyondWindow.isEmpty());
        }
        // Touch histograms cover today - 399 through today; the future and older days are left out.
        const bool touched = c.daysAgo >= 0 && c.daysAgo <= 399;
        EXPECT_EQ(a.touchedByDay.value(m.today - c.daysAgo), touched ? 1 : 0);
        EXPECT_EQ(a.bytesTouchedByDay.value(m.today - c.daysAgo), touched ? 7 : 0);
        if (c.daysAgo < 0) {
            EXPECT_TRUE(a.recent.isEmpty());
        }
    }
}

TEST(Aggregation, ArrivalWindowAndTouch)
{
    const Moment m;
    // An arrival may lie a little ahead of now, but ten full minutes is too far. At the other end
    // the window is open: 30 * 86400 = 2592000 seconds ago is already outside.
    struct Case {
        const char* trace;
        double arrivedOffset;   // arrived = now + offset
        bool slot;
    } cases[] = {{"ten minutes ahead", 600, false}, {"nine minutes ahead", 540, true}, {"now", 0, true},
                 {"29 days ago", -29 * 86400.0, true}, {"exactly 30 days ago", -2592000.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        DirectoryAggregate a;
        const Instant arrived = m.now + c.arrivedOffset;
        a.add(file("a.txt", 5, m.noonDaysAgo(300), arrived), m.now, m.today, true, &m.clock);
        // Slots are ten minutes wide and numbered from the reference instant, so 1250 seconds
        // falls in slot 2. A slot never filled reads as 0 below.
        const qint64 slot = qint64(std::floor(arrived / 600.0));
        EXPECT_EQ(a.arrivalsBySlot.value(slot), c.slot ? 1 : 0);
        EXPECT_EQ(a.arrivalBytesBySlot.value(slot), c.slot ? 5 : 0);
    }

    // Arrived yesterday, modified a year ago: the touch is yesterday, the age a year back.
    DirectoryAggregate a;
    // The later of arrival and modification is the touch, and the hour tally follows it too. Age
    // looks at the modification alone.
    const Instant yesterday = m.noonDaysAgo(1);
    a.add(file("old.pdf", 9, m.noonDaysAgo(365), yesterday), m.now, m.today, true, &m.clock);
    EXPECT_EQ(a.touchedByDay.value(m.today - 1), 1);
    EXPECT_EQ(a.arrivedTouchByDay.value(m.today - 1), 1);
    EXPECT_EQ(a.ageByDay.value(m.today - 365), (CategoryStat{1, 9}));
    EXPECT_EQ(a.touchedByHour.value(m.clock.localHour(yesterday)), 1);
    ASSERT_EQ(a.recent.size(), 1);
}

TEST(Aggregation, ExcludedFilesCountOnlyWhatEveryFileCounts)
{
    const Moment m;
    DirectoryAggregate a;
    // The floor has to be in place before the files are added: at 4,000,000 bytes the Makefile of
    // 5,000,000 enters the sizable list and the 3-byte note does not.
    StorageScanner::setStoredDuplicateCandidateSize(4000000);
    a.add(file("Makefile", 5000000, m.now - 60), m.now, m.today, false, &m.clock);
    a.add(file("Notes.MD", 3, m.now - 60), m.now, m.today, false, &m.clock);
    EXPECT_EQ(a.byKind.value("document"), (CategoryStat{2, 5000003}));
    // The key joins kind and extension with a bar, the extension in lower case, so MD is found
    // under md.
    EXPECT_EQ(a.byExtension.value("document|md"), (CategoryStat{1, 3}));
    EXPECT_EQ(a.byExtension.size(), 1);   // no extension, no entry
    EXPECT_EQ(a.excluded, (CategoryStat{2, 5000003}));
    EXPECT_EQ(a.seldom().markers, QStringList{"makefile"});
    EXPECT_EQ(a.sizable.size(), 1);
    EXPECT_TRUE(a.touchedByDay.isEmpty());
    EXPECT_TRUE(a.recent.isEmpty());
    EXPECT_EQ(a.emptyFiles, 0);
    EXPECT_TRUE(a.notable.isEmpty());
}

TEST(Aggregation, ReclaimableTallies)
{
    const Moment m;
    DirectoryAggregate a;
    a.isDownloads = true;
    a.add(file("empty.txt", 0, m.now - 60), m.now, m.today, true, &m.clock);
    // Names are matched with their capitals: the two that start with Screenshot count as
    // screenshots (40 + 20 = 60 bytes), while the lower-case one counts only as a download. With
    // the recording that makes three captures; the five downloads add up to 0 + 40 + 20 + 80 + 1 =
    // 141 bytes.
    a.add(file("Screenshot 2024-01-01 at 10.00.png", 40, m.now - 60, {}, "image"), m.now, m.today, true, &m.clock);
    a.add(file("Screenshot from 2024-01-01.png", 20, m.now - 60, {}, "image"), m.now, m.today, true, &m.clock);
    a.add(file("Screen Recording 1.mov", 80, m.now - 60, {}, "video"), m.now, m.today, true, &m.clock);
    a.add(file("screenshot lower.png", 1, m.now - 60, {}, "image"), m.now, m.today, true, &m.clock);
    // Taken from the files' own time instead of m.today, since a minute ago is still yesterday
    // just after midnight.
    const qint64 day = DayIndex::index(m.now - 60, QTimeZone::systemTimeZone());
    EXPECT_EQ(a.emptyFiles, 1);
    EXPECT_EQ(a.empties.size(), 1);
    EXPECT_EQ(a.seldom().downloadsByDay.value(day), (CategoryStat{5, 141}));
    EXPECT_EQ(a.seldom().downloadsEmptyByDay.value(day), 1);
    EXPECT_EQ(a.seldom().downloads.size(), 5);
    EXPECT_EQ(a.screenshotsByDay.value(day), (CategoryStat{2, 60}));
    EXPECT_EQ(a.seldom().recordingsByDay.value(day), (CategoryStat{1, 80}));
    EXPECT_EQ(a.captures.size(), 3);
}

TEST(Aggregation, ListTrims)
{
    const Moment m;
    DirectoryAggregate a;
    // All are at least 64 MiB, so each one is notable. The list may grow to 599 entries before the
    // next one brings on a trim.
    for (int i = 0; i < 599; ++i)
        a.add(file(QString("n%1").arg(i), 67108864 + i, m.noonDaysAgo(100) + i), m.now, m.today, true, &m.clock);
    EXPECT_EQ(a.notable.size(), 599);
    // At 1 TiB it is the largest, but it ties with n0 as the oldest, so only the choice by size
    // can keep it.
    a.add(file("last", 1LL << 40, m.noonDaysAgo(100)), m.now, m.today, true, &m.clock);
    ASSERT_LE(a.notable.size(), 300);
    EXPECT_EQ(a.notable.first().name(), "last");   // largest first

    QList<FileEntry> list;
    for (int i = 0; i < 151; ++i)
        list.append(file(QString("e%1").arg(i), i, i * 10.0));
    // Of 151 files e0 is both the smallest and the oldest, so neither choice keeps it. A list of
    // 150 comes back untouched, still in its own order, while a trimmed one starts with the
    // largest.
    const auto trimmed = DirectoryAggregate::trimmedNotable(list);
    EXPECT_EQ(DirectoryAggregate::trimmedNotable(list.mid(0, 150)), list.mid(0, 150));
    ASSERT_EQ(trimmed.size(), 150);   // the newest 150 are the largest 150 here
    EXPECT_EQ(trimmed.first().bytes, 150);

    DirectoryAggregate e;
    // Only the 100 newest empty files are listed, but the count beside the list goes on to 200.
    for (int i = 0; i < 200; ++i)
        e.add(file(QString("z%1").arg(i), 0, m.now - 1000 + i), m.now, m.today, true, &m.clock);
    ASSERT_EQ(e.empties.size(), 100);
    EXPECT_EQ(e.empties.first().name(), "z199");
    EXPECT_EQ(e.emptyFiles, 200);
}

TEST(Aggregation, RecentListKeepsTwentyNewest)
{
    const Moment m;
    DirectoryAggregate a;
    for (int i = 0; i < 20; ++i)
        a.insertRecent(file(QString("r%1").arg(i), 1, m.now - 1000 + i));
    ASSERT_EQ(a.recent.size(), 20);
    a.insertRecent(file("tie", 1, m.now - 1000));   // equal to the last: ignored
    EXPECT_EQ(a.recent.last().name(), "r0");
    // A newer file enters at the front and pushes r0, the oldest, off the end.
    a.insertRecent(file("newest", 1, m.now));
    EXPECT_EQ(a.recent.first().name(), "newest");
    EXPECT_EQ(a.recent.size(), 20);
    EXPECT_EQ(a.recent.last().name(), "r1");
}

TEST(Aggregation, RebuildTotalsByRootAndVolume)
{
    const VolumeIdentity boot{"boot", "Disk", "/", true, true};
    const VolumeIdentity usb{"usb", "Stick", "/media/stick", false, true};
    StorageSnapshot s;
    s.roots = {IndexRoot{"/home/me", boot, false}, IndexRoot{"/media/stick", usb, false}};
    // Makes a record with the given tallies. Packages are held apart from the subfolders and taken
    // off their number when folders are counted.
    auto record = [](qint64 files, qint64 bytes, int subfolders, int packages) {
        DirectoryAggregate r;
        r.byKind["document"] = CategoryStat{files, bytes};
        for (int i = 0; i < subfolders; ++i)
            r.subfolders.append(QString("s%1").arg(i));
        for (int i = 0; i < packages; ++i)
            r.editSeldom().packages.insert(QString("p%1.app").arg(i), 1);
        return r;
    };
    s.directories["/home/me"] = record(2, 20, 3, 1);
    s.directories["/media/stick/x"] = record(5, 500, 1, 0);
    s.directories["/elsewhere"] = record(1, 1, 1, 4);
    DirectoryAggregate build = record(7, 70, 0, 0);
    build.rebuildable = true;
    build.scope = ScopeMark::build("/home/me/web/node_modules");
    s.directories["/home/me/web/node_modules"] = build;
    s.rebuildTotals();

    // Files are 2 + 1 + 7 = 10 and bytes 20 + 1 + 70 = 91. The stick's 5 files show only under its
    // own root and volume. The boot volume has 90 bytes, not 91, because /elsewhere lies under no
    // root and so belongs to no volume.
    EXPECT_EQ(s.totalFiles(), 10);   // boot root and the unowned folder, not the stick
    EXPECT_EQ(s.totalBytes(), 91);
    EXPECT_EQ(s.folderCount, 2);     // 3 - 1, and never below 0 for 1 - 4
    EXPECT_EQ(s.totalsByRoot.value("/media/stick").bytes(), 500);
    EXPECT_EQ(s.totalsByVolume.value("usb").files(), 5);
    EXPECT_EQ(s.totalsByVolume.value("boot").bytes(), 90);
    EXPECT_EQ(s.totalsByVolume.value("boot").rebuildable, (CategoryStat{7, 70}));
    EXPECT_EQ(s.buildRoots, QSet<QString>{"/home/me/web/node_modules"});
}

// The index's notable files are the 150 largest and the 150 newest of all the records' lists, a tie
// going to the file met first in the table's order, also when the records are more than one thread
// goes through (many ties, and records enough for several parts).
TEST(Aggregation, RebuildTotalsPicksTheLargestAndNewestNotableFiles)
{
    StorageSnapshot s;
    // Sizes take only 97 values and times only 113 over 80,000 files, so the cut at 150 falls
    // among equals and the rule for ties decides who gets in.
    for (int i = 0; i < 60000; ++i) {
        DirectoryAggregate r;
        const QString folder = QStringLiteral("/h/f%1").arg(i);
        r.notable = {FileEntry{folder + "/a", i % 97, double((i * 7) % 113), 1, QStringLiteral("image"), false}};
        if (i % 3 == 0)
            r.notable.append(FileEntry{folder + "/b", (i * 5) % 97, double(i % 113), 1, QStringLiteral("video"), false});
        s.directories.insert(folder, r);
    }
    s.rebuildTotals();

    std::vector<FileEntry> met;
    // Gathered in the table's own order, which the stable sort keeps among equals: the file met
    // first stays ahead.
    for (auto it = s.directories.constBegin(); it != s.directories.constEnd(); ++it)
        for (const FileEntry e : it.value().notable)
            met.push_back(e);
    QSet<FileEntry> expected;
    // The plus turns each lambda into a plain function pointer. Two lambdas have different types
    // and could not share the list.
    for (auto higher : {+[](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; },
                        +[](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; }}) {
        std::vector<FileEntry> ranked = met;
        std::stable_sort(ranked.begin(), ranked.end(), higher);
        expected.unite(QSet<FileEntry>(ranked.begin(), ranked.begin() + 150));
    }
    EXPECT_EQ(QSet<FileEntry>(s.notable.begin(), s.notable.end()), expected);
    // The set comparison would hide a file listed twice, for being both large and new; the sizes
    // would then differ.
    EXPECT_EQ(s.notable.size(), expected.size());
}

TEST(Aggregation, SanitiseDropsWhatTheRulesNoLongerKeep)
{
    StorageSnapshot s;
    DirectoryAggregate marked;
    marked.emptyFiles = 1;
    DirectoryAggregate plain;
    // A package goes along with what is inside it, and so do hidden folders. A node_modules folder
    // stays as a single record, without the folders below it. The path /a//b/ is tidied to /a/b,
    // where a record already exists, and the empty-file count of 1 shows which of the two was
    // kept.
    s.directories["/home/me/Tool.app"] = plain;
    s.directories["/home/me/Tool.app/Contents"] = plain;
    s.directories["/home/me/web/node_modules"] = plain;
    s.directories["/home/me/web/node_modules/react"] = plain;
    s.directories["/home/me/.hidden/x"] = plain;
    s.directories["/home/me/.git"] = plain;
    s.directories["/a/b"] = plain;
    s.directories["/a//b/"] = marked;
    s.sanitise(IndexScope::Configuration({}, {}, false, "/home/me"));
    QStringList keys = s.directories.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"/a/b", "/home/me/web/node_modules"}));
    EXPECT_EQ(s.directories.value("/a/b").emptyFiles, 1);   // the re-keyed record wins
}

TEST(Aggregation, FolderCountAndConfidence)
{
    DirectoryAggregate r;
    r.subfolders = {"a", "b", "c"};
    r.editSeldom().packages = {{"a.app", 1}};
    EXPECT_EQ(r.folderCount(), 2);
    r.editSeldom().packages = {{"a.app", 1}, {"b.app", 1}, {"c.app", 1}, {"d.app", 1}};
    EXPECT_EQ(r.folderCount(), 0);
    EXPECT_EQ(confidenceLabel(Confidence::exact), "Measured");
}

// A walk counts a folder's files together; the record must be the one counting them one by one
// gives, to the order of the recent list among files touched at the same instant, in a Downloads
// folder too and with a recent list already holding files.
TEST(Aggregation, AFolderCountedTogetherEqualsFileByFile)
{
    const Moment m;
    const QString folder = QStringLiteral("/home/me/f");
    const QString document = QStringLiteral("document");
    const QString image = QStringLiteral("image");
    const QString other = QStringLiteral("other");
    const QString txt = QStringLiteral("document|txt");
    const QString png = QStringLiteral("image|png");
    const QString log = QStringLiteral("other|log");
    const QString none;
    struct Made {
        QString name;
        CountedFile counted;
    };
    std::vector<Made> made;
    // Kind and key are stored as the addresses of the strings passed in, so they have to be the
    // named locals above, which outlive the list; a temporary would leave a dangling pointer.
    auto put = [&](const QString& name, qint64 bytes, Instant modified, Instant arrived, const QString& kind,
                   const QString& key, bool user = true) {
        made.push_back(Made{name, CountedFile{FileFacts{{}, bytes, modified, arrived, &kind, false}, &key, user}});
    };
    // The five later files take the first places in the recent list of 20, which leaves 15 for
    // thirty files touched at the same instant. Any difference in how ties are ordered therefore
    // shows in who is listed.
    for (int i = 0; i < 30; ++i)   // thirty touched at one instant, five more at another
        put(QStringLiteral("same%1.txt").arg(i), i, m.now - 3600, m.now - 7200, document, txt);
    for (int i = 0; i < 5; ++i)
        put(QStringLiteral("later%1.txt").arg(i), 100 + i, m.now - 60, m.now - 60, document, txt);
    put(QStringLiteral("Screenshot 2024-03-01.png"), 5000, m.now - 86400 * 3, m.now - 86400 * 3, image, png);
    put(QStringLiteral("old.txt"), 7, m.noonDaysAgo(900), m.noonDaysAgo(900), document, txt);
    // Age and touch disagree here: 3000 days since the change puts it in the oldest bucket, where
    // old.txt at 900 falls in the five-year one. Both touches lie outside the histograms.
    put(QStringLiteral("older.txt"), 7, m.noonDaysAgo(3000), m.noonDaysAgo(900), document, txt);
    put(QStringLiteral("huge.txt"), 80000000, m.noonDaysAgo(40), m.noonDaysAgo(40), document, txt);
    put(QStringLiteral("app.log"), 9, m.now - 100, m.now - 100, other, log, false);
    put(QStringLiteral("Makefile"), 0, m.now - 5000, m.now - 5000, other, none);
    std::vector<CountedFile> files;
    for (Made& f : made) {
        // Names are filled in only once the vector has stopped growing, as its elements may move
        // until then.
        f.counted.file.name = f.name;
        files.push_back(f.counted);
    }

    for (const bool downloads : {false, true})
        for (const bool holdingOne : {false, true}) {
            SCOPED_TRACE(testing::Message() << "downloads " << downloads << ", holding one " << holdingOne);
            DirectoryAggregate oneByOne;
            oneByOne.folder.path = folder;
            oneByOne.isDownloads = downloads;
            if (holdingOne)
                oneByOne.insertRecent(file("kept.txt", 1, m.now - 3600, m.now - 7200));
            // Copied before any file is added, so both records start with the same path, flag and
            // kept file.
            DirectoryAggregate together = oneByOne;
            for (const CountedFile& f : files)
                oneByOne.add(f.file, m.now, m.today, f.userContent, &m.clock);
            together.add(files, m.now, m.today, &m.clock);
            EXPECT_EQ(together, oneByOne);
            ASSERT_EQ(together.recent.size(), 20);
            EXPECT_EQ(together.recent.toList(), oneByOne.recent.toList());
            EXPECT_EQ(together.byExtension, oneByOne.byExtension);
            EXPECT_EQ(together.touchedByHour, oneByOne.touchedByHour);
            EXPECT_EQ(together.ageBeyondWindow, oneByOne.ageBeyondWindow);
        }
}

// Counted together, a folder's files reuse the zone's offset found for the file before while a file
// falls where it holds: across a change of offset, inside the clock's window and before it (where
// the zone itself is asked by day), at a change of an hour and of half an hour, files taken in
// either order must land on the days and hours that counting them one by one gives.
TEST(Aggregation, AFolderCountedTogetherEqualsFileByFileAcrossOffsetChanges)
{
    // A fixed date keeps the set of offset changes the same whenever the test runs. The clock,
    // today and the zone below all derive from it, not from the system's settings.
    const QDateTime nowDate(QDate(2026, 4, 5), QTime(12, 0), QTimeZone::utc());
    const Instant now = DayIndex::referenceSeconds(nowDate);
    const QString document = QStringLiteral("document");
    const QString txt = QStringLiteral("document|txt");
    for (const char* zoneName : {"Europe/Berlin", "Australia/Lord_Howe", "America/New_York"})
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(testing::Message() << zoneName << (descending ? ", latest first" : ", earliest first"));
            const QTimeZone zone(zoneName);
            ASSERT_TRUE(zone.isValid());
            const LocalClock clock = LocalClock::around(nowDate, zone);
            const qint64 today = DayIndex::index(now, zone);
            // Each change of offset over the last three years (the clock holds the last 401 days),
            // met a day, an hour, half an hour and a second either side of it.
            std::vector<Instant> instants;
            QDateTime from = nowDate.addYears(-3);
            // Each search starts from the change just found and returns the next one after it, so
            // the loop moves forward until it reaches now or the zone has no more.
            for (QTimeZone::OffsetData change = zone.nextTransition(from);
                 change.atUtc.isValid() && change.atUtc < nowDate; change = zone.nextTransition(change.atUtc)) {
                const Instant at = DayIndex::referenceSeconds(change.atUtc);
                // At 0 the new offset takes hold, and one second earlier the old one still does.
                // The half-hour and hour steps probe the local times that are skipped or repeated,
                // and the outer ones the neighbouring days.
                for (const double d : {-86401.0, -3601.0, -1801.0, -1.0, 0.0, 1.0, 1799.0, 3599.0, 3600.0, 86399.0})
                    instants.push_back(at + d);
            }
            instants.push_back(now - 60);
            // If the zone data held no changes, only the last instant would be there, and the
            // comparison would pass without testing an offset change.
            ASSERT_GT(instants.size(), 1u);
            std::sort(instants.begin(), instants.end());
            // Going backwards, a remembered offset has to be given up at its early edge instead of
            // its late one.
            if (descending)
                std::reverse(instants.begin(), instants.end());
            std::vector<QString> names;
            for (std::size_t i = 0; i < instants.size(); ++i)
                names.push_back(QStringLiteral("f%1.txt").arg(i));
            std::vector<CountedFile> files;
            for (std::size_t i = 0; i < instants.size(); ++i) {
                // Every other file arrived an hour before it was changed: the touch is the change.
                const Instant arrived = i % 2 ? instants[i] - 3600 : instants[i];
                files.push_back(CountedFile{FileFacts{names[i], qint64(i), instants[i], arrived, &document, false}, &txt});
            }
            DirectoryAggregate oneByOne;
            oneByOne.folder.path = QStringLiteral("/home/me/f");
            oneByOne.isDownloads = true;   // its days are the zone's too
            DirectoryAggregate together = oneByOne;
            for (const CountedFile& f : files)
                oneByOne.add(f.file, now, today, f.userContent, &clock);
            together.add(files, now, today, &clock);
            EXPECT_EQ(together.ageByDay, oneByOne.ageByDay);
            EXPECT_EQ(together.touchedByDay, oneByOne.touchedByDay);
            EXPECT_EQ(together.touchedByHour, oneByOne.touchedByHour);
            EXPECT_EQ(together.arrivedTouchByDay, oneByOne.arrivedTouchByDay);
            EXPECT_EQ(together.seldom().downloadsByDay, oneByOne.seldom().downloadsByDay);
            EXPECT_EQ(together, oneByOne);
        }
}

// A folder's files counted together, as the walk counts them, make the record's block of seldom
// members only when one of them is set: most folders have none.
TEST(Aggregation, CountedFilesMakeTheSeldomBlockOnlyForWhatSetsIt)
{
    const Moment m;
    const QString document = QStringLiteral("document");
    const QString video = QStringLiteral("video");
    const QString txt = QStringLiteral("document|txt");
    const QString mov = QStringLiteral("video|mov");
    const QString none;
    const QString plain = QStringLiteral("a.txt");
    struct Case {
        const char* name;
        QString file;
        const QString* kind;
        const QString* key;
        bool isPackage = false;
        bool downloads = false;
        bool block = false;
    };
    const Case cases[] = {
        {"ordinary files", QStringLiteral("notes.txt"), &document, &txt},
        {"a project marker", QStringLiteral("Makefile"), &document, &none, false, false, true},
        {"a package", QStringLiteral("Tool.app"), &document, &none, true, false, true},
        {"a screen recording", QStringLiteral("Screen Recording 1.mov"), &video, &mov, false, false, true},
        {"a Downloads folder", QStringLiteral("notes.txt"), &document, &txt, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CountedFile> files;
        // An ordinary file goes first in every case, so a block can only come from the second file
        // or from the Downloads flag.
        files.push_back(CountedFile{FileFacts{plain, 10, m.now - 60, m.now - 60, &document, false}, &txt});
        files.push_back(CountedFile{FileFacts{c.file, 20, m.now - 60, m.now - 60, c.kind, c.isPackage}, c.key});
        DirectoryAggregate r;
        r.folder.path = QStringLiteral("/home/me/f");
        r.isDownloads = c.downloads;
        r.add(files, m.now, m.today, &m.clock);
        r.squeeze();
        EXPECT_EQ(r.hasSeldomBlock(), c.block);
        // The seldom members can be read even when there is no block; they are then simply empty.
        EXPECT_EQ(r.seldom().isEmpty(), !c.block);
        EXPECT_EQ(r.totalFiles(), 2);
    }
}

// The duplicate scan's candidates are read from the folder records' own lists (the index keeps no
// list of them all): files at or above the floor asked for, packages left out, every folder counted.
TEST(Aggregation, DuplicateCandidatesComeFromEveryFolderRecord)
{
    StorageSnapshot snapshot;
    // The reference is used only until the next folder is added, because inserting into the table
    // may move its records.
    DirectoryAggregate& films = snapshot.directories[QStringLiteral("/home/me/Films")];
    films.sizable = FileList({{QStringLiteral("/home/me/Films/a.mov"), 5'000'000},
                              {QStringLiteral("/home/me/Films/b.mov"), 9'000'000}});
    FileEntry bundle{QStringLiteral("/home/me/Apps/Tool.app"), 8'000'000};
    bundle.isPackage = true;
    snapshot.directories[QStringLiteral("/home/me/Apps")].sizable =
        FileList({bundle, {QStringLiteral("/home/me/Apps/c.iso"), 4'000'000}});
    snapshot.directories[QStringLiteral("/home/me/Empty")];
    struct Case {
        // The floor itself is included: c.iso counts at 4,000,000 and a.mov at 5,000,000. Tool.app
        // is above both floors but is a package, so it never appears. One byte over the largest
        // file leaves nothing.
        qint64 floor;
        QStringList paths;
    };
    const Case cases[] = {
        {4'000'000, {"/home/me/Apps/c.iso", "/home/me/Films/a.mov", "/home/me/Films/b.mov"}},
        {5'000'000, {"/home/me/Films/a.mov", "/home/me/Films/b.mov"}},
        {9'000'001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        QStringList paths;
        for (const FileEntry& entry : snapshot.duplicateCandidates(c.floor))
            paths.append(entry.path);
        // Sorted because the order in which the folders are visited is not part of the result.
        paths.sort();
        EXPECT_EQ(paths, c.paths);
        // The count is asked for separately and must follow the same rules as the list.
        EXPECT_EQ(snapshot.duplicateCandidateCount(c.floor), c.paths.size());
    }
}
