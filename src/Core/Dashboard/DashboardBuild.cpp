// The dashboard build: one pass over a volume's folder records, then every figure in a fixed order.

#include "Core/Dashboard/DashboardSnapshot.h"

#include "Core/Dashboard/CancelRelay.h"
#include "Core/Format/ByteFormat.h"
#include "Core/History/BulkEventDetector.h"
#include "Core/History/HistoryStore.h"
#include "Core/Index/RootOwnership.h"
#include "Core/Time/DayIndex.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <numeric>
#include <unistd.h>

namespace qm {

namespace {

// Builds the dashboard snapshot for a single volume, or nothing when the caller cancels. Folder
// records are summed once into running tallies, while two helper threads derive the bursts with
// the growing-fastest figures and the folder tree with the treemap. The calling thread then takes
// bursts out of the tallies and computes activity, ages, large files, projects, health and
// reclaimable space from what remains. Step order matters, because later steps read tallies that
// burst attribution has changed and lists that earlier steps sorted. Insights come near the end,
// since they draw on nearly everything before them.
constexpr int checkEvery = 512;
constexpr int recentLimit = 400;
constexpr int listLimit = 300;
constexpr int candidateLimit = 5000;
// Seconds: 30 days of 86,400, measured back from the moment of the build rather than from a day
// boundary.
constexpr double recentSpan = 2'592'000;
constexpr double groupSpan = 300;
// Window lengths in days, counting today, so a window of 1 is today alone.
constexpr std::array<qint64, 3> windows{1, 7, 30};
constexpr std::array<DashRange, 4> ranges{DashRange::week, DashRange::month, DashRange::quarter, DashRange::year};
// This order also settles ties: categories of equal size keep it, because they are appended in it
// and then sorted stably.
constexpr std::array<FileKind::Value, 7> fileKinds{FileKind::audio,   FileKind::video, FileKind::image, FileKind::document,
                                                   FileKind::archive, FileKind::code,  FileKind::other};

// Per-day sums: a dense array over the days the index keeps tallies for, a hash for any others.
template <typename V>
class DayTally {
public:
    // Number of consecutive days held densely. Days outside still work, they only cost a hash
    // lookup.
    static constexpr qint64 span = 1024;
    // The dense part runs from today - 1016 to today + 7. With today at 20000 the base is 18984
    // and the last dense day is 20007, so slightly future dates stay out of the hash.
    explicit DayTally(qint64 today) : m_base(today - span + 8), m_dense(std::size_t(span)) {}

    // Gives a writable slot. For a day outside the dense part this inserts an entry, so plain
    // reads should go through value() instead.
    V& operator[](qint64 day)
    {
        const qint64 i = day - m_base;
        if (i >= 0 && i < span)
            return m_dense[std::size_t(i)];
        return m_sparse[day];
    }
    // Reads without inserting; a day never written gives a default-constructed V.
    V value(qint64 day) const
    {
        const qint64 i = day - m_base;
        if (i >= 0 && i < span)
            return m_dense[std::size_t(i)];
        return m_sparse.value(day, V{});
    }
    // Calls f with day and value, dense days first in ascending order, then the hash in no fixed
    // order, so f must not depend on order. Dense slots equal to V{} are skipped, but hash entries
    // are passed on even when they hold zero.
    template <typename F>
    void forEach(F f) const
    {
        for (qint64 i = 0; i < span; ++i) {
            if (!(m_dense[std::size_t(i)] == V{}))
                f(m_base + i, m_dense[std::size_t(i)]);
        }
        for (auto it = m_sparse.cbegin(); it != m_sparse.cend(); ++it)
            f(it.key(), it.value());
    }

private:
    qint64 m_base;
    std::vector<V> m_dense;
    QHash<qint64, V> m_sparse;
};

// The running tallies of the directory pass.
struct Tallies {
    explicit Tallies(qint64 today) : ageByDay(today), touched(today), bytesTouched(today), arrived(today) {}

    QHash<QString, CategoryStat> kinds;
    // Keys join a kind and an extension with '|'; steps 7 and 14 split them again.
    QHash<QString, CategoryStat> extensions;
    // The same keys as extensions, but summed over user-scoped folders alone; the conversion
    // estimates read this one.
    QHash<QString, CategoryStat> userExtensions;
    DayTally<CategoryStat> ageByDay;
    // Keyed by the raw value of an age bucket, for files whose age is no longer kept by the day.
    QHash<QString, CategoryStat> ageBeyond;
    DayTally<qint64> touched;
    // Not reduced for bursts, so a day's bytes still include what a burst brought in.
    DayTally<qint64> bytesTouched;
    DayTally<qint64> arrived;
    std::array<qint64, 24> touchedByHour{};
    std::array<qint64, 24> weekendByHour{};
    CategoryStat excluded;
    CategoryStat rebuildable;
    qint64 folderCount = 0;
    qint64 emptyFiles = 0;
    QList<FileEntry> recent;
    QList<FileEntry> sizable;
    // Paths of sizable files that sit in folders outside the user scope. Later steps test against
    // it to keep such files out of the user lists.
    QSet<QString> nonUser;
    // For folders whose recent list has 20 entries or more, the earliest touch in that list;
    // folders with shorter lists have no entry.
    QHash<QString, Instant> oldestKept;
};

// Merges key by key: a missing key starts from an empty stat, so the order in which records arrive
// does not change the sums.
void addKinds(QHash<QString, CategoryStat>& into, const KindStats& from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()].add(it.value());
}

void addDays(DayTally<qint64>& into, const DayCounts& from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()] += it.value();
}

// The keys are hours of the day. Anything outside 0 to 23 is dropped, since it would index past
// the array.
void addHours(std::array<qint64, 24>& into, const DayCounts& from)
{
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it.key() >= 0 && it.key() < 24)
            into[std::size_t(it.key())] += it.value();
    }
}

// Adds one folder's own record to the tallies. It must run once per record, as nothing here
// detects a repeat and a second call would double the sums.
void visit(Tallies& t, const QString& path, const DirectoryAggregate& d)
{
    addKinds(t.kinds, d.byKind);
    addKinds(t.extensions, d.byExtension);
    for (auto it = d.ageByDay.begin(); it != d.ageByDay.end(); ++it)
        t.ageByDay[it.key()].add(it.value());
    addKinds(t.ageBeyond, d.ageBeyondWindow);
    t.excluded.add(d.excluded);
    const bool user = d.scope.isUser();
    // The scope belongs to the folder, so the paths of its sizable files are noted here, while the
    // folder is at hand; the merged sizable list no longer tells which folder a file came from.
    if (!user) {
        for (const FileEntry& e : d.sizable)
            t.nonUser.insert(e.path);
    }
    // The whole folder counts as rebuildable or none of it does.
    if (d.rebuildable)
        t.rebuildable.add(d.totalFiles(), d.totalBytes());
    if (user)
        addKinds(t.userExtensions, d.byExtension);
    addDays(t.touched, d.touchedByDay);
    addDays(t.bytesTouched, d.bytesTouchedByDay);
    addDays(t.arrived, d.arrivedTouchByDay);
    addHours(t.touchedByHour, d.touchedByHour);
    addHours(t.weekendByHour, d.weekendByHour);
    t.folderCount += d.folderCount();
    t.emptyFiles += d.emptyFiles;
    if (!d.recent.isEmpty()) {
        t.recent.append(d.recent);
        // A list this long may have left out older files, so its earliest touch is kept for the
        // grouping in step 6.
        if (d.recent.size() >= 20) {
            Instant oldest = d.recent.constFirst().touch();
            for (const FileEntry& e : d.recent)
                oldest = std::min(oldest, e.touch());
            t.oldestKept.insert(path, oldest);
        }
    }
    if (!d.sizable.isEmpty())
        t.sizable.append(d.sizable);
}

// True for the folder itself and for what lies below it. The '/' test stops a shared prefix from
// matching: "/a/b" covers "/a/b/c" but not "/a/bc".
bool coversPath(const QString& folder, const QString& path)
{
    return path == folder || (path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == QLatin1Char('/'));
}

// True when one path contains the other or both are equal; siblings are not related.
bool relatedFolders(const QString& a, const QString& b)
{
    return coversPath(a, b) || coversPath(b, a);
}

qint64 valueAt(const QHash<qint64, qint64>& map, qint64 key)
{
    return map.value(key, 0);
}

qint64 valueAt(const DayTally<qint64>& tally, qint64 key)
{
    return tally.value(key);
}

qint64 countAt(const DayCounts& map, qint64 key)
{
    return map.value(key, 0);
}

// What a burst's folder subtree holds for the burst's day and hour. These are upper bounds on what
// the burst may take from the tallies, and they shrink as related bursts take their part.
struct Shares {
    qint64 day = 0;
    qint64 hour = 0;
    qint64 weekend = 0;
};

QString byteText(qint64 bytes)
{
    return ByteFormat::string(bytes);
}

struct TreemapRoots {
    QString primary;
    QStringList others;
};

// The primary root: the home folder on the startup volume, else the volume's shortest root, else
// its mount point; the others are the volume's remaining roots in index order.
TreemapRoots treemapRoots(const StorageSnapshot& from, const VolumeIdentity& volume, const QString& home)
{
    QList<IndexRoot> volumeRoots;
    for (const IndexRoot& root : from.roots) {
        // For the startup volume the boot flag decides, not the id, so roots of different volumes
        // that both carry the flag are taken together.
        if (volume.isBoot ? root.volume.isBoot : root.volume.id == volume.id)
            volumeRoots.append(root);
    }
    TreemapRoots roots;
    if (volume.isBoot) {
        roots.primary = home;
    } else if (!volumeRoots.isEmpty()) {
        roots.primary = volumeRoots.constFirst().path;
        for (const IndexRoot& root : volumeRoots) {
            // Length is compared in UTF-8 bytes, not QString units, and the strict test lets the
            // first of equally short roots win.
            if (root.path.toUtf8().size() < roots.primary.toUtf8().size())
                roots.primary = root.path;
        }
    } else {
        roots.primary = volume.mountPoint;
    }
    for (const IndexRoot& root : volumeRoots) {
        // The primary is left out so that it is not drawn twice. On the startup volume the home
        // folder may not be a root itself, and then no root is dropped.
        if (root.path != roots.primary)
            roots.others.append(root.path);
    }
    return roots;
}

} // namespace

// Returns nullopt when a poll finds the build cancelled, so a partly filled snapshot never leaves
// this function. The growth argument is accepted but unused. Step numbers in the body name the
// figures rather than the running order: 12 follows 9, and 10 and 11 are collected after 19
// because helper threads compute them.
std::optional<DashboardSnapshot> DashboardSnapshot::build(const StorageSnapshot& from, const VolumeIdentity& volume,
                                                          const IntelligenceThresholds& thresholds,
                                                          const VolumeInfo& volumeInfo,
                                                          const std::optional<Growth>& /*growthWeek*/,
                                                          const QList<BulkEvent>& keptEvents,
                                                          const DashboardSources& sources, Instant now,
                                                          const CancelCheck& isCancelled)
{
    // Only this thread calls the caller's check; helper threads have their polls answered here.
    CancelRelay relay(isCancelled);
    auto cancelled = [&] { return relay.check(); };
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Bursts and history rows are matched by this key, while trash readings and index roots are
    // matched by volume.id; the two are not interchangeable here.
    const QString key = DashboardScope::volumeKey(volume);
    DashboardSnapshot s;

    // 1. Day and restriction.
    s.today = DayIndex::index(now, zone);
    const StorageSnapshot restricted = DashboardScope::restricted(from, volume);
    // A reference into restricted, which the helper threads read too, so restricted must stay
    // unchanged and alive until both lanes have ended.
    const auto& directories = restricted.directories;
    const qint64 today = s.today;
    const TreemapRoots roots = treemapRoots(from, volume, sources.home);
    QList<BulkEvent> keptOfVolume;
    for (const BulkEvent& e : keptEvents) {
        if (e.volume == key)
            keptOfVolume.append(e);
    }

    // The folder table with the bursts and the growing-fastest figures, and the folder tree with the
    // treemap, need nothing of the directory pass: each pair is built on a helper thread meanwhile.
    // The lanes are declared after everything they read, so leaving early ends them first.
    CancelRelay::Result<QList<BulkEvent>> bursts;
    CancelRelay::Result<QMap<DashRange, GrowingFastestFigure>> fastest;
    CancelRelay::Result<FolderNode> tree;
    CancelRelay::Result<TreemapData> treemap;
    BuildLane tableLane(relay, [&] {
        const DirectoryTable table(directories);
        // Fresh detections are merged with the kept bursts of this volume, so the list can hold
        // bursts from both sources.
        const QList<BulkEvent> events = BulkEventDetector::merged(
            BulkEventDetector::detect(table, from.roots, thresholds.bulkEventFiles, thresholds.bulkEventWindow),
            keptOfVolume);
        // Delivered before the slower figures start, so step 3 can go on while this lane still
        // works. The lane keeps its own events for the figures below.
        relay.deliver(bursts, events);
        QMap<DashRange, GrowingFastestFigure> figures;
        if (!relay.givenUp())
            figures = GrowingFastestBuilder::build(table, roots.primary, events, today, thresholds, relay.helperCheck());
        // Runs even after giving up, then with an empty map, so the result is delivered on that
        // path as well.
        relay.deliver(fastest, std::move(figures));
    });
    BuildLane treeLane(relay, [&] {
        const FolderNode built = FolderNode::build(directories);
        // The calling thread gets its tree now, while this lane goes on reading its own built for
        // the treemap.
        relay.deliver(tree, built);
        TreemapData map;
        if (!relay.givenUp())
            map = TreemapBuilder::build(built, roots.primary, roots.others, thresholds, relay.helperCheck());
        relay.deliver(treemap, std::move(map));
    });

    // 2. The directory pass.
    Tallies t(s.today);
    {
        qint64 n = 0;
        for (auto it = directories.cbegin(); it != directories.cend(); ++it) {
            // Polls on records 512, 1024 and so on. A volume with fewer records is never polled
            // inside the loop, which is why a check follows it.
            if (++n % checkEvery == 0 && cancelled())
                return std::nullopt;
            visit(t, it.key(), it.value());
        }
    }
    if (cancelled())
        return std::nullopt;
    // The indexed total is the sum over the kinds, so shares computed against it in step 7 use the
    // same base as the categories.
    for (auto it = t.kinds.cbegin(); it != t.kinds.cend(); ++it)
        s.indexed.add(*it);
    s.excluded = t.excluded;
    // Count and bytes are each reduced by the excluded part; the age shares in step 7 are taken of
    // this figure, not of the indexed total.
    s.userContent = {s.indexed.count - s.excluded.count, s.indexed.bytes - s.excluded.bytes};
    s.folderCount = t.folderCount;
    s.rebuildable = t.rebuildable;

    // 3. Bursts.
    s.bulkEvents = relay.await(bursts);
    if (cancelled())
        return std::nullopt;

    // 4. Folder tree and burst attribution.
    s.folderTree = relay.await(tree);
    QList<Shares> shares(s.bulkEvents.size());
    for (qsizetype i = 0; i < s.bulkEvents.size(); ++i) {
        if (cancelled())
            return std::nullopt;
        const BulkEvent& b = s.bulkEvents[i];
        const FolderNode* node = s.folderTree.descendant(b.directory);
        // A burst whose folder is not in the tree keeps zero shares. It then takes nothing from
        // the tallies and is not marked as attributed.
        if (!node)
            continue;
        // Walks the subtree with an explicit stack, so deep folder trees cannot exhaust the call
        // stack.
        QList<const FolderNode*> stack{node};
        while (!stack.isEmpty()) {
            const FolderNode* n = stack.takeLast();
            auto record = directories.constFind(n->path);
            // A tree node need not have a record of its own; its children are visited either way.
            if (record != directories.cend()) {
                shares[i].day += countAt(record->arrivedTouchByDay, b.day);
                shares[i].hour += countAt(record->touchedByHour, b.hour);
                shares[i].weekend += countAt(record->weekendByHour, b.hour);
            }
            for (const FolderNode& child : n->children)
                stack.append(&child);
        }
    }
    QHash<qint64, qint64> burstsPerDay;
    QList<bool> attributed(s.bulkEvents.size(), false);
    {
        // Indices are sorted rather than the bursts, because shares and attributed run parallel to
        // s.bulkEvents. The largest burst claims files first, and equal ones keep their order.
        QList<qsizetype> order(s.bulkEvents.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return s.bulkEvents[a].files > s.bulkEvents[b].files; });
        for (qsizetype i : order) {
            const BulkEvent& b = s.bulkEvents[i];
            const qint64 d = b.day;
            const int h = b.hour;
            const bool hourValid = h >= 0 && h < 24;
            // Files this burst may claim: no more than are left for the day, than its subtree
            // holds, or than it reported. With 700 left, a share of 650 and 900 reported, v is
            // 650, and the day keeps 50 arrivals.
            const qint64 v = std::min({valueAt(t.arrived, d), shares[i].day, b.files});
            // The hour's part is further capped by v. With 400 left in the hour, an hour share of
            // 500 and v at 650, w is 400. An hour outside 0 to 23 takes nothing.
            const qint64 w = hourValid ? std::min({t.touchedByHour[std::size_t(h)], shares[i].hour, v}) : 0;
            // Skipping zero avoids adding empty hash entries for days outside the dense part.
            if (v != 0) {
                t.arrived[d] -= v;
                t.touched[d] -= v;
            }
            if (hourValid)
                t.touchedByHour[std::size_t(h)] -= w;
            qint64 x = 0;
            // The weekend tally is part of the hour tally, so x never exceeds w; a burst on a
            // weekday leaves it alone.
            if (hourValid && DayIndex::isWeekend(d)) {
                x = std::min({t.weekendByHour[std::size_t(h)], shares[i].weekend, w});
                t.weekendByHour[std::size_t(h)] -= x;
            }
            // The burst comes back as a single event: 650 files leave the day's count and 1 is
            // added. Bursts that claimed nothing are not counted.
            if (v >= 1) {
                burstsPerDay[d] += 1;
                attributed[i] = true;
            }
            // Bursts in a containing or contained folder counted the same files in their shares.
            // Lowering those shares keeps a file from being claimed twice: after v = 650, a nested
            // burst of the same day with a share of 500 drops to 0.
            for (qsizetype j = 0; j < s.bulkEvents.size(); ++j) {
                if (j == i || !relatedFolders(s.bulkEvents[j].directory, b.directory))
                    continue;
                if (s.bulkEvents[j].day == d)
                    shares[j].day = std::max<qint64>(0, shares[j].day - v);
                // The hour tallies span all days, so the hour alone decides here, even when the
                // two bursts fall on different days.
                if (s.bulkEvents[j].hour == h) {
                    shares[j].hour = std::max<qint64>(0, shares[j].hour - w);
                    shares[j].weekend = std::max<qint64>(0, shares[j].weekend - x);
                }
            }
        }
    }

    // 5. Activity.
    auto rangeDays = [&](qint64 n) {
        QList<ActivityDay> days;
        days.reserve(n);
        for (qint64 day = s.today - n + 1; day <= s.today; ++day)
            days.append({day, valueAt(burstsPerDay, day) + valueAt(t.touched, day), valueAt(t.bytesTouched, day)});
        return days;
    };
    for (DashRange range : ranges) {
        const qint64 n = rawValue(range);
        RangeActivity a;
        a.days = rangeDays(n);
        qint64 peakCount = 0;
        for (const ActivityDay& day : a.days) {
            a.filesTouched += day.count;
            a.bytes += day.bytes;
            // A burst counts as one creation, on top of the arrivals no burst claimed.
            const qint64 created = valueAt(burstsPerDay, day.day) + valueAt(t.arrived, day.day);
            a.created += created;
            if (created >= 1)
                a.createdByDay.insert(day.day, created);
            if (valueAt(burstsPerDay, day.day) >= 1)
                a.bulkByDay.insert(day.day, valueAt(burstsPerDay, day.day));
            const qint64 touched = valueAt(t.touched, day.day);
            // Compares single touches without bursts, so a mass copy does not become the peak. On
            // a tie the later day wins, and a range without touches has no peak.
            if (touched >= 1 && touched >= peakCount) {
                peakCount = touched;
                a.peak = PeakDay{day.day, touched};
            }
        }
        // Bursts are in both terms and cancel out, leaving touches that were not arrivals.
        a.modified = a.filesTouched - a.created;
        for (qsizetype i = 0; i < s.bulkEvents.size(); ++i) {
            // The same days as rangeDays(n), and unattributed bursts are left out so the list
            // agrees with bulkByDay.
            if (attributed[i] && s.bulkEvents[i].day > s.today - n && s.bulkEvents[i].day <= s.today)
                a.bulkEvents.append(s.bulkEvents[i]);
        }
        // Most files first; step 20 relies on this when it takes the month's first burst.
        std::stable_sort(a.bulkEvents.begin(), a.bulkEvents.end(),
                         [](const BulkEvent& x, const BulkEvent& y) { return x.files > y.files; });
        s.activity.insert(range, a);
    }
    for (qint64 w : windows) {
        CategoryStat stat;
        for (const ActivityDay& day : rangeDays(w))
            stat.add(day.count, day.bytes);
        s.activityWindows.insert(w, stat);
    }
    {
        QList<qint64> all(24), weekday(24), weekend(24);
        for (int h = 0; h < 24; ++h) {
            // Attribution reduces the two tallies separately, so both are clamped. Weekend is held
            // to at most all, which keeps weekday from going negative: all 5 and weekend 7 give
            // weekend 5 and weekday 0.
            all[h] = std::max<qint64>(0, t.touchedByHour[std::size_t(h)]);
            weekend[h] = std::min(std::max<qint64>(0, t.weekendByHour[std::size_t(h)]), all[h]);
            weekday[h] = all[h] - weekend[h];
        }
        // The zone recorded in the index is preferred; this machine's zone stands in when the
        // index has none.
        const QString zoneId = from.zoneIdentifier.isEmpty() ? QString::fromUtf8(zone.id()) : from.zoneIdentifier;
        s.hourly = ActivityFigures::hourly(all, weekday, weekend, thresholds, zoneId);
    }

    // 6. Recent files.
    {
        const Instant cutoff = now - recentSpan;
        for (const FileEntry& e : t.recent) {
            if (!(e.touch() > cutoff))
                continue;
            // Files that came in with a burst are left out of the recent list. The end of the
            // burst is exclusive, and bursts that claimed no files in step 4 cover theirs too.
            const bool covered = std::any_of(s.bulkEvents.cbegin(), s.bulkEvents.cend(), [&](const BulkEvent& b) {
                return e.arrived >= b.startedAt && e.arrived < b.endedAt && coversPath(b.directory, e.path);
            });
            if (!covered)
                s.recent.append(e);
        }
        // Must come before the cut, so that the 400 newest files are the ones kept.
        std::stable_sort(s.recent.begin(), s.recent.end(),
                         [](const FileEntry& a, const FileEntry& b) { return a.touch() > b.touch(); });
        if (s.recent.size() > recentLimit)
            s.recent.resize(recentLimit);
        for (qint64 w : windows) {
            const qint64 first = s.today - w + 1;
            QList<FileEntry> list;
            // The windows draw on the list already cut to 400, so on a busy volume even the 30-day
            // list holds no more than that.
            for (const FileEntry& e : s.recent) {
                if (DayIndex::index(e.touch(), zone) >= first)
                    list.append(e);
            }
            // Largest first, for both the grouping and changedBySize.
            std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; });
            s.recentGroups.insert(w, RecentGrouping::group(list, groupSpan, sources.home, volume.mountPoint, t.oldestKept));
            s.changedBySize.insert(w, list);
        }
    }
    if (cancelled())
        return std::nullopt;

    // 7. Categories, formats and ages.
    for (FileKind::Value kind : fileKinds) {
        auto it = t.kinds.constFind(FileKind(kind).rawValue());
        // Kinds without files get no category at all rather than an empty one.
        if (it == t.kinds.cend() || it->count < 1)
            continue;
        s.categories.append({kind, *it, s.indexed.bytes >= 1 ? double(it->bytes) / double(s.indexed.bytes) : 0.0});
    }
    std::stable_sort(s.categories.begin(), s.categories.end(),
                     [](const CategoryFigure& a, const CategoryFigure& b) { return a.stat.bytes > b.stat.bytes; });
    for (auto it = t.extensions.cbegin(); it != t.extensions.cend(); ++it) {
        const QStringList pieces = it.key().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // Needs exactly a kind and an extension; with empty parts skipped, a key lacking either is
        // left out of the formats.
        if (pieces.size() != 2)
            continue;
        const auto kind = FileKind::fromRawValue(pieces[0]);
        if (!kind)
            continue;
        const QString ext = pieces[1].toUpper();
        s.formats[*kind].append({ext, *it, ConversionEstimate::rule(ext)});
    }
    for (auto it = s.formats.begin(); it != s.formats.end(); ++it) {
        // The tally map has no order of its own; equal sizes go by extension so builds agree.
        std::sort(it->begin(), it->end(), [](const FormatFigure& a, const FormatFigure& b) {
            return a.stat.bytes != b.stat.bytes ? a.stat.bytes > b.stat.bytes : a.ext < b.ext;
        });
    }
    s.ageEdges = AgeEdges::at(DayIndex::dateFromReference(now), zone);
    // Ties the edges to the same day number as every other figure of this build.
    s.ageEdges.today = s.today;
    // Indexes below version 8 get no ages: the buckets are still listed, but with zero stats, and
    // nothing is counted as stale.
    s.ageKnown = from.version >= 8;
    {
        std::array<CategoryStat, 9> buckets{};
        if (s.ageKnown) {
            t.ageByDay.forEach([&](qint64 day, const CategoryStat& stat) {
                buckets[std::size_t(s.ageEdges.bucket(day))].add(stat);
            });
            for (auto it = t.ageBeyond.cbegin(); it != t.ageBeyond.cend(); ++it)
                buckets[std::size_t(AgeBuckets::fromRawValue(it.key()).value_or(AgeBucket::older))].add(*it);
        }
        qint64 largest = 0;
        for (const CategoryStat& b : buckets)
            largest = std::max(largest, b.bytes);
        s.ageBuckets.clear();
        for (AgeBucket bucket : AgeBuckets::all) {
            const CategoryStat& stat = buckets[std::size_t(bucket)];
            s.ageBuckets.append({bucket, stat,
                                 s.userContent.bytes >= 1 ? double(stat.bytes) / double(s.userContent.bytes) : 0.0,
                                 largest > 0 && stat.bytes == largest});
            // The age in years at which a bucket starts, with 0 for those under a year. With a
            // stale threshold of 2, the buckets starting at 2 and 5 count as stale and the one
            // starting at 1 does not.
            const int beginsYears = bucket == AgeBucket::oneToTwoYears ? 1
                : bucket == AgeBucket::twoToFiveYears                  ? 2
                : bucket == AgeBucket::older                           ? 5
                                                                       : 0;
            if (beginsYears >= thresholds.staleAfterYears)
                s.stale.add(stat);
        }
    }

    // 8. Large files.
    const IndexScope::Configuration configuration = IndexScope::Configuration::stored();
    s.sizableByBytes = t.sizable;
    // The largest-first order is relied on below: several loops stop at the first file that is too
    // small.
    std::stable_sort(s.sizableByBytes.begin(), s.sizableByBytes.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; });
    if (!s.sizableByBytes.isEmpty()) {
        // Bytes held by the 100 and the 1000 largest files. With fewer files than that, the sum
        // simply covers them all, and the third field tells how many there were.
        for (qint64 n : {qint64(100), qint64(1000)}) {
            qint64 bytes = 0;
            for (qsizetype i = 0; i < std::min<qsizetype>(n, s.sizableByBytes.size()); ++i)
                bytes += s.sizableByBytes[i].bytes;
            s.concentration.insert(n, {bytes, s.indexed.bytes >= 1 ? double(bytes) / double(s.indexed.bytes) : 0.0,
                                       s.sizableByBytes.size()});
        }
    }
    QList<FileEntry> hugeFiles;
    for (const FileEntry& e : s.sizableByBytes) {
        // A file exactly at the threshold is not huge. Leaving the loop is right only because the
        // list is sorted by size.
        if (e.bytes <= thresholds.largeFileBytes)
            break;
        hugeFiles.append(e);
        s.huge.add(1, e.bytes);
    }
    QList<FileEntry> userFiles;
    for (const FileEntry& e : s.sizableByBytes) {
        // Both the folder's scope and the file name must pass. The name is taken as a view after
        // the last '/', which avoids a copy per file. The size order carries over to userFiles.
        if (!t.nonUser.contains(e.path) && DashboardScope::isUserFile(QStringView(e.path).mid(e.path.lastIndexOf(QLatin1Char('/')) + 1), configuration))
            userFiles.append(e);
    }
    {
        const qint64 staleDay = s.today - staleAfterDays(thresholds);
        // Stops at 300 entries, so these are the largest stale files, not the oldest.
        for (const FileEntry& e : userFiles) {
            if (s.staleList.size() >= listLimit)
                break;
            if (DayIndex::index(e.modified, zone) <= staleDay)
                s.staleList.append(e);
        }
    }
    if (cancelled())
        return std::nullopt;

    // 9. Empty folders.
    {
        QSet<QString> packagePaths;
        for (auto it = directories.cbegin(); it != directories.cend(); ++it) {
            // The root's own "/" becomes an empty prefix, otherwise its packages would be entered
            // with a double slash and never match a node path.
            const QString prefix = it.key() == QLatin1String("/") ? QString() : it.key();
            for (auto p = it->packages.begin(); p != it->packages.end(); ++p)
                packagePaths.insert(prefix + QLatin1Char('/') + p.key());
        }
        QList<const FolderNode*> stack{&s.folderTree};
        // Depth first, each node's children in order: push them reversed.
        while (!stack.isEmpty()) {
            const FolderNode* node = stack.takeLast();
            // The tree's root is never listed. Packages are excluded because they show up as
            // folders without contents although they count as single items.
            if (node != &s.folderTree && node->files == 0 && node->children.isEmpty() && node->depth >= 1
                && !packagePaths.contains(node->path)) {
                const QString ext = IndexScope::lowerExtension(node->name);
                // Folders with a bundle extension are skipped as well, in case no record lists
                // them as packages.
                if ((ext.isEmpty() || !IndexScope::bundleExtensions().contains(ext))
                    && IndexScope::countsAsActivity(node->path, configuration))
                    s.emptyFolders.append(*node);
            }
            for (auto c = node->children.crbegin(); c != node->children.crend(); ++c)
                stack.append(&*c);
        }
    }
    if (cancelled())
        return std::nullopt;

    // 12. Projects, version families, rebuildable output.
    s.projects = ProjectAnalyzer::detect(restricted, s.folderTree);
    s.projectsByDepth = s.projects;
    // Longer paths first, so a project nested in another comes before the one around it when
    // folders are matched to projects.
    std::stable_sort(s.projectsByDepth.begin(), s.projectsByDepth.end(),
                     [](const DetectedProject& a, const DetectedProject& b) { return a.path.size() > b.path.size(); });
    s.versionFamilies = VersionAnalyzer::families(userFiles);
    for (const VersionFamily& f : s.versionFamilies)
        s.versionFamiliesCouldFree += f.couldFree;
    s.rebuildableSummary = RebuildableAnalysis::collect(directories, volume.id, s.projectsByDepth, sources.home);
    if (!s.rebuildableSummary.byProject.isEmpty()) {
        // The two lists hold separate copies, so both are updated. projectsByActivity is copied
        // from s.projects in step 15 and so already carries these values; copying it earlier would
        // lose them.
        for (QList<DetectedProject>* list : {&s.projects, &s.projectsByDepth}) {
            for (DetectedProject& p : *list) {
                auto entry = s.rebuildableSummary.byProject.constFind(p.path);
                if (entry == s.rebuildableSummary.byProject.cend())
                    continue;
                p.rebuildable = *entry;
                p.rebuildableFolders.clear();
                for (const RebuildableFolder& f : s.rebuildableSummary.foldersOf(p.path))
                    p.rebuildableFolders.append(f.path);
            }
        }
    }
    if (cancelled())
        return std::nullopt;

    // 13. Health.
    const InstalledAppsCatalog* apps = sources.installedApps ? &*sources.installedApps : nullptr;
    // Other volumes have no downloads folder here, which the readings are told by passing nullopt.
    const std::optional<QString> downloads =
        volume.isBoot ? std::optional<QString>(sources.home + QStringLiteral("/Downloads")) : std::nullopt;
    s.rawReadings = RawReadings::compute(userFiles, downloads, apps, thresholds, now, listLimit);
    // An installer counts as a guess only when its match was one (a whole-name match is exact).
    bool installersGuessed = false;
    for (const FileEntry& e : s.rawReadings.installers.entries) {
        // Without an app catalogue nothing can match, so any listed installer makes the reading a
        // guess.
        const auto match = apps ? apps->match(e.name()) : std::nullopt;
        if (!match || match->confidence != Confidence::exact) {
            installersGuessed = true;
            break;
        }
    }
    // A count above the number of entries means the list was cut at its limit, so the loop above
    // has not seen every installer and the flag from the readings is taken into account.
    if (s.rawReadings.installers.stat.count > s.rawReadings.installers.entries.size())
        installersGuessed = installersGuessed || s.rawReadings.installersGuessed();
    const std::optional<TrashReading> sourceTrash =
        sources.trash.contains(volume.id) ? std::optional<TrashReading>(sources.trash.value(volume.id)) : std::nullopt;
    {
        auto plate = [](HealthReading r, std::optional<CategoryStat> stat) { return HealthPlate{r, stat, Confidence::exact, false, false}; };
        QList<HealthPlate> plates{
            plate(HealthReading::untouched2y, s.stale),
            plate(HealthReading::zeroByte, CategoryStat{t.emptyFiles, 0}),
            plate(HealthReading::emptyFolders, CategoryStat{s.emptyFolders.size(), 0}),
            plate(HealthReading::hugeFiles, s.huge),
            plate(HealthReading::screenRecordings, s.rawReadings.screenRecordings.stat),
            plate(HealthReading::oldDownloads, s.rawReadings.oldDownloads.stat),
            plate(HealthReading::installers, s.rawReadings.installers.stat),
            plate(HealthReading::trash, sourceTrash ? sourceTrash->stat : std::nullopt),
        };
        // Positions 6 and 7 are installers and trash in the list above. A plate inserted before
        // them shifts these indices, and ordered() may rearrange the plates, so both are set
        // before it runs.
        plates[6].confidence = installersGuessed ? Confidence::guessed : Confidence::exact;
        if (sourceTrash) {
            plates[7].needsPermission = sourceTrash->state == TrashReading::State::denied;
            plates[7].isPartial = sourceTrash->state == TrashReading::State::partial;
        }
        s.health.plates = FileHealth::ordered(plates);
        s.health.stale = s.stale;
        s.health.emptyFiles = t.emptyFiles;
        s.health.emptyFolders = s.emptyFolders.size();
        s.health.huge = s.huge;
        s.health.screenRecordings = s.rawReadings.screenRecordings.stat;
        s.health.oldDownloads = s.rawReadings.oldDownloads.stat;
        s.health.installers = s.rawReadings.installers.stat;
        s.health.trash = sourceTrash ? sourceTrash->stat : std::nullopt;
    }

    // 14. Conversions.
    {
        QHash<QString, CategoryStat> byExt;
        for (auto it = t.userExtensions.cbegin(); it != t.userExtensions.cend(); ++it) {
            const QStringList pieces = it.key().split(QLatin1Char('|'), Qt::SkipEmptyParts);
            // Upper-casing merges spellings and kinds: "mov" and "MOV" end up in one sum.
            if (pieces.size() == 2)
                byExt[pieces[1].toUpper()].add(*it);
        }
        s.conversions = ConversionEstimate::figures(byExt, thresholds.conversionMinimumBytes);
        for (const ConversionEstimate::Figure& f : s.conversions)
            s.conversionTotalSaving += f.saving();
    }

    // 15. Project order and names.
    s.projectsByActivity = s.projects;
    // Projects with a known activity day come first, latest day leading, then larger ones, then by
    // path. The path makes the order independent of how projects were detected.
    std::stable_sort(s.projectsByActivity.begin(), s.projectsByActivity.end(),
                     [](const DetectedProject& a, const DetectedProject& b) {
                         if (a.lastActivityDay.has_value() != b.lastActivityDay.has_value())
                             return a.lastActivityDay.has_value();
                         if (a.lastActivityDay && *a.lastActivityDay != *b.lastActivityDay)
                             return *a.lastActivityDay > *b.lastActivityDay;
                         if (a.bytes != b.bytes)
                             return a.bytes > b.bytes;
                         return a.path < b.path;
                     });
    {
        QSet<QString> seen;
        for (const DetectedProject& p : s.projects) {
            // A name is recorded from its second appearance on; the set ignores further ones.
            if (seen.contains(p.name))
                s.projectNamesRepeated.insert(p.name);
            seen.insert(p.name);
        }
    }

    // 16. Kind history and growth sources.
    {
        QList<StorageDay> rows;
        for (const StorageDay& row : sources.history) {
            if (row.volume == key)
                rows.append(row);
        }
        // Rows must be in day order before the comparable ones are picked and the series built.
        std::stable_sort(rows.begin(), rows.end(), [](const StorageDay& a, const StorageDay& b) { return a.dayIndex < b.dayIndex; });
        rows = HistoryStore::comparableRows(rows);
        for (FileKind::Value kind : fileKinds) {
            KindHistory h;
            h.points = GrowthAnalysis::kindSeries(rows, kind);
            for (DashRange range : ranges) {
                // Reaches back a full range length before today, so a 7-day range starts at today
                // - 7, one day earlier than the activity range does.
                const qint64 first = s.today - rawValue(range);
                h.pointsInRange.insert(range, std::count_if(h.points.cbegin(), h.points.cend(),
                                                            [&](const KindPoint& p) { return p.dayIndex >= first; }));
            }
            h.change30 = GrowthAnalysis::kindChange(rows, kind, 30, s.today);
            s.kindHistory.insert(kind, h);
        }
        for (DashRange range : ranges) {
            // A range without a result gets no entry, so readers must look up rather than assume
            // one.
            if (auto g = GrowthAnalysis::growthSources(rows, rawValue(range), s.today))
                s.growthSources.insert(range, *g);
        }
    }

    // 17. Trash.
    s.trash.reading = sourceTrash;
    // An unmounted volume without a reading gets one marked unavailable, still naming the path. A
    // mounted volume without a reading keeps none. The health figures use sourceTrash and do not
    // see this one.
    if (!sourceTrash && !volume.isMounted) {
        TrashReading reading;
        reading.volume = volume.id;
        reading.path = TrashReader::trashPath(volume, sources.home + QStringLiteral("/.local/share"), uint(getuid()));
        reading.state = TrashReading::State::unavailable;
        reading.readAt = DayIndex::dateFromReference(now);
        s.trash.reading = reading;
    }
    s.trashByVolume = sources.trash;

    // 18. Last use and the largest-files figure.
    {
        // Holds pointers into s.sizableByBytes, which must not be changed while this block runs.
        QList<const FileEntry*> candidates;
        for (const FileEntry& e : s.sizableByBytes) {
            // Sorted by size, so the first file below the minimum ends the search; at most 5000
            // candidates are kept.
            if (e.bytes < thresholds.lastUsedMinimumBytes || candidates.size() >= candidateLimit)
                break;
            if (t.nonUser.contains(e.path) || !DashboardScope::isUserFile(e.name(), configuration))
                continue;
            candidates.append(&e);
        }
        for (const FileEntry* e : candidates) {
            s.lastUsedCandidates.append({e->path, e->modified, volume.id});
            auto date = sources.lastUsed.constFind(e->path);
            if (date != sources.lastUsed.cend())
                s.lastUsed.insert(e->path, *date);
        }
        // A floor of 4 MiB is treated as 4,000,000 bytes. With a duplicate threshold of 1,000,000,
        // the result is then 4,000,000 rather than 4,194,304.
        const qint64 indexFloor = from.candidateFloor == 4'194'304 ? 4'000'000 : from.candidateFloor;
        s.duplicateFloor = std::max(thresholds.duplicateFloor, indexFloor);
        s.largestFilesFigure = LargestFilesFigure::make(
            s.sizableByBytes, s.concentration.contains(100) ? std::optional(s.concentration.value(100)) : std::nullopt,
            s.duplicateFloor, sources.home, s.lastUsed, t.nonUser, now, configuration);
        const QDateTime nowDate = DayIndex::dateFromReference(now).toTimeZone(zone);
        // A calendar year back in the local zone, so leap years are handled. An invalid date falls
        // back to the distant past.
        const QDateTime yearAgoDate = nowDate.addYears(-1);
        const Instant yearAgo = yearAgoDate.isValid() ? DayIndex::referenceSeconds(yearAgoDate) : distantPast;
        // Without any last-use date the figure stays unset, which differs from a known zero.
        if (!s.lastUsed.isEmpty()) {
            CategoryStat stat;
            for (const FileEntry* e : candidates) {
                auto date = s.lastUsed.constFind(e->path);
                // Files without a date are not counted, since nothing is known about when they
                // were opened.
                if (date == s.lastUsed.cend() || !(*date < yearAgo))
                    continue;
                stat.add(1, e->bytes);
                // The list ends at 300 entries while the stat goes on counting.
                if (s.notOpenedInYearList.size() < listLimit)
                    s.notOpenedInYearList.append(*e);
            }
            s.notOpenedInYear = stat;
        }
    }

    // 19. Duplicate freshness and reclaimable space.
    if (volume.isBoot) {
        // The scan draws its candidates from the whole index, every volume included, so the count
        // now must come from the same population or the scan reads out of date from the start.
        QList<FileEntry> population;
        // Equal record counts mean the restriction removed nothing, so the list from the pass can
        // be used instead of walking the whole index again.
        const bool whole = directories.size() == from.directories.size();
        const QList<FileEntry>& pass = t.sizable;
        if (whole) {
            for (const FileEntry& e : pass) {
                if (!e.isPackage)
                    population.append(e);
            }
        } else {
            for (auto it = from.directories.cbegin(); it != from.directories.cend(); ++it) {
                for (const FileEntry& e : it->sizable) {
                    if (!e.isPackage)
                        population.append(e);
                }
            }
        }
        s.duplicateFreshness = DuplicateFreshness::measure(population, sources.duplicates, thresholds.duplicateStaleFraction);
    }
    {
        ReclaimableBuilder::Inputs in;
        in.directories = directories;
        in.sizable = t.sizable;
        in.rebuildable = s.rebuildableSummary;
        for (const FolderNode& n : s.emptyFolders)
            in.emptyFolders.append(n.path);
        // Duplicates, apps and freshness are passed as pointers into sources and s, so freshness
        // has to be measured before this.
        in.duplicates = &sources.duplicates;
        in.trash = s.trash.reading;
        in.apps = apps;
        in.thresholds = thresholds;
        // Index versions from 7 on count as having the lists.
        in.listsAvailable = from.version >= 7;
        in.freshness = &s.duplicateFreshness;
        in.configuration = configuration;
        const RootOwnership ownership(from.roots);
        for (const QString& folder : from.downloadsFolders) {
            // A downloads folder belongs to this volume when the root that owns it does; folders
            // no root owns are left out.
            const IndexRoot* owner = ownership.owner(folder);
            if (owner && owner->volume.id == volume.id)
                in.downloadsFolders.append(folder);
        }
        in.inaccessible = QSet<QString>(from.inaccessible.cbegin(), from.inaccessible.cend());
        in.now = now;
        s.reclaimable = ReclaimableBuilder::build(in);
    }
    if (cancelled())
        return std::nullopt;

    // 10. and 11. The treemap and the growing-fastest figures, from the helper threads.
    s.treemap = relay.await(treemap);
    treeLane.finish();
    if (cancelled())
        return std::nullopt;
    // Needed by the insights below, so it cannot be collected any later.
    s.growingFastest = relay.await(fastest);
    tableLane.finish();
    if (cancelled())
        return std::nullopt;

    // 20. Insights.
    {
        InsightFigures f;
        f.rebuildable = s.rebuildable;
        f.rebuildableFolders = s.rebuildableSummary.folders.size();
        f.trash = s.trash.reading ? s.trash.reading->stat : std::nullopt;
        f.trashIsPartial = s.trash.reading && s.trash.reading->state == TrashReading::State::partial;
        f.volumeName = volume.name;
        f.oldDownloads = s.rawReadings.oldDownloads.stat;
        f.installers = s.rawReadings.installers.stat;
        f.installersGuessed = installersGuessed;
        f.screenRecordings = s.rawReadings.screenRecordings.stat;
        f.stale = s.stale;
        f.notOpened = s.notOpenedInYear;
        f.huge = s.huge;
        // Up to three names, largest first, because hugeFiles follows the size order.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, hugeFiles.size()); ++i)
            f.hugeNames.append(hugeFiles[i].name());
        f.conversions = s.conversions;
        f.versionFamilies = s.versionFamilies.size();
        f.versionFamiliesCouldFree = s.versionFamiliesCouldFree;
        f.versionsPresent = f.versionFamilies >= thresholds.versionFamiliesMinimum;
        auto month = s.growingFastest.constFind(DashRange::month);
        // Only the month's leading entry is passed on, and 30 states its span in days.
        if (month != s.growingFastest.cend() && !month->entries.isEmpty()) {
            const GrowingFastestEntry& e = month->entries.constFirst();
            f.growingFastest = InsightFigures::GrowingFastest{e.name, e.path, e.bytes, 30};
        }
        const RangeActivity& monthActivity = s.activity[DashRange::month];
        if (!monthActivity.bulkEvents.isEmpty())
            f.bulkEvent = monthActivity.bulkEvents.constFirst();
        f.zeroByte = t.emptyFiles;
        f.emptyFolders = s.emptyFolders.size();
        f.home = sources.home;
        s.insights = InsightBuilder::build(f, thresholds, byteText);
    }

    // 21. Readiness and final fields.
    s.volume = volume;
    s.builtAt = now;
    s.thresholds = thresholds;
    s.isBuilt = true;
    s.onDisk = volumeInfo;
    s.unsettled = IndexReadiness::check(from, volume);
    s.largestFiles = s.sizableByBytes.mid(0, LargestFilesFigure::listed);
    s.hugeList = hugeFiles.mid(0, listLimit);
    s.absentCards.clear();
    // The opposite of versionsPresent above, on the same threshold, so the card and the insight
    // appear together.
    if (qint64(s.versionFamilies.size()) < thresholds.versionFamiliesMinimum)
        s.absentCards.insert(DashboardCard::versions);
    // How many files were checked, of how many candidates, from which size. When the number
    // checked is not given, the count of dates found stands in.
    s.lastUsedCoverage = {sources.lastUsedChecked.value_or(s.lastUsed.size()), s.lastUsedCandidates.size(),
                          thresholds.lastUsedMinimumBytes};
    s.emptyFileList = ReclaimableBuilder::emptyFiles(directories, listLimit);
    return s;
}

} // namespace qm
