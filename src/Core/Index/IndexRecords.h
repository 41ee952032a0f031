#pragma once

// The storage index's records: plain values copied freely between scan tasks and the main thread.
// Dates are seconds since 2001-01-01 00:00:00 UTC (the reference date) as a double.

#include "Core/Index/FileList.h"
#include "Core/Index/FlatMap.h"
#include "Core/Index/InternedStrings.h"
#include "Core/Index/IndexScope.h"
#include "Core/Index/OptionalText.h"
#include "Core/Index/RecordTable.h"
#include "Core/Time/WallClock.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace qm {

class Defaults;
class LocalClock;

struct CategoryStat {
    qint64 count = 0;
    qint64 bytes = 0;
    void add(qint64 c, qint64 b) { count += c; bytes += b; }
    void add(const CategoryStat& o) { count += o.count; bytes += o.bytes; }
    bool isZero() const { return count == 0 && bytes == 0; }
    bool operator==(const CategoryStat&) const = default;
};

} // namespace qm

Q_DECLARE_TYPEINFO(qm::CategoryStat, Q_PRIMITIVE_TYPE);

namespace qm {

// Whose a record's folder is, as the walk judged it: 16 bytes of every record, the last three of them
// free for the record's flags, the path only for the few marks that name one.
struct ScopeMark {
    enum class Kind : quint8 { excluded, userFolder, build, user };
    OptionalText path;                                   // userFolder: the folder; build: the root
    IndexScope::Rule rule = IndexScope::Rule::library;   // excluded
    Kind kind = Kind::user;

    static ScopeMark user() { return {}; }
    static ScopeMark excluded(IndexScope::Rule r) { return {{}, r, Kind::excluded}; }
    static ScopeMark userFolder(const QString& p) { return {p, IndexScope::Rule::library, Kind::userFolder}; }
    static ScopeMark build(const QString& root) { return {root, IndexScope::Rule::library, Kind::build}; }
    bool isUser() const { return kind == Kind::user; }
    bool isBuild() const { return kind == Kind::build; }

    // Stored text: "excluded:<rule>", "userFolder:<path>", "build:<root>", "user".
    QString storedText() const;
    static ScopeMark fromStoredText(const QString& text);

    bool operator==(const ScopeMark& o) const
    {
        if (kind != o.kind)
            return false;
        if (kind == Kind::excluded)
            return rule == o.rule;
        if (kind == Kind::user)
            return true;
        return path.valueOrEmpty() == o.path.valueOrEmpty();
    }
};

// How the records' maps pack once squeezed: day numbers, hours, slots and counts in 32 bits where they
// fit (bytes stay 64-bit), kind and extension keys by their number among the interned strings. Most
// folders' maps narrow further: days, hours and key numbers under 65,536, counts under 65,536 and bytes
// under 4 GiB take half that (an entry of counts by kind, extension or day 8 bytes, a count by day or
// hour 4), and a lone entry that fits a word sits in the map's pointer.
namespace packing {

inline bool fitsUnsigned(qint64 v, int bits) { return v >= 0 && v < (qint64(1) << bits); }

// A count and its bytes by a 16-bit key, narrowed from a packed entry.
struct NarrowStat {
    quint16 key;
    quint16 count;
    quint32 bytes;
};
inline std::optional<NarrowStat> narrowStat(qint64 key, qint64 count, qint64 bytes)
{
    if (!fitsUnsigned(key, 16) || !fitsUnsigned(count, 16) || !fitsUnsigned(bytes, 32))
        return std::nullopt;
    return NarrowStat{quint16(key), quint16(count), quint32(bytes)};
}
// A lone stat in a word: the bytes in the high half, the count in bits 16-31, the key (15 bits) above
// the lowest bit, set.
inline std::optional<quint64> statWord(qint64 key, const CategoryStat& value)
{
    if (!fitsUnsigned(key, 15) || !fitsUnsigned(value.count, 16) || !fitsUnsigned(value.bytes, 32))
        return std::nullopt;
    return (quint64(value.bytes) << 32) | (quint64(value.count) << 16) | (quint64(key) << 1) | 1u;
}
inline quint32 statWordKey(quint64 word) { return quint32(word >> 1) & 0x7fffu; }
inline CategoryStat statWordValue(quint64 word) { return {qint64((word >> 16) & 0xffffu), qint64(word >> 32)}; }

} // namespace packing

template <>
struct FlatMapPacking<qint64, qint64> {
    static constexpr bool packs = true;
    struct Packed {
        qint32 key;
        qint32 value;
    };
    static std::optional<Packed> pack(qint64 key, qint64 value)
    {
        if (!fitsInt32(key) || !fitsInt32(value))
            return std::nullopt;
        return Packed{qint32(key), qint32(value)};
    }
    static qint64 key(const Packed& p) { return p.key; }
    static qint64 value(const Packed& p) { return p.value; }
    static constexpr bool narrows = true;
    struct Narrow {
        quint16 key;
        quint16 value;
    };
    static std::optional<Narrow> narrow(const Packed& p)
    {
        if (!packing::fitsUnsigned(p.key, 16) || !packing::fitsUnsigned(p.value, 16))
            return std::nullopt;
        return Narrow{quint16(p.key), quint16(p.value)};
    }
    static qint64 key(const Narrow& p) { return p.key; }
    static qint64 value(const Narrow& p) { return p.value; }
    // One entry in a word: the value in the high half, the key (31 bits) above the lowest bit, set.
    static constexpr bool inlines = true;
    static std::optional<quint64> inlineWord(qint64 key, qint64 value)
    {
        if (key < -(qint64(1) << 30) || key >= (qint64(1) << 30) || !fitsInt32(value))
            return std::nullopt;
        return (quint64(quint32(qint32(value))) << 32) | (quint64(quint32(qint32(key)) << 1) & 0xffffffffu) | 1u;
    }
    static qint64 inlineKey(quint64 word) { return qint32(quint32(word)) >> 1; }
    static qint64 inlineValue(quint64 word) { return qint32(quint32(word >> 32)); }
};

template <>
struct FlatMapPacking<qint64, CategoryStat> {
    static constexpr bool packs = true;
    struct Packed {
        qint32 key;
        qint32 count;
        qint64 bytes;
    };
    static std::optional<Packed> pack(qint64 key, const CategoryStat& value)
    {
        if (!fitsInt32(key) || !fitsInt32(value.count))
            return std::nullopt;
        return Packed{qint32(key), qint32(value.count), value.bytes};
    }
    static qint64 key(const Packed& p) { return p.key; }
    static CategoryStat value(const Packed& p) { return {p.count, p.bytes}; }
    static constexpr bool narrows = true;
    using Narrow = packing::NarrowStat;
    static std::optional<Narrow> narrow(const Packed& p) { return packing::narrowStat(p.key, p.count, p.bytes); }
    static qint64 key(const Narrow& p) { return p.key; }
    static CategoryStat value(const Narrow& p) { return {p.count, p.bytes}; }
    static constexpr bool inlines = true;
    static std::optional<quint64> inlineWord(qint64 key, const CategoryStat& value) { return packing::statWord(key, value); }
    static qint64 inlineKey(quint64 word) { return packing::statWordKey(word); }
    static CategoryStat inlineValue(quint64 word) { return packing::statWordValue(word); }
};

template <>
struct FlatMapPacking<QString, CategoryStat> {
    static constexpr bool packs = true;
    struct Packed {
        quint32 key;
        qint32 count;
        qint64 bytes;
    };
    static std::optional<Packed> pack(const QString& key, const CategoryStat& value)
    {
        if (!fitsInt32(value.count))
            return std::nullopt;
        const std::optional<quint32> number = InternedStrings::number(key);
        if (!number)
            return std::nullopt;
        return Packed{*number, qint32(value.count), value.bytes};
    }
    static const QString& key(const Packed& p) { return InternedStrings::text(p.key); }
    static CategoryStat value(const Packed& p) { return {p.count, p.bytes}; }
    static constexpr bool narrows = true;
    using Narrow = packing::NarrowStat;
    static std::optional<Narrow> narrow(const Packed& p) { return packing::narrowStat(p.key, p.count, p.bytes); }
    static const QString& key(const Narrow& p) { return InternedStrings::text(p.key); }
    static CategoryStat value(const Narrow& p) { return {p.count, p.bytes}; }
    static constexpr bool inlines = true;
    static std::optional<quint64> inlineWord(const QString& key, const CategoryStat& value)
    {
        // Numbered only when the value fits beside it, so that no text is numbered for nothing.
        if (!packing::statWord(0, value))
            return std::nullopt;
        const std::optional<quint32> number = InternedStrings::number(key);
        return number ? packing::statWord(*number, value) : std::nullopt;
    }
    static const QString& inlineKey(quint64 word) { return InternedStrings::text(packing::statWordKey(word)); }
    static CategoryStat inlineValue(quint64 word) { return packing::statWordValue(word); }
};

using KindStats = FlatMap<QString, CategoryStat>;
// The files and the bytes summed over a map's kinds.
qint64 sumCount(const KindStats& map);
qint64 sumBytes(const KindStats& map);
// Maps keyed by day numbers, hours or ten-minute slots.
using DayStats = FlatMap<qint64, CategoryStat>;
using DayCounts = FlatMap<qint64, qint64>;

// The folder a record is of, as far as its lists need it to name files relative to it. The record's
// key says which folder it is; this copy shares the key's characters, is never stored and never
// makes two records differ.
struct RecordFolder {
    QString path;
    bool operator==(const RecordFolder&) const { return true; }
};

// The last `n` characters of `text`, sharing its block where it has one of its own: a subfolder's
// name in its parent's list is the end of the subfolder's key, which the table keeps anyway.
inline QString sharedEnd(const QString& text, qsizetype n)
{
    QString::DataPointer shared = text.data_ptr();
    if (!shared.d)
        return text.right(n);
    shared.ptr += text.size() - n;
    shared.size = n;
    return QString(std::move(shared));
}

// A file a walk met directly in a folder, as that folder's record counts it (DirectoryAggregate::add).
struct CountedFile {
    FileFacts file;
    const QString* kindExtension = nullptr;   // its "kind|ext" key, empty when its name has no extension
    bool userContent = true;
};

// The members of a folder's record that few folders set, kept apart from the record in a block made
// only when one of them is set (a record holds one pointer to it, shared between copies). Measured on
// a 1M-file home (100k records) and /usr (16k): none of the home's records and 68 of /usr's (their
// markers) set any of them. Members set in many records of some trees stay in the record, however
// empty one tree leaves them: the hours touched on weekends (every folder touched on a weekend of the
// last 400 days), captures and screenshots. A plain value like the record: any thread, one writer at
// a time; fails only as allocating fails.
struct SeldomMembers {
    FlatMap<QString, qint64> packages;          // 18 name -> bytes
    SeldomTexts markers;                        // 19
    OptionalText linkedProject;                 // 23
    FileList downloads;                         // 25
    DayStats downloadsByDay;                    // 26
    DayCounts downloadsEmptyByDay;              // 27
    DayStats recordingsByDay;                   // 29

    bool isEmpty() const { return *this == SeldomMembers(); }
    // Whether a value would leave a member as a record without a block reads it (a text, even an
    // empty one, makes a linked project present).
    template <typename Member, typename Value>
    static bool leavesUnset(const Value& value)
    {
        if constexpr (!std::is_same_v<Member, OptionalText>)
            return value.isEmpty();
        else if constexpr (std::is_same_v<std::decay_t<Value>, QString>)
            return false;
        else
            return !value.has_value();
    }
    template <typename Visit>
    void forEachMap(Visit&& visit) const { eachMap(*this, visit); }
    template <typename Visit>
    void forEachMap(Visit&& visit) { eachMap(*this, visit); }

    bool operator==(const SeldomMembers&) const = default;

private:
    template <typename Self, typename Visit>
    static void eachMap(Self& s, Visit& visit)
    {
        visit(s.packages), visit(s.downloadsByDay), visit(s.downloadsEmptyByDay), visit(s.recordingsByDay);
    }
};

// The measured record of one folder; counts only the folder's direct files.
struct DirectoryAggregate {
    KindStats byKind;                           //  1 kind raw value -> stat
    KindStats byExtension;                      //  2 "kind|ext"
    FileList notable;                           //  3
    DayStats ageByDay;                          //  4
    KindStats ageBeyondWindow;                  //  5 "twoYears", "fiveYears", "older"
    DayCounts touchedByDay;                     //  6
    DayCounts bytesTouchedByDay;                //  7
    DayCounts touchedByHour;                    //  8
    DayCounts weekendByHour;                    //  9
    DayCounts arrivedTouchByDay;                // 10
    DayCounts arrivalsBySlot;                   // 11
    DayCounts arrivalBytesBySlot;               // 12
    FileList recent;                            // 13
    qint64 emptyFiles = 0;                      // 14
    CategoryStat excluded;                      // 15
    FileList sizable;                           // 16
    QStringList subfolders;                     // 17
    // The three flags sit in the room the scope mark leaves at its end: 16 bytes for the four.
    [[no_unique_address]] ScopeMark scope;      // 21
    bool hasRepository = false;                 // 20
    bool rebuildable = false;                   // 22
    bool isDownloads = false;                   // 24
    FileList captures;                          // 28
    DayStats screenshotsByDay;                  // 30
    FileList empties;                           // 31
    RecordFolder folder;                        // never stored

    // What few folders have (packages 18, markers 19, linked project 23, downloads 25-27, recordings
    // 29), read here: empty where the record has no block of them.
    const SeldomMembers& seldom() const { return m_seldom.value(); }
    // The same to change: the record's block made first when it has none, copied first when shared.
    SeldomMembers& editSeldom() { return m_seldom.made(); }
    // Sets one of them; an empty value where there is no block makes none.
    template <typename Member, typename Value>
    void setSeldom(Member SeldomMembers::*member, Value&& value)
    {
        if (m_seldom || !SeldomMembers::leavesUnset<Member>(value))
            editSeldom().*member = std::forward<Value>(value);
    }
    bool hasSeldomBlock() const { return bool(m_seldom); }
    bool sharesSeldomBlock(const DirectoryAggregate& other) const { return m_seldom.shares(other.m_seldom); }

    static constexpr qint64 notableBytes = 67108864;
    static constexpr double notableRecency = 1209600;
    static constexpr double recentWindow = 2592000;
    static constexpr qint64 dayWindow = 400;
    static constexpr int recentCap = 20;

    qint64 totalFiles() const;
    qint64 totalBytes() const;
    qint64 folderCount() const;

    // Counts one direct file (the folder's aggregation rules).
    void add(const FileEntry& entry, Instant now, qint64 todayIndex, bool userContent,
             const LocalClock* clock = nullptr);
    // The same for a file directly in `folder`, met by a walk: its path is never made.
    void add(const FileFacts& file, Instant now, qint64 todayIndex, bool userContent, const LocalClock* clock);
    // The same for each of a folder's files in the order met, the recent list kept once at the end.
    void add(const std::vector<CountedFile>& files, Instant now, qint64 todayIndex, const LocalClock* clock);
    // Days here are always the current zone's; a clock of that zone only makes finding them cheaper.
    void addReclaimable(const FileEntry& entry, const LocalClock* zoneCache = nullptr);
    void insertRecent(const FileEntry& entry);
    static FileList trimmedNotable(const FileList& list);
    // Gives back the room its lists and maps grew into, its packed maps gathered into one block: called
    // once the folder is counted whole.
    void squeeze();
    // Calls `visit` with each of its maps.
    template <typename Visit>
    void forEachMap(Visit&& visit) const
    {
        eachMap(*this, visit);
        if (m_seldom)
            m_seldom.value().forEachMap(visit);
    }
    static FileList trimmed(const FileList& list, qsizetype cap);

    // A record without a block of seldom members equals one whose block holds only empty ones.
    bool operator==(const DirectoryAggregate&) const = default;

private:
    // The maps the record holds itself (gathered into one block by squeeze()).
    template <typename Self, typename Visit>
    static void eachMap(Self& r, Visit& visit)
    {
        visit(r.byKind), visit(r.byExtension), visit(r.ageByDay), visit(r.ageBeyondWindow), visit(r.touchedByDay);
        visit(r.bytesTouchedByDay), visit(r.touchedByHour), visit(r.weekendByHour), visit(r.arrivedTouchByDay);
        visit(r.arrivalsBySlot), visit(r.arrivalBytesBySlot), visit(r.screenshotsByDay);
    }
    // Counts one file, its figures added to the maps through `sink`; true when it belongs in the
    // recent list, where it is kept unless `keepLater`.
    template <typename File, typename Sink>
    bool count(const File& file, QStringView name, const QString* kindExtension, Instant now, qint64 todayIndex,
               bool userContent, const LocalClock* clock, Sink& sink, bool keepLater = false);
    template <typename File, typename Sink>
    void countReclaimable(const File& file, QStringView name, const LocalClock* zoneCache, Sink& sink);
    template <typename File>
    void keepRecent(const File& file);

    SharedOnHeap<SeldomMembers> m_seldom;
};

// The index's records by folder path.
using DirectoryRecords = RecordTable<DirectoryAggregate>;

struct RootTotals {
    KindStats byKind;
    CategoryStat excluded;
    CategoryStat rebuildable;
    qint64 folders = 0;

    qint64 files() const;
    qint64 bytes() const;
    void add(const DirectoryAggregate& record);
    void add(const RootTotals& other);
    bool operator==(const RootTotals&) const = default;
};

struct VolumeIdentity {
    QString id;          // UUID, else the mount path
    QString name;
    QString mountPoint;  // normalised
    bool isBoot = false;
    bool isMounted = false;   // never stored
    bool operator==(const VolumeIdentity&) const = default;
};
size_t qHash(const VolumeIdentity& v, size_t seed = 0);

struct IndexRoot {
    QString path;   // normalised
    VolumeIdentity volume;
    bool collapsed = false;
    bool operator==(const IndexRoot&) const = default;
};
size_t qHash(const IndexRoot& r, size_t seed = 0);

// The whole index.
struct StorageSnapshot {
    static constexpr qint64 currentVersion = 8;

    // Stored.
    DirectoryRecords directories;
    QStringList inaccessible;
    QStringList downloadsFolders;
    QList<IndexRoot> roots;
    bool complete = false;
    Instant scannedAt = distantPast;
    Instant fullyScannedAt = distantPast;
    qint64 candidateFloor = 0;
    qint64 version = 0;
    QString zoneIdentifier;

    // Derived by rebuildTotals(), never stored.
    KindStats byKind;
    FileList notable;
    qint64 folderCount = 0;
    CategoryStat excluded;
    QSet<QString> buildRoots;
    QHash<QString, RootTotals> totalsByRoot;
    QHash<QString, RootTotals> totalsByVolume;

    qint64 totalFiles() const;
    qint64 totalBytes() const;
    // The candidates of a duplicate scan: the indexed files of `floor` bytes or more that are not
    // packages. Each folder record lists its own large files (the floor the index was built with);
    // there is no list of them all, so both walk the records (a few milliseconds for a large home).
    QList<FileEntry> duplicateCandidates(qint64 floor) const;
    qint64 duplicateCandidateCount(qint64 floor) const;
    // Whether this is a finished index of the current layout.
    bool isFinished() const { return complete && version == currentVersion; }

    void rebuildTotals();
    // Drops records the current rules no longer keep and re-keys the rest to normal form. Without a
    // configuration, reads it from the stored settings. True when a record was dropped or re-keyed.
    bool sanitise(const std::optional<IndexScope::Configuration>& configuration = std::nullopt,
                  const WallClock& wall = {});
    // The totals of one volume (empty when the volume has none).
    RootTotals totals(const QString& volumeId) const { return totalsByVolume.value(volumeId); }

    static IndexScope::Configuration storedConfiguration(const Defaults& defaults);

    bool operator==(const StorageSnapshot&) const = default;
};

} // namespace qm

Q_DECLARE_TYPEINFO(qm::ScopeMark, Q_RELOCATABLE_TYPE);
// Its maps and lists are pointers to their blocks and its texts Qt's own: a table of records moves
// them as bytes when it grows.
Q_DECLARE_TYPEINFO(qm::DirectoryAggregate, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(qm::VolumeIdentity, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(qm::IndexRoot, Q_RELOCATABLE_TYPE);

namespace qm {

enum class Confidence { exact, observed, inferred, estimated, guessed, computed };
QString confidenceRawValue(Confidence confidence);
QString confidenceLabel(Confidence confidence);

} // namespace qm
