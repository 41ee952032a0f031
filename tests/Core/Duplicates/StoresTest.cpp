// The remembered scan stamp and the bytes freed per day: their files, what is kept, and what
// happens to a file that cannot be read as one of them.

#include "Core/Dashboard/DuplicateFigures.h"
#include "Core/Duplicates/DuplicateCoordinator.h"
#include "Core/Duplicates/DuplicateFreedStore.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Time/DayIndex.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <sys/stat.h>

using namespace qm;
using namespace qmtest;

namespace {

// Builds the result of a finished scan with the given number of extra copies. The other figures
// are fixed and do not add up with the copies: reclaimable stays 12345 however many there are.
LiveDuplicateScan liveWith(int extraCopies)
{
    LiveDuplicateScan live;
    live.finishedAt = 800000000;
    live.duration = 2.5;
    live.reclaimable = 12345;
    live.groupCount = 3;
    live.extraFiles = extraCopies;
    live.filesAtScan = 40000;
    live.candidates = 30000;
    live.floor = 4000000;
    // Six padded digits make path order the same as number order. Halving i gives neighbours one
    // size, 1000 for files 0 and 1, 1001 for 2 and 3, so the order among equal sizes can be tested
    // too.
    for (int i = 0; i < extraCopies; ++i)
        live.extraCopies.insert(QStringLiteral("/d/f%1").arg(i, 6, 10, QLatin1Char('0')), 1000 + i / 2);
    return live;
}

// Lists what a store has moved out of its way, by the mark in the new name. QDir::System is needed
// because a FIFO is left out of the listing without it.
QStringList asideFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

// lstat looks at the entry itself, so a symbolic link to a regular file gives false here.
bool isRegular(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Lets a test write a well-formed property list whose content is wrong for the store, which is a
// different failure from bytes that do not parse.
QByteArray plist(const QVariant& v) { return PropertyList::encode(v); }

// What may stand in a store file's place: each must leave the store empty and be set aside once.
struct Hostile {
    const char* name;
    // Puts the unwanted entry at the path, before a store is opened on it.
    std::function<void(const QString& path)> make;
};

// The caller gives a property list that parses but lacks something its own store requires. The
// lambda keeps its own copy of those bytes, since the argument may be a temporary that is gone
// when the case runs.
std::vector<Hostile> hostileFiles(const QByteArray& undecodable)
{
    // Opening a FIFO for reading normally blocks until a writer comes, so a store that just opened
    // its path would hang on that case. The link's target lies beside it under a name that
    // asideFiles does not match.
    return {
        {"undecodable", [undecodable](const QString& p) { writeFile(p, undecodable); }},
        {"garbage", [](const QString& p) { writeFile(p, "bplist00 not really"); }},
        {"FIFO", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
        {"symbolic link", [](const QString& p) {
             writeFile(p + ".target", "someone else's");
             QFile::link(p + ".target", p);
         }},
    };
}

} // namespace

TEST(DuplicateScanStamp, KeepsTheLargestTwentyThousandCopies)
{
    // One copy over the limit. File 20000 has no partner and the largest size, 1000 + 20000 / 2 =
    // 11000; files 19998 and 19999 share 10999.
    const DuplicateScanStamp cut = DuplicateScanStamp::make(liveWith(20001));
    EXPECT_TRUE(cut.extraCopiesTruncated);
    ASSERT_EQ(cut.extraCopies.size(), 20000);
    // Sizes fall two paths at a time; equal sizes come in path order; the smallest, last path goes.
    EXPECT_EQ(cut.extraCopies[0], (ExtraCopy{"/d/f020000", 11000}));
    EXPECT_EQ(cut.extraCopies[1], (ExtraCopy{"/d/f019998", 10999}));
    EXPECT_EQ(cut.extraCopies[2], (ExtraCopy{"/d/f019999", 10999}));
    // Files 0 and 1 both have 1000 bytes; file 1 has the later path, so it is the one cut.
    EXPECT_EQ(cut.extraCopies.last(), (ExtraCopy{"/d/f000000", 1000}));
    // Exactly at the limit nothing is cut and the mark for a shortened list stays off.
    const DuplicateScanStamp whole = DuplicateScanStamp::make(liveWith(20000));
    EXPECT_FALSE(whole.extraCopiesTruncated);
    EXPECT_EQ(whole.extraCopies.size(), 20000);
}

// Written on the store's writer (drained with every writer at quit) and read back by the next launch.
TEST(DuplicateScanStamp, RoundTripsThroughItsFile)
{
    const QString path = makeTempDir("stamp") + "/duplicate-scan.plist";
    const DuplicateScanStamp stamp = DuplicateScanStamp::make(liveWith(5));
    {
        // The inner block ends this store before the next one opens, so what is read back can come
        // from the file alone.
        DuplicateScanStampStore store(path);
        EXPECT_FALSE(store.hasStamp());
        store.record(stamp);
        // Writing happens on another thread; without waiting for it, the size could be read before
        // the file is there.
        SerialWriter::drainAll();
        EXPECT_GT(store.sizeOnDisk(), 0);
    }
    DuplicateScanStampStore again(path);
    ASSERT_TRUE(again.stamp().has_value());
    EXPECT_EQ(*again.stamp(), stamp);
    // Clearing reaches the disk through the writer as well, so the size is checked after the
    // flush.
    again.clear();
    again.flush();
    EXPECT_EQ(again.sizeOnDisk(), 0);

    // Only "finishedAt" is required.
    writeFile(path, plist(QVariantMap{{"finishedAt", DayIndex::dateFromReference(1000)}}));
    DuplicateScanStampStore minimal(path);
    ASSERT_TRUE(minimal.stamp().has_value());
    EXPECT_EQ(minimal.stamp()->finishedAt, 1000);
    EXPECT_TRUE(minimal.stamp()->extraCopies.isEmpty());
}

TEST(DuplicateScanStamp, UnreadableFileIsSetAsideOnceAndNeverOverwritten)
{
    // This list has a duration but not the required finishedAt.
    std::vector<Hostile> cases = hostileFiles(plist(QVariantMap{{"duration", 1.0}}));
    // One bad copy spoils the whole file: finishedAt is present and valid, yet no stamp may come
    // out of it.
    cases.push_back({"a copy without bytes", [](const QString& p) {
        writeFile(p, plist(QVariantMap{{"finishedAt", DayIndex::dateFromReference(5)},
                                       {"extraCopies", QVariantList{QVariantMap{{"path", "/x"}}}}}));
    }});
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeTempDir("stamp-bad");
        const QString path = dir + "/duplicate-scan.plist";
        c.make(path);
        DuplicateScanStampStore store(path);
        EXPECT_FALSE(store.hasStamp());
        const QStringList aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1);
        // Recording after a failed load must work as on a fresh store. The list of names set aside
        // has to stay exactly the same, so nothing more is moved and the first is not replaced.
        store.record(DuplicateScanStamp::make(liveWith(2)));
        store.flush();
        // For the FIFO and the link this shows that a new file took the path, instead of the bytes
        // going into whatever stood there.
        EXPECT_TRUE(isRegular(path));
        EXPECT_EQ(asideFiles(dir), aside);
        // True for the link case alone; what the link pointed to must keep its content.
        if (QFileInfo::exists(path + ".target")) {
            EXPECT_EQ(readFileBytes(path + ".target"), QByteArray("someone else's"));
        }
    }
}

TEST(DuplicateFreedStore, RecordsAddUpPerDayAndKeepFourHundredDays)
{
    const QString path = makeTempDir("freed") + "/duplicate-freed.plist";
    // DayIndex::date gives midday, so adding an hour further down stays within day 9000.
    const QDateTime noon = DayIndex::date(9000);
    {
        DuplicateFreedStore store(path);
        // Zero and negative amounts are ignored altogether: even after a flush there is no file.
        store.record(0, noon);
        store.record(-5, noon);
        store.flush();
        EXPECT_FALSE(QFileInfo::exists(path));
        store.record(30, DayIndex::date(9003));   // then the clock was set back
        // Day 8599 is one day too old seen from day 9000 and goes, while 8600 is just kept. It
        // stays although day 9003 is 403 days after it, so the limit is not counted from the
        // newest day held.
        store.record(100, DayIndex::date(9000 - 401));
        store.record(7, DayIndex::date(9000 - 400));
        store.record(10, noon);
        store.record(20, noon.addSecs(3600));
        // Day 9000 holds 10 + 20 from two records at different hours.
        EXPECT_EQ(store.byDay(), (QMap<qint64, qint64>{{9000 - 400, 7}, {9000, 30}, {9003, 30}}));
        SerialWriter::drainAll();
    }
    DuplicateFreedStore again(path);
    EXPECT_EQ(again.byDay(), (QMap<qint64, qint64>{{9000 - 400, 7}, {9000, 30}, {9003, 30}}));
    EXPECT_TRUE(again.hasFreed(30, noon));
    // Day 8990 has nothing on record, though days 8600 and 9000 on either side of it do.
    EXPECT_FALSE(again.hasFreed(30, DayIndex::date(8990)));
    EXPECT_FALSE(again.hasFreed(0, noon));

    // Two elements for one day load as their sum.
    writeFile(path, plist(QVariantList{QVariantMap{{"day", 9}, {"bytes", 2}}, QVariantMap{{"day", 9}, {"bytes", 3}}}));
    EXPECT_EQ(DuplicateFreedStore(path).byDay(), (QMap<qint64, qint64>{{9, 5}}));
}

// An undone move gives its bytes back on the day they were freed: that day drops (never below
// nothing, and a day with nothing left goes); other days and bytes never recorded stay as they were.
TEST(DuplicateFreedStore, GivenBackBytesLeaveTheDayTheyWereFreedOn)
{
    const QString path = makeTempDir("freedBack") + "/duplicate-freed.plist";
    const QDateTime noon = DayIndex::date(9000);
    {
        DuplicateFreedStore store(path);
        store.record(50, noon);
        store.record(30, DayIndex::date(9001));
        // Ten minutes past midday is still day 9000, so the amount comes off that day: 50 - 20 =
        // 30.
        store.giveBack(20, noon.addSecs(600));
        EXPECT_EQ(store.byDay(), (QMap<qint64, qint64>{{9000, 30}, {9001, 30}}));
        store.giveBack(10, DayIndex::date(8999));   // nothing freed that day
        // A negative amount must not turn into bytes added.
        store.giveBack(-5, noon);
        EXPECT_EQ(store.byDay(), (QMap<qint64, qint64>{{9000, 30}, {9001, 30}}));
        // 45 is more than the 30 left. The day goes, and the remaining 15 are not taken from day
        // 9001.
        store.giveBack(45, noon);
        EXPECT_EQ(store.byDay(), (QMap<qint64, qint64>{{9001, 30}}));
        SerialWriter::drainAll();
    }
    // Read by a new store, to show that the lowered figures were written too and not just changed
    // in memory.
    EXPECT_EQ(DuplicateFreedStore(path).byDay(), (QMap<qint64, qint64>{{9001, 30}}));
}

TEST(DuplicateFreedStore, RunningTotals)
{
    // Three days ending with day 10 are days 8, 9 and 10. The 5 bytes of day 9 count from that day
    // on, giving 0, 5, 5.
    EXPECT_EQ(DuplicateFreedStore::cumulative({{9, 5}}, 3, 10), (QList<double>{0, 5, 5}));
    EXPECT_EQ(DuplicateFreedStore::cumulative({{9, 5}}, 0, 10), QList<double>{});
    // The window is days 9 and 10; bytes from day 2 lie before it and are not carried in.
    EXPECT_EQ(DuplicateFreedStore::cumulative({{2, 5}}, 2, 10), (QList<double>{0, 0}));
}

TEST(DuplicateFreedStore, UnreadableFileIsSetAsideOnceAndNeverOverwritten)
{
    // The undecodable list here has an element with a day but no bytes.
    for (const Hostile& c : hostileFiles(plist(QVariantList{QVariantMap{{"day", 1}}}))) {
        SCOPED_TRACE(c.name);
        const QString dir = makeTempDir("freed-bad");
        const QString path = dir + "/duplicate-freed.plist";
        c.make(path);
        DuplicateFreedStore store(path);
        EXPECT_TRUE(store.byDay().isEmpty());
        const QStringList aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1);
        store.record(10, DayIndex::date(100));
        store.flush();
        EXPECT_TRUE(isRegular(path));
        EXPECT_EQ(asideFiles(dir), aside);
        if (QFileInfo::exists(path + ".target")) {
            EXPECT_EQ(readFileBytes(path + ".target"), QByteArray("someone else's"));
        }
    }
}

TEST(DuplicateFigures, LiveWinsThenTheStampThenNone)
{
    // The settings are shared by the whole process, so the last line of the test empties the list
    // again for the tests that follow.
    AppSettings::shared().setDuplicateExcludedFolders({"/a/Media"});
    LiveDuplicateScan live = liveWith(2);
    DuplicateScanStamp stamp = DuplicateScanStamp::make(liveWith(3));
    // The stamp is made 100 seconds newer, so the live scan wins by being live and not by its
    // date. The truncated mark is set by hand, as three copies would not cause it.
    stamp.finishedAt = live.finishedAt + 100;
    stamp.extraCopiesTruncated = true;

    const DuplicateFigures fromLive = DuplicateCoordinator::figures(live, stamp);
    EXPECT_EQ(fromLive.source, DuplicateFigures::Source::live);
    EXPECT_EQ(fromLive.finishedAt, live.finishedAt);
    EXPECT_FALSE(fromLive.extraCopiesTruncated);
    EXPECT_EQ(fromLive.extraCopies.size(), 2);
    // Neither the scan nor the stamp was given folders; these come from the settings.
    EXPECT_EQ(fromLive.excludedFolders, QStringList{"/a/Media"});

    const DuplicateFigures fromStamp = DuplicateCoordinator::figures(std::nullopt, stamp);
    EXPECT_EQ(fromStamp.source, DuplicateFigures::Source::remembered);
    EXPECT_TRUE(fromStamp.extraCopiesTruncated);
    EXPECT_EQ(fromStamp.extraCopies.size(), 3);

    const DuplicateFigures none = DuplicateCoordinator::figures(std::nullopt, std::nullopt);
    EXPECT_EQ(none, DuplicateFigures::none());
    // The setting still holds a folder at this point, but figures without a source do not carry
    // it.
    EXPECT_TRUE(none.excludedFolders.isEmpty());
    AppSettings::shared().setDuplicateExcludedFolders({});
}

// How far the index moved on since the scan, against the share that makes it out of date. Only what
// was made or edited after the scan ended counts: files that arrived earlier the same day (a new
// home filled that morning) are what the scan compared, so a scan just ended is never out of date.
TEST(DuplicateFreshness, OutOfDateFromTheShareOfChangedFiles)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 scanDay = 9000;
    const Instant finished = DayIndex::referenceSeconds(DayIndex::date(scanDay)) + 5 * 3600;   // 17:00
    const Instant sameDayMorning = finished - 9 * 3600;                                         // 08:00
    const Instant afterTheScan = finished + 1800;                                               // 17:30
    const Instant before = finished - 3 * 86400;
    // now is how many files the index holds, atScan how many the scan saw. The first touched files
    // get the time touchedAt, and counted is how many of them should count as changed.
    struct Case {
        const char* name;
        int now, atScan, touched;
        Instant touchedAt;
        int counted;
        bool outOfDate;
    };
    // The limit is 0.05 and reaching it is enough: 50 / 1000 is out of date, 49 / 1000 is not, and
    // 1 / 20 is. Files that are gone count as well, since 950 against 1000 is a difference of 50
    // with none touched. An empty index is the exception and is not out of date.
    const Case cases[] = {
        {"50 of 1,000 touched after the scan", 1000, 1000, 50, afterTheScan, 50, true},
        {"49 of 1,000 touched after the scan", 1000, 1000, 49, afterTheScan, 49, false},
        {"all 1,000 arrived that morning, before the scan", 1000, 1000, 1000, sameDayMorning, 0, false},
        {"one second after the scan", 20, 20, 1, finished + 1, 1, true},
        {"at the scan's very end", 20, 20, 1, finished, 0, false},
        {"950 now, 1,000 at the scan", 950, 1000, 0, before, 0, true},
        {"none now", 0, 1000, 0, before, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DuplicateFigures figures;
        figures.source = DuplicateFigures::Source::live;
        figures.finishedAt = finished;
        figures.filesAtScan = c.atScan;
        QList<FileEntry> files;
        for (int i = 0; i < c.now; ++i) {
            // The untouched files date from three days before the scan ended, so they cannot add
            // to the count.
            const Instant when = i < c.touched ? c.touchedAt : before;
            files.append({QStringLiteral("/d/%1").arg(i), 10, when, when});
        }
        const DuplicateFreshness f = DuplicateFreshness::measure(files, figures, 0.05);
        EXPECT_EQ(f.touchedSince, c.counted);
        EXPECT_EQ(f.isOutOfDate(), c.outOfDate);
    }
    // Without a scan to compare with there is no freshness to measure, whatever files are given.
    EXPECT_EQ(DuplicateFreshness::measure({{"/d/x", 1}}, DuplicateFigures::none(), 0.2), DuplicateFreshness::none());
    EXPECT_FALSE(DuplicateFreshness::none().isOutOfDate());
    (void)zone;
}
