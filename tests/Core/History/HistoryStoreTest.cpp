/*
 * Exercises the store of daily storage readings and bulk events: what it keeps, how readings of
 * one day merge, when it saves, how it gets past damaged files and when cached curves expire.
 * Tests feed it through record() and recordBulk() with explicit days and clock values, so save
 * delays can be checked without waiting. A store given std::nullopt for its files lives in memory.
 * Where the files matter, flush() forces the write and a second store calls load() to show what
 * reached the disk.
 */
#include "Core/History/HistoryStore.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"
#include "Platform/PropertyList.h"

#include "HistoryTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cmath>

#include <sys/stat.h>

using namespace qm;
using qmtest::day;

namespace {

// Derives the other figures from the used amount, with used and free adding up to 1000. Two
// readings with the same amount are therefore identical, which the store treats as no change.
HistoryStore::Reading reading(qint64 used, const QString& volume = {}, ReadingKind kind = ReadingKind::daily)
{
    HistoryStore::Reading r;
    r.volume = volume;
    r.volumeUsed = used;
    r.volumeFree = 1000 - used;
    r.indexedBytes = used / 2;
    r.indexedFiles = 10;
    r.reading = kind;
    return r;
}

// Lists the days in the store's own order, so a comparison checks the sorting as well as which
// rows were kept.
QList<qint64> dayNumbers(const HistoryStore& store)
{
    QList<qint64> out;
    for (const auto& row : store.days())
        out.append(row.dayIndex);
    return out;
}

// Gives each test its own folder with two file names in it. The files themselves do not exist
// until a test or the store writes them.
class HistoryFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qmtest::makeTempDir(QStringLiteral("history"));
        files = {dir + "/storage-history.plist", dir + "/bulk-events.plist"};
    }
    QString dir;
    HistoryStore::Files files;
};

} // namespace

TEST(HistoryStore, RetentionCutoffs)
{
    // A row exactly as old as the retention stays: with 400 days on day 1000, day 600 is kept and
    // 599 goes. A retention of 3 counts as 7, so on day 100 day 93 stays and 92 goes.
    const struct {
        const char* name;
        QList<qint64> stored;
        qint64 retention;
        qint64 today;
        QList<qint64> kept;
    } cases[] = {
        {"anchor is the last day before the gap", {100, 600}, 400, 1000, {600, 1000}},
        {"next day follows today", {600, 1000}, 400, 1001, {1000, 1001}},
        {"rows up to yesterday", {599, 600, 998, 999}, 400, 1000, {600, 998, 999, 1000}},
        {"retention below seven counts as seven", {90, 92, 93, 99}, 3, 100, {93, 99, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<StorageDay> rows;
        for (qint64 d : c.stored)
            rows.append(day(d, 5));
        HistoryStore store(rows, {}, std::nullopt);
        // Has to be set before record(), because that call does the trimming and asks for the
        // retention then.
        store.setSettingsSource({[&] { return c.retention; }, {}, {}});
        store.record(reading(7), c.today, double(c.today) * 86400);
        EXPECT_EQ(dayNumbers(store), c.kept);
    }
}

TEST(HistoryStore, ForwardClockJumpTrimsOnlyABoundedAmount)
{
    QList<StorageDay> rows;
    for (qint64 d = 601; d <= 1000; ++d)
        rows.append(day(d, 5));
    HistoryStore store(rows, {}, std::nullopt, 400);
    // The clock jumps 4,000 days ahead and stays there for several readings on two days.
    store.record(reading(7), 5000, 5000.0 * 86400);
    // All 400 old rows are still there, plus the one for day 5000. Counting 400 days back from day
    // 5000 alone would have dropped every old row.
    EXPECT_EQ(store.days().size(), 401);
    // The trimming allowance is per day, not per reading: twenty readings on day 5001 together
    // remove no more than one day's share.
    for (int i = 0; i < 20; ++i)
        store.record(reading(8 + i), 5001, 5001.0 * 86400 + i);
    EXPECT_EQ(store.rows({}).first().dayIndex, 601 + HistoryStore::jumpTrimDaysPerDay);
    // A further day brings a second share.
    store.record(reading(50), 5002, 5002.0 * 86400);
    EXPECT_EQ(store.rows({}).first().dayIndex, 601 + 2 * HistoryStore::jumpTrimDaysPerDay);
    // The clock comes back: readings go on from the real day and real history is still there.
    store.record(reading(9), 1001, 1001.0 * 86400);
    EXPECT_GE(store.days().size(), 380);
    // Going back to the real day trims nothing more from the old end.
    EXPECT_EQ(store.rows({}).first().dayIndex, 601 + 2 * HistoryStore::jumpTrimDaysPerDay);
}

// The new day follows the last stored one without a gap, so the limit on trimming after a clock
// jump does not come into play. Days 601 to 970 go in a single call, since 1001 - 30 is 971.
TEST(HistoryStore, RetentionDecreaseTrimsAtOnce)
{
    QList<StorageDay> rows;
    for (qint64 d = 601; d <= 1000; ++d)
        rows.append(day(d, 5));
    HistoryStore store(rows, {}, std::nullopt, 30);
    store.record(reading(7), 1001, 1001.0 * 86400);
    EXPECT_EQ(store.rows({}).first().dayIndex, 971);
}

TEST(HistoryStore, SameDayReadingsAndReindexRule)
{
    // The second reading of a day replaces the first if its figures differ, and is ignored if they
    // are equal. A day once marked as reindex keeps that mark even when a later daily reading
    // brings new figures.
    const struct {
        const char* name;
        ReadingKind first, second;
        qint64 secondUsed;
        ReadingKind stored;
        bool changed;
    } cases[] = {
        {"same figures later", ReadingKind::daily, ReadingKind::daily, 100, ReadingKind::daily, false},
        {"new figures replace", ReadingKind::daily, ReadingKind::daily, 120, ReadingKind::daily, true},
        {"reindex stays", ReadingKind::reindex, ReadingKind::daily, 120, ReadingKind::reindex, true},
        {"reindex same figures", ReadingKind::reindex, ReadingKind::daily, 100, ReadingKind::reindex, false},
        {"daily then reindex", ReadingKind::daily, ReadingKind::reindex, 120, ReadingKind::reindex, true},
    };
    const HistoryStore::Files files{qmtest::makeTempDir() + "/h.plist", qmtest::makeTempDir() + "/b.plist"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryStore store({}, {}, files, 400);
        store.record(reading(100, {}, c.first), 50, 1000);
        // Clears the unsaved state left by the first reading, so the checks below see the effect
        // of the second one alone.
        store.flush();
        const qint64 revision = store.revision();
        store.record(reading(c.secondUsed, {}, c.second), 50, 2000);
        ASSERT_EQ(store.days().size(), 1);
        EXPECT_EQ(store.days().first().reading, c.stored);
        // An ignored reading does not even move the time stamp, which would otherwise cause a
        // write for every repeated reading.
        EXPECT_EQ(store.days().first().recordedAt, c.changed ? 2000 : 1000);
        EXPECT_EQ(store.revision(), revision + (c.changed ? 1 : 0));
        EXPECT_EQ(store.pendingSaveDelay().has_value(), c.changed);
        EXPECT_EQ(store.isDirty(), c.changed);
    }
}

TEST(HistoryStore, VolumesShareADayInKeyOrder)
{
    HistoryStore store;
    store.record(reading(5, "disk-b"), 10, 1);
    store.record(reading(5, {}), 10, 2);
    ASSERT_EQ(store.days().size(), 2);
    // Recorded second but sorted first, because rows of one day are ordered by volume key and the
    // empty key comes first.
    EXPECT_EQ(store.days()[0].volume, QString());
    EXPECT_EQ(store.rows("disk-b").size(), 1);
    EXPECT_TRUE(store.rows("other").isEmpty());
    // Without files nothing is scheduled or written.
    EXPECT_FALSE(store.pendingSaveDelay().has_value());
    // Stays at zero because a store without files has nothing on disk to measure.
    EXPECT_EQ(store.storeSizeOnDisk(), 0);
}

TEST_F(HistoryFiles, SaveTimingWithAFakeClock)
{
    // The save is due 20 s after the latest change but no later than 120 s after the first unsaved
    // one. At 100 s both give 120, so the delay is 20; at 110 s the limit leaves 10; at 120 s
    // nothing is left and record() writes by itself.
    HistoryStore store({}, {}, files, 400);
    // A change every 10 s: each pushes the save 20 s out until 120 s after the first.
    const struct {
        double at;
        std::optional<double> delay;
    } steps[] = {{0, 20}, {10, 20}, {50, 20}, {100, 20}, {110, 10}, {120, std::nullopt}};
    qint64 used = 1;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        // The amount grows at each step, since an equal reading would not count as a change and
        // would not push the save out.
        store.record(reading(++used), 10, s.at);
        EXPECT_EQ(store.pendingSaveDelay(), s.delay);
    }
    // At 120 s the write happened at once.
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(QFileInfo::exists(files.history));
    EXPECT_GT(store.storeSizeOnDisk(), 0);

    // A single change is written 20 s later, by the timer.
    store.record(reading(++used), 11, 500);
    // The write at 120 s ended the first period, so the 120 s limit starts again with this change.
    EXPECT_EQ(store.pendingSaveDelay(), 20.0);
    store.flush();
    EXPECT_FALSE(store.isDirty());
    EXPECT_FALSE(store.pendingSaveDelay().has_value());
    store.flush();   // nothing dirty: nothing happens
    EXPECT_FALSE(store.isDirty());
}

TEST_F(HistoryFiles, FailedWriteKeepsTheChangesPending)
{
    // A folder at the file's path makes each write fail until it is removed.
    ASSERT_TRUE(QDir().mkpath(files.history));   // a folder where the file should go
    HistoryStore store({}, {}, files, 400);
    store.record(reading(3), 10, 0);
    store.flush();
    // The failed write leaves the store dirty, so the reading is not lost and a later attempt can
    // still save it.
    EXPECT_TRUE(store.isDirty());
    // Past 120 s since the first unsaved change, the next change tries again at once.
    store.record(reading(4), 10, 130);
    // The retry failed as well. No delay is set although there are unsaved changes; the next
    // change brings the next attempt.
    EXPECT_FALSE(store.pendingSaveDelay().has_value());
    EXPECT_TRUE(store.isDirty());
    ASSERT_TRUE(QDir(files.history).removeRecursively());
    // Still counted from the first unsaved change at 0 s, so this reading is written within the
    // call, now that the folder is gone.
    store.record(reading(5), 10, 140);
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(QFileInfo(files.history).isFile());
}

TEST_F(HistoryFiles, RoundTripAndPlistutilReadsThem)
{
    HistoryStore store({}, {}, files, 400);
    HistoryStore::Reading r = reading(700, "disk-1");
    // One row with kinds, counts and a volume and one without them share the day, so both shapes
    // go through the files.
    r.byKind = {{"video", 300}, {"image", 100}};
    r.kindCounts = {{"video", 3}, {"image", 1}};
    store.record(r, 20000, 1.0e9);
    store.record(reading(500), 20000, 1.0e9);
    BulkEvent event;
    event.directory = "/home/u/Downloads/x";
    event.startedAt = 1.0e9 - 600;
    event.endedAt = 1.0e9;
    // Needs directory and startedAt to be set already, because the id is made from the folder and
    // the slot of the start.
    event.id = BulkEvent::makeId(event.directory, BulkEvent::slotOf(event.startedAt));
    event.files = 2500;
    event.bytes = 123456;
    event.kind = BulkKind::unpackedArchive;
    store.recordBulk({event}, 1.0e9);
    store.flush();

    HistoryStore again({}, {}, files, 400);
    again.load();
    EXPECT_EQ(again.days(), store.days());
    EXPECT_EQ(again.bulkEvents(), store.bulkEvents());
    // A fresh store that has loaded its files is at revision 1: the whole load counts as one
    // change.
    EXPECT_EQ(again.revision(), 1);

    for (const QString& path : {files.history, files.bulk}) {
        QProcess tool;
        tool.start("plistutil", {"-i", path, "-f", "xml"});
        // Ends the test as skipped when the tool cannot be started. The round trip through load()
        // has been checked by then.
        if (!tool.waitForStarted(5000))
            GTEST_SKIP() << "plistutil not available";
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << qPrintable(tool.readAllStandardError());
        const QString xml = QString::fromUtf8(tool.readAllStandardOutput());
        EXPECT_TRUE(xml.contains("<array>"));
        if (path == files.history) {
            EXPECT_TRUE(xml.contains("<key>kindCounts</key>"));
            EXPECT_TRUE(xml.contains("<string>disk-1</string>"));
            EXPECT_TRUE(xml.contains("<date>"));
        } else {
            EXPECT_TRUE(xml.contains("<string>unpackedArchive</string>"));
        }
    }
}

TEST_F(HistoryFiles, WrongRootTypeIsSetAsideNeverOverEarlierCopies)
{
    // A valid property list, but with a dictionary at its root where the store expects an array.
    // The bulk file below cannot be parsed at all; both are treated the same way.
    const QByteArray dictionary = PropertyList::encode(QVariantMap{{"dayIndex", 5}});
    // Takes the name the set-aside copy would normally get.
    ASSERT_TRUE(qmtest::writeFile(dir + "/storage-history.unreadable.plist", "older copy"));
    ASSERT_TRUE(qmtest::writeFile(files.history, dictionary));
    ASSERT_TRUE(qmtest::writeFile(files.bulk, "not a property list"));

    HistoryStore store({}, {}, files, 400);
    store.load();
    EXPECT_TRUE(store.days().isEmpty());
    EXPECT_TRUE(store.bulkEvents().isEmpty());
    // The file was moved, not copied, so the next save cannot overwrite the unreadable data.
    EXPECT_FALSE(QFileInfo::exists(files.history));
    // The older set-aside copy is untouched; this one took another name beside it.
    QFile older(dir + "/storage-history.unreadable.plist");
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older copy"));
    const QStringList aside = QDir(dir).entryList({"storage-history.unreadable*"}, QDir::Files);
    EXPECT_EQ(aside.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(dir + "/bulk-events.unreadable.plist"));

    // After setting both files aside the store goes on as a new one and writes to the usual path
    // again.
    store.record(reading(4), 10, 0);
    store.flush();
    EXPECT_TRUE(QFileInfo::exists(files.history));
}

// A FIFO would block the load (and with it the window) for ever; a link would read another file.
TEST_F(HistoryFiles, AFifoOrLinkInPlaceOfAFileIsSetAsideNeverRead)
{
    const QString elsewhere = qmtest::makeTempDir(QStringLiteral("elsewhere")) + "/history.plist";
    QList<StorageDay> theirs;
    theirs.append(StorageDay{});
    theirs.first().dayIndex = 7;
    // A valid history with day 7 in it, so that reading through the link would show up as a row in
    // days().
    ASSERT_TRUE(qmtest::writeFile(elsewhere, HistoryStore::encodeRows(theirs)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(files.bulk).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(elsewhere, files.history));

    HistoryStore store({}, {}, files, 400);
    store.load();
    EXPECT_TRUE(store.days().isEmpty());
    EXPECT_TRUE(store.bulkEvents().isEmpty());
    // exists() follows links and is false for a link whose target is gone, so the link itself is
    // checked separately.
    EXPECT_FALSE(QFileInfo::exists(files.bulk) || QFileInfo(files.bulk).isSymLink());
    EXPECT_FALSE(QFileInfo(files.history).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dir + "/bulk-events.unreadable.plist"));          // the FIFO, moved
    EXPECT_TRUE(QFileInfo(dir + "/storage-history.unreadable.plist").isSymLink());   // the link, moved
    // QDir::System is needed because Qt leaves FIFOs out of a listing otherwise.
    EXPECT_EQ(QDir(dir).entryList({"*.unreadable*"}, QDir::AllEntries | QDir::System).size(), 2);

    store.record(reading(4), 10, 0);
    store.flush();
    EXPECT_TRUE(QFileInfo(files.history).isFile());
    // Were the link still in place, this save could have gone through it into the other file.
    EXPECT_FALSE(QFileInfo(files.history).isSymLink());
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), HistoryStore::encodeRows(theirs));   // the link's target is untouched
}

TEST_F(HistoryFiles, DamagedRowsLoadTheRestAndKeepOnePartialCopy)
{
    QVariantList elements;
    // Days run from 20009 down to 20000, so the rows are stored newest first and the load has to
    // sort them.
    for (int i = 0; i < 10; ++i)
        elements.append(QVariantMap{{"dayIndex", qlonglong(20009 - i)}, {"volumeUsed", qlonglong(i)}});
    elements[3] = QVariantMap{{"volumeUsed", qlonglong(1)}};              // no day
    elements[5] = QVariantMap{{"volume", "x"}};                             // no day
    elements[7] = QVariantMap{{"dayIndex", qlonglong(7)}, {"volumeUsed", "lots"}};   // wrong type
    // A second row for day 20000 under another volume, with a reading text the store does not
    // know.
    elements.append(QVariantMap{{"dayIndex", qlonglong(20000)}, {"volume", "b"}, {"reading", "weekly"}});
    const QByteArray first = PropertyList::encode(elements);
    ASSERT_TRUE(qmtest::writeFile(files.history, first));
    // Elements 3, 5 and 7 are lost. Of the eleven in the file eight remain, and the unknown
    // reading text is no reason to drop a row.
    EXPECT_EQ(HistoryStore::droppedRowCount(first), 3);

    // The retention of 4000 days is far longer than the ten days in the file, so rows can be
    // missing only because they were damaged.
    HistoryStore store({}, {}, files, 4000);
    store.load();
    ASSERT_EQ(store.days().size(), 8);
    // Day order, then volume key.
    for (qsizetype i = 1; i < store.days().size(); ++i)
        EXPECT_FALSE(storageDayLess(store.days()[i], store.days()[i - 1]));
    EXPECT_EQ(store.days().first().dayIndex, 20000);
    EXPECT_EQ(store.days()[1].volume, QStringLiteral("b"));
    EXPECT_EQ(store.days()[1].reading, ReadingKind::daily);   // unknown text reads as daily
    QFile partial(dir + "/storage-history.partial.plist");
    ASSERT_TRUE(partial.open(QIODevice::ReadOnly));
    // The partial copy is the damaged file byte for byte, including the rows that could not be
    // read.
    EXPECT_EQ(partial.readAll(), first);
    // Closed so that the same QFile can be opened again for the check at the end.
    partial.close();

    // A later damaged file leaves the first partial copy as it was.
    elements.removeFirst();
    ASSERT_TRUE(qmtest::writeFile(files.history, PropertyList::encode(elements)));
    HistoryStore later({}, {}, files, 4000);
    later.load();
    // One good row fewer than before: seven instead of eight, with the same three damaged ones.
    EXPECT_EQ(later.days().size(), 7);
    ASSERT_TRUE(partial.open(QIODevice::ReadOnly));
    // Compared with the first file's bytes, since this second load must not replace the earlier
    // copy.
    EXPECT_EQ(partial.readAll(), first);
}

TEST(HistoryStoreFiles, RowDefaultsAndEventDefaults)
{
    // A row needs nothing but its day; the checks below fix what stands in for each missing value.
    const QByteArray rows = PropertyList::encode(QVariantList{QVariantMap{{"dayIndex", qlonglong(20000)}}});
    const auto decoded = HistoryStore::decodeRows(rows);
    ASSERT_TRUE(decoded && decoded->size() == 1);
    const StorageDay& row = decoded->first();
    EXPECT_EQ(row.recordedAt, DayIndex::referenceSeconds(DayIndex::date(20000)));
    EXPECT_EQ(row.volumeUsed, 0);
    EXPECT_TRUE(row.byKind.isEmpty());
    EXPECT_EQ(row.volume, QString());
    EXPECT_EQ(row.indexVersion, 4);
    // A missing reading means legacy, while an unknown text reads as daily.
    EXPECT_EQ(row.reading, ReadingKind::legacy);
    // Having no array at the root is a failure, so the result is empty, not a list without rows.
    EXPECT_FALSE(HistoryStore::decodeRows(PropertyList::encode(QVariantMap{})).has_value());
    // Data that cannot be read at all has no rows to count, so the answer is zero, not an error.
    EXPECT_EQ(HistoryStore::droppedRowCount("junk"), 0);

    const QDateTime started = QDateTime::fromString("2026-03-01T10:03:00Z", Qt::ISODate);
    const QByteArray events = PropertyList::encode(QVariantList{
        QVariantMap{{"directory", "/d"}, {"startedAt", started}},
        QVariantMap{{"directory", "/d"}, {"startedAt", started}, {"files", "many"}},   // wrong type
        QVariantMap{{"startedAt", started}},                                           // no folder
        QVariantMap{{"directory", "/e"}, {"startedAt", started}, {"kind", qlonglong(3)}},
    });
    // The second event goes because of its wrong type and the third for lack of a folder, which
    // leaves two of four.
    const auto list = HistoryStore::decodeEvents(events);
    ASSERT_TRUE(list && list->size() == 2);
    const BulkEvent& e = list->first();
    const double at = DayIndex::referenceSeconds(started);
    // Without an end in the file, the event is taken to last 20 minutes from its start.
    EXPECT_EQ(e.endedAt, at + 1200);
    // The id joins the folder and the number of the ten-minute slot, so two starts in the same
    // slot give the same id.
    EXPECT_EQ(e.id, QStringLiteral("/d|%1").arg(qint64(std::floor(at / 600))));
    EXPECT_EQ(e.files, 0);
    EXPECT_EQ(e.kind, BulkKind::unknown);
    EXPECT_EQ(e.day, DayIndex::index(DayIndex::dateFromReference(at + 300)));
    // A kind of the wrong type becomes unknown and the event stays, unlike a wrong type in files,
    // which drops it.
    EXPECT_EQ(list->at(1).kind, BulkKind::unknown);
}

TEST(HistoryStoreFiles, UniqueKeepsTheFirstPlaceAndTheLaterContent)
{
    BulkEvent a{"a", "/a", {}, 10, 20, 0, 0, 1, 1, BulkKind::unknown};
    BulkEvent b{"b", "/b", {}, 5, 20, 0, 0, 1, 1, BulkKind::unknown};
    // Keeps the id "a", which is what makes the two events count as one.
    BulkEvent a2 = a;
    a2.files = 99;
    const auto list = HistoryStore::unique({a, b, a2});
    // The later copy takes over the first one's place. The order is not by start either: b starts
    // at 5, before a at 10, and still comes second.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].files, 99);
    EXPECT_EQ(list[1].id, QStringLiteral("b"));
}

TEST_F(HistoryFiles, BulkEventsKeptForAYear)
{
    HistoryStore store({}, {}, files, 400);
    const double now = 1.0e9;
    // Started 366 days before now, so recordBulk() drops it in the same call that brings it in.
    BulkEvent old{"old", "/o", {}, now - 366 * 86400.0, now - 366 * 86400.0 + 600, 0, 0, 1, 1, BulkKind::unknown};
    BulkEvent fresh{"new", "/n", {}, now - 86400, now - 86400 + 600, 0, 0, 1, 1, BulkKind::unknown};
    store.recordBulk({old, fresh}, now);
    ASSERT_EQ(store.bulkEvents().size(), 1);
    EXPECT_EQ(store.bulkEvents().first().id, QStringLiteral("new"));
    store.flush();
    // The event is already stored with the same content, so nothing changes and no save is
    // planned. The flush before it is what makes that visible.
    store.recordBulk({fresh}, now);
    EXPECT_FALSE(store.isDirty());
    EXPECT_FALSE(store.pendingSaveDelay().has_value());
    EXPECT_EQ(store.bulkEvents({}).size(), 1);
    // Events are filtered by volume as well, and the stored one belongs to the empty key.
    EXPECT_TRUE(store.bulkEvents("disk").isEmpty());
}

TEST_F(HistoryFiles, ClearDeletesBothFiles)
{
    HistoryStore store({}, {}, files, 400);
    store.record(reading(3), 10, 0);
    // Without an event the bulk file might not be there, and its deletion would prove nothing.
    store.recordBulk({BulkEvent{"x", "/x", {}, 0, 600, 0, 0, 1, 1, BulkKind::unknown}}, 0);
    store.flush();
    ASSERT_TRUE(QFileInfo::exists(files.history) && QFileInfo::exists(files.bulk));
    const qint64 revision = store.revision();
    store.clear();
    EXPECT_FALSE(QFileInfo::exists(files.history) || QFileInfo::exists(files.bulk));
    // Clearing counts as a change of the readings, so whoever compares revisions notices it;
    // clearCount() tells it apart from an ordinary change.
    EXPECT_EQ(store.revision(), revision + 1);
    EXPECT_EQ(store.clearCount(), 1);
    EXPECT_TRUE(store.days().isEmpty() && store.bulkEvents().isEmpty());
    store.record(reading(4), 11, 100);
    store.flush();
    HistoryStore again({}, {}, files, 400);
    again.load();
    // One row, for day 11. Day 10 must not come back from memory or from disk after the clear.
    EXPECT_EQ(again.days().size(), 1);
}

TEST(HistoryStore, CurvesAreCachedUntilTheReadingsChange)
{
    QList<StorageDay> rows;
    for (qint64 d = 80; d <= 100; ++d)
        rows.append(day(d, d == 90 ? 900 : 100));   // one outlier on day 90
    HistoryStore store(rows, {}, std::nullopt, 400);
    // Static because a message handler is a plain function pointer, so the lambda cannot capture a
    // local variable. It is set to zero separately because a static keeps its value if the test
    // runs again in the same process.
    static int outlierLogs = 0;
    outlierLogs = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.startsWith(QStringLiteral("Left out an outlier reading: disk  day 90 used 900")))
            ++outlierLogs;
    });
    const auto week = store.curve(7, {}, 100);
    // A cached curve is found by volume, window length and day together.
    EXPECT_TRUE(store.hasCachedCurve({{}, 7, 100}));
    EXPECT_EQ(store.curve(7, {}, 100), week);
    const auto month = store.curve(30, {}, 100);
    // The handler applies to the whole process, so the previous one is put back before the checks.
    qInstallMessageHandler(previous);
    ASSERT_EQ(month.excluded.size(), 1);
    // Days 80 to 100 are 21 readings; the outlier is left out of the curve but still counts as a
    // recorded day.
    EXPECT_EQ(month.recordedDays, 21);
    EXPECT_EQ(outlierLogs, 1);   // left out by the 7- and the 30-day curve, logged once
    // A new day also discards the curves made for day 100, since the cache depends on the readings
    // as a whole.
    store.record(reading(100), 101, 0);
    EXPECT_FALSE(store.hasCachedCurve({{}, 7, 100}));
}

TEST(HistoryStore, PrewarmResultsDroppedWhenReadingsChange)
{
    QList<StorageDay> rows;
    for (qint64 d = 1; d <= 100; ++d)
        rows.append(day(d, 100 + d));
    HistoryStore store(rows, {}, std::nullopt, 400);
    bool done = false;
    // The curves are built in the background, and the callback reports the end.
    store.prewarm({}, 100, [&] { done = true; });
    store.record(reading(5), 100, 0);   // changes the readings while the curves are built
    // The callback comes even when the results are thrown away, so a caller waiting for it does
    // not hang.
    ASSERT_TRUE(qmtest::waitUntil([&] { return done; }, std::chrono::seconds(30)));
    EXPECT_FALSE(store.hasCachedCurve({{}, 7, 100}));

    // Reset first, or the next wait would end at once on the old value.
    done = false;
    store.prewarm({}, 100, [&] { done = true; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return done; }, std::chrono::seconds(30)));
    // One prewarm fills the cache for all four window lengths.
    for (qint64 window : {7, 30, 90, 365})
        EXPECT_TRUE(store.hasCachedCurve({{}, window, 100})) << window;
}

TEST(HistoryStore, ComparableRows)
{
    auto v7 = qmtest::withKinds(day(1, 1), {{"video", 1}});
    v7.indexVersion = 7;
    const auto v8a = qmtest::withKinds(day(2, 1), {{"video", 2}});
    const auto bare = day(3, 1);
    const auto v8b = qmtest::withKinds(day(4, 1), {{"video", 3}});
    // The version of the last row with kinds decides. Here v7 has another version and bare has no
    // kinds, so v8a and v8b remain in their order.
    const auto kept = HistoryStore::comparableRows({v7, v8a, bare, v8b});
    EXPECT_EQ(kept, (QList<StorageDay>{v8a, v8b}));
    EXPECT_TRUE(HistoryStore::comparableRows({bare}).isEmpty());
}

TEST(HistoryStore, SharedStoreLoadsTheStandardFiles)
{
    // shared() loads the files when it creates the store, so an instance from an earlier test has
    // to go before the file is written.
    HistoryStore::resetShared();
    const HistoryStore::Files standard = HistoryStore::Files::standard();
    EXPECT_TRUE(standard.history.endsWith("/Quillmoor/storage-history.plist"));
    EXPECT_TRUE(standard.bulk.endsWith("/Quillmoor/bulk-events.plist"));
    ASSERT_TRUE(qmtest::writeFile(standard.history, HistoryStore::encodeRows({day(42, 7)})));
    EXPECT_EQ(HistoryStore::shared().days().size(), 1);
    HistoryStore::shared().record(reading(9), 43, 100);
    HistoryStore::resetShared();   // flushes on the way out
    // Two rows, day 42 from the file and day 43 saved by resetShared(), show that the new instance
    // read both from disk.
    EXPECT_EQ(HistoryStore::shared().days().size(), 2);
    // Deletes the files at the standard paths so that later tests do not find these rows.
    HistoryStore::shared().clear();
    HistoryStore::resetShared();
}

TEST(HistoryStore, RetentionFollowsTheSetting)
{
    AppSettings::shared().setHistoryRetentionDays(30);
    QList<StorageDay> rows;
    for (qint64 d = 901; d <= 1000; ++d)
        rows.append(day(d, 5));
    // Gets neither a retention argument nor a settings source, so the value comes from
    // AppSettings.
    HistoryStore store(rows, {}, std::nullopt);
    store.record(reading(7), 1001, 0);
    EXPECT_EQ(store.rows({}).first().dayIndex, 971);
    // AppSettings is shared by the whole process, so 400 days are set again for the tests that
    // follow. EXPECT does not leave the test on a failure, so this line is still reached.
    AppSettings::shared().setHistoryRetentionDays(400);
}
