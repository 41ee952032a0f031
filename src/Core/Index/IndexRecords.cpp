#include "Core/Index/IndexRecords.h"

#include "Core/Index/KeptFolders.h"
#include "Core/Index/RootOwnership.h"
#include "Core/Index/ScreenCapture.h"
#include "Core/Index/StorageScanner.h"
#include "Core/Time/AgeEdges.h"
#include "Core/Time/DayIndex.h"
#include "Core/Time/LocalClock.h"
#include "Platform/Defaults.h"
#include "Platform/ParallelChunks.h"

#include <QDir>
#include <QObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace qm {

namespace {

constexpr double secondsPerDay = 86400.0;

qint64 dayOf(double local) { return qint64(std::floor(local / secondsPerDay)); }

// Offsets of the current zone for instants outside a clock's transitions, cached per UTC day: a day
// whose start and end share an offset has no change inside it; only a changeover day asks the zone
// for each instant.
struct ZoneCache {
    QString zoneId;
    QTimeZone zone;
    QHash<qint64, std::optional<int>> days;   // nullopt: the offset changes during that day
};

int currentZoneOffset(double t, const LocalClock* clock)
{
    if (!clock)
        return DayIndex::offsetAt(t, QTimeZone::systemTimeZone());
    const auto& transitions = clock->transitions();
    if (!transitions.empty() && t >= transitions.front().at && t < transitions.back().at)
        return int(clock->offset(t));
    thread_local ZoneCache cache;
    if (cache.zoneId != clock->zoneIdentifier() || cache.days.size() > 100000) {
        cache.zoneId = clock->zoneIdentifier();
        cache.zone = cache.zoneId.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(cache.zoneId.toUtf8());
        if (!cache.zone.isValid())
            cache.zone = QTimeZone::systemTimeZone();
        cache.days.clear();
    }
    const qint64 day = qint64(std::floor(t / secondsPerDay));
    auto it = cache.days.constFind(day);
    if (it == cache.days.constEnd()) {
        const int start = DayIndex::offsetAt(double(day) * secondsPerDay, cache.zone);
        const int end = DayIndex::offsetAt(double(day) * secondsPerDay + secondsPerDay - 1, cache.zone);
        it = cache.days.insert(day, start == end ? std::optional<int>(start) : std::nullopt);
    }
    return it->has_value() ? **it : DayIndex::offsetAt(t, cache.zone);
}

QStringView nameOf(const QString& path)
{
    return QStringView(path).mid(path.lastIndexOf(u'/') + 1);
}

// One shared copy of each "kind|ext" key per thread: a walk meets the same few hundred of them in
// every folder, and a copy per folder would cost an allocation each.
QString internedKey(QStringView key)
{
    thread_local QSet<QString> keys;
    auto it = keys.constFind(QString::fromRawData(key.data(), key.size()));
    if (it != keys.constEnd())
        return *it;
    if (keys.size() > 8192)
        keys.clear();
    return *keys.insert(key.toString());
}

qint64 currentZoneDay(double t, const LocalClock* clock) { return dayOf(t + currentZoneOffset(t, clock)); }

// The two shapes a counted file comes in: a whole entry, or a walk's facts about a direct file.
const QString& kindOf(const FileEntry& e) { return e.kind; }
const QString& kindOf(const FileFacts& f) { return *f.kind; }

void appendTo(FileList& list, const FileEntry& e, const QString& folder) { list.append(e, folder); }
void appendTo(FileList& list, const FileFacts& f, const QString& folder) { list.append(f, folder); }
void insertInto(FileList& list, qsizetype at, const FileEntry& e, const QString& folder) { list.insert(at, e, folder); }
void insertInto(FileList& list, qsizetype at, const FileFacts& f, const QString& folder) { list.insert(at, f, folder); }

qint64 sumCount(const KindStats& map)
{
    qint64 n = 0;
    for (const auto& s : map)
        n += s.count;
    return n;
}

qint64 sumBytes(const KindStats& map)
{
    qint64 n = 0;
    for (const auto& s : map)
        n += s.bytes;
    return n;
}

void addKinds(KindStats& into, const KindStats& from)
{
    for (auto it = from.constBegin(); it != from.constEnd(); ++it)
        into[it.key()].add(it.value());
}

using Records = QHash<QString, DirectoryAggregate>;

// The records in the table's order, for passes split over threads.
std::vector<Records::const_iterator> recordsOf(const Records& directories)
{
    std::vector<Records::const_iterator> out;
    out.reserve(std::size_t(directories.size()));
    for (auto it = directories.constBegin(); it != directories.constEnd(); ++it)
        out.push_back(it);
    return out;
}

// A pass over a loaded index is split over a few threads once it is large enough to pay for them.
int chunksFor(std::size_t records)
{
    constexpr std::size_t perChunk = 25000;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::clamp<std::size_t>(records / perChunk, 1, std::size_t(std::min(cores, 4))));
}

} // namespace

size_t qHash(const VolumeIdentity& v, size_t seed)
{
    return qHashMulti(seed, v.id, v.name, v.mountPoint, v.isBoot, v.isMounted);
}

size_t qHash(const IndexRoot& r, size_t seed) { return qHashMulti(seed, r.path, r.volume, r.collapsed); }

// ---- ScopeMark

QString ScopeMark::storedText() const
{
    switch (kind) {
    case Kind::excluded: return QStringLiteral("excluded:") + IndexScope::rawValue(rule);
    case Kind::userFolder: return QStringLiteral("userFolder:") + path;
    case Kind::build: return QStringLiteral("build:") + path;
    case Kind::user: break;
    }
    return QStringLiteral("user");
}

ScopeMark ScopeMark::fromStoredText(const QString& text)
{
    static const QString excludedPrefix = QStringLiteral("excluded:");
    static const QString userFolderPrefix = QStringLiteral("userFolder:");
    static const QString buildPrefix = QStringLiteral("build:");
    if (text.startsWith(excludedPrefix))
        if (auto r = IndexScope::ruleFromRawValue(QStringView(text).mid(excludedPrefix.size())))
            return excluded(*r);
    if (text.startsWith(userFolderPrefix))
        return userFolder(text.mid(userFolderPrefix.size()));
    if (text.startsWith(buildPrefix))
        return build(text.mid(buildPrefix.size()));
    return user();
}

// ---- DirectoryAggregate

qint64 DirectoryAggregate::totalFiles() const { return sumCount(byKind); }
qint64 DirectoryAggregate::totalBytes() const { return sumBytes(byKind); }
qint64 DirectoryAggregate::folderCount() const { return std::max<qint64>(0, subfolders.size() - packages.size()); }

void DirectoryAggregate::add(const FileEntry& entry, Instant now, qint64 todayIndex, bool userContent,
                             const LocalClock* clock)
{
    count(entry, nameOf(entry.path), now, todayIndex, userContent, clock);
}

void DirectoryAggregate::add(const FileFacts& file, Instant now, qint64 todayIndex, bool userContent,
                             const LocalClock* clock)
{
    count(file, file.name, now, todayIndex, userContent, clock);
}

template <typename File>
void DirectoryAggregate::count(const File& entry, QStringView name, Instant now, qint64 todayIndex, bool userContent,
                               const LocalClock* clock)
{
    const qint64 bytes = entry.bytes;
    const QString& kind = kindOf(entry);
    byKind[kind].add(1, bytes);   // the key shares the kind's characters
    thread_local QString extBuffer;
    const QStringView ext = IndexScope::lowerExtension(name, extBuffer);
    if (!ext.isEmpty()) {
        // The "kind|ext" key is built in a reused buffer; only a new key is copied into the map.
        thread_local QString key;
        key.resize(0);
        key += kind;
        key += u'|';
        key += ext;
        byExtension.slot(QStringView(key), internedKey).add(1, bytes);
    }
    if (entry.isPackage)
        packages.insert(name.toString(), bytes);
    if (!scope.isBuild() && name.size() <= 16) {
        static const QStringList projectMarkers(StorageScanner::projectMarkers().begin(),
                                                StorageScanner::projectMarkers().end());
        for (const QString& marker : projectMarkers)
            if (IndexScope::equalsIgnoringCase(name, marker)) {
                if (!markers.contains(marker))
                    markers.append(marker);
                break;
            }
    }
    if (bytes >= StorageScanner::storedDuplicateCandidateSize())
        appendTo(sizable, entry, folder.path);

    if (!userContent) {
        excluded.add(1, bytes);
        if (bytes >= notableBytes) {
            appendTo(notable, entry, folder.path);
            if (notable.size() >= 600)
                notable = trimmedNotable(notable);
        }
        return;
    }

    countReclaimable(entry, name, clock);

    const qint64 modifiedDay = currentZoneDay(entry.modified, clock);
    const qint64 age = todayIndex - modifiedDay;
    if (age > dayWindow - 1)
        ageBeyondWindow[AgeBuckets::rawValue(AgeEdges::coarseBucket(age))].add(1, bytes);
    else
        ageByDay[modifiedDay].add(1, bytes);

    const double t = entry.touch();
    qint64 touchDay;
    int hour;
    qint64 arrivedDay;
    if (clock) {
        const double local = t + clock->offset(t);
        touchDay = dayOf(local);
        hour = LocalClock::hour(local);
        arrivedDay = clock->day(entry.arrived);
    } else {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const double local = t + DayIndex::offsetAt(t, zone);
        touchDay = dayOf(local);
        hour = LocalClock::hour(local);
        arrivedDay = DayIndex::index(entry.arrived, zone);
    }
    const qint64 touchAge = todayIndex - touchDay;
    if (touchAge >= 0 && touchAge <= dayWindow - 1) {
        touchedByDay[touchDay] += 1;
        bytesTouchedByDay[touchDay] += bytes;
        touchedByHour[hour] += 1;
        if (DayIndex::isWeekend(touchDay))
            weekendByHour[hour] += 1;
        if (arrivedDay == touchDay)
            arrivedTouchByDay[touchDay] += 1;
    }

    const double sinceArrival = now - entry.arrived;
    if (sinceArrival > -600 && sinceArrival < recentWindow) {
        const qint64 slot = qint64(std::floor(entry.arrived / 600.0));
        arrivalsBySlot[slot] += 1;
        arrivalBytesBySlot[slot] += bytes;
    }

    if (todayIndex >= touchDay && now - t < recentWindow)
        keepRecent(entry);

    if (bytes >= notableBytes || entry.modified > now - notableRecency) {
        appendTo(notable, entry, folder.path);
        if (notable.size() >= 600)
            notable = trimmedNotable(notable);
    }
}

void DirectoryAggregate::addReclaimable(const FileEntry& entry, const LocalClock* zoneCache)
{
    countReclaimable(entry, nameOf(entry.path), zoneCache);
}

template <typename File>
void DirectoryAggregate::countReclaimable(const File& entry, QStringView name, const LocalClock* zoneCache)
{
    const qint64 bytes = entry.bytes;
    qint64 day = 0;
    bool dayKnown = false;
    auto touchDay = [&]() {
        if (!dayKnown) {
            // The current zone's day; the clock only speeds up finding that zone's offset.
            day = currentZoneDay(entry.touch(), zoneCache);
            dayKnown = true;
        }
        return day;
    };
    if (bytes == 0) {
        ++emptyFiles;
        appendTo(empties, entry, folder.path);
        if (empties.size() >= 200)
            empties = empties.newest(100);
    }
    if (isDownloads) {
        downloadsByDay[touchDay()].add(1, bytes);
        if (bytes == 0)
            downloadsEmptyByDay[touchDay()] += 1;
        appendTo(downloads, entry, folder.path);
        if (downloads.size() >= 4000)
            downloads = downloads.largest(2000);
    }
    const auto capture = ScreenCapture::kind(name, kindOf(entry));
    if (!capture)
        return;
    if (*capture == ScreenCapture::Kind::screenshot)
        screenshotsByDay[touchDay()].add(1, bytes);
    else
        recordingsByDay[touchDay()].add(1, bytes);
    appendTo(captures, entry, folder.path);
    if (captures.size() >= 2000)
        captures = captures.largest(1000);
}

void DirectoryAggregate::insertRecent(const FileEntry& entry) { keepRecent(entry); }

template <typename File>
void DirectoryAggregate::keepRecent(const File& entry)
{
    const double t = entry.touch();
    if (recent.size() >= recentCap && !(t > recent.touchAt(recent.size() - 1)))
        return;
    qsizetype at = recent.size();
    for (qsizetype i = 0; i < recent.size(); ++i)
        if (recent.touchAt(i) < t) {
            at = i;
            break;
        }
    insertInto(recent, at, entry, folder.path);
    if (recent.size() > recentCap)
        recent.removeLast();
}

FileList DirectoryAggregate::trimmedNotable(const FileList& list)
{
    if (list.size() <= 150)
        return list;
    FileList out = list.largest(150);
    QSet<QString> seen;
    QString path;
    for (qsizetype i = 0; i < out.size(); ++i) {
        out.pathInto(i, path);
        seen.insert(path);
    }
    const FileList byDate = list.newest(150);
    for (qsizetype i = 0; i < byDate.size(); ++i) {
        byDate.pathInto(i, path);
        if (!seen.contains(path)) {
            seen.insert(path);
            out.append(byDate.at(i));
        }
    }
    return out;
}

void DirectoryAggregate::squeeze()
{
    for (KindStats* m : {&byKind, &byExtension, &ageBeyondWindow})
        m->squeeze();
    for (DayStats* m : {&ageByDay, &downloadsByDay, &recordingsByDay, &screenshotsByDay})
        m->squeeze();
    for (DayCounts* m : {&touchedByDay, &bytesTouchedByDay, &touchedByHour, &weekendByHour, &arrivedTouchByDay,
                         &arrivalsBySlot, &arrivalBytesBySlot, &downloadsEmptyByDay})
        m->squeeze();
    packages.squeeze();
    for (FileList* l : {&notable, &recent, &sizable, &downloads, &captures, &empties})
        l->squeeze();
    if (subfolders.capacity() > subfolders.size())
        subfolders.squeeze();
}

FileList DirectoryAggregate::trimmed(const FileList& list, qsizetype cap)
{
    if (list.size() <= cap)
        return list;
    return list.largest(cap);
}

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
        // Into the records, which stay put meanwhile: a list and a place in it.
        std::vector<std::pair<const FileList*, qsizetype>> notable;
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
            for (qsizetype n = 0; n < record.notable.size(); ++n)
                part.notable.emplace_back(&record.notable, n);
        }
    });
    // The parts in record order, so that ties among the notable files fall as in one pass.
    std::vector<RootTotals> byOwner(slots);
    std::vector<bool> owns(slots, false);
    std::vector<std::pair<const FileList*, qsizetype>> working;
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
        if (working.empty())
            working = std::move(part.notable);
        else
            working.insert(working.end(), part.notable.begin(), part.notable.end());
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

    // The 150 largest and the 150 newest, without building and sorting the whole list: a partial
    // sort over indices, ties kept in list order.
    auto bytesOf = [&](std::size_t i) { return working[i].first->bytesAt(working[i].second); };
    auto modifiedOf = [&](std::size_t i) { return working[i].first->modifiedAt(working[i].second); };
    auto pick = [&](auto before) {
        std::vector<std::size_t> order(working.size());
        for (std::size_t i = 0; i < working.size(); ++i)
            order[i] = i;
        const std::size_t n = std::min<std::size_t>(150, order.size());
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(), [&](std::size_t a, std::size_t b) {
            if (before(a, b))
                return true;
            if (before(b, a))
                return false;
            return a < b;
        });
        order.resize(n);
        return order;
    };
    QSet<FileEntry> chosen;
    for (std::size_t i : pick([&](std::size_t a, std::size_t b) { return bytesOf(a) > bytesOf(b); }))
        chosen.insert(working[i].first->at(working[i].second));
    for (std::size_t i : pick([&](std::size_t a, std::size_t b) { return modifiedOf(a) > modifiedOf(b); }))
        chosen.insert(working[i].first->at(working[i].second));
    notable = QList<FileEntry>(chosen.begin(), chosen.end());
}

void StorageSnapshot::sanitise(const std::optional<IndexScope::Configuration>& given, const WallClock& wall)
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
        return;
    // Every stored key of a re-keyed record is taken out first: normal forms never equal them.
    QHash<QString, DirectoryAggregate> moved;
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
}

IndexScope::Configuration StorageSnapshot::storedConfiguration(const Defaults& defaults)
{
    return IndexScope::Configuration(
        defaults.stringListValue(QStringLiteral("QVR.settings.activityRulesOff")).value_or(QStringList{}),
        defaults.stringListValue(QStringLiteral("QVR.settings.activityExcluded")).value_or(QStringList{}),
        defaults.boolValue(QStringLiteral("QVR.settings.indexHidden")).value_or(false), QDir::homePath());
}

// ---- Confidence

QString confidenceRawValue(Confidence c)
{
    switch (c) {
    case Confidence::exact: return QStringLiteral("Measured");
    case Confidence::observed: return QStringLiteral("Observed");
    case Confidence::inferred: return QStringLiteral("Inferred");
    case Confidence::estimated: return QStringLiteral("Estimated");
    case Confidence::guessed: return QStringLiteral("Guessed");
    case Confidence::computed: return QStringLiteral("Computed");
    }
    return {};
}

QString confidenceLabel(Confidence c)
{
    return QObject::tr(confidenceRawValue(c).toUtf8().constData());
}

} // namespace qm
