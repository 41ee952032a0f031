// The reading half of IndexFile: decode() and load().
//
// The document is opened to be checked as it is read (one pass, not a check pass and a read pass),
// and its records are decoded straight from the mapped bytes, in rounds of a few thousand spread over
// a few threads. Keys are told apart by their object number (a writer stores each key once), so a
// record costs one pass over its entries and no text compares; map keys, day keys and kinds are
// made once per object and shared. Every container is claimed as it is read, so a shared or cyclic
// one fails the read instead of being read again. Between rounds the pages the records came from
// are handed back (the file stays in the page cache): the file and the records decoded from it are
// never both held whole.

#include "Core/Index/IndexFile.h"

#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include <sys/mman.h>
#include <unistd.h>

namespace qm {

namespace {

using L = QLatin1StringView;
using Kind = PlistNode::Kind;

// ---- Every present key must hold the right type, or the whole read fails.

struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString& message) { throw Failure{message}; }

const PlistNode& expect(const PlistNode& n, L key, Kind kind)
{
    if (n.isValid() && n.kind() != kind)
        fail(QStringLiteral("\"%1\" has the wrong type").arg(key));
    return n;
}

// A container about to be read: of the right kind (or absent) and read only once.
const PlistNode& enter(const PlistNode& n, L key, Kind kind)
{
    if (expect(n, key, kind).isValid() && !n.claim())
        fail(QStringLiteral("\"%1\" is shared or cyclic").arg(key));
    return n;
}

qint64 integerOf(const PlistNode& n, L key)
{
    const auto v = n.integer();
    if (!v)   // another kind, or an integer too large for 64 bits
        fail(QStringLiteral("\"%1\" has the wrong type").arg(key));
    return *v;
}

bool readBool(const PlistNode& n, L key, bool fallback = false)
{
    return expect(n, key, Kind::Boolean).isValid() ? *n.boolean() : fallback;
}

qint64 readInteger(const PlistNode& n, L key, qint64 fallback = 0)
{
    return n.isValid() ? integerOf(n, key) : fallback;
}

double readDate(const PlistNode& n, L key, double fallback = distantPast)
{
    return expect(n, key, Kind::Date).isValid() ? *n.dateSince2001() : fallback;
}

std::optional<QString> readString(const PlistNode& n, L key)
{
    if (!expect(n, key, Kind::String).isValid())
        return std::nullopt;
    return *n.string();
}

// Decimal text with an optional leading minus sign, nothing else.
qint64 integerKey(const QString& key)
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

// The fields of one kind of dictionary, by the object numbers of their keys: a key's text is
// compared once, the first time its object is met. Keys a writer did not share (or a damaged file's
// thousands of odd ones) are compared each time once the table is full.
template <std::size_t N>
class Fields {
public:
    explicit Fields(const std::array<L, N>& names) : m_names(names) {}

    // The value node of each known key of `dict`, the first of equal keys winning; absent ones invalid.
    void collect(const PlistNode& dict, std::array<PlistNode, N>& out)
    {
        out.fill(PlistNode());
        const qsizetype n = dict.count();
        for (qsizetype i = 0; i < n; ++i) {
            const int f = field(dict.keyNodeAt(i));
            if (f >= 0 && !out[std::size_t(f)].isValid())
                out[std::size_t(f)] = dict.valueAt(i);
        }
    }

private:
    int field(const PlistNode& key)
    {
        if (!key.isValid())
            return -1;   // damage, marked in the reader
        const std::uint64_t id = key.id();
        std::size_t i = std::size_t((id * 0x9E3779B97F4A7C15ull) >> 56) & (m_slots.size() - 1);
        for (; m_slots[i].id; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].id == id + 1)
                return m_slots[i].field;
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
    std::array<Slot, 256> m_slots{};
    std::size_t m_used = 0;
};

// Values made once per object and shared by every use: map keys, day keys, kinds.
template <typename T>
class ByObject {
public:
    template <typename Make>
    T get(const PlistNode& node, Make&& make)
    {
        auto it = m_made.find(node.id());
        if (it != m_made.end())
            return it->second;
        T value = make(node);
        if (m_made.size() < limit)
            m_made.emplace(node.id(), value);
        return value;
    }

private:
    static constexpr std::size_t limit = 1 << 16;
    std::unordered_map<std::uint64_t, T> m_made;
};

enum StatField { statCount, statBytes };
const std::array<L, 2> statNames{L("count"), L("bytes")};

enum EntryField { entryPath, entryBytes, entryModified, entryArrived, entryKind, entryIsPackage };
const std::array<L, 6> entryNames{L("path"), L("bytes"), L("modified"), L("arrived"), L("kind"), L("isPackage")};

enum RecordField {
    fByKind, fByExtension, fNotable, fAgeByDay, fAgeBeyondWindow, fTouchedByDay, fModifiedByDay,
    fBytesTouchedByDay, fBytesByDay, fTouchedByHour, fModifiedByHour, fWeekendByHour, fArrivedTouchByDay,
    fArrivalsBySlot, fArrivalBytesBySlot, fRecent, fEmptyFiles, fExcluded, fSizable, fSubfolders, fPackages,
    fMarkers, fHasRepository, fScope, fRebuildable, fLinkedProject, fIsDownloads, fDownloads, fDownloadsByDay,
    fDownloadsEmptyByDay, fCaptures, fRecordingsByDay, fScreenshotsByDay, fEmpties, recordFieldCount
};
const std::array<L, recordFieldCount> recordNames{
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
const std::array<L, rootFieldCount> rootNames{
    L("directories"), L("inaccessible"), L("downloadsFolders"), L("roots"), L("complete"), L("scannedAt"),
    L("fullyScannedAt"), L("candidateFloor"), L("version"), L("zoneIdentifier")};

// Decodes records; one per thread, as its tables and buffers are its own.
class RecordDecoder {
public:
    DirectoryAggregate record(const QString& folder, const PlistNode& node)
    {
        if (!node.isDictionary())
            fail(QStringLiteral("a folder record is not a dictionary"));
        if (!node.claim())
            fail(QStringLiteral("a folder record is shared or cyclic"));
        std::array<PlistNode, recordFieldCount> f;
        m_recordFields.collect(node, f);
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
        r.emptyFiles = readInteger(f[fEmptyFiles], recordNames[fEmptyFiles]);
        if (expect(f[fExcluded], recordNames[fExcluded], Kind::Dictionary).isValid())
            r.excluded = stat(f[fExcluded]);
        r.sizable = entries(f[fSizable], recordNames[fSizable], folder);
        r.subfolders = strings(f[fSubfolders], recordNames[fSubfolders]);
        const PlistNode& packages = enter(f[fPackages], recordNames[fPackages], Kind::Dictionary);
        for (qsizetype i = 0, n = packages.count(); i < n; ++i) {
            const PlistNode v = packages.valueAt(i);
            if (v.kind() != Kind::Integer || !v.integer())
                fail(QStringLiteral("a package size is not an integer"));
            r.packages.appendOrInsert(name(packages.keyNodeAt(i)), *v.integer());
        }
        r.markers = strings(f[fMarkers], recordNames[fMarkers]);
        r.hasRepository = readBool(f[fHasRepository], recordNames[fHasRepository]);
        // A scope mark never fails the read: anything not understood is user content.
        const PlistNode& scope = f[fScope];
        r.scope = scope.kind() == Kind::String ? ScopeMark::fromStoredText(*scope.string()) : ScopeMark::user();
        r.rebuildable = readBool(f[fRebuildable], recordNames[fRebuildable]);
        r.linkedProject = readString(f[fLinkedProject], recordNames[fLinkedProject]);
        r.isDownloads = readBool(f[fIsDownloads], recordNames[fIsDownloads]);
        r.downloads = entries(f[fDownloads], recordNames[fDownloads], folder);
        r.downloadsByDay = dayStats(f[fDownloadsByDay], recordNames[fDownloadsByDay]);
        r.downloadsEmptyByDay = dayCounts(f[fDownloadsEmptyByDay], recordNames[fDownloadsEmptyByDay]);
        r.captures = entries(f[fCaptures], recordNames[fCaptures], folder);
        r.recordingsByDay = dayStats(f[fRecordingsByDay], recordNames[fRecordingsByDay]);
        r.screenshotsByDay = dayStats(f[fScreenshotsByDay], recordNames[fScreenshotsByDay]);
        r.empties = entries(f[fEmpties], recordNames[fEmpties], folder);
        return r;
    }

    QStringList strings(const PlistNode& n, L key)
    {
        QStringList out;
        enter(n, key, Kind::Array);
        const qsizetype count = n.count();
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const PlistNode v = n.at(i);
            if (v.kind() != Kind::String)
                fail(QStringLiteral("\"%1\" holds a value that is not a string").arg(key));
            out.append(*v.string());
        }
        return out;
    }

private:
    QString name(const PlistNode& key)
    {
        return m_names.get(key, [](const PlistNode& k) { return k.string().value_or(QString()); });
    }

    qint64 number(const PlistNode& key)
    {
        return m_numbers.get(key, [this](const PlistNode& k) {
            m_scratch.clear();
            k.stringInto(m_scratch);
            return integerKey(m_scratch);
        });
    }

    CategoryStat stat(const PlistNode& node)
    {
        if (!node.isDictionary())
            fail(QStringLiteral("a count and size is not a dictionary"));
        if (!node.claim())
            fail(QStringLiteral("a count and size is shared or cyclic"));
        std::array<PlistNode, 2> f;
        m_statFields.collect(node, f);
        if (!expect(f[statCount], statNames[statCount], Kind::Integer).isValid()
            || !expect(f[statBytes], statNames[statBytes], Kind::Integer).isValid())
            fail(QStringLiteral("a count and size lacks \"count\" or \"bytes\""));
        return CategoryStat{integerOf(f[statCount], statNames[statCount]), integerOf(f[statBytes], statNames[statBytes])};
    }

    KindStats stats(const PlistNode& n, L key)
    {
        KindStats out;
        enter(n, key, Kind::Dictionary);
        const qsizetype count = n.count();
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            out.appendOrInsert(name(n.keyNodeAt(i)), stat(n.valueAt(i)));
        return out;
    }

    DayStats dayStats(const PlistNode& n, L key)
    {
        DayStats out;
        enter(n, key, Kind::Dictionary);
        const qsizetype count = n.count();
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            out.appendOrInsert(number(n.keyNodeAt(i)), stat(n.valueAt(i)));
        return out;
    }

    DayCounts dayCounts(const PlistNode& n, L key)
    {
        DayCounts out;
        enter(n, key, Kind::Dictionary);
        const qsizetype count = n.count();
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const PlistNode v = n.valueAt(i);
            if (v.kind() != Kind::Integer || !v.integer())
                fail(QStringLiteral("\"%1\" holds a value that is not an integer").arg(key));
            out.appendOrInsert(number(n.keyNodeAt(i)), *v.integer());
        }
        return out;
    }

    // One entry into the reused m_entry.
    void entry(const PlistNode& node)
    {
        if (!node.isDictionary())
            fail(QStringLiteral("a file entry is not a dictionary"));
        if (!node.claim())
            fail(QStringLiteral("a file entry is shared or cyclic"));
        std::array<PlistNode, 6> f;
        m_entryFields.collect(node, f);
        FileEntry& e = m_entry;
        if (!expect(f[entryPath], entryNames[entryPath], Kind::String).isValid())
            fail(QStringLiteral("a file entry has no \"path\""));
        f[entryPath].stringInto(e.path);
        e.bytes = readInteger(f[entryBytes], entryNames[entryBytes]);
        e.modified = readDate(f[entryModified], entryNames[entryModified]);
        e.arrived = readDate(f[entryArrived], entryNames[entryArrived], e.modified);
        if (expect(f[entryKind], entryNames[entryKind], Kind::String).isValid())
            e.kind = m_kinds.get(f[entryKind], [](const PlistNode& k) { return *k.string(); });
        else
            e.kind = m_other;
        e.isPackage = readBool(f[entryIsPackage], entryNames[entryIsPackage]);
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

    Fields<recordFieldCount> m_recordFields{recordNames};
    Fields<2> m_statFields{statNames};
    Fields<6> m_entryFields{entryNames};
    ByObject<QString> m_names;
    ByObject<qint64> m_numbers;
    ByObject<QString> m_kinds;
    FileEntry m_entry;
    QString m_scratch;
    const QString m_other = QStringLiteral("other");
};

VolumeIdentity readVolume(const PlistNode& node)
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

IndexRoot readRoot(const PlistNode& node)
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

// Threads that decode records beside the loading thread. Few: past three or four, the records'
// allocations and the one table they go into gain little.
QThreadPool& decodePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("index decode"));
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        return p;
    }();
    return *pool;
}

// One round of records, decoded by whichever threads come for it in slices; the loading thread
// takes slices too, so a busy pool only makes the round slower.
struct Round {
    const PlistNode* dirs = nullptr;
    qsizetype first = 0;
    qsizetype end = 0;
    std::vector<QString> folders;
    std::vector<DirectoryAggregate> records;
    std::atomic<qsizetype> next{0};
    std::atomic<int> busy{0};
    std::mutex lock;
    std::condition_variable idle;
    qsizetype failedAt = -1;
    QString failure;

    static constexpr qsizetype slice = 64;

    void work(RecordDecoder& decoder)
    {
        for (;;) {
            const qsizetype from = next.fetch_add(slice, std::memory_order_relaxed);
            if (from >= end - first)
                return;
            const qsizetype to = std::min(from + slice, end - first);
            for (qsizetype k = from; k < to; ++k) {
                try {
                    const PlistNode key = dirs->keyNodeAt(first + k);
                    folders[std::size_t(k)] = key.string().value_or(QString());
                    records[std::size_t(k)] = decoder.record(folders[std::size_t(k)], dirs->valueAt(first + k));
                } catch (const Failure& f) {
                    std::lock_guard guard(lock);
                    if (failedAt < 0 || k < failedAt) {
                        failedAt = k;
                        failure = f.message;
                    }
                    next.store(end - first, std::memory_order_relaxed);   // nothing more to do
                    return;
                }
            }
        }
    }
};

// Hands back what the records before `record` came from: their strings and numbers (before the
// record's key), their containers (written after all of those, in order) and their offset-table entries.
class PageRelease {
public:
    PageRelease(const PlistNode& dirs, const std::function<void(std::uint64_t, std::uint64_t)>& release)
        : m_dirs(dirs), m_release(release)
    {
    }

    void before(qsizetype record)
    {
        if (record <= 0 || record >= m_dirs.count())
            return;
        const PlistNode::Place key = m_dirs.keyNodeAt(record).place();
        const PlistNode::Place last = m_dirs.valueAt(record - 1).place();
        const PlistNode::Place next = m_dirs.valueAt(record).place();
        if (m_containersDone == 0) {
            const PlistNode::Place first = m_dirs.valueAt(0).place();
            m_containersDone = first.object;
            m_tableDone = first.tableEntry;
        }
        give(m_scalarsDone, key.object);
        give(m_containersDone, last.object);
        give(m_tableDone, next.tableEntry);
    }

private:
    // Gives [done, to) once `to` has moved on.
    void give(std::uint64_t& done, std::uint64_t to)
    {
        if (to > done) {
            m_release(done, to);
            done = to;
        }
    }

    const PlistNode& m_dirs;
    const std::function<void(std::uint64_t, std::uint64_t)>& m_release;
    std::uint64_t m_scalarsDone = 0;
    std::uint64_t m_containersDone = 0;
    std::uint64_t m_tableDone = 0;
};

void readDirectories(const PlistNode& dirs, StorageSnapshot& s,
                     const std::function<void(std::uint64_t, std::uint64_t)>& release)
{
    const qsizetype count = dirs.count();
    s.directories.reserve(count);
    constexpr qsizetype roundSize = 4096;
    RecordDecoder own;
    PageRelease pages(dirs, release);
    for (qsizetype first = 0; first < count; first += roundSize) {
        auto round = std::make_shared<Round>();
        round->dirs = &dirs;
        round->first = first;
        round->end = std::min(first + roundSize, count);
        round->folders.resize(std::size_t(round->end - first));
        round->records.resize(std::size_t(round->end - first));
        // Helpers decode with their own decoders; one that starts after the round is over finds
        // nothing left and never touches the records.
        const int helpers = round->end - first > Round::slice ? decodePool().maxThreadCount() : 0;
        for (int h = 0; h < helpers; ++h) {
            round->busy.fetch_add(1);
            const bool started = decodePool().tryStart([round] {
                RecordDecoder decoder;   // its memory of object numbers holds for this document only
                round->work(decoder);
                std::lock_guard guard(round->lock);
                if (round->busy.fetch_sub(1) == 1)
                    round->idle.notify_all();
            });
            if (!started)
                round->busy.fetch_sub(1);
        }
        round->work(own);
        {
            std::unique_lock guard(round->lock);
            round->idle.wait(guard, [&] { return round->busy.load() == 0; });
        }
        if (round->failedAt >= 0)
            fail(round->failure);
        for (std::size_t k = 0; k < round->records.size(); ++k)
            s.directories.emplace(std::move(round->folders[k]), std::move(round->records[k]));
        pages.before(round->end);
    }
}

} // namespace

std::optional<StorageSnapshot> IndexFile::decode(const QByteArray& bytes, QString* error)
{
    return decode(bytes, error, [](std::uint64_t, std::uint64_t) {});
}

std::optional<StorageSnapshot> IndexFile::decode(const QByteArray& bytes, QString* error,
                                                 const std::function<void(std::uint64_t, std::uint64_t)>& done)
{
    PropertyListReader reader;
    QString openError;
    if (!reader.open(bytes, &openError, PropertyListReader::Check::onAccess)) {
        if (error)
            *error = openError;
        return std::nullopt;
    }
    try {
        const PlistNode root = reader.root();
        if (!root.isDictionary() || !root.claim())
            fail(QStringLiteral("the index is not a dictionary"));
        std::array<PlistNode, rootFieldCount> f;
        Fields<rootFieldCount>(rootNames).collect(root, f);
        StorageSnapshot s;
        const PlistNode& dirs = enter(f[rDirectories], rootNames[rDirectories], Kind::Dictionary);
        readDirectories(dirs, s, done);
        RecordDecoder decoder;
        s.inaccessible = decoder.strings(f[rInaccessible], rootNames[rInaccessible]);
        s.downloadsFolders = decoder.strings(f[rDownloadsFolders], rootNames[rDownloadsFolders]);
        const PlistNode& roots = enter(f[rRoots], rootNames[rRoots], Kind::Array);
        for (qsizetype i = 0; i < roots.count(); ++i)
            s.roots.append(readRoot(roots.at(i)));
        s.complete = readBool(f[rComplete], rootNames[rComplete]);
        s.scannedAt = readDate(f[rScannedAt], rootNames[rScannedAt]);
        s.fullyScannedAt = readDate(f[rFullyScannedAt], rootNames[rFullyScannedAt]);
        s.candidateFloor = readInteger(f[rCandidateFloor], rootNames[rCandidateFloor]);
        s.version = readInteger(f[rVersion], rootNames[rVersion]);
        s.zoneIdentifier = readString(f[rZoneIdentifier], rootNames[rZoneIdentifier]).value_or(QString());
        // Damage met on the way (a broken object, a reference out of range) fails the whole read,
        // as a check before reading would have.
        if (reader.damaged())
            fail(reader.damage());
        return s;
    } catch (const Failure& f) {
        if (error)
            *error = reader.damaged() ? reader.damage() : f.message;
        return std::nullopt;
    }
}

IndexFile::LoadResult IndexFile::load(const QString& path)
{
    LoadResult result;
    // Opened without blocking and without following a link: a FIFO or a link in the file's place
    // never holds up the load (or the quit after it).
    QFile file;
    QString openError;
    switch (StoredFile::openRegular(file, path, &openError)) {
    case StoredFile::Status::Missing:
        return result;
    case StoredFile::Status::Unreadable:
        // Unreadable now (permissions, I/O): leave the file where it is and start empty.
        result.error = openError;
        return result;
    case StoredFile::Status::NotRegular:
        result.error = QStringLiteral("not a regular file");
        break;
    case StoredFile::Status::Opened: {
        // Decoded in place from a mapping of the file: no copy of it is made. Saves replace the file
        // by renaming a new one over it, so the mapped one never changes while it is read.
        const qint64 size = file.size();
        uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
        QByteArray bytes;
        if (mapped) {
            bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
        } else {
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError) {
                result.error = file.errorString();
                return result;
            }
        }
        QString error;
        // The mapped pages the records came from are let go as the read moves on (a page needed
        // again comes back from the page cache).
        const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
        std::optional<StorageSnapshot> s = decode(bytes, &error, [&](std::uint64_t from, std::uint64_t to) {
            from = (from + page - 1) / page * page;
            to = std::min(to, std::uint64_t(size)) / page * page;
            if (mapped && to > from)
                ::madvise(mapped + from, std::size_t(to - from), MADV_DONTNEED);
        });
        bytes = QByteArray();
        if (mapped)
            file.unmap(mapped);
        file.close();
        if (s) {
            result.snapshot = std::move(*s);
            result.loaded = true;
            return result;
        }
        result.error = error;
        break;
    }
    }
    // Something that cannot be read as an index is set aside, so that no save overwrites it.
    const QFileInfo info(path);
    const QString aside = info.absolutePath() + QStringLiteral("/storage-index.unreadable-%1.plist")
                                                    .arg(QDateTime::currentSecsSinceEpoch());
    if (QFile::rename(path, aside)) {
        result.setAside = true;
        result.setAsidePath = aside;
    }
    return result;
}

} // namespace qm
