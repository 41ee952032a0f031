#pragma once

// What the index file's reader is built of (internal to IndexFileReader.cpp): typed reads that fail
// the whole read on a wrong type, tables that remember what an object number was read as, and
// RecordDecoder, which decodes one folder record at a time. A decoder belongs to one thread; what
// decoders learn is pooled between rounds (Shared), when none is at work. Failures are thrown as
// Failure and caught by IndexFile::decode.

#include "Core/Index/IndexFile.h"
#include "Platform/PropertyList.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::indexread {

using L = QLatin1StringView;
using Kind = PlistNode::Kind;

// ---- Every present key must hold the right type, or the whole read fails.

struct Failure {
    QString message;
};

[[noreturn]] inline void fail(const QString& message) { throw Failure{message}; }

inline const PlistNode& expect(const PlistNode& n, L key, Kind kind)
{
    if (n.isValid() && n.kind() != kind)
        fail(QStringLiteral("\"%1\" has the wrong type").arg(key));
    return n;
}

// A container about to be read: of the right kind (or absent) and read only once.
inline const PlistNode& enter(const PlistNode& n, L key, Kind kind)
{
    if (expect(n, key, kind).isValid() && !n.claim())
        fail(QStringLiteral("\"%1\" is shared or cyclic").arg(key));
    return n;
}

inline qint64 integerOf(const PlistNode& n, L key)
{
    const auto v = n.integer();
    if (!v)   // another kind, or an integer too large for 64 bits
        fail(QStringLiteral("\"%1\" has the wrong type").arg(key));
    return *v;
}

inline bool readBool(const PlistNode& n, L key, bool fallback = false)
{
    return expect(n, key, Kind::Boolean).isValid() ? *n.boolean() : fallback;
}

inline qint64 readInteger(const PlistNode& n, L key, qint64 fallback = 0)
{
    return n.isValid() ? integerOf(n, key) : fallback;
}

inline double readDate(const PlistNode& n, L key, double fallback = distantPast)
{
    return expect(n, key, Kind::Date).isValid() ? *n.dateSince2001() : fallback;
}

inline std::optional<QString> readString(const PlistNode& n, L key)
{
    if (!expect(n, key, Kind::String).isValid())
        return std::nullopt;
    return *n.string();
}

// Decimal text with an optional leading minus sign, nothing else.
inline qint64 integerKey(const QString& key)
{
    const qsizetype start = key.startsWith(u'-') ? 1 : 0;
    bool ok = key.size() > start && key.size() - start <= 19;
    for (qsizetype i = start; ok && i < key.size(); ++i)
        ok = key[i] >= u'0' && key[i] <= u'9';
    const qint64 v = ok ? key.toLongLong(&ok) : 0;
    if (!ok)
        fail(QStringLiteral("map key \"%1\" is not an integer").arg(key));
    return v;
}

// A dictionary key's object, which must be a string.
inline PlistNode keyNode(const PropertyListReader& reader, std::uint64_t id)
{
    const PlistNode key = reader.node(id);
    if (key.kind() != Kind::String)
        fail(QStringLiteral("a dictionary key is not a string"));
    return key;
}

// The fields of one kind of dictionary, by the object numbers of their keys: a key's text is
// compared once, the first time its object is met, and never read again (its page may be long
// given back). Keys a writer did not share (or a damaged file's thousands of odd ones) are compared
// each time once the table is full.
template <std::size_t N>
class Fields {
public:
    using Ids = std::array<std::uint64_t, N>;
    explicit Fields(const std::array<L, N>& names) : m_names(names) {}

    // The value object of each known key of `dict`, the first of equal keys winning; noObject for
    // absent ones.
    void collect(const PropertyListReader& reader, const PlistNode& dict, Ids& out)
    {
        out.fill(PlistNode::noObject);
        const qsizetype n = dict.count();
        if (n > qsizetype(m_keys.size())) {
            m_keys.resize(std::size_t(n));
            m_values.resize(std::size_t(n));
        }
        dict.entryIds(m_keys.data(), m_values.data());
        for (qsizetype i = 0; i < n; ++i) {
            const int f = field(reader, m_keys[std::size_t(i)]);
            if (f >= 0 && out[std::size_t(f)] == PlistNode::noObject)
                out[std::size_t(f)] = m_values[std::size_t(i)];
        }
    }

private:
    int field(const PropertyListReader& reader, std::uint64_t id)
    {
        std::size_t i = std::size_t((id * 0x9E3779B97F4A7C15ull) >> 56) & (m_slots.size() - 1);
        for (; m_slots[i].id; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].id == id + 1)
                return m_slots[i].field;
        const PlistNode key = keyNode(reader, id);
        int f = -1;
        for (std::size_t k = 0; k < N && f < 0; ++k)
            if (key.hasText(m_names[k]))
                f = int(k);
        if (m_used < m_slots.size() / 2) {
            m_slots[i] = Slot{id + 1, f};
            ++m_used;
        }
        return f;
    }

    struct Slot {
        std::uint64_t id = 0;   // + 1; 0 = empty
        int field = -1;
    };
    const std::array<L, N>& m_names;
    std::vector<std::uint64_t> m_keys;
    std::vector<std::uint64_t> m_values;
    std::array<Slot, 256> m_slots{};
    std::size_t m_used = 0;
};

// A table from object numbers to what they were read as: open addressing, no allocation per entry.
// It stops growing at `limit` entries (a damaged file's odd values are then read each time).
template <typename T>
class IdTable {
public:
    static constexpr std::size_t limit = 1 << 16;

    const T* find(std::uint64_t id) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = slot(id);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].id == id + 1)
                return &m_slots[i].value;
            if (m_slots[i].id == 0)
                return nullptr;
        }
    }

    void put(std::uint64_t id, const T& value)
    {
        if (m_used >= limit)
            return;
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        std::size_t i = slot(id);
        for (; m_slots[i].id; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].id == id + 1)
                return;
        m_slots[i] = Slot{id + 1, value};
        ++m_used;
    }

    std::size_t size() const { return m_used; }

    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (const Slot& s : m_slots)
            if (s.id)
                visit(s.id - 1, s.value);
    }

    void clear()
    {
        if (m_used) {
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
            m_used = 0;
        }
    }

private:
    struct Slot {
        std::uint64_t id = 0;   // + 1; 0 = empty
        T value{};
    };
    std::size_t slot(std::uint64_t id) const
    {
        return std::size_t((id * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
    }
    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_used = 0;
        for (const Slot& s : old)
            if (s.id)
                put(s.id - 1, s.value);
    }
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// Values made once per object and shared by every use: map keys, day keys, kinds, small numbers.
// An object known here is not read again. What one decoder learns in a round is handed to all of
// them for the next (shareInto), so that only the decoder of the record that holds a shared value's
// first use reads it, before the value's page is given back.
template <typename T>
class ByObject {
public:
    using Map = IdTable<T>;
    explicit ByObject(const Map& shared) : m_shared(shared) {}

    const T* find(std::uint64_t id) const
    {
        if (const T* known = m_shared.find(id))
            return known;
        return m_made.find(id);
    }

    void put(std::uint64_t id, const T& value)
    {
        if (m_made.size() + m_shared.size() < Map::limit)
            m_made.put(id, value);
    }

    template <typename Make>
    T get(std::uint64_t id, Make&& make)
    {
        if (const T* known = find(id))
            return *known;
        T value = make(id);
        put(id, value);
        return value;
    }

    // Between rounds, with no decoder at work.
    void shareInto(Map& shared)
    {
        m_made.forEach([&](std::uint64_t id, const T& value) { shared.put(id, value); });
        m_made.clear();
    }

private:
    const Map& m_shared;
    Map m_made;
};

// A boolean or a small integer: the writer stores each such value once and refers to it.
struct Small {
    Kind kind = Kind::Invalid;   // Boolean or Integer; Invalid for any other value
    qint64 value = 0;
};

struct Shared {
    ByObject<Small>::Map smalls;
    ByObject<QString>::Map names;
    ByObject<qint64>::Map numbers;
    ByObject<QString>::Map kinds;
};

enum StatField { statCount, statBytes };
inline const std::array<L, 2> statNames{L("count"), L("bytes")};

enum EntryField { entryPath, entryBytes, entryModified, entryArrived, entryKind, entryIsPackage };
inline const std::array<L, 6> entryNames{L("path"), L("bytes"), L("modified"), L("arrived"), L("kind"), L("isPackage")};

enum RecordField {
    fByKind, fByExtension, fNotable, fAgeByDay, fAgeBeyondWindow, fTouchedByDay, fModifiedByDay,
    fBytesTouchedByDay, fBytesByDay, fTouchedByHour, fModifiedByHour, fWeekendByHour, fArrivedTouchByDay,
    fArrivalsBySlot, fArrivalBytesBySlot, fRecent, fEmptyFiles, fExcluded, fSizable, fSubfolders, fPackages,
    fMarkers, fHasRepository, fScope, fRebuildable, fLinkedProject, fIsDownloads, fDownloads, fDownloadsByDay,
    fDownloadsEmptyByDay, fCaptures, fRecordingsByDay, fScreenshotsByDay, fEmpties, recordFieldCount
};
inline const std::array<L, recordFieldCount> recordNames{
    L("byKind"), L("byExtension"), L("notable"), L("ageByDay"), L("ageBeyondWindow"), L("touchedByDay"),
    L("modifiedByDay"), L("bytesTouchedByDay"), L("bytesByDay"), L("touchedByHour"), L("modifiedByHour"),
    L("weekendByHour"), L("arrivedTouchByDay"), L("arrivalsBySlot"), L("arrivalBytesBySlot"), L("recent"),
    L("emptyFiles"), L("excluded"), L("sizable"), L("subfolders"), L("packages"), L("markers"),
    L("hasRepository"), L("scope"), L("rebuildable"), L("linkedProject"), L("isDownloads"), L("downloads"),
    L("downloadsByDay"), L("downloadsEmptyByDay"), L("captures"), L("recordingsByDay"), L("screenshotsByDay"),
    L("empties")};

enum RootField {
    rDirectories, rInaccessible, rDownloadsFolders, rRoots, rComplete, rScannedAt, rFullyScannedAt,
    rCandidateFloor, rVersion, rZoneIdentifier, rootFieldCount
};
inline const std::array<L, rootFieldCount> rootNames{
    L("directories"), L("inaccessible"), L("downloadsFolders"), L("roots"), L("complete"), L("scannedAt"),
    L("fullyScannedAt"), L("candidateFloor"), L("version"), L("zoneIdentifier")};

// Decodes records; one per thread, as its tables and buffers are its own.
class RecordDecoder {
public:
    RecordDecoder(const PropertyListReader& reader, const Shared& shared)
        : m_reader(reader), m_smalls(shared.smalls), m_names(shared.names), m_numbers(shared.numbers),
          m_kinds(shared.kinds)
    {
    }

    void shareInto(Shared& shared)
    {
        m_smalls.shareInto(shared.smalls);
        m_names.shareInto(shared.names);
        m_numbers.shareInto(shared.numbers);
        m_kinds.shareInto(shared.kinds);
    }

    // The record of `folder`; `later` are the keys read after it, in key order, among which its
    // subfolders' keys are looked for (see subfolders()).
    DirectoryAggregate record(const QString& folder, const PlistNode& node, std::span<const QString> later = {})
    {
        if (!node.isDictionary())
            fail(QStringLiteral("a folder record is not a dictionary"));
        if (!node.claim())
            fail(QStringLiteral("a folder record is shared or cyclic"));
        m_record = node.id();
        Fields<recordFieldCount>::Ids ids;
        m_recordFields.collect(m_reader, node, ids);
        // Containers are read through nodes; shared scalars by their numbers, mostly without reading them.
        std::array<PlistNode, recordFieldCount> f;
        for (int k : {fByKind, fByExtension, fNotable, fAgeByDay, fAgeBeyondWindow, fTouchedByDay, fModifiedByDay,
                      fBytesTouchedByDay, fBytesByDay, fTouchedByHour, fModifiedByHour, fWeekendByHour,
                      fArrivedTouchByDay, fArrivalsBySlot, fArrivalBytesBySlot, fRecent, fExcluded, fSizable,
                      fSubfolders, fPackages, fMarkers, fLinkedProject, fDownloads, fDownloadsByDay,
                      fDownloadsEmptyByDay, fCaptures, fRecordingsByDay, fScreenshotsByDay, fEmpties})
            f[std::size_t(k)] = nodeOf(ids[std::size_t(k)]);
        DirectoryAggregate r;
        r.folder.path = folder;
        r.byKind = stats(f[fByKind], recordNames[fByKind]);
        r.byExtension = stats(f[fByExtension], recordNames[fByExtension]);
        r.notable = entries(f[fNotable], recordNames[fNotable], folder);
        r.ageByDay = dayStats(f[fAgeByDay], recordNames[fAgeByDay]);
        r.ageBeyondWindow = stats(f[fAgeBeyondWindow], recordNames[fAgeBeyondWindow]);
        // A current key, else its legacy name, else empty.
        auto current = [&](RecordField key, RecordField legacy) {
            if (f[key].isValid())
                return dayCounts(f[key], recordNames[key]);
            return dayCounts(f[legacy], recordNames[legacy]);
        };
        r.touchedByDay = current(fTouchedByDay, fModifiedByDay);
        r.bytesTouchedByDay = current(fBytesTouchedByDay, fBytesByDay);
        r.touchedByHour = current(fTouchedByHour, fModifiedByHour);
        r.weekendByHour = dayCounts(f[fWeekendByHour], recordNames[fWeekendByHour]);
        r.arrivedTouchByDay = dayCounts(f[fArrivedTouchByDay], recordNames[fArrivedTouchByDay]);
        r.arrivalsBySlot = dayCounts(f[fArrivalsBySlot], recordNames[fArrivalsBySlot]);
        r.arrivalBytesBySlot = dayCounts(f[fArrivalBytesBySlot], recordNames[fArrivalBytesBySlot]);
        r.recent = entries(f[fRecent], recordNames[fRecent], folder);
        r.emptyFiles = integerAt(ids[fEmptyFiles], recordNames[fEmptyFiles]);
        if (expect(f[fExcluded], recordNames[fExcluded], Kind::Dictionary).isValid())
            r.excluded = stat(f[fExcluded]);
        r.sizable = entries(f[fSizable], recordNames[fSizable], folder);
        r.subfolders = subfolders(f[fSubfolders], folder, later);
        // The members few records set make the record's block of them only when one is set.
        const PlistNode& packages = enter(f[fPackages], recordNames[fPackages], Kind::Dictionary);
        for (qsizetype i = 0, n = packages.count(); i < n; ++i) {
            const Small v = small(packages.valueIdAt(i));
            if (v.kind != Kind::Integer)
                fail(QStringLiteral("a package size is not an integer"));
            r.editSeldom().packages.appendOrInsert(name(packages.keyIdAt(i)), v.value);
        }
        r.setSeldom(&SeldomMembers::markers, strings(f[fMarkers], recordNames[fMarkers]));
        r.hasRepository = boolAt(ids[fHasRepository], recordNames[fHasRepository]);
        // A scope mark never fails the read: anything not understood is user content.
        if (ids[fScope] != PlistNode::noObject) {
            const PlistNode scope = m_reader.node(ids[fScope]);
            r.scope = scope.kind() == Kind::String ? ScopeMark::fromStoredText(*scope.string()) : ScopeMark::user();
        }
        r.rebuildable = boolAt(ids[fRebuildable], recordNames[fRebuildable]);
        r.setSeldom(&SeldomMembers::linkedProject, readString(f[fLinkedProject], recordNames[fLinkedProject]));
        r.isDownloads = boolAt(ids[fIsDownloads], recordNames[fIsDownloads]);
        r.setSeldom(&SeldomMembers::downloads, entries(f[fDownloads], recordNames[fDownloads], folder));
        r.setSeldom(&SeldomMembers::downloadsByDay, dayStats(f[fDownloadsByDay], recordNames[fDownloadsByDay]));
        r.setSeldom(&SeldomMembers::downloadsEmptyByDay,
                    dayCounts(f[fDownloadsEmptyByDay], recordNames[fDownloadsEmptyByDay]));
        r.captures = entries(f[fCaptures], recordNames[fCaptures], folder);
        r.setSeldom(&SeldomMembers::recordingsByDay, dayStats(f[fRecordingsByDay], recordNames[fRecordingsByDay]));
        r.screenshotsByDay = dayStats(f[fScreenshotsByDay], recordNames[fScreenshotsByDay]);
        r.empties = entries(f[fEmpties], recordNames[fEmpties], folder);
        r.squeeze();   // the compact form the walk's records are kept in
        return r;
    }

    QStringList strings(const PlistNode& n, L key)
    {
        QStringList out;
        enter(n, key, Kind::Array);
        const qsizetype count = n.count();
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const std::uint64_t id = n.idAt(i);
            const QString* known = knownOrDecoded(id, key);
            out.append(known ? *known : keepDecoded(id));
        }
        return out;
    }

    // A folder's subfolder names. A name whose subfolder's key is among `later` (keys in key order, as
    // the file stores them) is made of the end of that key's characters: the name is compared in a
    // reused buffer and never made a string of its own to be dropped again once the table shares
    // it. Other names as strings() makes them. Keys out of order only miss the sharing.
    QStringList subfolders(const PlistNode& n, const QString& folder, std::span<const QString> later)
    {
        const L key = recordNames[fSubfolders];
        if (later.empty())
            return strings(n, key);
        QStringList out;
        enter(n, key, Kind::Array);
        const qsizetype count = n.count();
        out.reserve(count);
        m_child.resize(0);
        if (folder != u"/")
            m_child.append(folder);
        m_child.append(u'/');
        const qsizetype base = m_child.size();
        for (qsizetype i = 0; i < count; ++i) {
            const std::uint64_t id = n.idAt(i);
            const QString* known = knownOrDecoded(id, key);
            const QString& name = known ? *known : m_scratch;
            m_child.resize(base);
            m_child.append(name);
            const auto at = std::lower_bound(later.begin(), later.end(), m_child);
            if (at != later.end() && *at == m_child)
                out.append(sharedEnd(*at, name.size()));
            else
                out.append(known ? *known : keepDecoded(id));
        }
        return out;
    }

private:
    // A listed string: the one already made for its object, else null with the string decoded into
    // m_scratch (a value that is not a string fails the read).
    const QString* knownOrDecoded(std::uint64_t id, L key)
    {
        if (const QString* known = m_names.find(id))
            return known;
        if (!m_reader.node(id).stringInto(m_scratch))
            fail(QStringLiteral("\"%1\" holds a value that is not a string").arg(key));
        return nullptr;
    }
    // The string just decoded, made in a block of its own of its size. Short ones (a subfolder named
    // "src" in many folders) are remembered by their object and shared like keys.
    QString keepDecoded(std::uint64_t id)
    {
        QString text(m_scratch.constData(), m_scratch.size());
        if (text.size() <= 64)
            m_names.put(id, text);
        return text;
    }

    PlistNode nodeOf(std::uint64_t id) const { return id == PlistNode::noObject ? PlistNode() : m_reader.node(id); }

    Small small(std::uint64_t id)
    {
        // A number written after the record began is one of its own: no earlier record shared it.
        if (id < m_record)
            if (const Small* known = m_smalls.find(id))
                return *known;
        const PlistNode n = m_reader.node(id);
        Small v;
        if (n.kind() == Kind::Boolean) {
            v = Small{Kind::Boolean, *n.boolean()};
        } else if (const auto i = n.integer()) {
            v = Small{Kind::Integer, *i};
            if (*i < 0 || *i > 0xFFFF)
                return v;   // written each time: not worth remembering
        } else {
            return v;
        }
        m_smalls.put(id, v);
        return v;
    }

    qint64 integerAt(std::uint64_t id, L key, qint64 fallback = 0)
    {
        if (id == PlistNode::noObject)
            return fallback;
        const Small v = small(id);
        if (v.kind != Kind::Integer)
            fail(QStringLiteral("\"%1\" has the wrong type").arg(key));
        return v.value;
    }

    bool boolAt(std::uint64_t id, L key, bool fallback = false)
    {
        if (id == PlistNode::noObject)
            return fallback;
        const Small v = small(id);
        if (v.kind != Kind::Boolean)
            fail(QStringLiteral("\"%1\" has the wrong type").arg(key));
        return v.value != 0;
    }

    QString name(std::uint64_t key)
    {
        return m_names.get(key, [this](std::uint64_t id) { return *keyNode(m_reader, id).string(); });
    }

    qint64 number(std::uint64_t key)
    {
        return m_numbers.get(key, [this](std::uint64_t id) {
            keyNode(m_reader, id).stringInto(m_scratch);
            return integerKey(m_scratch);
        });
    }

    CategoryStat stat(const PlistNode& node)
    {
        if (!node.isDictionary())
            fail(QStringLiteral("a count and size is not a dictionary"));
        if (!node.claim())
            fail(QStringLiteral("a count and size is shared or cyclic"));
        Fields<2>::Ids ids;
        m_statFields.collect(m_reader, node, ids);
        const qint64 count = integerAt(ids[statCount], statNames[statCount], -1);
        const qint64 bytes = integerAt(ids[statBytes], statNames[statBytes], -1);
        if (ids[statCount] == PlistNode::noObject || ids[statBytes] == PlistNode::noObject)
            fail(QStringLiteral("a count and size lacks \"count\" or \"bytes\""));
        return CategoryStat{count, bytes};
    }

    // A stored dictionary as one of the record's maps: each key and value read by the given readers.
    template <typename Map, typename KeyOf, typename ValueOf>
    Map mapOf(const PlistNode& n, L key, KeyOf&& keyOf, ValueOf&& valueOf)
    {
        Map out;
        enter(n, key, Kind::Dictionary);
        const qsizetype count = n.count();
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            out.appendOrInsert(keyOf(n.keyIdAt(i)), valueOf(i));
        return out;
    }

    KindStats stats(const PlistNode& n, L key)
    {
        return mapOf<KindStats>(n, key, [&](auto id) { return name(id); },
                                [&](qsizetype i) { return stat(n.valueAt(i)); });
    }

    DayStats dayStats(const PlistNode& n, L key)
    {
        return mapOf<DayStats>(n, key, [&](auto id) { return number(id); },
                               [&](qsizetype i) { return stat(n.valueAt(i)); });
    }

    DayCounts dayCounts(const PlistNode& n, L key)
    {
        return mapOf<DayCounts>(n, key, [&](auto id) { return number(id); }, [&](qsizetype i) {
            const Small v = small(n.valueIdAt(i));
            if (v.kind != Kind::Integer)
                fail(QStringLiteral("\"%1\" holds a value that is not an integer").arg(key));
            return v.value;
        });
    }

    // One entry into the reused m_entry.
    void entry(const PlistNode& node)
    {
        if (!node.isDictionary())
            fail(QStringLiteral("a file entry is not a dictionary"));
        if (!node.claim())
            fail(QStringLiteral("a file entry is shared or cyclic"));
        Fields<6>::Ids ids;
        m_entryFields.collect(m_reader, node, ids);
        FileEntry& e = m_entry;
        const PlistNode path = nodeOf(ids[entryPath]);
        if (!expect(path, entryNames[entryPath], Kind::String).isValid())
            fail(QStringLiteral("a file entry has no \"path\""));
        path.stringInto(e.path);
        e.bytes = integerAt(ids[entryBytes], entryNames[entryBytes]);
        e.modified = readDate(nodeOf(ids[entryModified]), entryNames[entryModified]);
        e.arrived = readDate(nodeOf(ids[entryArrived]), entryNames[entryArrived], e.modified);
        // Kinds are a few shared strings: known by their number, they are not read again.
        if (ids[entryKind] == PlistNode::noObject) {
            e.kind = m_other;
        } else {
            e.kind = m_kinds.get(ids[entryKind], [this](std::uint64_t id) {
                const PlistNode kind = m_reader.node(id);
                if (kind.kind() != Kind::String)
                    fail(QStringLiteral("\"kind\" has the wrong type"));
                return *kind.string();
            });
        }
        e.isPackage = boolAt(ids[entryIsPackage], entryNames[entryIsPackage]);
    }

    // The entries of one list of the record of `folder`, named relative to it where they are below it.
    FileList entries(const PlistNode& n, L key, const QString& folder)
    {
        FileList out;
        enter(n, key, Kind::Array);
        const qsizetype count = n.count();
        for (qsizetype i = 0; i < count; ++i) {
            entry(n.at(i));
            out.append(m_entry, folder);
            if (i == 0)
                out.reserve(count);   // a list makes room once it has a file
        }
        return out;
    }

    const PropertyListReader& m_reader;
    std::uint64_t m_record = PlistNode::noObject;   // the object number of the record being read
    ByObject<Small> m_smalls;
    Fields<recordFieldCount> m_recordFields{recordNames};
    Fields<2> m_statFields{statNames};
    Fields<6> m_entryFields{entryNames};
    ByObject<QString> m_names;
    ByObject<qint64> m_numbers;
    ByObject<QString> m_kinds;
    FileEntry m_entry;
    QString m_scratch;
    QString m_child;   // a subfolder's key being looked for
    const QString m_other = QStringLiteral("other");
};

inline VolumeIdentity readVolume(const PlistNode& node)
{
    if (!node.isDictionary())
        fail(QStringLiteral("a volume is not a dictionary"));
    if (!node.claim())
        fail(QStringLiteral("a volume is shared or cyclic"));
    VolumeIdentity v;
    const auto id = readString(node.value(L("id")), L("id"));
    if (!id)
        fail(QStringLiteral("a volume has no \"id\""));
    v.id = *id;
    v.name = readString(node.value(L("name")), L("name")).value_or(v.id);
    v.mountPoint = readString(node.value(L("mountPoint")), L("mountPoint")).value_or(v.id);
    v.isBoot = readBool(node.value(L("isBoot")), L("isBoot"));
    v.isMounted = false;
    return v;
}

inline IndexRoot readRoot(const PlistNode& node)
{
    if (!node.isDictionary())
        fail(QStringLiteral("a root is not a dictionary"));
    if (!node.claim())
        fail(QStringLiteral("a root is shared or cyclic"));
    const auto path = readString(node.value(L("path")), L("path"));
    const PlistNode volume = expect(node.value(L("volume")), L("volume"), Kind::Dictionary);
    if (!path || !volume.isValid())
        fail(QStringLiteral("a root lacks \"path\" or \"volume\""));
    return IndexRoot{IndexScope::normalise(*path), readVolume(volume),
                     readBool(node.value(L("collapsed")), L("collapsed"))};
}

} // namespace qm::indexread
