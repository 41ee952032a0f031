#include "Core/Index/IndexFile.h"

#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <charconv>

#include <fcntl.h>
#include <sys/mman.h>

namespace qm {

namespace {

using L = QLatin1StringView;

// ---- Writing

void writeStat(PropertyListWriter& w, const CategoryStat& s)
{
    w.beginDictionary();
    w.key(L("count"));
    w.writeInteger(s.count);
    w.key(L("bytes"));
    w.writeInteger(s.bytes);
    w.end();
}

void writeValue(PropertyListWriter& w, const CategoryStat& s) { writeStat(w, s); }
void writeValue(PropertyListWriter& w, qint64 v) { w.writeInteger(v); }
void writeKey(PropertyListWriter& w, const QString& key) { w.key(key); }

// Integer keys are stored as decimal text, made without an allocation.
void writeKey(PropertyListWriter& w, qint64 key)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, key).ptr;
    w.key(QLatin1StringView(text, end - text));
}

// Any map of the records as a dictionary, in key order.
template <typename K, typename V>
void writeMap(PropertyListWriter& w, const FlatMap<K, V>& map)
{
    w.beginDictionary();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        writeKey(w, it.key());
        writeValue(w, it.value());
    }
    w.end();
}

// A list's files as entries, each path made in one reused buffer.
void writeEntries(PropertyListWriter& w, const FileList& list)
{
    thread_local QString path;
    w.beginArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        list.pathInto(i, path);
        const Instant modified = list.modifiedAt(i);
        const Instant arrived = list.arrivedAt(i);
        w.beginDictionary();
        w.key(L("path"));
        w.writeString(path);
        w.key(L("bytes"));
        w.writeInteger(list.bytesAt(i));
        w.key(L("modified"));
        w.writeDate(modified);
        if (arrived != modified) {
            w.key(L("arrived"));
            w.writeDate(arrived);
        }
        w.key(L("kind"));
        w.writeString(list.kindAt(i));
        if (list.isPackageAt(i)) {
            w.key(L("isPackage"));
            w.writeBool(true);
        }
        w.end();
    }
    w.end();
}

void writeStrings(PropertyListWriter& w, const QStringList& list)
{
    w.beginArray();
    for (const QString& s : list)
        w.writeString(s);
    w.end();
}

// ---- Reading: every present key must hold the right type, or the whole read fails.

struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString& message) { throw Failure{message}; }

PlistNode expect(const PlistNode& dict, L key, PlistNode::Kind kind)
{
    const PlistNode n = dict.value(key);
    if (n.isValid() && n.kind() != kind)
        fail(QStringLiteral("\"%1\" has the wrong type").arg(key));
    return n;
}

bool readBool(const PlistNode& dict, L key, bool fallback = false)
{
    const PlistNode n = expect(dict, key, PlistNode::Kind::Boolean);
    return n.isValid() ? *n.boolean() : fallback;
}

qint64 readInteger(const PlistNode& dict, L key, qint64 fallback = 0)
{
    const PlistNode n = expect(dict, key, PlistNode::Kind::Integer);
    return n.isValid() ? *n.integer() : fallback;
}

double readDate(const PlistNode& dict, L key, double fallback = distantPast)
{
    const PlistNode n = expect(dict, key, PlistNode::Kind::Date);
    return n.isValid() ? *n.dateSince2001() : fallback;
}

std::optional<QString> readString(const PlistNode& dict, L key)
{
    const PlistNode n = expect(dict, key, PlistNode::Kind::String);
    if (!n.isValid())
        return std::nullopt;
    return *n.string();
}

qint64 integerKey(const QString& key)
{
    // Decimal text with an optional leading minus sign, nothing else.
    const qsizetype start = key.startsWith(u'-') ? 1 : 0;
    if (key.size() == start || key.size() - start > 19)
        fail(QStringLiteral("map key \"%1\" is not an integer").arg(key));
    for (qsizetype i = start; i < key.size(); ++i)
        if (key[i] < u'0' || key[i] > u'9')
            fail(QStringLiteral("map key \"%1\" is not an integer").arg(key));
    bool ok = false;
    const qint64 v = key.toLongLong(&ok);
    if (!ok)
        fail(QStringLiteral("map key \"%1\" is not an integer").arg(key));
    return v;
}

CategoryStat readStat(const PlistNode& node)
{
    if (!node.isDictionary())
        fail(QStringLiteral("a count and size is not a dictionary"));
    const PlistNode c = expect(node, L("count"), PlistNode::Kind::Integer);
    const PlistNode b = expect(node, L("bytes"), PlistNode::Kind::Integer);
    if (!c.isValid() || !b.isValid())
        fail(QStringLiteral("a count and size lacks \"count\" or \"bytes\""));
    return CategoryStat{*c.integer(), *b.integer()};
}

KindStats readStats(const PlistNode& dict, L key)
{
    KindStats out;
    const PlistNode n = expect(dict, key, PlistNode::Kind::Dictionary);
    out.reserve(n.count());
    for (qsizetype i = 0; i < n.count(); ++i)
        out.appendOrInsert(n.keyAt(i), readStat(n.valueAt(i)));
    return out;
}

DayStats readDayStats(const PlistNode& dict, L key)
{
    DayStats out;
    const PlistNode n = expect(dict, key, PlistNode::Kind::Dictionary);
    out.reserve(n.count());
    for (qsizetype i = 0; i < n.count(); ++i)
        out.appendOrInsert(integerKey(n.keyAt(i)), readStat(n.valueAt(i)));
    return out;
}

std::optional<DayCounts> readDayCounts(const PlistNode& dict, L key)
{
    const PlistNode n = expect(dict, key, PlistNode::Kind::Dictionary);
    if (!n.isValid())
        return std::nullopt;
    DayCounts out;
    for (qsizetype i = 0; i < n.count(); ++i) {
        const PlistNode v = n.valueAt(i);
        if (v.kind() != PlistNode::Kind::Integer)
            fail(QStringLiteral("\"%1\" holds a value that is not an integer").arg(key));
        out.appendOrInsert(integerKey(n.keyAt(i)), *v.integer());
    }
    return out;
}

// A current key, else its legacy name, else empty.
DayCounts readDayCounts(const PlistNode& dict, L key, L legacy)
{
    if (auto current = readDayCounts(dict, key))
        return *current;
    return readDayCounts(dict, legacy).value_or(DayCounts{});
}

FileEntry readEntry(const PlistNode& node)
{
    if (!node.isDictionary())
        fail(QStringLiteral("a file entry is not a dictionary"));
    FileEntry e;
    const auto path = readString(node, L("path"));
    if (!path)
        fail(QStringLiteral("a file entry has no \"path\""));
    e.path = *path;
    e.bytes = readInteger(node, L("bytes"));
    e.modified = readDate(node, L("modified"));
    e.arrived = readDate(node, L("arrived"), e.modified);
    e.kind = readString(node, L("kind")).value_or(QStringLiteral("other"));
    e.isPackage = readBool(node, L("isPackage"));
    return e;
}

// The entries of one list of the record of `folder`, named relative to it where they are below it.
FileList readEntries(const PlistNode& dict, L key, const QString& folder)
{
    FileList out;
    const PlistNode n = expect(dict, key, PlistNode::Kind::Array);
    if (n.count() == 0)
        return out;
    out.append(readEntry(n.at(0)), folder);
    out.reserve(n.count());
    for (qsizetype i = 1; i < n.count(); ++i)
        out.append(readEntry(n.at(i)), folder);
    return out;
}

QStringList readStrings(const PlistNode& dict, L key)
{
    QStringList out;
    const PlistNode n = expect(dict, key, PlistNode::Kind::Array);
    for (qsizetype i = 0; i < n.count(); ++i) {
        const PlistNode v = n.at(i);
        if (v.kind() != PlistNode::Kind::String)
            fail(QStringLiteral("\"%1\" holds a value that is not a string").arg(key));
        out.append(*v.string());
    }
    return out;
}

DirectoryAggregate readRecord(const QString& folder, const PlistNode& node)
{
    if (!node.isDictionary())
        fail(QStringLiteral("a folder record is not a dictionary"));
    DirectoryAggregate r;
    r.folder.path = folder;
    r.byKind = readStats(node, L("byKind"));
    r.byExtension = readStats(node, L("byExtension"));
    r.notable = readEntries(node, L("notable"), folder);
    r.ageByDay = readDayStats(node, L("ageByDay"));
    r.ageBeyondWindow = readStats(node, L("ageBeyondWindow"));
    r.touchedByDay = readDayCounts(node, L("touchedByDay"), L("modifiedByDay"));
    r.bytesTouchedByDay = readDayCounts(node, L("bytesTouchedByDay"), L("bytesByDay"));
    r.touchedByHour = readDayCounts(node, L("touchedByHour"), L("modifiedByHour"));
    r.weekendByHour = readDayCounts(node, L("weekendByHour")).value_or(DayCounts{});
    r.arrivedTouchByDay = readDayCounts(node, L("arrivedTouchByDay")).value_or(DayCounts{});
    r.arrivalsBySlot = readDayCounts(node, L("arrivalsBySlot")).value_or(DayCounts{});
    r.arrivalBytesBySlot = readDayCounts(node, L("arrivalBytesBySlot")).value_or(DayCounts{});
    r.recent = readEntries(node, L("recent"), folder);
    r.emptyFiles = readInteger(node, L("emptyFiles"));
    const PlistNode excluded = expect(node, L("excluded"), PlistNode::Kind::Dictionary);
    if (excluded.isValid())
        r.excluded = readStat(excluded);
    r.sizable = readEntries(node, L("sizable"), folder);
    r.subfolders = readStrings(node, L("subfolders"));
    const PlistNode packages = expect(node, L("packages"), PlistNode::Kind::Dictionary);
    for (qsizetype i = 0; i < packages.count(); ++i) {
        const PlistNode v = packages.valueAt(i);
        if (v.kind() != PlistNode::Kind::Integer)
            fail(QStringLiteral("a package size is not an integer"));
        r.packages.appendOrInsert(packages.keyAt(i), *v.integer());
    }
    r.markers = readStrings(node, L("markers"));
    r.hasRepository = readBool(node, L("hasRepository"));
    // A scope mark never fails the read: anything not understood is user content.
    const PlistNode scope = node.value(L("scope"));
    r.scope = scope.kind() == PlistNode::Kind::String ? ScopeMark::fromStoredText(*scope.string()) : ScopeMark::user();
    r.rebuildable = readBool(node, L("rebuildable"));
    r.linkedProject = readString(node, L("linkedProject"));
    r.isDownloads = readBool(node, L("isDownloads"));
    r.downloads = readEntries(node, L("downloads"), folder);
    r.downloadsByDay = readDayStats(node, L("downloadsByDay"));
    r.downloadsEmptyByDay = readDayCounts(node, L("downloadsEmptyByDay")).value_or(DayCounts{});
    r.captures = readEntries(node, L("captures"), folder);
    r.recordingsByDay = readDayStats(node, L("recordingsByDay"));
    r.screenshotsByDay = readDayStats(node, L("screenshotsByDay"));
    r.empties = readEntries(node, L("empties"), folder);
    return r;
}

VolumeIdentity readVolume(const PlistNode& node)
{
    if (!node.isDictionary())
        fail(QStringLiteral("a volume is not a dictionary"));
    VolumeIdentity v;
    const auto id = readString(node, L("id"));
    if (!id)
        fail(QStringLiteral("a volume has no \"id\""));
    v.id = *id;
    v.name = readString(node, L("name")).value_or(v.id);
    v.mountPoint = readString(node, L("mountPoint")).value_or(v.id);
    v.isBoot = readBool(node, L("isBoot"));
    v.isMounted = false;
    return v;
}

IndexRoot readRoot(const PlistNode& node)
{
    if (!node.isDictionary())
        fail(QStringLiteral("a root is not a dictionary"));
    const auto path = readString(node, L("path"));
    const PlistNode volume = expect(node, L("volume"), PlistNode::Kind::Dictionary);
    if (!path || !volume.isValid())
        fail(QStringLiteral("a root lacks \"path\" or \"volume\""));
    return IndexRoot{IndexScope::normalise(*path), readVolume(volume), readBool(node, L("collapsed"))};
}

} // namespace

QString IndexFile::defaultPath() { return Paths::supportFolder() + u'/' + fileName(); }

void IndexFile::write(PropertyListWriter& w, const FileEntry& e)
{
    w.beginDictionary();
    w.key(L("path"));
    w.writeString(e.path);
    w.key(L("bytes"));
    w.writeInteger(e.bytes);
    w.key(L("modified"));
    w.writeDate(e.modified);
    if (e.arrived != e.modified) {
        w.key(L("arrived"));
        w.writeDate(e.arrived);
    }
    w.key(L("kind"));
    w.writeString(e.kind);
    if (e.isPackage) {
        w.key(L("isPackage"));
        w.writeBool(true);
    }
    w.end();
}

void IndexFile::write(PropertyListWriter& w, const DirectoryAggregate& r)
{
    w.beginDictionary();
    w.key(L("byKind"));
    writeMap(w, r.byKind);
    w.key(L("byExtension"));
    writeMap(w, r.byExtension);
    w.key(L("notable"));
    writeEntries(w, DirectoryAggregate::trimmedNotable(r.notable));
    auto dayStats = [&](L key, const DayStats& m) {
        if (!m.isEmpty()) {
            w.key(key);
            writeMap(w, m);
        }
    };
    auto dayCounts = [&](L key, const DayCounts& m) {
        if (!m.isEmpty()) {
            w.key(key);
            writeMap(w, m);
        }
    };
    dayStats(L("ageByDay"), r.ageByDay);
    if (!r.ageBeyondWindow.isEmpty()) {
        w.key(L("ageBeyondWindow"));
        writeMap(w, r.ageBeyondWindow);
    }
    dayCounts(L("touchedByDay"), r.touchedByDay);
    dayCounts(L("bytesTouchedByDay"), r.bytesTouchedByDay);
    dayCounts(L("touchedByHour"), r.touchedByHour);
    dayCounts(L("weekendByHour"), r.weekendByHour);
    dayCounts(L("arrivedTouchByDay"), r.arrivedTouchByDay);
    dayCounts(L("arrivalsBySlot"), r.arrivalsBySlot);
    dayCounts(L("arrivalBytesBySlot"), r.arrivalBytesBySlot);
    if (!r.recent.isEmpty()) {
        w.key(L("recent"));
        writeEntries(w, r.recent);
    }
    w.key(L("emptyFiles"));
    w.writeInteger(r.emptyFiles);
    if (r.excluded.count > 0 || r.excluded.bytes > 0) {
        w.key(L("excluded"));
        writeStat(w, r.excluded);
    }
    w.key(L("sizable"));
    writeEntries(w, r.sizable);
    w.key(L("subfolders"));
    writeStrings(w, r.subfolders);
    if (!r.packages.isEmpty()) {
        w.key(L("packages"));
        writeMap(w, r.packages);
    }
    w.key(L("markers"));
    writeStrings(w, r.markers);
    w.key(L("hasRepository"));
    w.writeBool(r.hasRepository);
    if (!r.scope.isUser()) {
        w.key(L("scope"));
        w.writeString(r.scope.storedText());
    }
    if (r.rebuildable) {
        w.key(L("rebuildable"));
        w.writeBool(true);
    }
    if (r.linkedProject) {
        w.key(L("linkedProject"));
        w.writeString(*r.linkedProject);
    }
    if (r.isDownloads) {
        w.key(L("isDownloads"));
        w.writeBool(true);
    }
    if (!r.downloads.isEmpty()) {
        w.key(L("downloads"));
        writeEntries(w, DirectoryAggregate::trimmed(r.downloads, 2000));
    }
    dayStats(L("downloadsByDay"), r.downloadsByDay);
    dayCounts(L("downloadsEmptyByDay"), r.downloadsEmptyByDay);
    if (!r.captures.isEmpty()) {
        w.key(L("captures"));
        writeEntries(w, DirectoryAggregate::trimmed(r.captures, 1000));
    }
    dayStats(L("recordingsByDay"), r.recordingsByDay);
    dayStats(L("screenshotsByDay"), r.screenshotsByDay);
    if (!r.empties.isEmpty()) {
        w.key(L("empties"));
        writeEntries(w, r.empties.newest(100));   // newest first
    }
    w.end();
}

void IndexFile::write(PropertyListWriter& w, const VolumeIdentity& v)
{
    w.beginDictionary();
    w.key(L("id"));
    w.writeString(v.id);
    w.key(L("name"));
    w.writeString(v.name);
    w.key(L("mountPoint"));
    w.writeString(v.mountPoint);
    w.key(L("isBoot"));
    w.writeBool(v.isBoot);
    w.end();
}

void IndexFile::write(PropertyListWriter& w, const IndexRoot& r)
{
    w.beginDictionary();
    w.key(L("path"));
    w.writeString(r.path);
    w.key(L("volume"));
    write(w, r.volume);
    w.key(L("collapsed"));
    w.writeBool(r.collapsed);
    w.end();
}

namespace {

using Record = std::pair<QStringView, const DirectoryAggregate*>;

// Sorts records by their folders' texts in the order QString compares them (UTF-16 units, a text
// before the longer ones it begins), all sharing their first `depth` units: one unit at a time, in
// three parts (radix quicksort). The long start folders share is read once per folder, not once per
// comparison. Past `budget` levels of splitting off the smaller and larger parts, and for a few
// records, a plain sort takes over.
void sortByFolder(Record* a, std::ptrdiff_t n, qsizetype depth, int budget)
{
    auto unit = [&depth](const Record& r) { return depth < r.first.size() ? int(r.first[depth].unicode()) : -1; };
    while (n > 1) {
        if (n < 16 || budget <= 0) {
            std::sort(a, a + n, [depth](const Record& x, const Record& y) { return x.first.mid(depth) < y.first.mid(depth); });
            return;
        }
        const int u0 = unit(a[0]);
        const int u1 = unit(a[n / 2]);
        const int u2 = unit(a[n - 1]);
        const int pivot = std::max(std::min(u0, u1), std::min(std::max(u0, u1), u2));
        std::ptrdiff_t less = 0;
        std::ptrdiff_t i = 0;
        std::ptrdiff_t greater = n;
        while (i < greater) {
            const int u = unit(a[i]);
            if (u < pivot)
                std::swap(a[less++], a[i++]);
            else if (u > pivot)
                std::swap(a[i], a[--greater]);
            else
                ++i;
        }
        sortByFolder(a, less, depth, budget - 1);
        sortByFolder(a + greater, n - greater, depth, budget - 1);
        if (pivot < 0)
            return;   // the texts of the middle part end here: they are equal
        a += less;
        n = greater - less;
        ++depth;
    }
}

// The whole document, records in key order, each written straight from the table.
void writeSnapshot(PropertyListWriter& w, const StorageSnapshot& s)
{
    w.beginDictionary();
    w.key(L("directories"));
    std::vector<Record> records;
    records.reserve(std::size_t(s.directories.size()));
    for (auto it = s.directories.cbegin(); it != s.directories.cend(); ++it)
        records.emplace_back(it.key(), &it.value());
    sortByFolder(records.data(), std::ptrdiff_t(records.size()), 0, 2 * std::bit_width(records.size()));
    w.beginDictionary();
    for (const auto& [folder, record] : records) {
        w.key(folder);
        IndexFile::write(w, *record);
    }
    w.end();
    w.key(L("inaccessible"));
    writeStrings(w, s.inaccessible);
    w.key(L("downloadsFolders"));
    writeStrings(w, s.downloadsFolders);
    w.key(L("roots"));
    w.beginArray();
    for (const IndexRoot& r : s.roots)
        IndexFile::write(w, r);
    w.end();
    w.key(L("complete"));
    w.writeBool(s.complete);
    w.key(L("scannedAt"));
    w.writeDate(s.scannedAt);
    w.key(L("fullyScannedAt"));
    w.writeDate(s.fullyScannedAt);
    w.key(L("candidateFloor"));
    w.writeInteger(s.candidateFloor);
    w.key(L("version"));
    w.writeInteger(s.version);
    if (!s.zoneIdentifier.isEmpty()) {
        w.key(L("zoneIdentifier"));
        w.writeString(s.zoneIdentifier);
    }
    w.end();
}

// Passes the document on to the new file and starts each few megabytes of it on their way to the
// disk as they come, so that the commit's sync waits for the last few only. A refused write fails
// like the file's own.
class WriteBehind final : public QIODevice {
public:
    explicit WriteBehind(QFileDevice& file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_file.write(data, size) != size)
            return -1;
        m_written += size;
        if (m_written - m_started >= step && m_file.flush()) {
            ::sync_file_range(m_file.handle(), m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
        return size;
    }

private:
    static constexpr qint64 step = 8 << 20;
    QFileDevice& m_file;
    qint64 m_written = 0;
    qint64 m_started = 0;
};

} // namespace

QByteArray IndexFile::encode(const StorageSnapshot& s)
{
    PropertyListWriter w;
    writeSnapshot(w, s);
    return w.finish();
}

std::optional<StorageSnapshot> IndexFile::decode(const QByteArray& bytes, QString* error)
{
    return decode(bytes, error, [] {});
}

std::optional<StorageSnapshot> IndexFile::decode(const QByteArray& bytes, QString* error,
                                                 const std::function<void()>& readSoFar)
{
    PropertyListReader reader;
    QString openError;
    if (!reader.open(bytes, &openError)) {
        if (error)
            *error = openError;
        return std::nullopt;
    }
    readSoFar();
    const PlistNode root = reader.root();
    try {
        if (!root.isDictionary())
            fail(QStringLiteral("the index is not a dictionary"));
        StorageSnapshot s;
        const PlistNode dirs = expect(root, L("directories"), PlistNode::Kind::Dictionary);
        s.directories.reserve(dirs.count());
        for (qsizetype i = 0; i < dirs.count(); ++i) {
            QString folder = dirs.keyAt(i);
            DirectoryAggregate record = readRecord(folder, dirs.valueAt(i));
            s.directories.emplace(std::move(folder), std::move(record));
            if ((i & 4095) == 4095)
                readSoFar();
        }
        s.inaccessible = readStrings(root, L("inaccessible"));
        s.downloadsFolders = readStrings(root, L("downloadsFolders"));
        const PlistNode roots = expect(root, L("roots"), PlistNode::Kind::Array);
        for (qsizetype i = 0; i < roots.count(); ++i)
            s.roots.append(readRoot(roots.at(i)));
        s.complete = readBool(root, L("complete"));
        s.scannedAt = readDate(root, L("scannedAt"));
        s.fullyScannedAt = readDate(root, L("fullyScannedAt"));
        s.candidateFloor = readInteger(root, L("candidateFloor"));
        s.version = readInteger(root, L("version"));
        s.zoneIdentifier = readString(root, L("zoneIdentifier")).value_or(QString());
        return s;
    } catch (const Failure& f) {
        if (error)
            *error = f.message;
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
        // The mapped pages read so far are let go now and then (the file stays in the page cache and
        // a page needed again comes back from it): the file and the records decoded from it are never
        // both held whole.
        std::optional<StorageSnapshot> s = decode(bytes, &error, [&] {
            if (mapped)
                ::madvise(mapped, std::size_t(size), MADV_DONTNEED);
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

bool IndexFile::save(const QString& path, const StorageSnapshot& snapshot, QString* error)
{
    // Streamed into the new file as it is encoded: the whole document is never in memory. The old
    // file stays whole until the new one is complete.
    const QString folder = QFileInfo(path).absolutePath();
    Paths::ensureFolder(folder);
    if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    WriteBehind sink(file);
    PropertyListWriter w(&sink);
    writeSnapshot(w, snapshot);
    // A full disk shows only when the buffer goes out, and a commit does not notice a failed flush of
    // its own (it would put a truncated file in place of the good one).
    if (!w.finishToSink() || !file.flush()) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("the index could not be encoded");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qm
