#include "Core/Dashboard/DashboardBuilder.h"

#include "Core/Format/ByteFormat.h"
#include "Core/History/BulkEventDetector.h"
#include "Core/History/HistoryStore.h"
#include "Core/Index/RootOwnership.h"
#include "Core/Time/DayIndex.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unistd.h>

namespace qm {

namespace {

constexpr int checkEvery = 512;
constexpr int recentLimit = 400;
constexpr int listLimit = 300;
constexpr int candidateLimit = 5000;
constexpr double recentSpan = 2'592'000;
constexpr double groupSpan = 300;
constexpr std::array<qint64, 3> windows{1, 7, 30};
constexpr std::array<DashRange, 4> ranges{DashRange::week, DashRange::month, DashRange::quarter, DashRange::year};
constexpr std::array<FileKind::Value, 7> fileKinds{FileKind::audio,   FileKind::video, FileKind::image, FileKind::document,
                                                   FileKind::archive, FileKind::code,  FileKind::other};

bool coversPath(const QString& folder, const QString& path)
{
    return path == folder || (path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == QLatin1Char('/'));
}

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

QString byteText(qint64 bytes)
{
    return ByteFormat::string(bytes);
}

} // namespace

std::optional<DashboardSnapshot> DashboardSnapshot::build(const StorageSnapshot& from, const VolumeIdentity& volume,
                                                          const IntelligenceThresholds& thresholds,
                                                          const VolumeInfo& volumeInfo,
                                                          const std::optional<Growth>& /*growthWeek*/,
                                                          const QList<BulkEvent>& keptEvents,
                                                          const DashboardSources& sources, Instant now,
                                                          const CancelCheck& isCancelled)
{
    DashboardBuilder builder(from, volume, thresholds, volumeInfo, keptEvents, sources, now, isCancelled);
    return builder.build();
}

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
        if (m_volume.isBoot ? root.volume.isBoot : root.volume.id == m_volume.id)
            volumeRoots.append(root);
    }
    TreemapRoots roots;
    if (m_volume.isBoot) {
        roots.primary = m_sources.home;
    } else if (!volumeRoots.isEmpty()) {
        roots.primary = volumeRoots.constFirst().path;
        for (const IndexRoot& root : volumeRoots) {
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
    m_tableLane.emplace(m_relay, [this] {
        const DirectoryTable table(directories());
        const QList<BulkEvent> events = BulkEventDetector::merged(
            BulkEventDetector::detect(table, m_from.roots, m_thresholds.bulkEventFiles, m_thresholds.bulkEventWindow),
            m_keptOfVolume);
        m_relay.deliver(m_bursts, events);
        QMap<DashRange, GrowingFastestFigure> figures;
        if (!m_relay.givenUp())
            figures = GrowingFastestBuilder::build(table, m_roots.primary, events, m_today, m_thresholds,
                                                   m_relay.helperCheck());
        m_relay.deliver(m_fastest, std::move(figures));
    });
    m_treeLane.emplace(m_relay, [this] {
        const FolderNode built = FolderNode::build(directories());
        m_relay.deliver(m_tree, built);
        TreemapData map;
        if (!m_relay.givenUp())
            map = TreemapBuilder::build(built, m_roots.primary, m_roots.others, m_thresholds, m_relay.helperCheck());
        m_relay.deliver(m_treemap, std::move(map));
    });
}

// The directory pass, then the volume's totals.
bool DashboardBuilder::tallyDirectories()
{
    qint64 n = 0;
    for (auto it = directories().cbegin(); it != directories().cend(); ++it) {
        if (++n % checkEvery == 0 && cancelled())
            return false;
        m_t.visit(it.key(), it.value());
    }
    if (cancelled())
        return false;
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
    QList<Shares> shares(m_s.bulkEvents.size());
    for (qsizetype i = 0; i < m_s.bulkEvents.size(); ++i) {
        if (cancelled())
            return std::nullopt;
        const BulkEvent& b = m_s.bulkEvents[i];
        const FolderNode* node = m_s.folderTree.descendant(b.directory);
        if (!node)
            continue;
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
    m_s.folderTree = m_relay.await(m_tree);
    std::optional<QList<Shares>> measured = burstShares();
    if (!measured)
        return false;
    QList<Shares>& shares = *measured;
    m_attributed = QList<bool>(m_s.bulkEvents.size(), false);
    QList<qsizetype> order(m_s.bulkEvents.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return m_s.bulkEvents[a].files > m_s.bulkEvents[b].files; });
    for (qsizetype i : order) {
        const BulkEvent& b = m_s.bulkEvents[i];
        const qint64 d = b.day;
        const int h = b.hour;
        const bool hourValid = h >= 0 && h < 24;
        const qint64 v = std::min({valueAt(m_t.arrived, d), shares[i].day, b.files});
        const qint64 w = hourValid ? std::min({m_t.touchedByHour[std::size_t(h)], shares[i].hour, v}) : 0;
        if (v != 0) {
            m_t.arrived[d] -= v;
            m_t.touched[d] -= v;
        }
        if (hourValid)
            m_t.touchedByHour[std::size_t(h)] -= w;
        qint64 x = 0;
        if (hourValid && DayIndex::isWeekend(d)) {
            x = std::min({m_t.weekendByHour[std::size_t(h)], shares[i].weekend, w});
            m_t.weekendByHour[std::size_t(h)] -= x;
        }
        if (v >= 1) {
            m_burstsPerDay[d] += 1;
            m_attributed[i] = true;
        }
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
            if (touched >= 1 && touched >= peakCount) {
                peakCount = touched;
                a.peak = PeakDay{day.day, touched};
            }
        }
        a.modified = a.filesTouched - a.created;
        for (qsizetype i = 0; i < m_s.bulkEvents.size(); ++i) {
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
        weekend[h] = std::min(std::max<qint64>(0, m_t.weekendByHour[std::size_t(h)]), all[h]);
        weekday[h] = all[h] - weekend[h];
    }
    const QString zoneId = m_from.zoneIdentifier.isEmpty() ? QString::fromUtf8(m_zone.id()) : m_from.zoneIdentifier;
    m_s.hourly = ActivityFigures::hourly(all, weekday, weekend, m_thresholds, zoneId);
}

// The recent files outside any burst, newest first, and per window their groups and size order.
void DashboardBuilder::makeRecentFiles()
{
    const Instant cutoff = m_now - recentSpan;
    for (const FileEntry& e : m_t.recent) {
        if (!(e.touch() > cutoff))
            continue;
        const bool covered = std::any_of(m_s.bulkEvents.cbegin(), m_s.bulkEvents.cend(), [&](const BulkEvent& b) {
            return e.arrived >= b.startedAt && e.arrived < b.endedAt && coversPath(b.directory, e.path);
        });
        if (!covered)
            m_s.recent.append(e);
    }
    std::stable_sort(m_s.recent.begin(), m_s.recent.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.touch() > b.touch(); });
    if (m_s.recent.size() > recentLimit)
        m_s.recent.resize(recentLimit);
    for (qint64 w : windows) {
        const qint64 first = m_today - w + 1;
        QList<FileEntry> list;
        for (const FileEntry& e : m_s.recent) {
            if (DayIndex::index(e.touch(), m_zone) >= first)
                list.append(e);
        }
        std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; });
        m_s.recentGroups.insert(w, RecentGrouping::group(list, groupSpan, m_sources.home, m_volume.mountPoint, m_t.oldestKept));
        m_s.changedBySize.insert(w, list);
    }
}

void DashboardBuilder::makeCategoriesFormatsAndAges()
{
    for (FileKind::Value kind : fileKinds) {
        auto it = m_t.kinds.constFind(FileKind(kind).rawValue());
        if (it == m_t.kinds.cend() || it->count < 1)
            continue;
        m_s.categories.append({kind, *it, m_s.indexed.bytes >= 1 ? double(it->bytes) / double(m_s.indexed.bytes) : 0.0});
    }
    std::stable_sort(m_s.categories.begin(), m_s.categories.end(),
                     [](const CategoryFigure& a, const CategoryFigure& b) { return a.stat.bytes > b.stat.bytes; });
    for (auto it = m_t.extensions.cbegin(); it != m_t.extensions.cend(); ++it) {
        const QStringList pieces = it.key().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            continue;
        const auto kind = FileKind::fromRawValue(pieces[0]);
        if (!kind)
            continue;
        const QString ext = pieces[1].toUpper();
        m_s.formats[*kind].append({ext, *it, ConversionEstimate::rule(ext)});
    }
    for (auto it = m_s.formats.begin(); it != m_s.formats.end(); ++it) {
        // The tally map has no order of its own; equal sizes go by extension so builds agree.
        std::sort(it->begin(), it->end(), [](const FormatFigure& a, const FormatFigure& b) {
            return a.stat.bytes != b.stat.bytes ? a.stat.bytes > b.stat.bytes : a.ext < b.ext;
        });
    }
    makeAgeBuckets();
}

// The age buckets of the user's content and the stale sum they give.
void DashboardBuilder::makeAgeBuckets()
{
    m_s.ageEdges = AgeEdges::at(DayIndex::dateFromReference(m_now), m_zone);
    m_s.ageEdges.today = m_today;
    m_s.ageKnown = m_from.version >= 8;
    std::array<CategoryStat, 9> buckets{};
    if (m_s.ageKnown) {
        m_t.ageByDay.forEach([&](qint64 day, const CategoryStat& stat) {
            buckets[std::size_t(m_s.ageEdges.bucket(day))].add(stat);
        });
        for (auto it = m_t.ageBeyond.cbegin(); it != m_t.ageBeyond.cend(); ++it)
            buckets[std::size_t(AgeBuckets::fromRawValue(it.key()).value_or(AgeBucket::older))].add(*it);
    }
    qint64 largest = 0;
    for (const CategoryStat& b : buckets)
        largest = std::max(largest, b.bytes);
    m_s.ageBuckets.clear();
    for (AgeBucket bucket : AgeBuckets::all) {
        const CategoryStat& stat = buckets[std::size_t(bucket)];
        m_s.ageBuckets.append({bucket, stat,
                               m_s.userContent.bytes >= 1 ? double(stat.bytes) / double(m_s.userContent.bytes) : 0.0,
                               largest > 0 && stat.bytes == largest});
        const int beginsYears = bucket == AgeBucket::oneToTwoYears ? 1
            : bucket == AgeBucket::twoToFiveYears                  ? 2
            : bucket == AgeBucket::older                           ? 5
                                                                   : 0;
        if (beginsYears >= m_thresholds.staleAfterYears)
            m_s.stale.add(stat);
    }
}

// Sizable files by size, their concentration, the huge ones, the user's own and the stale list.
void DashboardBuilder::makeLargeFiles()
{
    m_configuration = IndexScope::Configuration::stored();
    m_s.sizableByBytes = m_t.sizable;
    std::stable_sort(m_s.sizableByBytes.begin(), m_s.sizableByBytes.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; });
    if (!m_s.sizableByBytes.isEmpty()) {
        for (qint64 n : {qint64(100), qint64(1000)}) {
            qint64 bytes = 0;
            for (qsizetype i = 0; i < std::min<qsizetype>(n, m_s.sizableByBytes.size()); ++i)
                bytes += m_s.sizableByBytes[i].bytes;
            m_s.concentration.insert(n, {bytes, m_s.indexed.bytes >= 1 ? double(bytes) / double(m_s.indexed.bytes) : 0.0,
                                         m_s.sizableByBytes.size()});
        }
    }
    for (const FileEntry& e : m_s.sizableByBytes) {
        if (e.bytes <= m_thresholds.largeFileBytes)
            break;
        m_hugeFiles.append(e);
        m_s.huge.add(1, e.bytes);
    }
    for (const FileEntry& e : m_s.sizableByBytes) {
        if (!m_t.nonUser.contains(e.path)
            && DashboardScope::isUserFile(QStringView(e.path).mid(e.path.lastIndexOf(QLatin1Char('/')) + 1), m_configuration))
            m_userFiles.append(e);
    }
    const qint64 staleDay = m_today - staleAfterDays(m_thresholds);
    for (const FileEntry& e : m_userFiles) {
        if (m_s.staleList.size() >= listLimit)
            break;
        if (DayIndex::index(e.modified, m_zone) <= staleDay)
            m_s.staleList.append(e);
    }
}

// Leaf folders with no files that count as the user's activity, neither packages nor bundles.
void DashboardBuilder::makeEmptyFolders()
{
    QSet<QString> packagePaths;
    for (auto it = directories().cbegin(); it != directories().cend(); ++it) {
        const QString prefix = it.key() == QLatin1String("/") ? QString() : it.key();
        for (auto p = it->packages.begin(); p != it->packages.end(); ++p)
            packagePaths.insert(prefix + QLatin1Char('/') + p.key());
    }
    QList<const FolderNode*> stack{&m_s.folderTree};
    // Depth first, each node's children in order: push them reversed.
    while (!stack.isEmpty()) {
        const FolderNode* node = stack.takeLast();
        if (node != &m_s.folderTree && node->files == 0 && node->children.isEmpty() && node->depth >= 1
            && !packagePaths.contains(node->path)) {
            const QString ext = IndexScope::lowerExtension(node->name);
            if ((ext.isEmpty() || !IndexScope::bundleExtensions().contains(ext))
                && IndexScope::countsAsActivity(node->path, m_configuration))
                m_s.emptyFolders.append(*node);
        }
        for (auto c = node->children.crbegin(); c != node->children.crend(); ++c)
            stack.append(&*c);
    }
}

// Projects, version families and rebuildable output, with each project's share of the latter.
void DashboardBuilder::makeProjects()
{
    m_s.projects = ProjectAnalyzer::detect(m_restricted, m_s.folderTree);
    m_s.projectsByDepth = m_s.projects;
    std::stable_sort(m_s.projectsByDepth.begin(), m_s.projectsByDepth.end(),
                     [](const DetectedProject& a, const DetectedProject& b) { return a.path.size() > b.path.size(); });
    m_s.versionFamilies = VersionAnalyzer::families(m_userFiles);
    for (const VersionFamily& f : m_s.versionFamilies)
        m_s.versionFamiliesCouldFree += f.couldFree;
    m_s.rebuildableSummary = RebuildableAnalysis::collect(directories(), m_volume.id, m_s.projectsByDepth, m_sources.home);
    if (m_s.rebuildableSummary.byProject.isEmpty())
        return;
    for (QList<DetectedProject>* list : {&m_s.projects, &m_s.projectsByDepth}) {
        for (DetectedProject& p : *list) {
            auto entry = m_s.rebuildableSummary.byProject.constFind(p.path);
            if (entry == m_s.rebuildableSummary.byProject.cend())
                continue;
            p.rebuildable = *entry;
            p.rebuildableFolders.clear();
            for (const RebuildableFolder& f : m_s.rebuildableSummary.foldersOf(p.path))
                p.rebuildableFolders.append(f.path);
        }
    }
}

// The raw readings and the health plates.
void DashboardBuilder::makeHealth()
{
    m_apps = m_sources.installedApps ? &*m_sources.installedApps : nullptr;
    const std::optional<QString> downloads =
        m_volume.isBoot ? std::optional<QString>(m_sources.home + QStringLiteral("/Downloads")) : std::nullopt;
    m_s.rawReadings = RawReadings::compute(m_userFiles, downloads, m_apps, m_thresholds, m_now, listLimit);
    // An installer counts as a guess only when its match was one (a whole-name match is exact).
    for (const FileEntry& e : m_s.rawReadings.installers.entries) {
        const auto match = m_apps ? m_apps->match(e.name()) : std::nullopt;
        if (!match || match->confidence != Confidence::exact) {
            m_installersGuessed = true;
            break;
        }
    }
    if (m_s.rawReadings.installers.stat.count > m_s.rawReadings.installers.entries.size())
        m_installersGuessed = m_installersGuessed || m_s.rawReadings.installersGuessed();
    m_sourceTrash = m_sources.trash.contains(m_volume.id) ? std::optional<TrashReading>(m_sources.trash.value(m_volume.id))
                                                          : std::nullopt;
    auto plate = [](HealthReading r, std::optional<CategoryStat> stat) { return HealthPlate{r, stat, Confidence::exact, false, false}; };
    QList<HealthPlate> plates{
        plate(HealthReading::untouched2y, m_s.stale),
        plate(HealthReading::zeroByte, CategoryStat{m_t.emptyFiles, 0}),
        plate(HealthReading::emptyFolders, CategoryStat{m_s.emptyFolders.size(), 0}),
        plate(HealthReading::hugeFiles, m_s.huge),
        plate(HealthReading::screenRecordings, m_s.rawReadings.screenRecordings.stat),
        plate(HealthReading::oldDownloads, m_s.rawReadings.oldDownloads.stat),
        plate(HealthReading::installers, m_s.rawReadings.installers.stat),
        plate(HealthReading::trash, m_sourceTrash ? m_sourceTrash->stat : std::nullopt),
    };
    plates[6].confidence = m_installersGuessed ? Confidence::guessed : Confidence::exact;
    if (m_sourceTrash) {
        plates[7].needsPermission = m_sourceTrash->state == TrashReading::State::denied;
        plates[7].isPartial = m_sourceTrash->state == TrashReading::State::partial;
    }
    m_s.health.plates = FileHealth::ordered(plates);
    m_s.health.stale = m_s.stale;
    m_s.health.emptyFiles = m_t.emptyFiles;
    m_s.health.emptyFolders = m_s.emptyFolders.size();
    m_s.health.huge = m_s.huge;
    m_s.health.screenRecordings = m_s.rawReadings.screenRecordings.stat;
    m_s.health.oldDownloads = m_s.rawReadings.oldDownloads.stat;
    m_s.health.installers = m_s.rawReadings.installers.stat;
    m_s.health.trash = m_sourceTrash ? m_sourceTrash->stat : std::nullopt;
}

// What converting the user's files to smaller formats could save.
void DashboardBuilder::makeConversions()
{
    QHash<QString, CategoryStat> byExt;
    for (auto it = m_t.userExtensions.cbegin(); it != m_t.userExtensions.cend(); ++it) {
        const QStringList pieces = it.key().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (pieces.size() == 2)
            byExt[pieces[1].toUpper()].add(*it);
    }
    m_s.conversions = ConversionEstimate::figures(byExt, m_thresholds.conversionMinimumBytes);
    for (const ConversionEstimate::Figure& f : m_s.conversions)
        m_s.conversionTotalSaving += f.saving();
}

// Projects by latest activity, and the names that more than one project has.
void DashboardBuilder::orderProjects()
{
    m_s.projectsByActivity = m_s.projects;
    std::stable_sort(m_s.projectsByActivity.begin(), m_s.projectsByActivity.end(),
                     [](const DetectedProject& a, const DetectedProject& b) {
                         if (a.lastActivityDay.has_value() != b.lastActivityDay.has_value())
                             return a.lastActivityDay.has_value();
                         if (a.lastActivityDay && *a.lastActivityDay != *b.lastActivityDay)
                             return *a.lastActivityDay > *b.lastActivityDay;
                         if (a.bytes != b.bytes)
                             return a.bytes > b.bytes;
                         return a.path < b.path;
                     });
    QSet<QString> seen;
    for (const DetectedProject& p : m_s.projects) {
        if (seen.contains(p.name))
            m_s.projectNamesRepeated.insert(p.name);
        seen.insert(p.name);
    }
}

// Each kind's history series and the growth sources of each range, from the volume's history rows.
void DashboardBuilder::makeKindHistory()
{
    QList<StorageDay> rows;
    for (const StorageDay& row : m_sources.history) {
        if (row.volume == m_key)
            rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StorageDay& a, const StorageDay& b) { return a.dayIndex < b.dayIndex; });
    rows = HistoryStore::comparableRows(rows);
    for (FileKind::Value kind : fileKinds) {
        KindHistory h;
        h.points = GrowthAnalysis::kindSeries(rows, kind);
        for (DashRange range : ranges) {
            const qint64 first = m_today - rawValue(range);
            h.pointsInRange.insert(range, std::count_if(h.points.cbegin(), h.points.cend(),
                                                        [&](const KindPoint& p) { return p.dayIndex >= first; }));
        }
        h.change30 = GrowthAnalysis::kindChange(rows, kind, 30, m_today);
        m_s.kindHistory.insert(kind, h);
    }
    for (DashRange range : ranges) {
        if (auto g = GrowthAnalysis::growthSources(rows, rawValue(range), m_today))
            m_s.growthSources.insert(range, *g);
    }
}

// The volume's Trash reading; an unmounted volume without one reads as unavailable.
void DashboardBuilder::makeTrash()
{
    m_s.trash.reading = m_sourceTrash;
    if (!m_sourceTrash && !m_volume.isMounted) {
        TrashReading reading;
        reading.volume = m_volume.id;
        reading.path = TrashReader::trashPath(m_volume, m_sources.home + QStringLiteral("/.local/share"), uint(getuid()));
        reading.state = TrashReading::State::unavailable;
        reading.readAt = DayIndex::dateFromReference(m_now);
        m_s.trash.reading = reading;
    }
    m_s.trashByVolume = m_sources.trash;
}

// The last-used candidates and dates, the largest-files figure and the files not opened in a year.
void DashboardBuilder::makeLastUse()
{
    QList<const FileEntry*> candidates;
    for (const FileEntry& e : m_s.sizableByBytes) {
        if (e.bytes < m_thresholds.lastUsedMinimumBytes || candidates.size() >= candidateLimit)
            break;
        if (m_t.nonUser.contains(e.path) || !DashboardScope::isUserFile(e.name(), m_configuration))
            continue;
        candidates.append(&e);
    }
    for (const FileEntry* e : candidates) {
        m_s.lastUsedCandidates.append({e->path, e->modified, m_volume.id});
        auto date = m_sources.lastUsed.constFind(e->path);
        if (date != m_sources.lastUsed.cend())
            m_s.lastUsed.insert(e->path, *date);
    }
    const qint64 indexFloor = m_from.candidateFloor == 4'194'304 ? 4'000'000 : m_from.candidateFloor;
    m_s.duplicateFloor = std::max(m_thresholds.duplicateFloor, indexFloor);
    m_s.largestFilesFigure = LargestFilesFigure::make(
        m_s.sizableByBytes, m_s.concentration.contains(100) ? std::optional(m_s.concentration.value(100)) : std::nullopt,
        m_s.duplicateFloor, m_sources.home, m_s.lastUsed, m_t.nonUser, m_now, m_configuration);
    const QDateTime nowDate = DayIndex::dateFromReference(m_now).toTimeZone(m_zone);
    const QDateTime yearAgoDate = nowDate.addYears(-1);
    const Instant yearAgo = yearAgoDate.isValid() ? DayIndex::referenceSeconds(yearAgoDate) : distantPast;
    if (m_s.lastUsed.isEmpty())
        return;
    CategoryStat stat;
    for (const FileEntry* e : candidates) {
        auto date = m_s.lastUsed.constFind(e->path);
        if (date == m_s.lastUsed.cend() || !(*date < yearAgo))
            continue;
        stat.add(1, e->bytes);
        if (m_s.notOpenedInYearList.size() < listLimit)
            m_s.notOpenedInYearList.append(*e);
    }
    m_s.notOpenedInYear = stat;
}

// Whether the duplicate scan is out of date (startup volume only).
void DashboardBuilder::makeDuplicateFreshness()
{
    if (!m_volume.isBoot)
        return;
    // The scan draws its candidates from the whole index, every volume included, so the count
    // now must come from the same population or the scan reads out of date from the start.
    QList<FileEntry> population;
    const bool whole = directories().size() == m_from.directories.size();
    if (whole) {
        for (const FileEntry& e : m_t.sizable) {
            if (!e.isPackage)
                population.append(e);
        }
    } else {
        for (auto it = m_from.directories.cbegin(); it != m_from.directories.cend(); ++it) {
            for (const FileEntry& e : it->sizable) {
                if (!e.isPackage)
                    population.append(e);
            }
        }
    }
    m_s.duplicateFreshness = DuplicateFreshness::measure(population, m_sources.duplicates, m_thresholds.duplicateStaleFraction);
}

void DashboardBuilder::makeReclaimable()
{
    ReclaimableBuilder::Inputs in;
    in.directories = directories();
    in.sizable = m_t.sizable;
    in.rebuildable = m_s.rebuildableSummary;
    for (const FolderNode& n : m_s.emptyFolders)
        in.emptyFolders.append(n.path);
    in.duplicates = &m_sources.duplicates;
    in.trash = m_s.trash.reading;
    in.apps = m_apps;
    in.thresholds = m_thresholds;
    in.listsAvailable = m_from.version >= 7;
    in.freshness = &m_s.duplicateFreshness;
    in.configuration = m_configuration;
    const RootOwnership ownership(m_from.roots);
    for (const QString& folder : m_from.downloadsFolders) {
        const IndexRoot* owner = ownership.owner(folder);
        if (owner && owner->volume.id == m_volume.id)
            in.downloadsFolders.append(folder);
    }
    in.inaccessible = QSet<QString>(m_from.inaccessible.cbegin(), m_from.inaccessible.cend());
    in.now = m_now;
    m_s.reclaimable = ReclaimableBuilder::build(in);
}

void DashboardBuilder::takeTreemap()
{
    m_s.treemap = m_relay.await(m_treemap);
    m_treeLane->finish();
}

void DashboardBuilder::takeGrowingFastest()
{
    m_s.growingFastest = m_relay.await(m_fastest);
    m_tableLane->finish();
}

void DashboardBuilder::makeInsights()
{
    InsightFigures f;
    f.rebuildable = m_s.rebuildable;
    f.rebuildableFolders = m_s.rebuildableSummary.folders.size();
    f.trash = m_s.trash.reading ? m_s.trash.reading->stat : std::nullopt;
    f.trashIsPartial = m_s.trash.reading && m_s.trash.reading->state == TrashReading::State::partial;
    f.volumeName = m_volume.name;
    f.oldDownloads = m_s.rawReadings.oldDownloads.stat;
    f.installers = m_s.rawReadings.installers.stat;
    f.installersGuessed = m_installersGuessed;
    f.screenRecordings = m_s.rawReadings.screenRecordings.stat;
    f.stale = m_s.stale;
    f.notOpened = m_s.notOpenedInYear;
    f.huge = m_s.huge;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, m_hugeFiles.size()); ++i)
        f.hugeNames.append(m_hugeFiles[i].name());
    f.conversions = m_s.conversions;
    f.versionFamilies = m_s.versionFamilies.size();
    f.versionFamiliesCouldFree = m_s.versionFamiliesCouldFree;
    f.versionsPresent = f.versionFamilies >= m_thresholds.versionFamiliesMinimum;
    auto month = m_s.growingFastest.constFind(DashRange::month);
    if (month != m_s.growingFastest.cend() && !month->entries.isEmpty()) {
        const GrowingFastestEntry& e = month->entries.constFirst();
        f.growingFastest = InsightFigures::GrowingFastest{e.name, e.path, e.bytes, 30};
    }
    const RangeActivity& monthActivity = m_s.activity[DashRange::month];
    if (!monthActivity.bulkEvents.isEmpty())
        f.bulkEvent = monthActivity.bulkEvents.constFirst();
    f.zeroByte = m_t.emptyFiles;
    f.emptyFolders = m_s.emptyFolders.size();
    f.home = m_sources.home;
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
    m_s.largestFiles = m_s.sizableByBytes.mid(0, LargestFilesFigure::listed);
    m_s.hugeList = m_hugeFiles.mid(0, listLimit);
    m_s.absentCards.clear();
    if (qint64(m_s.versionFamilies.size()) < m_thresholds.versionFamiliesMinimum)
        m_s.absentCards.insert(DashboardCard::versions);
    m_s.lastUsedCoverage = {m_sources.lastUsedChecked.value_or(m_s.lastUsed.size()), m_s.lastUsedCandidates.size(),
                            m_thresholds.lastUsedMinimumBytes};
    m_s.emptyFileList = ReclaimableBuilder::emptyFiles(directories(), listLimit);
}

} // namespace qm
