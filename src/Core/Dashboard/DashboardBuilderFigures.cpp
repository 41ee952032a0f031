// The figure stages of DashboardBuilder that work from the directory pass's tallies: recent files,
// categories and ages, large files, empty folders, projects, health, conversions, history by kind,
// the Trash, last use, duplicates' freshness and what could be reclaimed (see DashboardBuilder.h).

#include "Core/Dashboard/DashboardBuilder.h"

#include "Core/Dashboard/DashboardSourceFigures.h"

#include "Core/History/HistoryStore.h"
#include "Core/Index/RootOwnership.h"
#include "Core/Time/DayIndex.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace qm {

// The recent files outside any burst, newest first, and per window their groups and size order.
void DashboardBuilder::makeRecentFiles()
{
    const Instant cutoff = m_now - recentSpan;
    // Newest first over the places (equal times keep the pass's order), then the first that no
    // burst covers: the same as covering, sorting and cutting the whole list of files.
    const LargePageMemory::Vector<RecentPlace> places = std::exchange(m_t.recent, {});
    // Newest first, equal times in the pass's order: a total order on time and place, so only as
    // many as are taken are put in order (a few hundred of what may be a million), more batches
    // only while bursts cover the ones met. A batch is picked out in linear time, then sorted.
    const auto kept = [&](const RecentPlace& p) { return p.touch > cutoff; };
    std::vector<std::pair<Instant, std::uint32_t>> order;
    order.reserve(std::size_t(std::count_if(places.begin(), places.end(), kept)));
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (kept(places[i]))
            order.emplace_back(places[i].touch, std::uint32_t(i));
    }
    const auto newer = [](const std::pair<Instant, std::uint32_t>& a, const std::pair<Instant, std::uint32_t>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    std::size_t ordered = 0;
    std::size_t batch = std::size_t(recentLimit) * 2;
    while (ordered < order.size() && m_s.recent.size() < recentLimit) {
        const std::size_t end = std::min(order.size(), ordered + batch);
        std::nth_element(order.begin() + qsizetype(ordered), order.begin() + qsizetype(end - 1), order.end(), newer);
        std::sort(order.begin() + qsizetype(ordered), order.begin() + qsizetype(end), newer);
        for (; ordered < end && m_s.recent.size() < recentLimit; ++ordered) {
            FileEntry e = places[order[ordered].second].entry();
            const bool covered = std::any_of(m_s.bulkEvents.cbegin(), m_s.bulkEvents.cend(), [&](const BulkEvent& b) {
                return e.arrived >= b.startedAt && e.arrived < b.endedAt && coversPath(b.directory, e.path);
            });
            if (!covered)
                m_s.recent.append(std::move(e));
        }
        batch *= 4;
    }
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
    // The sizable files by size, largest first, ties in the order met (what a stable sort by size
    // gives): worked out once, on the sizes alone, for the ranked list and for the places in the
    // records' lists beside it (the same files in the same order), instead of moving whole entries
    // and reading each size out of its packed list again at every comparison.
    // The entries are made here once each, reading the lists in their order, and moved into the
    // ranked one (no copy of them stays behind).
    QList<FileEntry> sizable = m_t.sizableFiles();
    std::vector<std::pair<qint64, std::uint32_t>> ranked;
    ranked.reserve(std::size_t(sizable.size()));
    for (qsizetype i = 0; i < sizable.size(); ++i)
        ranked.emplace_back(sizable[i].bytes, std::uint32_t(i));
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    m_sizableRanked.clear();
    m_sizableRanked.reserve(sizable.size());
    for (const auto& [bytes, i] : ranked)
        m_sizableRanked.append(std::move(sizable[i]));
    sizable = {};
    if (!m_sizableRanked.isEmpty()) {
        for (qint64 n : {qint64(100), qint64(1000)}) {
            qint64 bytes = 0;
            for (qsizetype i = 0; i < std::min<qsizetype>(n, m_sizableRanked.size()); ++i)
                bytes += m_sizableRanked[i].bytes;
            m_s.concentration.insert(n, {bytes, m_s.indexed.bytes >= 1 ? double(bytes) / double(m_s.indexed.bytes) : 0.0,
                                         m_sizableRanked.size()});
        }
    }
    for (const FileEntry& e : m_sizableRanked) {
        if (e.bytes <= m_thresholds.largeFileBytes)
            break;
        m_hugeFiles.append(e);
        m_s.huge.add(1, e.bytes);
    }
    for (const FileEntry& e : m_sizableRanked) {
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
    // The same order as the ranked list, kept as places in the records' lists (the tallies append a
    // file to both lists together, so a place shares its file's number).
    m_s.sizableByBytes = {};
    for (const auto& [bytes, i] : ranked)
        m_s.sizableByBytes.append(*m_t.sizablePlaces[i].first, m_t.sizablePlaces[i].second);
}

// Leaf folders with no files that count as the user's activity, neither packages nor bundles.
void DashboardBuilder::makeEmptyFolders()
{
    QSet<QString> packagePaths;
    for (auto it = directories().cbegin(); it != directories().cend(); ++it) {
        const QString prefix = it.key() == QLatin1String("/") ? QString() : it.key();
        const auto& packages = it->seldom().packages;
        for (auto p = packages.begin(); p != packages.end(); ++p)
            packagePaths.insert(prefix + QLatin1Char('/') + p.key());
    }
    QList<const FolderNode*> stack{&m_folderTree};
    // Depth first, each node's children in order: push them reversed.
    while (!stack.isEmpty()) {
        const FolderNode* node = stack.takeLast();
        if (node != &m_folderTree && node->files == 0 && node->children.isEmpty() && node->depth >= 1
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
    m_s.projects = ProjectAnalyzer::detect(m_restricted, m_folderTree, m_sources.home, &m_projectEvidence);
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
        DashboardSourceFigures::trashPlate(m_sourceTrash),
    };
    plates[6].confidence = m_installersGuessed ? Confidence::guessed : Confidence::exact;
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
    m_s.trash.reading = DashboardSourceFigures::shownTrash(m_volume, m_sourceTrash, m_sources.home, m_now);
    m_s.trashByVolume = m_sources.trash;
}

// The last-used candidates (the snapshot keeps them, so that new dates need no build), their dates,
// the largest-files figure and the files not opened in a year.
void DashboardBuilder::makeLastUse()
{
    for (const FileEntry& e : m_sizableRanked) {
        if (e.bytes < m_thresholds.lastUsedMinimumBytes || m_s.lastUsedCandidateFiles.size() >= candidateLimit)
            break;
        if (m_t.nonUser.contains(e.path) || !DashboardScope::isUserFile(e.name(), m_configuration))
            continue;
        m_s.lastUsedCandidateFiles.append(e);
        m_s.lastUsedCandidates.append({e.path, e.modified, m_volume.id});
    }
    const qint64 indexFloor = m_from.candidateFloor == 4'194'304 ? 4'000'000 : m_from.candidateFloor;
    m_s.duplicateFloor = std::max(m_thresholds.duplicateFloor, indexFloor);
    m_s.largestFilesFigure = LargestFilesFigure::make(
        m_sizableRanked, m_s.concentration.contains(100) ? std::optional(m_s.concentration.value(100)) : std::nullopt,
        m_s.duplicateFloor, m_sources.home, {}, m_t.nonUser, m_now, m_configuration);
    DashboardSourceFigures::applyLastUse(m_s, m_sources.lastUsed, m_sources.lastUsedChecked, m_thresholds, m_now, m_zone);
}

// Whether the duplicate scan is out of date (startup volume only).
void DashboardBuilder::makeDuplicateFreshness()
{
    if (!m_volume.isBoot)
        return;
    // With no finished scan there is nothing to be out of date against (a first start): the
    // population, every large file of the index, is not gathered.
    if (!m_sources.duplicates.finishedAt) {
        m_s.duplicateFreshness = DuplicateFreshness::none();
        return;
    }
    // The scan draws its candidates from the whole index, every volume included, so the count
    // now must come from the same population or the scan reads out of date from the start.
    QList<FileEntry> population;
    const bool whole = directories().size() == m_from.directories.size();
    if (whole) {
        const QList<FileEntry> sizable = m_t.sizableFiles();
        population.reserve(sizable.size());
        for (const FileEntry& e : sizable) {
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
    // Only the pass over the duplicates' extra copies reads the sizable files.
    const DuplicateFigures& duplicates = m_sources.duplicates;
    if (duplicates.source != DuplicateFigures::Source::none && !duplicates.extraCopies.isEmpty())
        in.sizable = m_t.sizableFiles();
    in.rebuildable = m_s.rebuildableSummary;
    in.emptyFolders = m_s.emptyFolders;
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
    in.zone = m_zone;
    in.isCancelled = [this] { return cancelled(); };
    m_s.reclaimable = ReclaimableBuilder::build(in);
}

} // namespace qm
