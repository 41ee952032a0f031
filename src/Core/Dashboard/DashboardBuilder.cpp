/*
 * Turns one volume's folder records into a finished dashboard snapshot. The builder narrows the
 * index to the volume, then lets two helper lanes work out the bursts, folder tree, treemap and
 * growth figures while the calling thread tallies the same records. Stages run in a fixed order
 * because later ones read what earlier ones left in the shared snapshot and tallies: bursts must
 * be attributed before any activity is counted, and insights come near the end because they read
 * the figures. Cancellation is polled between stages and inside the longer loops, and a cancelled
 * build returns nothing.
 */
#include "Core/Dashboard/DashboardBuilder.h"

#include "Core/Dashboard/DashboardSourceFigures.h"
#include "Core/Dashboard/DashboardTexts.h"
#include "Core/Format/ByteFormat.h"
#include "Core/History/BulkEventDetector.h"
#include "Core/Time/DayIndex.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace qm {

namespace {

// True when either folder contains the other or both are the same, so files under one may have
// been counted for the other as well.
bool relatedFolders(const QString& a, const QString& b)
{
    return DashboardBuilder::coversPath(a, b) || DashboardBuilder::coversPath(b, a);
}

// A day without an entry reads as zero, and the lookup adds nothing to the map.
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

QString byteText(qint64 bytes)
{
    return ByteFormat::string(bytes);
}

} // namespace

bool DashboardBuilder::coversPath(const QString& folder, const QString& path)
{
    // The character after the prefix must be a slash, so "/a/b" covers "/a/b/c" but not "/a/bc".
    // The size test comes first and keeps the index within the path.
    return path == folder || (path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == QLatin1Char('/'));
}

std::optional<DashboardSnapshot> DashboardSnapshot::build(const StorageSnapshot& from, const VolumeIdentity& volume,
                                                          const IntelligenceThresholds& thresholds,
                                                          const VolumeInfo& volumeInfo,
                                                          const std::optional<Growth>& /*growthWeek*/,
                                                          const QList<BulkEvent>& keptEvents,
                                                          const DashboardSources& sources, Instant now,
                                                          const CancelCheck& isCancelled)
{
    std::optional<DashboardSnapshot> snapshot;
    {
        // The builder lives only in this inner block, so its tallies, full folder tree and lanes
        // are gone before the texts are packed.
        DashboardBuilder builder(from, volume, thresholds, volumeInfo, keptEvents, sources, now, isCancelled);
        snapshot = builder.build();
    }
    // Once the build's working memory is free, the texts the dashboard keeps move together.
    if (snapshot)
        DashboardTexts::pack(*snapshot);
    return snapshot;
}

// The inputs are kept as references, so they must outlive the builder. The zone, the day index and
// the tallies are initialised in that order because each is computed from the one before; the
// member order in the header has to keep this.
DashboardBuilder::DashboardBuilder(const StorageSnapshot& from, const VolumeIdentity& volume,
                                   const IntelligenceThresholds& thresholds, const VolumeInfo& volumeInfo,
                                   const QList<BulkEvent>& keptEvents, const DashboardSources& sources, Instant now,
                                   const DashboardSnapshot::CancelCheck& isCancelled)
    : m_from(from)
    , m_volume(volume)
    , m_thresholds(thresholds)
    , m_volumeInfo(volumeInfo)
    , m_keptEvents(keptEvents)
    , m_sources(sources)
    , m_now(now)
    , m_relay(isCancelled)
    , m_zone(QTimeZone::systemTimeZone())
    , m_today(DayIndex::index(now, m_zone))
    , m_key(DashboardScope::volumeKey(volume))
    , m_t(m_today)
{
    m_s.today = m_today;
}

std::optional<DashboardSnapshot> DashboardBuilder::build()
{
    restrictToVolume();
    startHelperLanes();
    if (!tallyDirectories())
        return std::nullopt;
    takeBursts();
    if (cancelled())
        return std::nullopt;
    // Needs the bursts taken just above and waits for the folder tree. It must come before
    // makeActivity, which reads the counts it reduces.
    if (!attributeBursts())
        return std::nullopt;
    makeActivity();
    makeRecentFiles();
    if (cancelled())
        return std::nullopt;
    makeCategoriesFormatsAndAges();
    makeLargeFiles();
    if (cancelled())
        return std::nullopt;
    makeEmptyFolders();
    if (cancelled())
        return std::nullopt;
    makeProjects();
    if (cancelled())
        return std::nullopt;
    makeHealth();
    makeConversions();
    orderProjects();
    makeKindHistory();
    makeTrash();
    makeLastUse();
    makeDuplicateFreshness();
    makeReclaimable();
    if (cancelled())
        return std::nullopt;
    takeTreemap();
    if (cancelled())
        return std::nullopt;
    takeGrowingFastest();
    if (cancelled())
        return std::nullopt;
    makeInsights();
    finish();
    // The snapshot is moved out of the member, which is why a builder can build only once.
    return std::move(m_s);
}

// The volume's folder records, the treemap's roots and the kept bursts of the volume.
void DashboardBuilder::restrictToVolume()
{
    m_restricted = DashboardScope::restricted(m_from, m_volume);
    m_roots = treemapRoots();
    for (const BulkEvent& e : m_keptEvents) {
        if (e.volume == m_key)
            m_keptOfVolume.append(e);
    }
}

// The primary root: the home folder on the startup volume, else the volume's shortest root, else
// its mount point; the others are the volume's remaining roots in index order.
DashboardBuilder::TreemapRoots DashboardBuilder::treemapRoots() const
{
    QList<IndexRoot> volumeRoots;
    for (const IndexRoot& root : m_from.roots) {
        // On the startup volume, roots are matched by the boot flag alone; on other volumes the
        // identifiers must agree.
        if (m_volume.isBoot ? root.volume.isBoot : root.volume.id == m_volume.id)
            volumeRoots.append(root);
    }
    TreemapRoots roots;
    if (m_volume.isBoot) {
        roots.primary = m_sources.home;
    } else if (!volumeRoots.isEmpty()) {
        roots.primary = volumeRoots.constFirst().path;
        for (const IndexRoot& root : volumeRoots) {
            // Length is measured in UTF-8 bytes, and the strict comparison keeps the first of
            // equally short roots.
            if (root.path.toUtf8().size() < roots.primary.toUtf8().size())
                roots.primary = root.path;
        }
    } else {
        roots.primary = m_volume.mountPoint;
    }
    for (const IndexRoot& root : volumeRoots) {
        if (root.path != roots.primary)
            roots.others.append(root.path);
    }
    return roots;
}

// The folder table with the bursts and the growing-fastest figures, and the folder tree with the
// treemap, on two helper threads while the directory pass runs here.
void DashboardBuilder::startHelperLanes()
{
    // Both lanes read the restricted records and the roots while this thread goes on, so neither
    // may change until the lanes are done.
    m_tableLane.emplace(m_relay, [this] {
        const DirectoryTable table(directories());
        const QList<BulkEvent> events = BulkEventDetector::merged(
            BulkEventDetector::detect(table, m_from.roots, m_thresholds.bulkEventFiles, m_thresholds.bulkEventWindow),
            m_keptOfVolume);
        // The bursts are handed over before the slower figures are begun, so the main thread can
        // attribute them while this lane continues.
        m_relay.deliver(m_bursts, events);
        QMap<DashRange, GrowingFastestFigure> figures;
        if (!m_relay.givenUp())
            figures = GrowingFastestBuilder::build(table, m_roots.primary, events, m_today, m_thresholds,
                                                   m_relay.helperCheck());
        // Something is delivered even after giving up, if only an empty map, so the stage that
        // waits for this result is answered.
        m_relay.deliver(m_fastest, std::move(figures));
    });
    m_treeLane.emplace(m_relay, [this] {
        const FolderNode built = FolderNode::build(directories());
        // The tree is delivered as soon as it exists because attributeBursts needs it early; the
        // lane keeps its own const tree to build the treemap from.
        m_relay.deliver(m_tree, built);
        TreemapData map;
        if (!m_relay.givenUp())
            map = TreemapBuilder::build(built, m_roots.primary, m_roots.others, m_thresholds, m_relay.helperCheck());
        m_relay.deliver(m_treemap, std::move(map));
    });
}

// The directory pass (the tallies and what project detection reads of the records), then the
// volume's totals.
bool DashboardBuilder::tallyDirectories()
{
    qint64 n = 0;
    for (auto it = directories().cbegin(); it != directories().cend(); ++it) {
        // The check runs on every 512th record, which keeps its cost small next to the visit
        // itself.
        if (++n % checkEvery == 0 && cancelled())
            return false;
        m_t.visit(it.key(), it.value());
        m_projectEvidence.add(it.key(), it.value());
    }
    if (cancelled())
        return false;
    // The indexed total is the sum over the kinds, so it is only right after the whole pass. User
    // content is what remains without the excluded part: 1000 files with 200 excluded leave 800.
    for (auto it = m_t.kinds.cbegin(); it != m_t.kinds.cend(); ++it)
        m_s.indexed.add(*it);
    m_s.excluded = m_t.excluded;
    m_s.userContent = {m_s.indexed.count - m_s.excluded.count, m_s.indexed.bytes - m_s.excluded.bytes};
    m_s.folderCount = m_t.folderCount;
    m_s.rebuildable = m_t.rebuildable;
    return true;
}

void DashboardBuilder::takeBursts()
{
    m_s.bulkEvents = m_relay.await(m_bursts);
}

// What each burst's folder subtree counted on the burst's day and hour; nothing when cancelled.
std::optional<QList<DashboardBuilder::Shares>> DashboardBuilder::burstShares()
{
    // Entry i belongs to burst i. A burst whose folder is not in the tree keeps zeros and so
    // claims nothing later.
    QList<Shares> shares(m_s.bulkEvents.size());
    for (qsizetype i = 0; i < m_s.bulkEvents.size(); ++i) {
        if (cancelled())
            return std::nullopt;
        const BulkEvent& b = m_s.bulkEvents[i];
        const FolderNode* node = m_folderTree.descendant(b.directory);
        if (!node)
            continue;
        // An explicit stack replaces recursion, so deep folder trees cannot exhaust the call
        // stack. The pointers lead into m_folderTree, which must not change during the walk.
        QList<const FolderNode*> stack{node};
        while (!stack.isEmpty()) {
            const FolderNode* n = stack.takeLast();
            auto record = directories().constFind(n->path);
            if (record != directories().cend()) {
                shares[i].day += countAt(record->arrivedTouchByDay, b.day);
                shares[i].hour += countAt(record->touchedByHour, b.hour);
                shares[i].weekend += countAt(record->weekendByHour, b.hour);
            }
            for (const FolderNode& child : n->children)
                stack.append(&child);
        }
    }
    return shares;
}

// The folder tree, then each burst, largest first, takes its files out of the day and hour counts
// (a burst counts as one touch) and out of what related bursts may still claim.
bool DashboardBuilder::attributeBursts()
{
    m_folderTree = m_relay.take(m_tree);
    std::optional<QList<Shares>> measured = burstShares();
    if (!measured)
        return false;
    QList<Shares>& shares = *measured;
    m_attributed = QList<bool>(m_s.bulkEvents.size(), false);
    // Positions are sorted rather than the bursts, because shares and m_attributed are indexed by
    // the bursts' original order. Equal file counts keep that order.
    QList<qsizetype> order(m_s.bulkEvents.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return m_s.bulkEvents[a].files > m_s.bulkEvents[b].files; });
    for (qsizetype i : order) {
        const BulkEvent& b = m_s.bulkEvents[i];
        const qint64 d = b.day;
        const int h = b.hour;
        const bool hourValid = h >= 0 && h < 24;
        // A burst takes no more than the day still holds, its subtree counted, or it reported.
        // With 500 arrivals, a share of 300 and 400 files, v is 300; if its hour then holds 250
        // touches and its hour share is 280, w is 250.
        const qint64 v = std::min({valueAt(m_t.arrived, d), shares[i].day, b.files});
        const qint64 w = hourValid ? std::min({m_t.touchedByHour[std::size_t(h)], shares[i].hour, v}) : 0;
        if (v != 0) {
            m_t.arrived[d] -= v;
            // The same amount leaves both counts, so the modified figure, touched minus arrived,
            // is unaffected: 900 and 500 become 600 and 200, and the difference stays 400.
            m_t.touched[d] -= v;
        }
        if (hourValid)
            m_t.touchedByHour[std::size_t(h)] -= w;
        qint64 x = 0;
        if (hourValid && DayIndex::isWeekend(d)) {
            // Capped by w as well, so the weekend count never loses more than the hour's total
            // did.
            x = std::min({m_t.weekendByHour[std::size_t(h)], shares[i].weekend, w});
            m_t.weekendByHour[std::size_t(h)] -= x;
        }
        // A burst that could claim no file adds no touch to its day and is later left out of each
        // range's burst list.
        if (v >= 1) {
            m_burstsPerDay[d] += 1;
            m_attributed[i] = true;
        }
        // Shares were measured over whole subtrees, so nested bursts counted the same files. What
        // this one took is removed from its relatives: a nested share of 120 falls to 0 after 300
        // were taken. Hour counts carry no day, so the hour is compared even when the days differ.
        for (qsizetype j = 0; j < m_s.bulkEvents.size(); ++j) {
            if (j == i || !relatedFolders(m_s.bulkEvents[j].directory, b.directory))
                continue;
            if (m_s.bulkEvents[j].day == d)
                shares[j].day = std::max<qint64>(0, shares[j].day - v);
            if (m_s.bulkEvents[j].hour == h) {
                shares[j].hour = std::max<qint64>(0, shares[j].hour - w);
                shares[j].weekend = std::max<qint64>(0, shares[j].weekend - x);
            }
        }
    }
    return true;
}

QList<ActivityDay> DashboardBuilder::rangeDays(qint64 n) const
{
    QList<ActivityDay> days;
    days.reserve(n);
    // The range includes today: with today at 100 and n at 7, it runs from 94 to 100. Quiet days
    // are kept as zero entries, so there are always n of them.
    for (qint64 day = m_today - n + 1; day <= m_today; ++day)
        days.append({day, valueAt(m_burstsPerDay, day) + valueAt(m_t.touched, day), valueAt(m_t.bytesTouched, day)});
    return days;
}

// The activity of each range, the short windows and the hourly figure.
void DashboardBuilder::makeActivity()
{
    for (DashRange range : ranges) {
        const qint64 n = rawValue(range);
        RangeActivity a;
        a.days = rangeDays(n);
        qint64 peakCount = 0;
        for (const ActivityDay& day : a.days) {
            a.filesTouched += day.count;
            a.bytes += day.bytes;
            const qint64 created = valueAt(m_burstsPerDay, day.day) + valueAt(m_t.arrived, day.day);
            a.created += created;
            if (created >= 1)
                a.createdByDay.insert(day.day, created);
            if (valueAt(m_burstsPerDay, day.day) >= 1)
                a.bulkByDay.insert(day.day, valueAt(m_burstsPerDay, day.day));
            const qint64 touched = valueAt(m_t.touched, day.day);
            // The peak looks at touches outside bursts only, and on a tie the later day wins.
            if (touched >= 1 && touched >= peakCount) {
                peakCount = touched;
                a.peak = PeakDay{day.day, touched};
            }
        }
        a.modified = a.filesTouched - a.created;
        for (qsizetype i = 0; i < m_s.bulkEvents.size(); ++i) {
            // Same bounds as rangeDays, so the bursts listed match the days summed.
            if (m_attributed[i] && m_s.bulkEvents[i].day > m_today - n && m_s.bulkEvents[i].day <= m_today)
                a.bulkEvents.append(m_s.bulkEvents[i]);
        }
        std::stable_sort(a.bulkEvents.begin(), a.bulkEvents.end(),
                         [](const BulkEvent& x, const BulkEvent& y) { return x.files > y.files; });
        m_s.activity.insert(range, a);
    }
    for (qint64 w : windows) {
        CategoryStat stat;
        for (const ActivityDay& day : rangeDays(w))
            stat.add(day.count, day.bytes);
        m_s.activityWindows.insert(w, stat);
    }
    makeHourly();
}

void DashboardBuilder::makeHourly()
{
    QList<qint64> all(24), weekday(24), weekend(24);
    for (int h = 0; h < 24; ++h) {
        all[h] = std::max<qint64>(0, m_t.touchedByHour[std::size_t(h)]);
        // Weekend is held to the hour's total so that weekday cannot go negative: 40 in all with
        // 45 at weekends gives 40 and 0.
        weekend[h] = std::min(std::max<qint64>(0, m_t.weekendByHour[std::size_t(h)]), all[h]);
        weekday[h] = all[h] - weekend[h];
    }
    const QString zoneId = m_from.zoneIdentifier.isEmpty() ? QString::fromUtf8(m_zone.id()) : m_from.zoneIdentifier;
    m_s.hourly = ActivityFigures::hourly(all, weekday, weekend, m_thresholds, zoneId);
}

void DashboardBuilder::takeTreemap()
{
    m_s.treemap = m_relay.take(m_treemap);
    // The treemap is the last result this lane delivers, the tree having been taken by
    // attributeBursts, so the lane can be ended here.
    m_treeLane->finish();
}

void DashboardBuilder::takeGrowingFastest()
{
    m_s.growingFastest = m_relay.await(m_fastest);
    m_tableLane->finish();
}

void DashboardBuilder::makeInsights()
{
    // Gets the full list of huge files; the snapshot's own list is cut to listLimit only in
    // finish.
    const InsightFigures f = DashboardSourceFigures::insightFigures(m_s, m_volume, m_thresholds, m_hugeFiles,
                                                                    m_installersGuessed, m_t.emptyFiles, m_sources.home);
    m_s.insights = InsightBuilder::build(f, m_thresholds, byteText);
}

// Readiness, the short lists and the fields that say what was built from what.
void DashboardBuilder::finish()
{
    m_s.volume = m_volume;
    m_s.builtAt = m_now;
    m_s.thresholds = m_thresholds;
    m_s.isBuilt = true;
    m_s.onDisk = m_volumeInfo;
    m_s.unsettled = IndexReadiness::check(m_from, m_volume);
    // The ranked list is released once its head is copied, so any stage that reads it has to run
    // before this one.
    m_s.largestFiles = m_sizableRanked.mid(0, LargestFilesFigure::listed);
    m_sizableRanked = {};
    m_s.hugeList = m_hugeFiles.mid(0, listLimit);
    m_s.absentCards.clear();
    // The versions card is absent only below the minimum; a count equal to it keeps the card.
    if (qint64(m_s.versionFamilies.size()) < m_thresholds.versionFamiliesMinimum)
        m_s.absentCards.insert(DashboardCard::versions);
    m_s.emptyFileList = ReclaimableBuilder::emptyFiles(directories(), listLimit);
    m_s.folderTop = m_folderTree.top();
}

} // namespace qm
