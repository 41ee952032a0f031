#include "DashboardFixture.h"

#include "Core/Time/DayIndex.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace dashtest;

namespace {

constexpr double thirtyDays = 2'592'000;

BulkEvent burstAt(const QString& directory, qint64 day, int hour, qint64 files)
{
    BulkEvent b;
    b.id = directory + QStringLiteral("|") + QString::number(day);
    b.directory = directory;
    b.day = day;
    b.hour = hour;
    b.files = files;
    b.bytes = files * 1000;
    b.startedAt = fixedNow() - 3600;
    b.endedAt = fixedNow() - 3000;
    return b;
}

// The same burst an hour earlier, so that it does not overlap another and both are kept.
BulkEvent earlier(BulkEvent b)
{
    b.startedAt -= 3600;
    b.endedAt -= 3600;
    return b;
}

// The nearest day at or before today that is (or is not) a weekend day.
qint64 dayBefore(bool weekend)
{
    qint64 d = fixedToday();
    while (DayIndex::isWeekend(d) != weekend)
        --d;
    return d;
}

QStringList pathsOf(const QList<FileEntry>& entries)
{
    QStringList out;
    for (const FileEntry& e : entries)
        out.append(e.path);
    return out;
}

} // namespace

// Bursts explain touches of their folder subtree; what one burst explained is no longer there for a
// burst in a related folder; the weekend part is taken on weekend days only; peaks tie to the later day.
TEST(DashboardEdges, BurstAttribution)
{
    struct Result {
        qint64 count;        // the burst day's count
        qint64 created;      // created over the week
        int attributed;      // bursts listed for the week
        qint64 hourAll;      // hourly figure at the burst hour
        qint64 hourWeekend;
    };
    struct Case {
        const char* name;
        qint64 day;
        std::function<void(StorageSnapshot&, qint64 day)> tallies;
        QList<BulkEvent> bursts;
        Result expected;
    };
    const QString downloads = QStringLiteral("/home/me/Downloads");
    const QString sub = downloads + QStringLiteral("/sub");
    const qint64 today = fixedToday();
    const auto nested = [&](StorageSnapshot& s, qint64 d) {
        auto& top = s.directories[downloads];
        top.subfolders = {QStringLiteral("sub")};
        top.arrivedTouchByDay[d] = 3000;
        top.touchedByDay[d] = 3100;
        top.touchedByHour[10] = 3100;
        auto& inner = s.directories[sub];
        inner.arrivedTouchByDay[d] = 500;
        inner.touchedByDay[d] = 500;
        inner.touchedByHour[10] = 500;
    };
    const auto oneFolder = [&](StorageSnapshot& s, qint64 d) {
        auto& top = s.directories[downloads];
        top.arrivedTouchByDay[d] = 2500;
        top.touchedByDay[d] = 2600;
        top.touchedByHour[10] = 5000;   // the hour over all days
        top.weekendByHour[10] = 2600;
    };
    const qint64 saturday = dayBefore(true);
    const qint64 friday = dayBefore(false);
    const Case cases[] = {
        // The outer burst (larger) takes 2,500 of the subtree's 3,500 arrivals; the inner one's share
        // (500) is used up by it, so it explains nothing and is not counted.
        {"nested bursts", today, nested, {burstAt(downloads, today, 10, 2500), earlier(burstAt(sub, today, 10, 2000))},
         {1 + 1100, 1 + 1000, 1, 1100, DayIndex::isWeekend(today) ? 0 : 0}},
        {"the inner burst alone", today, nested, {burstAt(sub, today, 10, 2000)},
         {1 + 3100, 1 + 3000, 1, 3100, 0}},
        {"a Saturday takes its weekend part", saturday, oneFolder, {burstAt(downloads, saturday, 10, 2500)},
         {1 + 100, 1 + 0, 1, 2500, 100}},
        {"a weekday takes none", friday, oneFolder, {burstAt(downloads, friday, 10, 2500)},
         {1 + 100, 1 + 0, 1, 2500, 2500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageSnapshot index = twoVolumeIndex();
        c.tallies(index, c.day);
        index.rebuildTotals();
        const auto s = buildFor(index, boot(), homeSources(), c.bursts);
        ASSERT_TRUE(s);
        const RangeActivity& week = s->activity[DashRange::week];
        qint64 count = -1;
        for (const ActivityDay& d : week.days)
            if (d.day == c.day)
                count = d.count;
        EXPECT_EQ(count, c.expected.count);
        EXPECT_EQ(week.created, c.expected.created);
        EXPECT_EQ(week.bulkEvents.size(), c.expected.attributed);
        EXPECT_EQ(s->hourly.all[10], c.expected.hourAll);
        if (DayIndex::isWeekend(c.day) || c.day == friday) {
            EXPECT_EQ(s->hourly.weekend[10], c.expected.hourWeekend);
        }
        EXPECT_EQ(s->bulkEvents.size(), c.bursts.size());   // every burst stays listed
    }

    // Two days with the same highest count: the later one is the peak.
    StorageSnapshot index = twoVolumeIndex();
    index.directories[downloads].touchedByDay[today - 2] = 50;
    index.directories[downloads].touchedByDay[today - 1] = 50;
    index.directories[QStringLiteral("/home/me/Music")].touchedByDay[today - 4] = 49;
    index.rebuildTotals();
    const auto s = buildFor(index, boot());
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->activity[DashRange::week].peak);
    EXPECT_EQ(*s->activity[DashRange::week].peak, (PeakDay{today - 1, 50}));
}

// Recent files: the 30-day edge, bursts standing for the files they brought (not a sibling folder
// whose name starts alike), the windows ranked by size, and the cap of 400.
TEST(DashboardEdges, RecentFiles)
{
    const Instant now = fixedNow();
    const qint64 today = fixedToday();
    StorageSnapshot index = twoVolumeIndex();
    auto& r = index.directories[QStringLiteral("/home/me/Documents")];
    r.recent = {
        file(QStringLiteral("/home/me/Documents/exactly-30-days"), 1, now - thirtyDays),
        file(QStringLiteral("/home/me/Documents/30-days-less-a-second"), 2, now - thirtyDays + 1),
        file(QStringLiteral("/home/me/Documents/three-days"), 30, now - 3 * 86400.0),
        file(QStringLiteral("/home/me/Documents/today-small"), 4, now - 60),
        file(QStringLiteral("/home/me/Documents/today-large"), 500, now - 120),
    };
    auto& photos = index.directories[QStringLiteral("/home/me/Pictures")];
    photos.recent = {file(QStringLiteral("/home/me/Pictures/in-burst.jpg"), 7, now - 7200, "image", now - 3500),
                     file(QStringLiteral("/home/me/Pictures/after-burst.jpg"), 8, now - 7200, "image", now - 60)};
    auto& sibling = index.directories[QStringLiteral("/home/me/Pictures2")];
    sibling.recent = {file(QStringLiteral("/home/me/Pictures2/beside.jpg"), 9, now - 7200, "image", now - 3500)};
    index.rebuildTotals();
    BulkEvent burst = burstAt(QStringLiteral("/home/me/Pictures"), today, 10, 2500);
    const auto s = buildFor(index, boot(), homeSources(), {burst});
    ASSERT_TRUE(s);
    const QStringList recent = pathsOf(s->recent);
    struct Case {
        const char* path;
        bool listed;
    };
    for (const Case& c : {Case{"/home/me/Documents/exactly-30-days", false},
                          Case{"/home/me/Documents/30-days-less-a-second", true},
                          Case{"/home/me/Pictures/in-burst.jpg", false},
                          Case{"/home/me/Pictures/after-burst.jpg", true},
                          Case{"/home/me/Pictures2/beside.jpg", true}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(recent.contains(QString::fromLatin1(c.path)), c.listed);
    }
    // Newest first.
    for (qsizetype i = 1; i < s->recent.size(); ++i)
        EXPECT_GE(s->recent[i - 1].touch(), s->recent[i].touch());

    // The windows by size, largest first; a file of three days ago is in the 7- and 30-day lists only.
    const QStringList day = pathsOf(s->changedBySize.value(1));
    const QStringList week = pathsOf(s->changedBySize.value(7));
    ASSERT_FALSE(day.isEmpty());
    EXPECT_EQ(day.first(), QStringLiteral("/home/me/Documents/today-large"));
    EXPECT_FALSE(day.contains(QStringLiteral("/home/me/Documents/three-days")));
    EXPECT_TRUE(week.contains(QStringLiteral("/home/me/Documents/three-days")));
    // The 30-day list counts 30 local days back from today: a file of 30 days less a second ago (at
    // noon) is in the recent list but its day is the 31st.
    EXPECT_TRUE(pathsOf(s->changedBySize.value(30)).contains(QStringLiteral("/home/me/Documents/three-days")));
    EXPECT_FALSE(pathsOf(s->changedBySize.value(30)).contains(QStringLiteral("/home/me/Documents/30-days-less-a-second")));
    for (qint64 w : {1, 7, 30}) {
        SCOPED_TRACE(w);
        qint64 grouped = 0;
        for (const RecentGroup& g : s->recentGroups.value(w))
            grouped += g.count;
        EXPECT_EQ(grouped, s->changedBySize.value(w).size());
    }

    // 450 qualifying files (fewer than 20 per folder, so none is trimmed earlier) give the 400 newest.
    StorageSnapshot many = twoVolumeIndex();
    for (int i = 0; i < 450; ++i) {
        const QString folder = QStringLiteral("/home/me/Documents/r%1").arg(i / 18);
        many.directories[folder].recent.append(file(folder + QStringLiteral("/f%1").arg(i), 1, now - 60.0 * (i + 1)));
    }
    many.rebuildTotals();
    const auto capped = buildFor(many, boot());
    ASSERT_TRUE(capped);
    ASSERT_EQ(capped->recent.size(), 400);
    EXPECT_EQ(capped->recent.first().path, QStringLiteral("/home/me/Documents/r0/f0"));
    EXPECT_EQ(capped->recent.last().path, QStringLiteral("/home/me/Documents/r22/f399"));

    // The cap counts only the files no burst covers: a burst that brought the 18 newest leaves the
    // 400 newest of the others.
    FileList& first = many.directories[QStringLiteral("/home/me/Documents/r0")].recent;
    QList<FileEntry> brought = first.toList();
    for (FileEntry& e : brought)
        e.arrived = now - 3500;
    first = brought;
    const auto uncovered = buildFor(many, boot(), homeSources(), {burstAt(QStringLiteral("/home/me/Documents/r0"), today, 10, 18)});
    ASSERT_TRUE(uncovered);
    ASSERT_EQ(uncovered->recent.size(), 400);
    EXPECT_EQ(uncovered->recent.first().path, QStringLiteral("/home/me/Documents/r1/f18"));
    EXPECT_EQ(uncovered->recent.last().path, QStringLiteral("/home/me/Documents/r23/f417"));
}

// What a folder record keeps as recent has the same edge: exactly 30 days old is out.
TEST(DashboardEdges, TheRecordsRecentWindowEdge)
{
    const Instant now = fixedNow();
    const qint64 today = fixedToday();
    struct Case {
        const char* name;
        Instant modified;
        bool kept;
    };
    for (const Case& c : {Case{"exactly 30 days", now - thirtyDays, false},
                          Case{"30 days less a second", now - thirtyDays + 1, true},
                          Case{"just now", now - 1, true}}) {
        SCOPED_TRACE(c.name);
        DirectoryAggregate record;
        record.add(file(QStringLiteral("/home/me/x.txt"), 5, c.modified), now, today, true);
        EXPECT_EQ(record.recent.size(), c.kept ? 1 : 0);
    }
}

TEST(DashboardEdges, StaleAfterDays)
{
    struct Case {
        qint64 years;
        qint64 days;
    };
    for (const Case& c : {Case{0, 365}, Case{1, 365}, Case{2, 730}, Case{3, 1825}, Case{5, 1825}, Case{6, 2190},
                          Case{10, 3650}}) {
        SCOPED_TRACE(c.years);
        IntelligenceThresholds t;
        t.staleAfterYears = int(c.years);
        EXPECT_EQ(staleAfterDays(t), c.days);
    }
}
