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
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

namespace {

constexpr double secondsPerDay = 86400.0;

qint64 dayOf(double local) { return qint64(std::floor(local / secondsPerDay)); }

// The offsets of one zone by UTC day, for instants outside a clock's transitions, shared by every
// thread of the process: a day whose start and end share an offset has no change inside it; only a
// changeover day asks the zone for each instant. A slot holds a day and its answer in one word,
// written and read whole, so that threads meeting on a slot at worst ask the zone twice.
class ZoneDays {
public:
    static ZoneDays& of(const QString& zoneId)
    {
        thread_local QString lastId;
        thread_local ZoneDays* last = nullptr;
        // The same characters (kept alive by `lastId`) are the same zone: a walk asks with one clock.
        if (last && (lastId.constData() == zoneId.constData() || lastId == zoneId))
            return *last;
        static std::mutex lock;
        static std::vector<std::unique_ptr<ZoneDays>> zones;   // a handful per process, kept to the end
        std::lock_guard guard(lock);
        auto it = std::find_if(zones.begin(), zones.end(), [&](const auto& z) { return z->m_id == zoneId; });
        if (it == zones.end())
            it = zones.insert(zones.end(), std::make_unique<ZoneDays>(zoneId));
        lastId = zoneId;
        last = it->get();
        return *last;
    }

    explicit ZoneDays(const QString& zoneId)
        : m_id(zoneId), m_zone(zoneId.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zoneId.toUtf8()))
    {
        if (!m_zone.isValid())
            m_zone = QTimeZone::systemTimeZone();
        for (auto& slot : m_slots)
            slot.store(0, std::memory_order_relaxed);
    }

    int offset(double t)
    {
        bool steady = false;
        return offset(t, steady);
    }

    // The same, telling whether the offset holds all through the UTC day of `t`.
    int offset(double t, bool& steady)
    {
        const double day = std::floor(t / secondsPerDay);
        if (!(day >= -2147483648.0 && day <= 2147483647.0)) {
            const quint32 word = ask(day);
            steady = word != changing;
            return answer(t, word);
        }
        const auto number = quint32(qint32(day));
        std::atomic<quint64>& slot = m_slots[number % slotCount];
        quint64 entry = slot.load(std::memory_order_relaxed);
        if (quint32(entry >> 32) != number || quint32(entry) == empty) {
            entry = quint64(number) << 32 | ask(day);
            slot.store(entry, std::memory_order_relaxed);
        }
        steady = quint32(entry) != changing;
        return answer(t, quint32(entry));
    }

private:
    // A day's answer as a slot's low word.
    quint32 ask(double day) const
    {
        const int start = DayIndex::offsetAt(day * secondsPerDay, m_zone);
        const int end = DayIndex::offsetAt(day * secondsPerDay + secondsPerDay - 1, m_zone);
        return start == end ? quint32(start + bias) : changing;
    }
    int answer(double t, quint32 word) const
    {
        return word == changing ? DayIndex::offsetAt(t, m_zone) : int(qint64(word) - bias);
    }

    static constexpr std::size_t slotCount = 8192;   // 22 years of days without two sharing a slot
    // The low word: an offset plus the bias (never 0 or 1: offsets stay within a day), or one of these.
    static constexpr qint64 bias = 1 << 30;
    static constexpr quint32 empty = 0;
    static constexpr quint32 changing = 1;
    QString m_id;
    QTimeZone m_zone;
    std::array<std::atomic<quint64>, slotCount> m_slots;
};

int currentZoneOffset(double t, const LocalClock* clock)
{
    if (!clock)
        return DayIndex::offsetAt(t, QTimeZone::systemTimeZone());
    const auto& transitions = clock->transitions();
    if (!transitions.empty() && t >= transitions.front().at && t < transitions.back().at)
        return int(clock->offset(t));
    return ZoneDays::of(clock->zoneIdentifier()).offset(t);
}

// The stored texts of the coarse age buckets, per thread like the kinds' (records keep copies).
const QString& coarseBucketText(qint64 age)
{
    thread_local const std::array<QString, 9> texts = [] {
        std::array<QString, 9> t;
        for (AgeBucket b : AgeBuckets::all)
            t[std::size_t(b)] = AgeBuckets::rawValue(b);
        return t;
    }();
    return texts[std::size_t(AgeEdges::coarseBucket(age))];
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

// The offsets one folder's files ask for (a day in the current zone is dayOf(t + zoneOffset(t))),
// each remembered with the instants it holds over: a folder's files mostly fall in one span, so that
// most of them cost two comparisons instead of a search of the clock's transitions or a look-up of
// the zone's day. The answers are those of `currentZoneOffset` and `LocalClock::offset`, for the clock
// it was started with; another clock is asked directly. One per thread, started again for each
// folder's count (the clock must outlive that count only).
class ZoneSpans {
public:
    void start(const LocalClock* clock)
    {
        m_clock = clock;
        m_clockSpan = Span{};
        m_daySpan = Span{};
    }

    // currentZoneOffset(t, clock)
    int zoneOffset(double t, const LocalClock* clock)
    {
        if (!clock || clock != m_clock)
            return currentZoneOffset(t, clock);
        const auto& transitions = clock->transitions();
        if (!transitions.empty() && t >= transitions.front().at && t < transitions.back().at)
            return int(clockOffset(t, *clock));
        if (m_daySpan.holds(t))
            return int(m_daySpan.offset);
        bool steady = false;
        const int offset = ZoneDays::of(clock->zoneIdentifier()).offset(t, steady);
        if (steady) {
            // Kept a second inside the day's ends, where the day of `t` cannot round to its neighbour.
            const double start = std::floor(t / secondsPerDay) * secondsPerDay;
            m_daySpan = Span{start + 1, start + secondsPerDay - 1, double(offset)};
        }
        return offset;
    }

    // clock.offset(t)
    double clockOffset(double t, const LocalClock& clock)
    {
        if (&clock != m_clock)
            return clock.offset(t);
        if (m_clockSpan.holds(t))
            return m_clockSpan.offset;
        const auto& transitions = clock.transitions();
        const double offset = clock.offset(t);
        if (!transitions.empty() && !std::isnan(t)) {
            // The transition that holds at `t`: the last at or before it, or the first.
            const auto next = std::upper_bound(transitions.begin(), transitions.end(), t,
                                               [](double at, const LocalClock::Transition& x) { return at < x.at; });
            const double from = next == transitions.begin() + 1 || next == transitions.begin()
                                    ? -std::numeric_limits<double>::infinity()
                                    : std::prev(next)->at;
            const double to = next == transitions.end() ? std::numeric_limits<double>::infinity() : next->at;
            m_clockSpan = Span{from, to, offset};
        }
        return offset;
    }

private:
    struct Span {
        double from = 1;   // empty: no instant is at or after 1 and before 0
        double to = 0;
        double offset = 0;
        bool holds(double t) const { return t >= from && t < to; }
    };
    const LocalClock* m_clock = nullptr;
    Span m_clockSpan;
    Span m_daySpan;
};

// The two shapes a counted file comes in: a whole entry, or a walk's facts about a direct file.
const QString& kindOf(const FileEntry& e) { return e.kind; }
const QString& kindOf(const FileFacts& f) { return *f.kind; }

void appendTo(FileList& list, const FileEntry& e, const QString& folder) { list.append(e, folder); }
void appendTo(FileList& list, const FileFacts& f, const QString& folder) { list.append(f, folder); }
void insertInto(FileList& list, qsizetype at, const FileEntry& e, const QString& folder) { list.insert(at, e, folder); }
void insertInto(FileList& list, qsizetype at, const FileFacts& f, const QString& folder) { list.insert(at, f, folder); }

// The record's maps count() adds to, named so that a sink may keep a tally per map.
enum class Tally {
    byKind,
    byExtension,
    ageBeyondWindow,
    ageByDay,
    downloadsByDay,
    screenshotsByDay,
    recordingsByDay,
    touchedByDay,
    bytesTouchedByDay,
    touchedByHour,
    weekendByHour,
    arrivedTouchByDay,
    arrivalsBySlot,
    arrivalBytesBySlot,
    downloadsEmptyByDay,
};
constexpr std::size_t tallyCount = std::size_t(Tally::downloadsEmptyByDay) + 1;

// Where count() adds a file's figures: straight into the record's maps, one map operation per file.
struct Straight {
    void add(Tally, KindStats& map, const QString& key, qint64 count, qint64 bytes) { map[key].add(count, bytes); }
    void add(Tally, DayStats& map, qint64 key, qint64 count, qint64 bytes) { map[key].add(count, bytes); }
    void add(Tally, DayCounts& map, qint64 key, qint64 value) { map[key] += value; }
    int zoneOffset(double t, const LocalClock* clock) { return currentZoneOffset(t, clock); }
    double clockOffset(double t, const LocalClock& clock) { return clock.offset(t); }
};

// Or summed per map and key over a folder's files first, so that a map grows once per key, keys in
// order, instead of once per file (`apply` adds the sums; a map's tally that reaches `most` keys is
// added early). Sums are the same whatever the order they are made in. Text keys are held by
// address: they must live until `apply` (a walk's kinds and keys do).
class Tallies {
public:
    void add(Tally t, KindStats& map, const QString& key, qint64 count, qint64 bytes)
    {
        sumInto(m_texts[std::size_t(t)], map, &key, CategoryStat{count, bytes});
    }
    void add(Tally t, DayStats& map, qint64 key, qint64 count, qint64 bytes)
    {
        sumInto(m_stats[std::size_t(t)], map, key, CategoryStat{count, bytes});
    }
    void add(Tally t, DayCounts& map, qint64 key, qint64 value) { sumInto(m_counts[std::size_t(t)], map, key, value); }
    // The zone's offsets for one folder's files, told the clock they come from.
    void startFolder(const LocalClock* clock) { m_zone.start(clock); }
    int zoneOffset(double t, const LocalClock* clock) { return m_zone.zoneOffset(t, clock); }
    double clockOffset(double t, const LocalClock& clock) { return m_zone.clockOffset(t, clock); }

    void apply()
    {
        for (auto& t : m_texts)
            flush(t);
        for (auto& t : m_stats)
            flush(t);
        for (auto& t : m_counts)
            flush(t);
    }

private:
    static constexpr std::size_t most = 64;

    template <typename Map, typename Key, typename Value>
    struct Sums {
        Map* map = nullptr;
        std::vector<std::pair<Key, Value>> keys;
    };

    template <typename Map, typename Key, typename Value>
    static void sumInto(Sums<Map, Key, Value>& sums, Map& map, Key key, const Value& value)
    {
        if (sums.map != &map)
            flush(sums);
        sums.map = &map;
        for (auto& [k, v] : sums.keys)
            if (k == key) {
                add(v, value);
                return;
            }
        if (sums.keys.size() >= most)
            flush(sums);
        sums.map = &map;
        sums.keys.emplace_back(key, value);
    }

    template <typename Map, typename Key, typename Value>
    static void flush(Sums<Map, Key, Value>& sums)
    {
        if (sums.keys.empty())
            return;
        Map& map = *sums.map;
        if constexpr (std::is_same_v<Key, qint64>)
            std::sort(sums.keys.begin(), sums.keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (map.isEmpty()) {
            // A map counted in one go (a folder's files) is made once, in the form squeeze() leaves.
            if constexpr (!std::is_same_v<Key, qint64>)
                std::sort(sums.keys.begin(), sums.keys.end(), [](const auto& a, const auto& b) { return less(*a.first, *b.first); });
            thread_local std::vector<typename Map::Entry> entries;
            entries.clear();
            for (const auto& [k, v] : sums.keys) {
                const auto& key = keyOf(k);
                if (!entries.empty() && entries.back().key == key)
                    add(entries.back().value, v);
                else
                    entries.push_back({key, v});
            }
            map.assignSqueezed(entries.data(), quint32(entries.size()));
            sums.keys.clear();
            sums.map = nullptr;
            return;
        }
        map.reserve(map.size() + qsizetype(sums.keys.size()));
        for (const auto& [k, v] : sums.keys) {
            if constexpr (std::is_same_v<Key, qint64>)
                add(map[k], v);
            else
                add(map[*k], v);
        }
        sums.keys.clear();
        sums.map = nullptr;
    }

    // QString's order, decided here where the first difference is between two characters below the
    // surrogates (as in every kind and extension key), else by QString; no call for most pairs.
    static bool less(const QString& a, const QString& b)
    {
        const auto* x = reinterpret_cast<const char16_t*>(a.constData());
        const auto* y = reinterpret_cast<const char16_t*>(b.constData());
        const qsizetype n = std::min(a.size(), b.size());
        qsizetype i = 0;
        // Four characters at a time while both have them, to the first word that differs (the
        // lowest differing bits are the first differing character's).
        static_assert(std::endian::native == std::endian::little);
        for (; i + 4 <= n; i += 4) {
            quint64 u, v;
            std::memcpy(&u, x + i, 8);
            std::memcpy(&v, y + i, 8);
            if (u != v) {
                i += std::countr_zero(u ^ v) / 16;
                break;
            }
        }
        for (; i < n; ++i)
            if (x[i] != y[i]) {
                if (x[i] < 0xd800 && y[i] < 0xd800)
                    return x[i] < y[i];
                return a < b;
            }
        return a.size() < b.size();
    }

    static void add(qint64& into, qint64 value) { into += value; }
    static void add(CategoryStat& into, const CategoryStat& value) { into.add(value); }
    static qint64 keyOf(qint64 key) { return key; }
    static const QString& keyOf(const QString* key) { return *key; }

    std::array<Sums<KindStats, const QString*, CategoryStat>, tallyCount> m_texts;
    std::array<Sums<DayStats, qint64, CategoryStat>, tallyCount> m_stats;
    std::array<Sums<DayCounts, qint64, qint64>, tallyCount> m_counts;
    ZoneSpans m_zone;
};
} // namespace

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
    case Kind::userFolder: return QStringLiteral("userFolder:") + path.valueOrEmpty();
    case Kind::build: return QStringLiteral("build:") + path.valueOrEmpty();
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
qint64 DirectoryAggregate::folderCount() const
{
    return std::max<qint64>(0, subfolders.size() - seldom().packages.size());
}

void DirectoryAggregate::add(const FileEntry& entry, Instant now, qint64 todayIndex, bool userContent,
                             const LocalClock* clock)
{
    Straight straight;
    count(entry, nameOf(entry.path), nullptr, now, todayIndex, userContent, clock, straight);
}

void DirectoryAggregate::add(const FileFacts& file, Instant now, qint64 todayIndex, bool userContent,
                             const LocalClock* clock)
{
    Straight straight;
    count(file, file.name, nullptr, now, todayIndex, userContent, clock, straight);
}

void DirectoryAggregate::add(const std::vector<CountedFile>& files, Instant now, qint64 todayIndex,
                             const LocalClock* clock)
{
    // The recent list is kept as inserting the files one by one keeps it, on their places in `files`:
    // the latest touched first, a tie after the files met before it, the twenty first kept.
    thread_local Tallies tallies;
    tallies.startFolder(clock);
    // The sizable files go into their list together: its room is made once.
    const qint64 sizableFloor = StorageScanner::storedDuplicateCandidateSize();
    qsizetype sizableCount = 0;
    std::size_t sizableNames = 0;
    for (const CountedFile& f : files)
        if (f.file.bytes >= sizableFloor) {
            ++sizableCount;
            sizableNames += FileList::storedNameBytes(f.file.name);
        }
    sizable.reserveFor(folder.path, sizableCount, sizableNames);
    const bool keepLater = recent.isEmpty();
    constexpr std::size_t cap = recentCap;
    std::array<std::size_t, cap + 1> latest;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const CountedFile& f = files[i];
        if (!count(f.file, f.file.name, f.kindExtension, now, todayIndex, f.userContent, clock, tallies, keepLater)
            || !keepLater)
            continue;
        const double t = f.file.touch();
        if (kept >= cap && !(t > files[latest[kept - 1]].file.touch()))
            continue;
        std::size_t at = kept;
        for (std::size_t j = 0; j < kept; ++j)
            if (files[latest[j]].file.touch() < t) {
                at = j;
                break;
            }
        std::copy_backward(latest.begin() + std::ptrdiff_t(at), latest.begin() + std::ptrdiff_t(kept),
                           latest.begin() + std::ptrdiff_t(kept + 1));
        latest[at] = i;
        kept = std::min(kept + 1, cap);
    }
    tallies.apply();
    std::size_t recentNames = 0;
    for (std::size_t j = 0; j < kept; ++j)
        recentNames += FileList::storedNameBytes(files[latest[j]].file.name);
    recent.reserveFor(folder.path, qsizetype(kept), recentNames);
    for (std::size_t j = 0; j < kept; ++j)
        recent.append(files[latest[j]].file, folder.path);
}

template <typename File, typename Sink>
bool DirectoryAggregate::count(const File& entry, QStringView name, const QString* kindExtension, Instant now,
                               qint64 todayIndex, bool userContent, const LocalClock* clock, Sink& sink, bool keepLater)
{
    const qint64 bytes = entry.bytes;
    const QString& kind = kindOf(entry);
    sink.add(Tally::byKind, byKind, kind, 1, bytes);   // the key shares the kind's characters
    if (kindExtension) {
        if (!kindExtension->isEmpty())
            sink.add(Tally::byExtension, byExtension, *kindExtension, 1, bytes);
    } else {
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
    }
    if (entry.isPackage)
        editSeldom().packages.insert(name.toString(), bytes);
    static const QStringList projectMarkers(StorageScanner::projectMarkers().begin(),
                                            StorageScanner::projectMarkers().end());
    // A marker matches only a name of its length.
    static const quint32 markerLengths = [] {
        quint32 bits = 0;
        for (const QString& marker : projectMarkers)
            bits |= marker.size() < 32 ? quint32(1) << marker.size() : 0;
        return bits;
    }();
    if (!scope.isBuild() && name.size() <= 16 && (markerLengths & (quint32(1) << name.size()))) {
        for (const QString& marker : projectMarkers)
            if (marker.size() == name.size() && IndexScope::equalsIgnoringCase(name, marker)) {
                if (!seldom().markers.contains(marker))
                    editSeldom().markers.append(marker);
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
        return false;
    }

    countReclaimable(entry, name, clock, sink);

    const qint64 modifiedDay = dayOf(entry.modified + sink.zoneOffset(entry.modified, clock));
    const qint64 age = todayIndex - modifiedDay;
    if (age > dayWindow - 1)
        sink.add(Tally::ageBeyondWindow, ageBeyondWindow, coarseBucketText(age), 1, bytes);
    else
        sink.add(Tally::ageByDay, ageByDay, modifiedDay, 1, bytes);

    const double t = entry.touch();
    qint64 touchDay;
    int hour;
    qint64 arrivedDay;
    if (clock) {
        const double local = t + sink.clockOffset(t, *clock);
        touchDay = dayOf(local);
        hour = LocalClock::hour(local);
        arrivedDay = dayOf(entry.arrived + sink.clockOffset(entry.arrived, *clock));   // clock->day
    } else {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const double local = t + DayIndex::offsetAt(t, zone);
        touchDay = dayOf(local);
        hour = LocalClock::hour(local);
        arrivedDay = DayIndex::index(entry.arrived, zone);
    }
    const qint64 touchAge = todayIndex - touchDay;
    if (touchAge >= 0 && touchAge <= dayWindow - 1) {
        sink.add(Tally::touchedByDay, touchedByDay, touchDay, 1);
        sink.add(Tally::bytesTouchedByDay, bytesTouchedByDay, touchDay, bytes);
        sink.add(Tally::touchedByHour, touchedByHour, hour, 1);
        if (DayIndex::isWeekend(touchDay))
            sink.add(Tally::weekendByHour, weekendByHour, hour, 1);
        if (arrivedDay == touchDay)
            sink.add(Tally::arrivedTouchByDay, arrivedTouchByDay, touchDay, 1);
    }

    const double sinceArrival = now - entry.arrived;
    if (sinceArrival > -600 && sinceArrival < recentWindow) {
        const qint64 slot = qint64(std::floor(entry.arrived / 600.0));
        sink.add(Tally::arrivalsBySlot, arrivalsBySlot, slot, 1);
        sink.add(Tally::arrivalBytesBySlot, arrivalBytesBySlot, slot, bytes);
    }

    const bool isRecent = todayIndex >= touchDay && now - t < recentWindow;
    if (isRecent && !keepLater)
        keepRecent(entry);

    if (bytes >= notableBytes || entry.modified > now - notableRecency) {
        appendTo(notable, entry, folder.path);
        if (notable.size() >= 600)
            notable = trimmedNotable(notable);
    }
    return isRecent;
}

void DirectoryAggregate::addReclaimable(const FileEntry& entry, const LocalClock* zoneCache)
{
    Straight straight;
    countReclaimable(entry, nameOf(entry.path), zoneCache, straight);
}

template <typename File, typename Sink>
void DirectoryAggregate::countReclaimable(const File& entry, QStringView name, const LocalClock* zoneCache, Sink& sink)
{
    const qint64 bytes = entry.bytes;
    qint64 day = 0;
    bool dayKnown = false;
    auto touchDay = [&]() {
        if (!dayKnown) {
            // The current zone's day; the clock only speeds up finding that zone's offset.
            day = dayOf(entry.touch() + sink.zoneOffset(entry.touch(), zoneCache));   // currentZoneDay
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
        // A shared block is copied at the first change only: the maps a sink holds stay where they are.
        SeldomMembers& seldom = editSeldom();
        sink.add(Tally::downloadsByDay, seldom.downloadsByDay, touchDay(), 1, bytes);
        if (bytes == 0)
            sink.add(Tally::downloadsEmptyByDay, seldom.downloadsEmptyByDay, touchDay(), 1);
        appendTo(seldom.downloads, entry, folder.path);
        if (seldom.downloads.size() >= 4000)
            seldom.downloads = seldom.downloads.largest(2000);
    }
    const auto capture = ScreenCapture::kind(name, kindOf(entry));
    if (!capture)
        return;
    if (*capture == ScreenCapture::Kind::screenshot)
        sink.add(Tally::screenshotsByDay, screenshotsByDay, touchDay(), 1, bytes);
    else
        sink.add(Tally::recordingsByDay, editSeldom().recordingsByDay, touchDay(), 1, bytes);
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
    FlatMapGathering gathering;
    auto squeezeMap = [&gathering](auto& map) {
        map.squeeze();
        gathering.measure(map);
    };
    eachMap(*this, squeezeMap);
    if (gathering.makeBlock()) {
        auto gather = [&gathering](auto& map) { gathering.gather(map); };
        eachMap(*this, gather);
    }
    for (FileList* l : {&notable, &recent, &sizable, &captures, &empties})
        l->squeeze();
    if (subfolders.capacity() > subfolders.size())
        subfolders.squeeze();
    if (!m_seldom)
        return;
    if (seldom().isEmpty()) {
        m_seldom.reset();
        return;
    }
    // Its maps squeezed on their own: gathered with the record's, a shared block would tie them.
    SeldomMembers& own = editSeldom();
    own.forEachMap([](auto& map) { map.squeeze(); });
    own.downloads.squeeze();
}

FileList DirectoryAggregate::trimmed(const FileList& list, qsizetype cap)
{
    if (list.size() <= cap)
        return list;
    return list.largest(cap);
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
