/*
 * Finds bursts of file arrivals and merges them with events already kept. detectIn first looks for
 * slot windows whose arrivals over all folders reach the threshold, then walks the folder tree in
 * each window to find the folder that best accounts for them. Overlapping windows of one folder
 * grow a single Running record, and each record finally becomes a BulkEvent with a kind from
 * kindOf. Windows must be taken in ascending order, because records are extended forward and slot
 * arrays behind the current window are dropped. merged works on finished events alone.
 */
#include "Core/History/BulkEventDetector.h"

#include "Core/Index/RootOwnership.h"
#include "Core/Time/DayIndex.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <cmath>
#include <map>
#include <set>

namespace qm::BulkEventDetector {

namespace {

const QSet<QString>& packageFolders()
{
    static const QSet<QString> names = {
        QStringLiteral("node_modules"), QStringLiteral("pods"),     QStringLiteral("site-packages"),
        QStringLiteral("vendor"),       QStringLiteral("carthage"), QStringLiteral(".venv"),
        QStringLiteral("venv"),         QStringLiteral("checkouts"),
    };
    return names;
}

const QStringList& archiveSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral("|zip"), QStringLiteral("|rar"), QStringLiteral("|7z"),
        QStringLiteral("|tar"), QStringLiteral("|gz"),  QStringLiteral("|tgz"),
        QStringLiteral("|bz2"), QStringLiteral("|xz"),  QStringLiteral("|dmg"),
    };
    return suffixes;
}

bool inside(const QString& path, const QString& folder)
{
    // The root folder already ends in a slash, so the separator test below would not work for it.
    // That test keeps "/a/bc" from counting as inside "/a/b".
    if (folder == QLatin1String("/"))
        return path != folder && path.startsWith(folder);
    return path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == QLatin1Char('/');
}

// All three are indexed by the folder's position in the DirectoryTable; own counts arrivals
// directly in a folder, the rolled ones come from rolledUp.
struct SlotArrays {
    std::vector<qint64> own;
    std::vector<qint64> rolled;
    std::vector<qint64> rolledBytes;
};

// Both slots are inclusive, and files and bytes cover exactly the slots counted so far. root is a
// table index, not an index root.
struct Running {
    int root = -1;
    qint64 firstSlot = 0;
    qint64 lastSlot = 0;
    qint64 files = 0;
    qint64 bytes = 0;
};

struct Arrival {
    int folder;
    qint64 count;
    qint64 bytes;
};

} // namespace

// The first match wins, so a repository inside a package folder is still a repository. The checks
// go from the most specific sign to the weakest.
BulkKind kindOf(const DirectoryTable& table, int index)
{
    const auto& parent = table.parent();
    int at = index;
    // Looks at the folder itself and up to three ancestors, since the burst may sit below the
    // repository's top folder.
    for (int step = 0; step <= 3 && at >= 0; ++step) {
        if (table.aggregate(at).hasRepository)
            return BulkKind::repository;
        at = parent[std::size_t(at)];
    }
    const QString& path = table.path(index);
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (packageFolders().contains(component.toLower()))
            return BulkKind::packageInstall;
    }
    // An archive is looked for in the parent folder, beside the folder its contents were unpacked
    // into.
    const int p = parent[std::size_t(index)];
    if (p >= 0) {
        const auto& extensions = table.aggregate(p).byExtension;
        for (auto it = extensions.constBegin(); it != extensions.constEnd(); ++it) {
            for (const QString& suffix : archiveSuffixes()) {
                if (it.key().endsWith(suffix))
                    return BulkKind::unpackedArchive;
            }
        }
    }
    if (!table.aggregate(index).subfolders.isEmpty())
        return BulkKind::copiedFolder;
    return BulkKind::unknown;
}

namespace {

QList<BulkEvent> detectIn(const DirectoryRecords& directories, const DirectoryTable* prebuilt,
                          const QList<IndexRoot>& roots, qint64 threshold, double window)
{
    if (threshold < 1)
        return {};
    // A window can begin in the middle of a slot, so it may touch one slot more than its length
    // suggests: 900 seconds gives 2 + 1 = 3 slots.
    const qint64 span = std::max<qint64>(qint64(std::ceil(window / double(BulkEvent::slotSeconds))) + 1, 2);

    // A cheap first pass: no folder can reach the threshold in a window where all folders together
    // do not, so most of the work is skipped when nothing qualifies.
    std::map<qint64, qint64> totals;
    for (auto it = directories.cbegin(); it != directories.cend(); ++it) {
        const DayCounts& slots = it.value().arrivalsBySlot;
        for (auto s = slots.constBegin(); s != slots.constEnd(); ++s)
            totals[s.key()] += s.value();
    }
    std::vector<qint64> starts;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        qint64 sum = 0;
        for (auto w = it; w != totals.cend() && w->first < it->first + span; ++w)
            sum += w->second;
        if (sum >= threshold)
            starts.push_back(it->first);
    }
    if (starts.empty())
        return {};

    // Built only when the caller passed no table and a window qualified. The optional keeps it
    // alive for the reference below.
    std::optional<DirectoryTable> own;
    if (prebuilt == nullptr)
        own.emplace(directories);
    const DirectoryTable& table = prebuilt != nullptr ? *prebuilt : *own;
    const int n = table.size();
    // Overlapping windows share slots; the set keeps each once and limits the arrivals gathered
    // next to slots that will be read.
    std::set<qint64> hot;
    for (qint64 start : starts) {
        for (qint64 s = start; s < start + span; ++s)
            hot.insert(s);
    }
    std::map<qint64, std::vector<Arrival>> arrivals;
    for (int i = 0; i < n; ++i) {
        const DirectoryAggregate& aggregate = table.aggregate(i);
        for (auto s = aggregate.arrivalsBySlot.constBegin(); s != aggregate.arrivalsBySlot.constEnd(); ++s) {
            if (hot.count(s.key()))
                arrivals[s.key()].push_back({i, s.value(), aggregate.arrivalBytesBySlot.value(s.key(), 0)});
        }
    }

    std::map<qint64, SlotArrays> perSlot;
    // Computes a slot's arrays on first use, as neighbouring windows read the same slots. A slot
    // without arrivals yields zeros. Map references survive later inserts, so a returned one holds
    // until its slot is erased.
    const auto arraysFor = [&](qint64 slot) -> const SlotArrays& {
        auto found = perSlot.find(slot);
        if (found != perSlot.end())
            return found->second;
        SlotArrays arrays;
        arrays.own.assign(std::size_t(n), 0);
        std::vector<qint64> ownBytes(std::size_t(n), 0);
        for (const Arrival& a : arrivals[slot]) {
            arrays.own[std::size_t(a.folder)] += a.count;
            ownBytes[std::size_t(a.folder)] += a.bytes;
        }
        arrays.rolled = table.rolledUp(arrays.own);
        arrays.rolledBytes = table.rolledUp(std::move(ownBytes));
        return perSlot.emplace(slot, std::move(arrays)).first->second;
    };

    QSet<QString> rootPaths;
    for (const IndexRoot& root : roots)
        rootPaths.insert(root.path);

    std::vector<Running> running;
    for (qint64 start : starts) {
        std::vector<qint64> windowRolled(std::size_t(n), 0);
        std::vector<qint64> windowOwn(std::size_t(n), 0);
        for (qint64 s = start; s < start + span; ++s) {
            const SlotArrays& arrays = arraysFor(s);
            for (int i = 0; i < n; ++i) {
                windowRolled[std::size_t(i)] += arrays.rolled[std::size_t(i)];
                windowOwn[std::size_t(i)] += arrays.own[std::size_t(i)];
            }
        }

        std::vector<int> found;
        // Descends while a child holds at least half of the folder's arrivals. With a threshold of
        // 100 and 300 arrivals, children of 160 and 120 are both followed, the first as dominant,
        // and the folder itself is not reported. Children of 140 and 130 leave none dominant, so
        // the folder is the find.
        const auto place = [&](auto&& self, int folder) -> void {
            const double total = double(windowRolled[std::size_t(folder)]);
            std::vector<int> dominant;
            std::vector<int> others;
            for (int child : table.children(folder)) {
                const qint64 value = windowRolled[std::size_t(child)];
                if (value < threshold)
                    continue;
                if (double(value) >= 0.5 * total)
                    dominant.push_back(child);
                else
                    others.push_back(child);
            }
            if (!dominant.empty()) {
                for (int child : dominant)
                    self(self, child);
                for (int child : others)
                    self(self, child);
                return;
            }
            // An index root that received less than half of its arrivals directly is too broad to
            // name. Its children that reach the threshold are tried instead, and without such
            // children nothing is reported.
            if (rootPaths.contains(table.path(folder))
                && 2 * windowOwn[std::size_t(folder)] < windowRolled[std::size_t(folder)]) {
                for (int child : others)
                    self(self, child);
                return;
            }
            found.push_back(folder);
        };
        for (int root : table.roots()) {
            if (windowRolled[std::size_t(root)] >= threshold)
                place(place, root);
        }

        for (int f : found) {
            // Trims the window to slots where this folder had arrivals, so the event's start and
            // end follow the folder and not the window.
            std::vector<qint64> active;
            for (qint64 s = start; s < start + span; ++s) {
                if (arraysFor(s).rolled[std::size_t(f)] > 0)
                    active.push_back(s);
            }
            if (active.empty())
                continue;
            const qint64 first = active.front();
            const qint64 last = active.back();
            // The record must share a slot with the new activity; one that ended in the slot just
            // before is left alone and a new record begins.
            auto extend = std::find_if(running.begin(), running.end(),
                                       [&](const Running& r) { return r.root == f && r.lastSlot >= first; });
            if (extend != running.end()) {
                for (qint64 s : active) {
                    // Slots up to lastSlot are already counted. A record over slots 10 to 12 met
                    // by a window over 11 to 13 adds only slot 13.
                    if (s > extend->lastSlot) {
                        extend->files += arraysFor(s).rolled[std::size_t(f)];
                        extend->bytes += arraysFor(s).rolledBytes[std::size_t(f)];
                    }
                }
                extend->lastSlot = std::max(extend->lastSlot, last);
                continue;
            }
            const QString& path = table.path(f);
            // While a record is still current, neither a parent nor a subfolder of its folder may
            // open another, or the same files would be counted in two events. The earlier record
            // stays.
            const bool conflicts = std::any_of(running.begin(), running.end(), [&](const Running& r) {
                if (r.lastSlot < first)
                    return false;
                const QString& other = table.path(r.root);
                return r.root == f || inside(other, path) || inside(path, other);
            });
            if (conflicts)
                continue;
            Running record{f, first, last, 0, 0};
            for (qint64 s : active) {
                record.files += arraysFor(s).rolled[std::size_t(f)];
                record.bytes += arraysFor(s).rolledBytes[std::size_t(f)];
            }
            running.push_back(record);
        }
        // Starts ascend, so no later window reads a slot before this one.
        perSlot.erase(perSlot.begin(), perSlot.lower_bound(start));
    }

    const RootOwnership ownership(roots);
    QList<BulkEvent> events;
    events.reserve(qsizetype(running.size()));
    for (const Running& r : running) {
        BulkEvent event;
        event.directory = table.path(r.root);
        event.id = BulkEvent::makeId(event.directory, r.firstSlot);
        const IndexRoot* owner = ownership.owner(event.directory);
        // A folder without an owning root is treated like one on the startup volume.
        event.volume = (owner == nullptr || owner->volume.isBoot) ? QString() : owner->volume.id;
        event.startedAt = double(r.firstSlot * BulkEvent::slotSeconds);
        // lastSlot is inclusive, hence the + 1: slots 10 to 12 run from 6000 to 7800 seconds.
        event.endedAt = double((r.lastSlot + 1) * BulkEvent::slotSeconds);
        // The same half-slot offset that BulkEvent::decode uses for its defaults, so a stored
        // event without day or hour gets matching values.
        const QDateTime middle = DayIndex::dateFromReference(event.startedAt + 300);
        event.day = DayIndex::index(middle);
        event.hour = DayIndex::hour(middle);
        event.files = r.files;
        event.bytes = r.bytes;
        event.kind = kindOf(table, r.root);
        events.append(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const BulkEvent& a, const BulkEvent& b) { return a.startedAt < b.startedAt; });
    return events;
}

} // namespace

QList<BulkEvent> detect(const StorageSnapshot& snapshot, const QList<IndexRoot>& roots, qint64 threshold,
                        double window)
{
    return detectIn(snapshot.directories, nullptr, roots, threshold, window);
}

// Reuses the caller's table, which spares building one; its source records still feed the first
// pass.
QList<BulkEvent> detect(const DirectoryTable& table, const QList<IndexRoot>& roots, qint64 threshold, double window)
{
    return detectIn(table.source(), &table, roots, threshold, window);
}

QList<BulkEvent> merged(const QList<BulkEvent>& fresh, const QList<BulkEvent>& kept)
{
    QList<BulkEvent> all;
    QHash<QString, qsizetype> position;
    // Kept events go in first, so a fresh one with the same id replaces its older state in place.
    for (const QList<BulkEvent>* list : {&kept, &fresh}) {
        for (const BulkEvent& event : *list) {
            const auto at = position.constFind(event.id);
            if (at != position.cend()) {
                all[*at] = event;
            } else {
                position.insert(event.id, all.size());
                all.append(event);
            }
        }
    }
    // Larger events come first because the loop below lets whatever is accepted earlier win. Ids
    // are unique by now, so ties on files are settled the same way each time.
    std::sort(all.begin(), all.end(), [](const BulkEvent& a, const BulkEvent& b) {
        if (a.files != b.files)
            return a.files > b.files;
        return a.id < b.id;
    });
    QList<BulkEvent> result;
    for (const BulkEvent& candidate : all) {
        // Drops an event if a larger one on the same volume overlaps it in time and has the same,
        // an enclosing or an enclosed directory. The time tests are strict, so an event starting
        // exactly when another ends is kept.
        const bool suppressed = std::any_of(result.cbegin(), result.cend(), [&](const BulkEvent& k) {
            return k.volume == candidate.volume && k.startedAt < candidate.endedAt
                && candidate.startedAt < k.endedAt
                && (k.directory == candidate.directory || inside(candidate.directory, k.directory)
                    || inside(k.directory, candidate.directory));
        });
        if (!suppressed)
            result.append(candidate);
    }
    // Returns to time order; events with equal starts stay sorted by size.
    std::stable_sort(result.begin(), result.end(),
                     [](const BulkEvent& a, const BulkEvent& b) { return a.startedAt < b.startedAt; });
    return result;
}

} // namespace qm::BulkEventDetector
