#include "Core/Index/IndexRecords.h"

// The whole index's passes: totals by root, volume and kind, and the tidy-up of a stored index.

#include "Core/Index/KeptFolders.h"
#include "Core/Index/RootOwnership.h"
#include "Core/Index/StorageScanner.h"
#include "Platform/Defaults.h"
#include "Platform/ParallelChunks.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

namespace {

void addKinds(KindStats& into, const KindStats& from)
{
    for (auto it = from.constBegin(); it != from.constEnd(); ++it)
        into[it.key()].add(it.value());
}

using Records = DirectoryRecords;

// The records in the table's order, for passes split over threads.
std::vector<Records::const_iterator> recordsOf(const Records& directories)
{
    std::vector<Records::const_iterator> out;
    out.reserve(std::size_t(directories.size()));
    for (auto it = directories.constBegin(); it != directories.constEnd(); ++it)
        out.push_back(it);
    return out;
}

// The `most` files of the highest figure (largest, newest) among those offered, the first offered
// first among equals, held as places in the records' lists (which stay put meanwhile): the whole
// index's notable files are picked as they are met, without a list of them all.
template <typename Value>
class Highest {
public:
    static constexpr std::size_t most = 150;
    struct Item {
        Value value;
        std::size_t order;   // the order offered
        const FileList* list;
        qsizetype at;
    };

    void offer(Value value, const FileList* list, qsizetype at)
    {
        const Item item{value, m_offered++, list, at};
        if (m_items.size() < most) {
            m_items.push_back(item);
            std::push_heap(m_items.begin(), m_items.end(), before);
        } else if (before(item, m_items.front())) {
            std::pop_heap(m_items.begin(), m_items.end(), before);
            m_items.back() = item;
            std::push_heap(m_items.begin(), m_items.end(), before);
        }
    }
    // What is held, in the order offered, to be offered again (the picks of several threads, in order).
    std::vector<Item> inOrderOffered() const
    {
        std::vector<Item> items = m_items;
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
        return items;
    }
    // What is held, highest first.
    std::vector<Item> ranked() const
    {
        std::vector<Item> items = m_items;
        std::sort(items.begin(), items.end(), before);
        return items;
    }

private:
    // Ranks first: the higher figure, else the one offered first (the heap keeps the last ranked on top).
    static bool before(const Item& a, const Item& b)
    {
        if (a.value > b.value)
            return true;
        if (b.value > a.value)
            return false;
        return a.order < b.order;
    }

    std::vector<Item> m_items;
    std::size_t m_offered = 0;
};

// A pass over a loaded index is split over a few threads once it is large enough to pay for them.
int chunksFor(std::size_t records)
{
    constexpr std::size_t perChunk = 25000;
    return int(std::clamp<std::size_t>(records / perChunk, 1, std::size_t(std::min(usableCores(), 4))));
}

} // namespace

// ---- RootTotals

qint64 RootTotals::files() const { return sumCount(byKind); }
qint64 RootTotals::bytes() const { return sumBytes(byKind); }

void RootTotals::add(const DirectoryAggregate& record)
{
    addKinds(byKind, record.byKind);
    excluded.add(record.excluded);
    folders += record.folderCount();
    if (record.rebuildable)
        rebuildable.add(record.totalFiles(), record.totalBytes());
}

void RootTotals::add(const RootTotals& other)
{
    addKinds(byKind, other.byKind);
    excluded.add(other.excluded);
    rebuildable.add(other.rebuildable);
    folders += other.folders;
}

// ---- StorageSnapshot

qint64 StorageSnapshot::totalFiles() const { return sumCount(byKind); }
qint64 StorageSnapshot::totalBytes() const { return sumBytes(byKind); }

namespace {
template <typename Take>
void eachDuplicateCandidate(const DirectoryRecords& directories, qint64 floor, Take take)
{
    for (const DirectoryAggregate& record : directories) {
        const FileList& files = record.sizable;
        for (qsizetype i = 0; i < files.size(); ++i)
            if (files.bytesAt(i) >= floor && !files.isPackageAt(i))
                take(files, i);
    }
}
} // namespace

QList<FileEntry> StorageSnapshot::duplicateCandidates(qint64 floor) const
{
    QList<FileEntry> out;
    eachDuplicateCandidate(directories, floor, [&](const FileList& files, qsizetype i) { out.append(files.at(i)); });
    return out;
}

qint64 StorageSnapshot::duplicateCandidateCount(qint64 floor) const
{
    qint64 count = 0;
    eachDuplicateCandidate(directories, floor, [&](const FileList&, qsizetype) { ++count; });
    return count;
}

void StorageSnapshot::rebuildTotals()
{
    const RootOwnership ownership(roots);
    // One pass: each record is added once, to the totals of the root that owns it (or to those of the
    // folders no root owns); the snapshot's own figures are then the sums of the boot volume's roots
    // and the unowned folders.
    const QList<IndexRoot>& owners = ownership.roots();
    const std::size_t slots = std::size_t(owners.size()) + 1;   // the last: no owner
    struct Part {
        std::vector<RootTotals> byOwner;
        std::vector<bool> owns;
        QStringList buildRoots;
        Highest<qint64> largest;
        Highest<Instant> newest;
    };
    const std::vector<Records::const_iterator> records = recordsOf(directories);
    const int chunks = chunksFor(records.size());
    std::vector<Part> parts(std::size_t(std::max(chunks, 1)));
    forChunks(qsizetype(records.size()), chunks, [&](int chunk, qsizetype begin, qsizetype end) {
        Part& part = parts[std::size_t(chunk)];
        part.byOwner.resize(slots);
        part.owns.resize(slots, false);
        for (qsizetype i = begin; i < end; ++i) {
            const auto it = records[std::size_t(i)];
            const DirectoryAggregate& record = it.value();
            const IndexRoot* owner = ownership.owner(it.key());
            const std::size_t slot = owner ? std::size_t(owner - owners.constData()) : slots - 1;
            part.byOwner[slot].add(record);
            part.owns[slot] = true;
            if (record.scope.isBuild())
                part.buildRoots.append(it.key());
            if (owner && !owner->volume.isBoot)
                continue;
            for (qsizetype n = 0; n < record.notable.size(); ++n) {
                part.largest.offer(record.notable.bytesAt(n), &record.notable, n);
                part.newest.offer(record.notable.modifiedAt(n), &record.notable, n);
            }
        }
    });
    // The parts in record order, so that ties among the notable files fall as in one pass.
    std::vector<RootTotals> byOwner(slots);
    std::vector<bool> owns(slots, false);
    Highest<qint64> largest;
    Highest<Instant> newest;
    buildRoots.clear();
    for (Part& part : parts) {
        for (std::size_t slot = 0; slot < part.byOwner.size(); ++slot) {
            if (part.owns[slot]) {
                byOwner[slot].add(part.byOwner[slot]);
                owns[slot] = true;
            }
        }
        for (const QString& root : std::as_const(part.buildRoots))
            buildRoots.insert(root);
        for (const auto& item : part.largest.inOrderOffered())
            largest.offer(item.value, item.list, item.at);
        for (const auto& item : part.newest.inOrderOffered())
            newest.offer(item.value, item.list, item.at);
    }

    byKind.clear();
    folderCount = 0;
    excluded = {};
    totalsByRoot.clear();
    for (std::size_t slot = 0; slot < byOwner.size(); ++slot) {
        if (!owns[slot])
            continue;
        const RootTotals& t = byOwner[slot];
        const IndexRoot* owner = slot < std::size_t(owners.size()) ? &owners[qsizetype(slot)] : nullptr;
        if (owner)
            totalsByRoot.insert(owner->path, t);
        if (owner && !owner->volume.isBoot)
            continue;
        addKinds(byKind, t.byKind);
        folderCount += t.folders;
        excluded.add(t.excluded);
    }

    totalsByVolume.clear();
    for (const IndexRoot& r : roots) {
        const IndexRoot* owner = ownership.owner(r.path);
        if (!owner || owner->volume.id != r.volume.id)
            continue;
        auto t = totalsByRoot.constFind(r.path);
        if (t == totalsByRoot.constEnd())
            continue;
        totalsByVolume[r.volume.id].add(*t);
    }

    // The 150 largest and the 150 newest, ties kept in record and list order.
    QSet<FileEntry> chosen;
    for (const auto& item : largest.ranked())
        chosen.insert(item.list->at(item.at));
    for (const auto& item : newest.ranked())
        chosen.insert(item.list->at(item.at));
    notable = QList<FileEntry>(chosen.begin(), chosen.end());
}

bool StorageSnapshot::sanitise(const std::optional<IndexScope::Configuration>& given, const WallClock& wall)
{
    const IndexScope::Configuration configuration =
        given ? *given : storedConfiguration(Defaults::shared());
    const ScanContext context(configuration, {}, roots, {}, QStringList{},
                              LocalClock::around(wall.now()));
    // Edited in place: a loaded index of hundreds of thousands of records usually keeps them all in
    // the form they were stored in, and copying each into a new table would cost more than the
    // checks. A record re-keyed to a normal form replaces one already there; of several re-keyed to
    // the same form, the last one met wins.
    enum Decision : quint8 { keep, drop, rekey };
    const std::vector<Records::const_iterator> records = recordsOf(directories);
    std::vector<Decision> decisions(records.size(), keep);
    forChunks(qsizetype(records.size()), chunksFor(records.size()), [&](int, qsizetype begin, qsizetype end) {
        qsizetype parents = 0;
        for (qsizetype i = begin; i < end; ++i)
            parents += records[std::size_t(i)].value().subfolders.isEmpty() ? 0 : 1;
        KeptFolders kept(configuration, context, parents);
        QStringList normalForms;   // the paths `kept` remembers must live as long as it does
        for (qsizetype i = begin; i < end; ++i) {
            const auto it = records[std::size_t(i)];
            const QString& key = it.key();
            QString p = IndexScope::normalise(key);
            const bool normal = p.constData() == key.constData();   // a key in normal form comes back shared
            if (!normal)
                normalForms.append(p);
            if (!kept.keeps(normal ? key : normalForms.constLast(), !normal || !it.value().subfolders.isEmpty()))
                decisions[std::size_t(i)] = drop;
            else if (!normal)
                decisions[std::size_t(i)] = rekey;
        }
    });
    QStringList dropped;
    QHash<QString, QString> rekeyed;   // normal form -> stored key
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (decisions[i] == drop)
            dropped.append(records[i].key());
        else if (decisions[i] == rekey)
            rekeyed.insert(IndexScope::normalise(records[i].key()), records[i].key());
    }
    for (const QString& key : std::as_const(dropped))
        directories.remove(key);
    if (rekeyed.isEmpty())
        return !dropped.isEmpty();
    // Every stored key of a re-keyed record is taken out first: normal forms never equal them.
    DirectoryRecords moved;
    for (auto it = directories.begin(); it != directories.end();) {
        if (IndexScope::normalise(it.key()) != it.key()) {
            moved.insert(it.key(), std::move(it.value()));
            it = directories.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = rekeyed.constBegin(); it != rekeyed.constEnd(); ++it)
        directories.insert(it.key(), std::move(moved[it.value()]));
    return true;
}

IndexScope::Configuration StorageSnapshot::storedConfiguration(const Defaults& defaults)
{
    return IndexScope::Configuration(
        defaults.stringListValue(QStringLiteral("QVR.settings.activityRulesOff")).value_or(QStringList{}),
        defaults.stringListValue(QStringLiteral("QVR.settings.activityExcluded")).value_or(QStringList{}),
        defaults.boolValue(QStringLiteral("QVR.settings.indexHidden")).value_or(false), QDir::homePath());
}

} // namespace qm
