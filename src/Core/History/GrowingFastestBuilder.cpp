/*
 * Works out, for four time ranges, which folders below the primary root gained the most bytes once
 * bulk bursts are taken out. Day tallies are gathered per folder, rolled up the tree, reduced by
 * the bursts and capped by the parent. The resulting net columns steer a descent to the folders
 * worth naming, and a second pass over the file lists collects the largest new files for those
 * folders. The last step assembles the entries with a bucketed series of daily bytes. The stages
 * share arrays indexed by range and table entry, so their order matters.
 */
#include "Core/History/GrowingFastestBuilder.h"

#include "Core/Index/IndexScope.h"
#include "Core/Time/DayIndex.h"
#include "Core/Time/LocalClock.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace qm::GrowingFastestBuilder {

namespace {

// The last element has to be the longest range, because the file pass takes its length as the
// overall age limit.
constexpr std::array<DashRange, 4> ranges = {DashRange::week, DashRange::month, DashRange::quarter,
                                             DashRange::year};
constexpr int rangeCount = int(ranges.size());

qint64 lengthOf(int r)
{
    return qint64(rawValue(ranges[std::size_t(r)]));
}

// Holds an entry for all four ranges, so callers find each key even after a cancelled build, and
// the final stage can fill the figures in place.
QMap<DashRange, GrowingFastestFigure> emptyFigures()
{
    QMap<DashRange, GrowingFastestFigure> result;
    for (DashRange range : ranges)
        result.insert(range, GrowingFastestFigure{range, 0, {}, Confidence::observed});
    return result;
}

bool within(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    if (folder == QLatin1String("/"))
        return path.startsWith(folder);
    // The character after the prefix must be a slash, so "/a/bc" does not count as inside "/a/b".
    // The root folder is handled earlier because its own slash is already part of the prefix.
    return path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == QLatin1Char('/');
}

// The folder and every folder below it.
std::vector<int> subtree(const DirectoryTable& table, int node)
{
    std::vector<int> out{node};
    // The list is its own work queue and grows while it is read, so it is walked by index; an
    // iterator would be invalidated when push_back reallocates.
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (int child : table.children(out[i]))
            out.push_back(child);
    }
    return out;
}

using Column = LargePageMemory::Vector<qint64>;

} // namespace

namespace {

// Bytes touched per age in days (0 = today) over a folder's subtree; an age counts as present once
// any folder has a tally for it.
struct AgeSums {
    std::vector<qint64> sums;
    std::vector<char> present;
};

// Covers ages 0 to span - 1. Days after `today` give a negative age and are left out, as are older
// ones.
AgeSums ageSums(int node, const DirectoryTable& table, qint64 today, qint64 span)
{
    AgeSums out{std::vector<qint64>(std::size_t(span), 0), std::vector<char>(std::size_t(span), 0)};
    for (int folder : subtree(table, node)) {
        const DayCounts& touched = table.aggregate(folder).bytesTouchedByDay;
        for (auto it = touched.constBegin(); it != touched.constEnd(); ++it) {
            const qint64 age = today - it.key();
            if (age >= 0 && age <= span - 1) {
                out.sums[std::size_t(age)] += it.value();
                out.present[std::size_t(age)] = 1;
            }
        }
    }
    return out;
}

qint64 bucketWidth(qint64 days)
{
    // Rounds up so that a range yields at most 30 buckets: 7 days give a width of 1, 90 give 3,
    // and 365 give 394 / 30 = 13. The fallback of 1 keeps callers from dividing by zero.
    return days > 0 ? (days + 29) / 30 : 1;
}

// The series over `days` from sums covering at least that span; bursts come off their own day.
QList<qint64> seriesFrom(const AgeSums& all, qint64 today, qint64 days, const QList<BulkEvent>& bulk,
                         const QHash<QString, qint64>& taken)
{
    const qint64 w = bucketWidth(days);
    // Only whole buckets are kept, so the oldest days may drop out: 365 days at width 13 make 28
    // buckets over 364 days. `all` must hold at least that many ages, as its front is copied here.
    const qint64 count = days / w;
    const std::size_t span = std::size_t(count * w);
    std::vector<qint64> sums(all.sums.begin(), all.sums.begin() + std::ptrdiff_t(span));
    for (const BulkEvent& event : bulk) {
        const qint64 age = today - event.day;
        if (age < 0 || age > count * w - 1 || !all.present[std::size_t(age)])
            continue;
        qint64& sum = sums[std::size_t(age)];
        // Takes off no more than the day holds. The capped amount recorded in `taken` is
        // preferred; the burst's full size stands in when its id is not there.
        sum -= std::min(sum, taken.value(event.id, event.bytes));
    }
    QList<qint64> result(count, 0);
    for (std::size_t age = 0; age < span; ++age) {
        if (all.present[age])
            result[count - 1 - qint64(age) / w] += sums[age];
    }
    return result;
}

} // namespace

QList<qint64> series(int node, const DirectoryTable& table, qint64 today, qint64 days, const QList<BulkEvent>& bulk,
                     const QHash<QString, qint64>& taken)
{
    const qint64 w = bucketWidth(days);
    const qint64 count = days / w;
    // Fewer than two buckets make no series, so the list stays empty; build applies the same limit
    // before it fills dailyBytes.
    if (count < 2)
        return {};
    return seriesFrom(ageSums(node, table, today, count * w), today, days, bulk, taken);
}

QMap<DashRange, GrowingFastestFigure> build(const DirectoryTable& table, const QString& primaryRoot,
                                            const QList<BulkEvent>& bulkEvents, qint64 today,
                                            const IntelligenceThresholds& thresholds,
                                            const std::function<bool()>& isCancelled)
{
    // The callback is optional, and calling an empty std::function would throw, hence the test
    // first.
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    // The root has to be a folder of the table itself, since both the totals and the search for
    // candidates start from its entry.
    const int root = table.indexOf(primaryRoot);
    if (root < 0)
        return emptyFigures();
    const int n = table.size();
    const std::size_t size = std::size_t(n);
    const LocalClock clock = LocalClock::around(DayIndex::date(today));

    // Own tallies per range and folder.
    std::array<Column, rangeCount> ownBytes, ownChanged, ownNew, bulkBytes, bulkFiles;
    for (int r = 0; r < rangeCount; ++r) {
        for (Column* column : {&ownBytes[r], &ownChanged[r], &ownNew[r]})
            column->assign(size, 0);
    }
    for (int i = 0; i < n; ++i) {
        if (i % 1024 == 0 && cancelled())
            return emptyFigures();
        const DirectoryAggregate& a = table.aggregate(i);
        const auto addByAge = [&](const DayCounts& counts, std::array<Column, rangeCount>& into, qint64 minAge,
                                  qint64 maxAge) {
            for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
                const qint64 age = today - it.key();
                if (age < minAge || age > maxAge)
                    continue;
                for (int r = 0; r < rangeCount; ++r) {
                    // A range of 7 days takes ages 0 to 6. One tally is added to every range long
                    // enough to contain it, so the ranges overlap rather than split the days
                    // between them.
                    if (lengthOf(r) > age)
                        into[r][std::size_t(i)] += it.value();
                }
            }
        };
        addByAge(a.bytesTouchedByDay, ownBytes, 0, 364);
        addByAge(a.touchedByDay, ownChanged, 0, 364);
        // Arrivals of the last 30 days come from the slot tallies, older ones from the day tallies.
        for (auto it = a.arrivalsBySlot.constBegin(); it != a.arrivalsBySlot.constEnd(); ++it) {
            const qint64 age = today - clock.day(double(it.key() * BulkEvent::slotSeconds));
            // This limit of 29 and the lower bound of 30 in the call below must stay adjacent: an
            // overlap would count arrivals twice, and a gap would lose a day.
            if (age < 0 || age > 29)
                continue;
            for (int r = 0; r < rangeCount; ++r) {
                if (lengthOf(r) > age)
                    ownNew[r][std::size_t(i)] += it.value();
            }
        }
        addByAge(a.arrivedTouchByDay, ownNew, 30, 364);
    }

    // Bursts: their bytes and files come off the folder they were placed at.
    QHash<QString, qint64> taken;
    std::array<QList<BulkEvent>, rangeCount> rangeEvents;
    for (const BulkEvent& event : bulkEvents) {
        const qint64 age = today - event.day;
        const int folder = table.indexOf(event.directory);
        if (age < 0 || folder < 0)
            continue;
        // The burst is measured against what the whole subtree recorded on its day, because its
        // files may lie in folders below the one it was placed at.
        qint64 byteSum = 0;
        qint64 countSum = 0;
        for (int f : subtree(table, folder)) {
            byteSum += table.aggregate(f).bytesTouchedByDay.value(event.day, 0);
            countSum += table.aggregate(f).arrivedTouchByDay.value(event.day, 0);
        }
        // A burst cannot remove more than the day's tallies show: one of 500 bytes in a subtree
        // that recorded 300 takes off 300. Bursts are capped one by one, so several on the same
        // day can still exceed the day together; the later clamps at zero absorb that.
        const qint64 outBytes = std::min(byteSum, event.bytes);
        const qint64 outFiles = std::min(countSum, event.files);
        // Kept by event id so that the daily series takes off the same capped bytes as the net
        // figures.
        taken.insert(event.id, outBytes);
        for (int r = 0; r < rangeCount; ++r) {
            if (lengthOf(r) <= age)
                continue;
            // A range's burst columns are made by its first burst: without one they read as zeros.
            if (bulkBytes[r].empty()) {
                bulkBytes[r].assign(size, 0);
                bulkFiles[r].assign(size, 0);
            }
            bulkBytes[r][std::size_t(folder)] += outBytes;
            bulkFiles[r][std::size_t(folder)] += outFiles;
            rangeEvents[r].append(event);
        }
    }

    if (cancelled())
        return emptyFigures();

    // Net figures, never above the parent's: the own tallies are rolled up, netted and capped in
    // place (a column of a 200,000-folder index is 1.6 MB; twelve more of them, zeroed and then
    // overwritten, were a third of this build).
    std::array<Column, rangeCount> netBytes, netNew, netChanged;
    for (int r = 0; r < rangeCount; ++r) {
        // The own columns are given up here and must not be read afterwards; their storage becomes
        // the net columns.
        netBytes[r] = table.rolledUp(std::move(ownBytes[r]));
        netNew[r] = table.rolledUp(std::move(ownNew[r]));
        netChanged[r] = table.rolledUp(std::move(ownChanged[r]));
        Column& nb = netBytes[r];
        Column& nn = netNew[r];
        Column& nc = netChanged[r];
        if (bulkBytes[r].empty()) {
            for (std::size_t i = 0; i < size; ++i) {
                nb[i] = std::max<qint64>(nb[i], 0);
                nn[i] = std::max<qint64>(nn[i], 0);
                nc[i] = std::max<qint64>(nc[i], 0);
            }
        } else {
            // Rolling the burst columns up takes a burst off its folder and all ancestors, but not
            // off the folders below it.
            const Column bb = table.rolledUp(std::move(bulkBytes[r]));
            const Column bf = table.rolledUp(std::move(bulkFiles[r]));
            for (std::size_t i = 0; i < size; ++i) {
                nb[i] = std::max<qint64>(nb[i] - bb[i], 0);
                nn[i] = std::max<qint64>(nn[i] - bf[i], 0);
                // Burst files come off the touched count as well as the new count, since an
                // arrival is counted as a touch too.
                nc[i] = std::max<qint64>(nc[i] - bf[i], 0);
            }
        }
        // Shortest path first means the parent already has its final value when a child is capped.
        // If a parent of 100 loses a burst of 80 placed on it, it keeps 20, and a child that still
        // shows 90 is lowered to 20. Another order could cap against a value that later shrinks.
        for (int i : table.order()) {
            const int p = table.parent()[std::size_t(i)];
            if (p < 0)
                continue;
            for (Column* column : {&nb, &nn, &nc})
                (*column)[std::size_t(i)] = std::min((*column)[std::size_t(i)], (*column)[std::size_t(p)]);
        }
        if (cancelled())
            return emptyFigures();
    }

    // Candidates: from each direct subfolder, down while one child carries most of the growth.
    struct Candidate {
        int node;
        // 1 for a direct child of the primary root, one more for each step down.
        int level;
    };
    std::array<std::vector<Candidate>, rangeCount> kept;
    std::array<QHash<int, int>, rangeCount> candidateSlot;   // node -> position in kept
    const qint64 depth = thresholds.growingFastestDepth;
    for (int r = 0; r < rangeCount; ++r) {
        const Column& net = netBytes[r];
        // Without net growth at the root the range keeps no candidates, and its figure ends up
        // with a total but no entries.
        if (net[std::size_t(root)] < 1)
            continue;
        // Each direct child yields at most one candidate, taken from its own subtree, so the
        // candidates of a range are distinct and do not contain one another. The owner lookup
        // further down depends on that.
        std::vector<Candidate> candidates;
        for (int child : table.children(root)) {
            if (net[std::size_t(child)] < 1)
                continue;
            if (depth < 2) {
                candidates.push_back({child, 1});
                continue;
            }
            // The share is measured against the starting child all the way down, not against the
            // folder last reached. With a share of 0.5 and a child of 100, a grandchild of 70 is
            // entered, but one of 40 below it falls short of 50 and the descent stops at 70.
            const double reference = double(net[std::size_t(child)]);
            int current = child;
            int level = 1;
            while (true) {
                int best = -1;
                for (int c : table.children(current)) {
                    // Equal growth is settled by path, so the choice does not depend on the order
                    // of the children.
                    if (best < 0 || net[std::size_t(c)] > net[std::size_t(best)]
                        || (net[std::size_t(c)] == net[std::size_t(best)] && table.path(c) < table.path(best)))
                        best = c;
                }
                if (best < 0 || net[std::size_t(best)] < 1
                    || thresholds.growingFastestShare * reference > double(net[std::size_t(best)]))
                    break;
                current = best;
                ++level;
                if (level >= depth)
                    break;
            }
            candidates.push_back({current, level});
        }
        // Sorting has to come before the cut to maximumEntries, so that the smallest candidates
        // are the ones dropped.
        std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
            const qint64 x = net[std::size_t(a.node)];
            const qint64 y = net[std::size_t(b.node)];
            if (x != y)
                return x > y;
            return table.path(a.node) < table.path(b.node);
        });
        if (candidates.size() > std::size_t(maximumEntries))
            candidates.resize(std::size_t(maximumEntries));
        kept[r] = std::move(candidates);
        // Slots are recorded only after sorting and trimming, because they are positions in the
        // final list and also index candidateEvents and topNew.
        for (std::size_t k = 0; k < kept[r].size(); ++k)
            candidateSlot[r].insert(kept[r][k].node, int(k));
    }

    if (cancelled())
        return emptyFigures();

    // The bursts inside each kept folder, per range: a new file that arrived in one of them is not
    // among the folder's own new files.
    std::array<std::vector<QList<BulkEvent>>, rangeCount> candidateEvents;
    for (int r = 0; r < rangeCount; ++r) {
        candidateEvents[r].resize(kept[r].size());
        for (std::size_t k = 0; k < kept[r].size(); ++k) {
            const QString& path = table.path(kept[r][k].node);
            for (const BulkEvent& event : rangeEvents[r]) {
                // Only bursts placed at the kept folder or below it are attached to it.
                if (within(event.directory, path))
                    candidateEvents[r][k].append(event);
            }
        }
    }

    // The largest new files per candidate and range, kept as they come: a file's figures are read
    // from its list in place and its path is made only when it may enter a top few.
    const IndexScope::Configuration configuration = IndexScope::Configuration::stored();
    // Files with transient names are left out of the top lists unless the stored settings switch
    // that rule off.
    const bool keepTransient = configuration.isDisabled(IndexScope::Rule::transientFiles);
    std::array<std::vector<QList<FileEntry>>, rangeCount> topNew;
    for (int r = 0; r < rangeCount; ++r)
        topNew[r].resize(kept[r].size());
    const qint64 longest = lengthOf(rangeCount - 1);
    QString path;
    QSet<QString> recentPaths;   // of one folder, when its notable files may repeat them
    for (int i = 0; i < n; ++i) {
        if (i % 1024 == 0 && cancelled())
            return emptyFigures();
        const DirectoryAggregate& a = table.aggregate(i);
        if (!a.scope.isUser() || (a.recent.isEmpty() && a.notable.isEmpty()))
            continue;
        std::array<int, rangeCount> owner;
        bool any = false;
        for (int r = 0; r < rangeCount; ++r) {
            owner[std::size_t(r)] = -1;
            // Climbs from the file's folder to the kept folder containing it, starting with the
            // folder itself. The answer can differ by range, as each has its own candidates; -1
            // means that no kept folder contains it.
            for (int at = i; at >= 0; at = table.parent()[std::size_t(at)]) {
                const auto found = candidateSlot[r].constFind(at);
                if (found != candidateSlot[r].cend()) {
                    owner[std::size_t(r)] = *found;
                    any = true;
                    break;
                }
            }
        }
        if (!any)
            continue;
        // A file listed as recent and as notable counts once, as its recent entry.
        recentPaths.clear();
        // The set only serves to reject notable repeats, so it is filled only when there are
        // notable files to compare.
        if (!a.notable.isEmpty()) {
            for (qsizetype j = 0; j < a.recent.size(); ++j) {
                a.recent.pathInto(j, path);
                recentPaths.insert(path);
            }
        }
        for (const FileList* list : {&a.recent, &a.notable}) {
            const bool notable = list == &a.notable;
            for (qsizetype j = 0; j < list->size(); ++j) {
                const qint64 age = today - clock.day(list->arrivedAt(j));
                if (age < 0 || age >= longest)
                    continue;
                const qint64 bytes = list->bytesAt(j);
                bool pathMade = false;
                for (int r = 0; r < rangeCount; ++r) {
                    const int slot = owner[std::size_t(r)];
                    if (slot < 0 || lengthOf(r) <= age)
                        continue;
                    QList<FileEntry>& top = topNew[r][std::size_t(slot)];
                    // Below the smallest of a full top few: it cannot enter, whatever its path.
                    if (top.size() >= topFiles && bytes < top.constLast().bytes)
                        continue;
                    if (!pathMade) {
                        list->pathInto(j, path);
                        pathMade = true;
                        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
                        // Neither reason depends on the range, so the break drops the file for all
                        // remaining ranges instead of testing it again.
                        if ((!keepTransient && IndexScope::isTransientName(QStringView(path).mid(slash + 1)))
                            || (notable && recentPaths.contains(path)))
                            break;
                    }
                    const QList<BulkEvent>& events = candidateEvents[r][std::size_t(slot)];
                    const Instant arrived = list->arrivedAt(j);
                    if (std::any_of(events.cbegin(), events.cend(), [&](const BulkEvent& e) {
                            // The end is exclusive: a file arriving exactly at endedAt is not part
                            // of the burst. Time alone is not enough either; the file must also
                            // lie in the burst's folder.
                            return e.startedAt <= arrived && arrived < e.endedAt && within(path, e.directory);
                        }))
                        continue;
                    const auto before = [](const FileEntry& x, qint64 xBytes, const QString& xPath) {
                        return x.bytes != xBytes ? x.bytes > xBytes : x.path < xPath;
                    };
                    bool repeated = false;
                    qsizetype place = 0;
                    for (const FileEntry& held : std::as_const(top)) {
                        if (held.path == path) {
                            repeated = true;   // the same file met earlier counts once
                            break;
                        }
                    }
                    if (repeated)
                        continue;
                    // Keeps the list sorted by size, largest first, then by path, which is what
                    // lets the early test read the smallest size from the last element. With 90,
                    // 70 and 50 held, a file of 80 goes in at position 1 and the 50 is removed.
                    while (place < top.size() && before(top.at(place), bytes, path))
                        ++place;
                    if (place >= topFiles)
                        continue;
                    top.insert(place, list->at(j));
                    if (top.size() > topFiles)
                        top.removeLast();
                }
            }
        }
    }

    qint64 widestSpan = 0;
    // The cached sums must reach as far as the widest series any range asks for, counted in whole
    // buckets, because seriesFrom copies its span from them without a length check.
    for (int r = 0; r < rangeCount; ++r)
        widestSpan = std::max(widestSpan, lengthOf(r) / bucketWidth(lengthOf(r)) * bucketWidth(lengthOf(r)));
    std::unordered_map<int, AgeSums> sumsByNode;
    QMap<DashRange, GrowingFastestFigure> result = emptyFigures();
    for (int r = 0; r < rangeCount; ++r) {
        GrowingFastestFigure& figure = result[ranges[std::size_t(r)]];
        // The total is the root's net growth, so it also includes folders that did not make the
        // list.
        figure.total = netBytes[r][std::size_t(root)];
        for (std::size_t k = 0; k < kept[r].size(); ++k) {
            const Candidate& candidate = kept[r][k];
            const QString& path = table.path(candidate.node);
            GrowingFastestEntry entry;
            entry.path = path;
            // Without a slash, lastIndexOf gives -1 and the whole path becomes the name.
            entry.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            entry.level = candidate.level;

            // Both per-candidate lists are moved out, as nothing reads them after this point.
            QList<BulkEvent> events = std::move(candidateEvents[r][k]);
            entry.topNewFiles = std::move(topNew[r][k]);

            entry.bytes = netBytes[r][std::size_t(candidate.node)];
            entry.newFiles = netNew[r][std::size_t(candidate.node)];
            entry.touchedFiles = netChanged[r][std::size_t(candidate.node)];
            entry.share = figure.total > 0 ? double(entry.bytes) / double(figure.total) : 0.0;
            // Bursts with the most files come first; equal ones keep the order in which they were
            // passed in.
            std::stable_sort(events.begin(), events.end(),
                             [](const BulkEvent& a, const BulkEvent& b) { return a.files > b.files; });
            const qint64 days = lengthOf(r);
            if (days / bucketWidth(days) >= 2) {
                // One subtree walk per candidate folder, shared by every range that keeps it.
                auto sums = sumsByNode.find(candidate.node);
                if (sums == sumsByNode.end())
                    sums = sumsByNode.emplace(candidate.node, ageSums(candidate.node, table, today, widestSpan)).first;
                entry.dailyBytes = seriesFrom(sums->second, today, days, events, taken);
            }
            // Moved only now, because the series above still had to read the events.
            entry.bulkEvents = std::move(events);
            figure.entries.append(std::move(entry));
        }
    }
    return result;
}

} // namespace qm::GrowingFastestBuilder
