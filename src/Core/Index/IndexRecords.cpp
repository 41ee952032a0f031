#include "Core/Index/IndexRecords.h"

#include "Core/Index/RootOwnership.h"
#include "Core/Index/ScreenCapture.h"
#include "Core/Index/StorageScanner.h"
#include "Core/Time/AgeEdges.h"
#include "Core/Time/DayIndex.h"
#include "Core/Time/LocalClock.h"
#include "Platform/Defaults.h"

#include <QDir>
#include <QObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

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

void sortLargestFirst(QList<FileEntry>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; });
}

void sortNewestFirst(QList<FileEntry>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; });
}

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

} // namespace

QString FileEntry::name() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

size_t qHash(const FileEntry& e, size_t seed)
{
    return qHashMulti(seed, e.path, e.bytes, e.modified, e.arrived, e.kind, e.isPackage);
}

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
    const qint64 bytes = entry.bytes;
    byKind[entry.kind].add(1, bytes);   // the key shares the kind's characters
    const QStringView name = nameOf(entry.path);
    thread_local QString extBuffer;
    const QStringView ext = IndexScope::lowerExtension(name, extBuffer);
    if (!ext.isEmpty()) {
        // The "kind|ext" key is built in a reused buffer; only a new key is copied into the map.
        thread_local QString key;
        key.resize(0);
        key += entry.kind;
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
        sizable.append(entry);

    if (!userContent) {
        excluded.add(1, bytes);
        if (bytes >= notableBytes) {
            notable.append(entry);
            if (notable.size() >= 600)
                notable = trimmedNotable(notable);
        }
        return;
    }

    addReclaimable(entry, clock);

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
        insertRecent(entry);

    if (bytes >= notableBytes || entry.modified > now - notableRecency) {
        notable.append(entry);
        if (notable.size() >= 600)
            notable = trimmedNotable(notable);
    }
}

void DirectoryAggregate::addReclaimable(const FileEntry& entry, const LocalClock* zoneCache)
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
        empties.append(entry);
        if (empties.size() >= 200) {
            sortNewestFirst(empties);
            empties.resize(100);
        }
    }
    if (isDownloads) {
        downloadsByDay[touchDay()].add(1, bytes);
        if (bytes == 0)
            downloadsEmptyByDay[touchDay()] += 1;
        downloads.append(entry);
        if (downloads.size() >= 4000) {
            sortLargestFirst(downloads);
            downloads.resize(2000);
        }
    }
    const auto capture = ScreenCapture::kind(nameOf(entry.path), entry.kind);
    if (!capture)
        return;
    if (*capture == ScreenCapture::Kind::screenshot)
        screenshotsByDay[touchDay()].add(1, bytes);
    else
        recordingsByDay[touchDay()].add(1, bytes);
    captures.append(entry);
    if (captures.size() >= 2000) {
        sortLargestFirst(captures);
        captures.resize(1000);
    }
}

void DirectoryAggregate::insertRecent(const FileEntry& entry)
{
    const double t = entry.touch();
    if (recent.size() >= recentCap && !(t > recent.back().touch()))
        return;
    qsizetype at = recent.size();
    for (qsizetype i = 0; i < recent.size(); ++i)
        if (recent[i].touch() < t) {
            at = i;
            break;
        }
    recent.insert(at, entry);
    if (recent.size() > recentCap)
        recent.removeLast();
}

QList<FileEntry> DirectoryAggregate::trimmedNotable(const QList<FileEntry>& list)
{
    if (list.size() <= 150)
        return list;
    QList<FileEntry> bySize = list;
    sortLargestFirst(bySize);
    QList<FileEntry> out = bySize.mid(0, 150);
    QSet<QString> seen;
    for (const auto& e : out)
        seen.insert(e.path);
    QList<FileEntry> byDate = list;
    sortNewestFirst(byDate);
    for (qsizetype i = 0; i < 150 && i < byDate.size(); ++i)
        if (!seen.contains(byDate[i].path)) {
            seen.insert(byDate[i].path);
            out.append(byDate[i]);
        }
    return out;
}

QList<FileEntry> DirectoryAggregate::trimmed(const QList<FileEntry>& list, qsizetype cap)
{
    if (list.size() <= cap)
        return list;
    QList<FileEntry> sorted = list;
    sortLargestFirst(sorted);
    sorted.resize(cap);
    return sorted;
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
    byKind.clear();
    std::vector<const FileEntry*> working;   // into the records, which stay put meanwhile
    sizable.clear();
    folderCount = 0;
    excluded = {};
    buildRoots.clear();
    totalsByRoot.clear();

    for (auto it = directories.constBegin(); it != directories.constEnd(); ++it) {
        const DirectoryAggregate& record = it.value();
        const IndexRoot* owner = ownership.owner(it.key());
        if (owner)
            totalsByRoot[owner->path].add(record);
        if (record.scope.isBuild())
            buildRoots.insert(it.key());
        if (owner && !owner->volume.isBoot)
            continue;
        addKinds(byKind, record.byKind);
        folderCount += record.folderCount();
        excluded.add(record.excluded);
        for (const FileEntry& e : record.notable)
            working.push_back(&e);
        sizable.append(record.sizable);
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
    auto pick = [&](auto before) {
        std::vector<std::size_t> order(working.size());
        for (std::size_t i = 0; i < working.size(); ++i)
            order[i] = i;
        const std::size_t n = std::min<std::size_t>(150, order.size());
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(), [&](std::size_t a, std::size_t b) {
            const FileEntry& x = *working[a];
            const FileEntry& y = *working[b];
            if (before(x, y))
                return true;
            if (before(y, x))
                return false;
            return a < b;
        });
        order.resize(n);
        return order;
    };
    QSet<FileEntry> chosen;
    for (std::size_t i : pick([](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; }))
        chosen.insert(*working[i]);
    for (std::size_t i : pick([](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; }))
        chosen.insert(*working[i]);
    notable = QList<FileEntry>(chosen.begin(), chosen.end());
}

void StorageSnapshot::sanitise(const std::optional<IndexScope::Configuration>& given, const WallClock& wall)
{
    const IndexScope::Configuration configuration =
        given ? *given : storedConfiguration(Defaults::shared());
    const ScanContext context(configuration, {}, roots, {}, QStringList{},
                              LocalClock::around(wall.now()));
    // Edited in place: a loaded index of hundreds of thousands of records usually keeps them all, and
    // copying each into a new table would cost more than the checks. A record re-keyed to a normal
    // form replaces one already there; of several re-keyed to the same form, the last one met wins.
    QStringList dropped;
    QHash<QString, QString> rekeyed;   // normal form -> stored key
    for (auto it = directories.constBegin(); it != directories.constEnd(); ++it) {
        const QString p = IndexScope::normalise(it.key());
        bool keep = !StorageScanner::shouldSkip(p, std::nullopt, context);
        if (keep) {
            const auto v = IndexScope::verdict(p, configuration);
            using K = IndexScope::DirectoryVerdict::Kind;
            keep = v.kind != K::hidden
                   && !(v.kind == K::collapsed && (v.path != p || v.rule != IndexScope::Rule::buildOutput));
        }
        if (!keep)
            dropped.append(it.key());
        else if (p != it.key())
            rekeyed.insert(p, it.key());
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
