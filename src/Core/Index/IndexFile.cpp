#include "Core/Index/IndexFile.h"

#include "Platform/OwnFileWriter.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"
#include "Platform/WriteBehind.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <charconv>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qm {

namespace {

using L = QLatin1StringView;

// ---- Writing

void writeStat(PropertyListWriter& w, const CategoryStat& s)
{
    w.writeIntegerPair(L("count"), s.count, L("bytes"), s.bytes);
}

void writeValue(PropertyListWriter& w, const CategoryStat& s) { writeStat(w, s); }
void writeValue(PropertyListWriter& w, qint64 v) { w.writeInteger(v); }
void writeKey(PropertyListWriter& w, const QString& key) { w.key(key); }
// Integer keys are stored as decimal text.
void writeKey(PropertyListWriter& w, qint64 key) { w.integerKey(key); }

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

// A list's files as entries, each path made in one reused buffer and each file's row read once.
void writeEntries(PropertyListWriter& w, const FileList& list)
{
    thread_local QString path;
    w.beginArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const FileList::Figures file = list.figuresInto(i, path);
        w.beginDictionary();
        w.key(L("path"));
        w.writeString(path);
        w.key(L("bytes"));
        w.writeInteger(file.bytes);
        w.key(L("modified"));
        w.writeDate(file.modified);
        if (file.arrived != file.modified) {
            w.key(L("arrived"));
            w.writeDate(file.arrived);
        }
        w.key(L("kind"));
        w.writeString(*file.kind);
        if (file.isPackage) {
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
    const SeldomMembers& seldom = r.seldom();
    if (!seldom.packages.isEmpty()) {
        w.key(L("packages"));
        writeMap(w, seldom.packages);
    }
    w.key(L("markers"));
    writeStrings(w, seldom.markers);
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
    if (seldom.linkedProject) {
        w.key(L("linkedProject"));
        w.writeString(*seldom.linkedProject);
    }
    if (r.isDownloads) {
        w.key(L("isDownloads"));
        w.writeBool(true);
    }
    if (!seldom.downloads.isEmpty()) {
        w.key(L("downloads"));
        writeEntries(w, DirectoryAggregate::trimmed(seldom.downloads, 2000));
    }
    dayStats(L("downloadsByDay"), seldom.downloadsByDay);
    dayCounts(L("downloadsEmptyByDay"), seldom.downloadsEmptyByDay);
    if (!r.captures.isEmpty()) {
        w.key(L("captures"));
        writeEntries(w, DirectoryAggregate::trimmed(r.captures, 1000));
    }
    dayStats(L("recordingsByDay"), seldom.recordingsByDay);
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
// records, a plain sort takes over. Gives up half done once `stop` is set.
void sortByFolder(Record* a, std::ptrdiff_t n, qsizetype depth, int budget, const std::atomic<bool>* stop)
{
    auto unit = [&depth](const Record& r) { return depth < r.first.size() ? int(r.first[depth].unicode()) : -1; };
    while (n > 1) {
        if (stop && n > 4096 && stop->load(std::memory_order_relaxed))
            return;   // the caller sees the flag and gives up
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
        sortByFolder(a, less, depth, budget - 1, stop);
        sortByFolder(a + greater, n - greater, depth, budget - 1, stop);
        if (pivot < 0)
            return;   // the texts of the middle part end here: they are equal
        a += less;
        n = greater - less;
        ++depth;
    }
}

// Records are encoded in runs of 128 on a few threads beside the saving one, which numbers their
// values and puts them in order, and writes runs itself when it would otherwise wait.
constexpr std::size_t recordsPerRun = 128;

// The whole document (or, given `only`, the records of those folders the snapshot has), records in
// key order, each written straight from the table. False when `stop` was set on the way: the
// document is then left unfinished.
bool writeSnapshot(PropertyListWriter& w, const StorageSnapshot& s, const QStringList* only = nullptr,
                   const std::atomic<bool>* stop = nullptr)
{
    w.beginDictionary();
    w.key(L("directories"));
    std::vector<Record> records;
    if (only) {
        records.reserve(std::size_t(only->size()));
        for (const QString& folder : *only) {
            const auto it = s.directories.constFind(folder);
            if (it != s.directories.cend())
                records.emplace_back(it.key(), &it.value());
        }
    } else {
        records.reserve(std::size_t(s.directories.size()));
        for (auto it = s.directories.cbegin(); it != s.directories.cend(); ++it)
            records.emplace_back(it.key(), &it.value());
    }
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    if (stopped())
        return false;
    sortByFolder(records.data(), std::ptrdiff_t(records.size()), 0, 2 * std::bit_width(records.size()), stop);
    if (stopped())
        return false;
    w.beginDictionary();
    const auto writeRecords = [&records](PropertyListWriter& out, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            out.key(records[i].first);
            IndexFile::write(out, *records[i].second);
        }
    };
    if (!w.writeInOrder(records.size(), recordsPerRun, PropertyListWriter::fragmentThreads(), writeRecords, stop))
        return false;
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
    return true;
}

} // namespace

QByteArray IndexFile::encode(const StorageSnapshot& s)
{
    PropertyListWriter w;
    writeSnapshot(w, s);
    return w.finish();
}

QByteArray IndexFile::encodePart(const StorageSnapshot& s, const QStringList& folders)
{
    PropertyListWriter w;
    writeSnapshot(w, s, &folders);
    return w.finish();
}

bool IndexFile::save(const QString& path, const StorageSnapshot& snapshot, QString* error,
                     const std::atomic<bool>* stop)
{
    // Streamed into the new file as it is encoded: the whole document is never in memory. The old
    // file stays whole until the new one is complete.
    const QString folder = QFileInfo(path).absolutePath();
    OwnFileWriter file(path);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    WriteBehind sink(file.handle());
    // What the document holds until its end goes out beside the file as it is made.
    PropertyListWriter w(&sink, folder);
    if (!writeSnapshot(w, snapshot, nullptr, stop)) {
        if (error)
            *error = QStringLiteral("stopped");
        sink.finish();
        file.cancel();
        return false;
    }
    const bool encoded = w.finishToSink();
    if (!sink.finish() || !encoded) {
        if (error)
            *error = sink.error() != 0 ? QString::fromLocal8Bit(std::strerror(sink.error()))
                                       : QStringLiteral("the index could not be encoded");
        file.cancel();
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
