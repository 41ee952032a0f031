// The store of last-used dates with a fake provider and clock: which files a refresh asks about and
// in what order, batches and the one write, a joined refresh, a clear in the middle of a batch,
// pruning by volume and the stored file; and the access-time provider on real files.

#include "Core/Sources/AccessTimeProvider.h"
#include "Core/Sources/LastUsedStore.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// One day in seconds. Clock, modification dates and check times are all given as multiples of it,
// so a test can speak of day 50 or day 100 and read an age off as a difference.
constexpr double lastUsedDay = 86'400;

// Answers every path with `date` (none for paths in `undated`), records each batch and whether the
// store file existed when it was asked; with `hold` set, waits for release() before answering.
class LastUsedFakeProvider : public LastUsedProvider {
public:
    // The batch is recorded before the wait, so a test can see what was asked while the answer is
    // still held back. The wait gives up the mutex, which lets release() and batchesNow() in from
    // the test's thread.
    Answers lastUsed(const QStringList& paths) override
    {
        std::unique_lock lock(m);
        batches.append(paths);
        fileSeen.append(!storePath.isEmpty() && QFileInfo::exists(storePath));
        asked.notify_all();
        released.wait(lock, [&] { return !hold; });
        Answers out;
        // An undated path is entered with an empty value, not left out, so the store can tell
        // "asked, no date" from "not answered".
        for (const QString& p : paths)
            out.insert(p, undated.contains(p) ? std::nullopt : std::optional<Instant>(date));
        return out;
    }
    // Leaves hold false, so later batches are answered at once as well; a test that wants another
    // pause has to set it again.
    void release()
    {
        std::lock_guard lock(m);
        hold = false;
        released.notify_all();
    }
    // Hands out a copy made under the lock, since the store calls lastUsed() on another thread and
    // may be appending.
    QList<QStringList> batchesNow()
    {
        std::lock_guard lock(m);
        return batches;
    }

    std::mutex m;
    std::condition_variable asked, released;
    bool hold = false;
    Instant date = 1000;
    QSet<QString> undated;
    QString storePath;
    QList<QStringList> batches;
    QList<bool> fileSeen;
};

// Joins a store to the fake provider and turns its callback methods into plain calls that wait for
// the answer. Without a path the store has no file and keeps its records in memory only.
struct LastUsedHarness {
    explicit LastUsedHarness(std::optional<QString> path = std::nullopt)
    {
        provider->storePath = path.value_or(QString());
        // The clock is read anew on each call, so a test moves time by assigning to it. A pause is
        // added up in milliseconds and not slept, which keeps runs of several batches fast and
        // lets a test count the breaths.
        store = std::make_unique<LastUsedStore>(LastUsedStore::Options{
            .storePath = path,
            .provider = provider,
            .now = [this] { return clock.load(); },
            .pause = [this](std::chrono::milliseconds span) { pauses += int(span.count()); },
        });
    }

    // Runs a refresh to its end; whether it reported a changed date.
    bool refresh(const QList<LastUsedCandidate>& lastUsedCandidates, bool prune = false)
    {
        // Empty until the callback has run, so the wait can tell a run still going from one that
        // ended and reported false.
        std::optional<bool> result;
        store->refreshReporting(lastUsedCandidates, prune, [&](bool changed) { result = changed; });
        EXPECT_TRUE(qmtest::waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    QHash<QString, LastUsedRecord> records()
    {
        // An optional for the same reason as in refresh(): an empty set of records is a valid
        // answer and must not look like none.
        std::optional<QHash<QString, LastUsedRecord>> out;
        store->records([&](QHash<QString, LastUsedRecord> r) { out = std::move(r); });
        EXPECT_TRUE(qmtest::waitUntil([&] { return out.has_value(); }));
        return out.value_or(QHash<QString, LastUsedRecord>{});
    }
    // The pair is how many of the candidates have an answer, then how many there are. A timeout
    // gives -1 and -1, which no real count can equal, not even 0 of 0 for an empty list.
    std::pair<int, int> coverage(const QList<LastUsedCandidate>& lastUsedCandidates)
    {
        std::optional<std::pair<int, int>> out;
        store->coverage(lastUsedCandidates, [&](int checked, int total) { out = std::make_pair(checked, total); });
        EXPECT_TRUE(qmtest::waitUntil([&] { return out.has_value(); }));
        return out.value_or(std::make_pair(-1, -1));
    }

    // Atomic, so that the store may read it from another thread while a test sets it. Day 100
    // leaves room to step back for old answers and lies well after day 50, the candidates' usual
    // modification date.
    std::atomic<double> clock{100 * lastUsedDay};
    std::atomic<int> pauses{0};
    std::shared_ptr<LastUsedFakeProvider> provider = std::make_shared<LastUsedFakeProvider>();
    // Declared last and so destroyed first: its callbacks use clock and pauses through the
    // harness, which must still be there while the store shuts down.
    std::unique_ptr<LastUsedStore> store;
};

// The number is padded to four digits, so candidate 1 is "/v/f0001". The same number gives the
// same path each time, which lets tests build a candidate again to look up its record.
LastUsedCandidate lastUsedCandidate(int i, double modified = 50 * lastUsedDay, const QString& volume = QStringLiteral("A"))
{
    return {QStringLiteral("/v/f%1").arg(i, 4, 10, QLatin1Char('0')), modified, volume};
}

// The files share one modification date and one volume, so only the time of their last answer and
// their place in the list can decide which are asked first.
QList<LastUsedCandidate> lastUsedCandidates(int count, double modified = 50 * lastUsedDay)
{
    QList<LastUsedCandidate> out;
    for (int i = 0; i < count; ++i)
        out.append(lastUsedCandidate(i, modified));
    return out;
}

} // namespace

// Each case refreshes the same file twice. The first round asks in any case, so the batch count is
// 1 when the second round asked nothing and 2 when it asked again.
TEST(LastUsedStore, AsksAgainOnlyAboutChangedFilesAndAnswersAWeekOld)
{
    struct Case {
        const char* name;
        double modifiedShift; // the lastUsedCandidate's date against the recorded one
        double answeredAgo;   // days since the answer
        bool asked;
    };
    for (const Case& c : {Case{"half a second later: unchanged", 0.5, 1, false},
                          Case{"a second later: changed", 1.0, 1, true},
                          Case{"a second earlier: changed", -1.0, 1, true},
                          Case{"answered six days ago", 0, 6, false},
                          Case{"answered seven days ago", 0, 7, true}}) {
        SCOPED_TRACE(c.name);
        LastUsedHarness h;
        const LastUsedCandidate first = lastUsedCandidate(1);
        // Puts the first answer in the past: for "seven days ago" the clock stands at day 93 here
        // and at day 100 for the second round. Seven full days are already enough to ask again,
        // six are not.
        h.clock = 100 * lastUsedDay - c.answeredAgo * lastUsedDay;
        h.refresh({first});
        h.clock = 100 * lastUsedDay;
        LastUsedCandidate again = first;
        again.modified += c.modifiedShift;
        h.refresh({again});
        EXPECT_EQ(h.provider->batchesNow().size(), c.asked ? 2 : 1);
        // The file counts as checked in each case, also when its date moved by half a second and
        // the old answer was kept.
        EXPECT_EQ(h.coverage({again}), std::make_pair(1, 1));
    }
    LastUsedHarness empty;
    EXPECT_EQ(empty.coverage({}), std::make_pair(0, 0));
}

// A refresh asks again about at most 400 files whose answers are stale, those with the oldest
// answers first. New files are not held to that number: the next test has 450 of them asked in one
// run.
TEST(LastUsedStore, AThousandStaleAnswersGiveTheFourHundredOldest)
{
    LastUsedHarness h;
    // Answered in three rounds, 9, 8 and 10 days back; the lastUsedCandidates' order breaks ties.
    const QList<LastUsedCandidate> all = lastUsedCandidates(1000);
    h.clock = 91 * lastUsedDay;
    h.refresh(all.mid(0, 300));
    h.clock = 92 * lastUsedDay;
    h.refresh(all.mid(300, 400));
    h.clock = 90 * lastUsedDay;
    h.refresh(all.mid(700, 300));
    // Drops the batches of the three preparing rounds, so that only the last refresh is compared.
    h.provider->batches.clear();
    h.clock = 100 * lastUsedDay;
    h.refresh(all);
    // The 400 paths come in several batches; joined in the order they were asked, they show the
    // order across batches too.
    QStringList asked;
    for (const QStringList& batch : h.provider->batchesNow())
        asked += batch;
    // The 300 files answered on day 90 come first. That leaves 100 of the 400 places, which go to
    // the first files of the day 91 round, numbers 0 to 99; those answered on day 92 get none.
    QStringList expected;
    for (int i = 700; i < 1000; ++i)
        expected << all[i].path;
    for (int i = 0; i < 100; ++i)
        expected << all[i].path;
    EXPECT_EQ(asked, expected);
}

// New files are asked about in batches of 200 with a pause between two batches and none after the
// last: 450 files make 200, 200 and 50, and two pauses of 100 ms.
TEST(LastUsedStore, NewFilesGoInBatchesAndTheFileIsWrittenOnce)
{
    // Nothing here makes the folder "sub", so the save has to create it.
    const QString path = qmtest::makeTempDir(QStringLiteral("lastused")) + QStringLiteral("/sub/last-used.plist");
    LastUsedHarness h(path);
    h.provider->undated = {lastUsedCandidate(3).path};
    EXPECT_TRUE(h.refresh(lastUsedCandidates(450)));
    const QList<QStringList> batches = h.provider->batchesNow();
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].size(), 200);
    EXPECT_EQ(batches[1].size(), 200);
    EXPECT_EQ(batches[2].size(), 50);
    EXPECT_EQ(h.pauses.load(), 200); // two breaths of 0.1 s
    // The file was absent at the start of each batch, the last one included, so it is written
    // after the whole run and not batch by batch.
    EXPECT_EQ(h.provider->fileSeen, (QList<bool>{false, false, false}));
    ASSERT_TRUE(QFileInfo::exists(path));

    // The file read back by a new store: a record without a date has no "lastUsed" key.
    LastUsedHarness reread(path);
    const QHash<QString, LastUsedRecord> records = reread.records();
    // Has to come before the single lookups: value() gives a default record for a path that is
    // absent, and its empty date would pass for the undated file.
    ASSERT_EQ(records.size(), 450);
    EXPECT_EQ(records.value(lastUsedCandidate(3).path).lastUsed, std::nullopt);
    EXPECT_EQ(records.value(lastUsedCandidate(4).path).lastUsed, std::optional<Instant>(1000));
    EXPECT_EQ(records.value(lastUsedCandidate(4).path).checkedAt, 100 * lastUsedDay);

    // The same answers again change nothing; a first answer without a date is no change either.
    h.clock = 108 * lastUsedDay;
    // The answers of day 100 are eight days old by now, so these 400 files, just as many as one
    // run takes, are asked again. Each gets the date it had, or none as before, hence no change.
    EXPECT_FALSE(h.refresh(lastUsedCandidates(400)));
    LastUsedHarness fresh;
    fresh.provider->undated = {lastUsedCandidate(0).path};
    EXPECT_FALSE(fresh.refresh({lastUsedCandidate(0)}));
    fresh.provider->undated.clear();
    // Ten days after the first answer, which makes it stale. Without the step in time the file
    // would not be asked again and the new date would go unseen.
    fresh.clock = 110 * lastUsedDay;
    EXPECT_TRUE(fresh.refresh({lastUsedCandidate(0)})) << "a date appeared";
}

// The records' paths and volumes sit in one block, both once saved (not in the candidates' own
// blocks, which belong to the dashboard that asked) and once read back, and read as stored; a write
// that adds no path leaves them in that block.
TEST(LastUsedStore, KeptTextsShareOneBlockOnceSavedAndOnceRead)
{
    const QString path = qmtest::makeTempDir(QStringLiteral("lastused-packed")) + QStringLiteral("/last-used.plist");
    QList<LastUsedCandidate> asked = lastUsedCandidates(300);
    for (LastUsedCandidate& c : asked)
        c.volume = QString::fromLatin1("boot");   // made at run time, as a volume's name is
    LastUsedHarness saved(path);
    EXPECT_TRUE(saved.refresh(asked));
    LastUsedHarness read(path);
    // Gives the header of the memory block that a QString shares with its copies and slices; equal
    // pointers mean one allocation. Getting at it this way does not detach the string, which would
    // move the text to a block of its own.
    const auto blockOf = [](const QString& text) { return static_cast<const void*>(const_cast<QString&>(text).data_ptr().d_ptr()); };
    for (LastUsedHarness* h : {&saved, &read}) {
        SCOPED_TRACE(h == &saved ? "saved" : "read back");
        const QHash<QString, LastUsedRecord> records = h->records();
        ASSERT_EQ(records.size(), asked.size());
        // One key serves as the yardstick: the other paths and the volumes must all lie in its
        // block.
        const void* block = blockOf(records.cbegin().key());
        for (const LastUsedCandidate& c : asked) {
            const auto it = records.constFind(c.path);
            ASSERT_NE(it, records.cend()) << c.path.toStdString();
            EXPECT_EQ(*it, (LastUsedRecord{c.volume, c.modified, Instant(1000), 100 * lastUsedDay}));
            EXPECT_EQ(blockOf(it.key()), block);
            EXPECT_EQ(blockOf(it->volume), block);
            EXPECT_NE(blockOf(it.key()), blockOf(c.path));
        }
    }
    // A write that adds no path leaves the paths where they are.
    const void* block = blockOf(saved.records().cbegin().key());
    saved.clock = 108 * lastUsedDay;   // every answer a week old: asked again and written
    // No date differs, so no change is reported, but the check times do move on. The next check on
    // day 108 makes sure of that; otherwise the block would be the same simply because nothing was
    // stored.
    EXPECT_FALSE(saved.refresh(asked));
    const QHash<QString, LastUsedRecord> rewritten = saved.records();
    EXPECT_EQ(rewritten.value(asked.first().path).checkedAt, 108 * lastUsedDay);
    EXPECT_EQ(blockOf(rewritten.cbegin().key()), block);
}

// The second caller's list is not looked at: file 2 is never asked about, yet its callback runs
// when the first run ends.
TEST(LastUsedStore, ARefreshAskedWhileOneRunsJoinsIt)
{
    LastUsedHarness h;
    h.provider->hold = true;
    int finished = 0;
    h.store->refresh({lastUsedCandidate(1)}, false, [&] { ++finished; });
    {
        std::unique_lock lock(h.provider->m);
        // Waits until the first batch has reached the provider, so that the second call surely
        // comes during the run. The condition also covers a batch recorded before the wait began,
        // whose notification would be missed.
        h.provider->asked.wait(lock, [&] { return !h.provider->batches.isEmpty(); });
    }
    h.store->refresh({lastUsedCandidate(2)}, false, [&] { ++finished; });
    h.provider->release();
    ASSERT_TRUE(qmtest::waitUntil([&] { return finished == 2; }));
    EXPECT_EQ(h.provider->batchesNow(), QList<QStringList>{{lastUsedCandidate(1).path}});
}

// A clear ends the run under way: the held answer is thrown away, the files still to come are not
// asked about, and the removed file is not written back at the end.
TEST(LastUsedStore, AClearDuringABatchDropsItsAnswer)
{
    const QString path = qmtest::makeTempDir(QStringLiteral("lastused-clear")) + QStringLiteral("/last-used.plist");
    LastUsedHarness h(path);
    h.refresh({lastUsedCandidate(9)});
    ASSERT_TRUE(QFileInfo::exists(path));
    h.provider->hold = true;
    std::optional<bool> result;
    // File 9 has a fresh answer from the refresh above, so 299 of the 300 are asked about: 200 in
    // the batch that is held, and 99 left over that must not be asked after the clear.
    h.store->refreshReporting(lastUsedCandidates(300), false, [&](bool changed) { result = changed; });
    {
        std::unique_lock lock(h.provider->m);
        // Two batches, because the one for file 9 is already in the list.
        h.provider->asked.wait(lock, [&] { return h.provider->batches.size() == 2; });
    }
    bool cleared = false;
    h.store->clear([&] { cleared = true; });
    // Checked before release(), so the clear has to finish while the provider is still busy; if it
    // waited for the batch, this would time out.
    ASSERT_TRUE(qmtest::waitUntil([&] { return cleared; }));
    EXPECT_FALSE(QFileInfo::exists(path));
    h.provider->release();
    ASSERT_TRUE(qmtest::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(h.records().isEmpty());
    EXPECT_EQ(h.provider->batchesNow().size(), 2) << "the rest of the run is not asked";
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Pruning drops a record when its volume occurs in the list but its path does not. File 2 on A
// goes because file 1 on A is listed, while file 3 stays because nothing from B is, as when B is
// not connected.
TEST(LastUsedStore, PruningKeepsOtherVolumes)
{
    LastUsedHarness h;
    QList<LastUsedCandidate> all{lastUsedCandidate(1, 50 * lastUsedDay, "A"), lastUsedCandidate(2, 50 * lastUsedDay, "A"), lastUsedCandidate(3, 50 * lastUsedDay, "B")};
    h.refresh(all);
    h.refresh({}, true);
    EXPECT_EQ(h.records().size(), 3) << "an empty list prunes nothing";
    h.refresh({lastUsedCandidate(1, 50 * lastUsedDay, "A")}, true);
    const QHash<QString, LastUsedRecord> kept = h.records();
    EXPECT_EQ(QSet<QString>(kept.keyBegin(), kept.keyEnd()), (QSet<QString>{lastUsedCandidate(1).path, lastUsedCandidate(3).path}));
}

TEST(LastUsedStore, StoredFileReadingRules)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("lastused-file"));
    const QString path = dir + QStringLiteral("/last-used.plist");
    struct Case {
        const char* name;
        QByteArray bytes;
        int records;
    };
    // The three dates differ (days 50, 70 and 99), so two of them swapped in writing or reading
    // would show in the comparison.
    QHash<QString, LastUsedRecord> one{{lastUsedCandidate(1).path, LastUsedRecord{"A", 50 * lastUsedDay, 70 * lastUsedDay, 99 * lastUsedDay}}};
    const QVariantMap noCheck{{lastUsedCandidate(1).path,
                               QVariantMap{{"modified", QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC)}}}};
    const QVariantMap noModified{{lastUsedCandidate(1).path, QVariantMap{{"volume", "A"}}}};
    for (const Case& c : {Case{"a record", LastUsedStore::encode(one), 1},
                          Case{"garbage", QByteArray("bplist00 not really"), 0},
                          Case{"a record without its modification date spoils the file", PropertyList::encode(noModified), 0},
                          Case{"no volume, no check time", PropertyList::encode(noCheck), 1}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qmtest::writeFile(path, c.bytes));
        LastUsedHarness h(path);
        const QHash<QString, LastUsedRecord> read = h.records();
        EXPECT_EQ(read.size(), c.records);
        // The case names also select these closer checks. Renaming a case in the table without
        // changing it here would skip them without a failure.
        if (c.records && QByteArray(c.name) == "a record") {
            EXPECT_EQ(read, one);
        }
        if (c.records && QByteArray(c.name) == "no volume, no check time") {
            EXPECT_EQ(read.value(lastUsedCandidate(1).path).volume, QString());
            EXPECT_EQ(read.value(lastUsedCandidate(1).path).checkedAt, distantPast);
        }
    }
    // A link in the file's place is never read through, and a save replaces the link itself.
    const QString target = dir + QStringLiteral("/elsewhere.plist");
    ASSERT_TRUE(qmtest::writeFile(target, LastUsedStore::encode(one)));
    // QFile::link() does not replace an existing file, so the one left by the last case has to go
    // first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path));
    LastUsedHarness linked(path);
    // The target holds a valid record, so an empty result means that the link was not followed,
    // not that there was nothing to read.
    EXPECT_TRUE(linked.records().isEmpty());
    linked.refresh({lastUsedCandidate(5)});
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(LastUsedHarness(target).records(), one) << "the link's target is untouched";
}

// The provider on real files: the access time, the recent-files list when later, and nothing on a
// mount that records no access times.
TEST(AccessTimeProvider, AccessTimesRecentListAndNoatimeMounts)
{
    const QString dir = QFileInfo(qmtest::makeTempDir(QStringLiteral("atime"))).canonicalFilePath();
    const QString a = dir + QStringLiteral("/a.bin");
    // The space in the name appears as %20 in the recent list, so this file is found only if the
    // address there is decoded.
    const QString b = dir + QStringLiteral("/b bin");
    const QString c = dir + QStringLiteral("/c.bin");
    for (const QString& p : {a, b, c})
        ASSERT_TRUE(qmtest::writeFile(p, "x"));
    // Sets the access time alone; UTIME_OMIT leaves the modification time as it is. It has to run
    // after the files are written, which gives them current times.
    const auto setAtime = [](const QString& p, qint64 unix) {
        const timespec times[2] = {{unix, 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    setAtime(a, 1'600'000'000);
    setAtime(b, 1'600'000'000);
    setAtime(c, 1'600'000'000);
    const QString xbel = dir + QStringLiteral("/recently-used.xbel");
    // The files' access time lies in September 2020. The list has a visit to b after that, in
    // March 2021, and one to a before it, in 2019; c is not listed. The added and modified dates
    // of b must not be taken for its visit.
    ASSERT_TRUE(qmtest::writeFile(xbel, "<?xml version=\"1.0\"?><xbel version=\"1.0\">"
                                        "<bookmark href=\"file://" + QUrl::toPercentEncoding(b, "/") + "\" added=\"2021-01-01T00:00:00Z\""
                                        " modified=\"2021-02-01T00:00:00Z\" visited=\"2021-03-01T10:00:00.5Z\"/>"
                                        "<bookmark href=\"file://" + QUrl::toPercentEncoding(a, "/") + "\" visited=\"2019-01-01T00:00:00Z\"/>"
                                        "</xbel>"));
    // An Instant counts seconds from the property list reference date, not from 1970, so Unix
    // times are shifted by the offset before they are compared.
    const Instant atime = 1'600'000'000 - PropertyList::unixToReferenceOffset;
    const Instant listedA = double(QDateTime(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch())
                            - PropertyList::unixToReferenceOffset;
    const Instant visited = double(QDateTime(QDate(2021, 3, 1), QTime(10, 0, 0, 500), Qt::UTC).toMSecsSinceEpoch()) / 1000
                            - PropertyList::unixToReferenceOffset;
    for (bool noatime : {false, true}) {
        SCOPED_TRACE(noatime ? "noatime" : "relatime");
        AccessTimeProvider provider(AccessTimeProvider::Sources{
            .mounts = [&] {
                // The mount table is made up and covers the test folder, so the same files can be
                // seen with and without recorded access times, whatever the real mount says.
                return QList<Volumes::Mount>{Volumes::Mount{.root = "/", .mountPoint = dir, .fsType = "ext4",
                                                            .options = noatime ? "rw,noatime" : "rw,relatime"}};
            },
            .recentList = [&] { return xbel; },
        });
        const LastUsedProvider::Answers answers = provider.lastUsed({a, b, c, dir + "/missing"});
        // The missing file has an entry too, with no date.
        ASSERT_EQ(answers.size(), 4);
        // With relatime the access time of 2020 beats the visit of 2019. With noatime the access
        // time does not count and the older visit is what remains.
        EXPECT_EQ(answers.value(a), std::optional<Instant>(noatime ? listedA : atime)) << "the later of the two";
        EXPECT_EQ(answers.value(c), noatime ? std::nullopt : std::optional<Instant>(atime)) << "never a wrong date";
        ASSERT_TRUE(answers.value(b).has_value());
        EXPECT_DOUBLE_EQ(*answers.value(b), visited);
        EXPECT_EQ(answers.value(dir + "/missing"), std::nullopt);
    }
}

// On a real tmpfs mounted with "noatime" (in a mount namespace of its own, where the run may make
// one): the access time is not read, and the file has no date. The test runs itself again inside
// the namespace; there the environment names the mount.
TEST(AccessTimeProvider, NoDateOnANoatimeMount)
{
    // Set only for the inner run, which does the real check and returns; without that return it
    // would start yet another copy of itself.
    const QByteArray mounted = qgetenv("QM_NOATIME_MOUNT");
    if (!mounted.isEmpty()) {
        const QString file = QString::fromLocal8Bit(mounted) + QStringLiteral("/big.bin");
        ASSERT_TRUE(qmtest::writeFile(file, "x"));
        const std::optional<Volumes::Mount> mount = Volumes::mountOf(file, Volumes::mounts());
        ASSERT_TRUE(mount.has_value());
        // Makes sure that the system reports this mount as noatime, so that a missing date below
        // has the cause under test.
        ASSERT_TRUE(AccessTimeProvider::recordsNoAccessTimes(mount->options)) << mount->options.toStdString();
        const LastUsedProvider::Answers answers = AccessTimeProvider().lastUsed({file});
        // value() gives no date for an absent path as well, so the entry itself is checked first.
        ASSERT_TRUE(answers.contains(file));
        EXPECT_EQ(answers.value(file), std::nullopt);
        return;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString dir = qmtest::makeTempDir(QStringLiteral("noatime"));
    // A private mount namespace keeps the tmpfs out of the system's own mounts, and it vanishes
    // with its last process.
    const QStringList namespaced{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                 QStringLiteral("sh"), QStringLiteral("-c")};
    // A trial mount only finds out whether this run may do it. Where it may not, as in many
    // containers, the test is skipped and does not fail.
    QProcess trial;
    if (!unshare.isEmpty())
        trial.start(unshare, namespaced + QStringList{QStringLiteral("mount -t tmpfs -o noatime tmpfs \"$0\""), dir});
    if (unshare.isEmpty() || !trial.waitForFinished(20000) || trial.exitStatus() != QProcess::NormalExit
        || trial.exitCode() != 0)
        GTEST_SKIP() << "this run may not mount a file system";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QM_NOATIME_MOUNT"), dir);
    child.setProcessEnvironment(env);
    // After the script, sh takes the folder as $0 and the test program as $1. The program starts
    // only if the mount worked, and exec puts it in the shell's place, so the exit code is its
    // own.
    child.start(unshare, namespaced + QStringList{QStringLiteral("mount -t tmpfs -o noatime tmpfs \"$0\" && exec \"$1\" "
                                                                 "--gtest_filter=AccessTimeProvider.NoDateOnANoatimeMount"),
                                                  dir, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is not enough: a filter that matches no test, for instance after a rename,
    // also ends with 0. The line in the output shows that the test ran and passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
