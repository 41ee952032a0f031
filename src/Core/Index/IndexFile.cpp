#include "Core/Index/IndexFile.h"

#include "Platform/OwnFileWriter.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/StoredFile.h"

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

// Passes the document on to the new file from a thread of its own, so that the encoding goes on while
// the file takes in the megabytes before. The bytes are gathered into whole megabytes aligned for the
// disk, written past the page cache (O_DIRECT): copying a large file into the cache cost more than
// the encoding's own thread on a virtual machine (342 MB: 1.1 s of system time against 0.09 s
// direct), and the commit's sync has nothing left to write but the last piece, written the usual
// way. Where the file system refuses direct writes every piece goes the usual way, started on its
// way to the disk every few megabytes as it comes. The encoding waits when a few megabytes are
// queued. A refused write fails the save like the file's own: the writes after it are refused at
// once, and finish() says so.
class WriteBehind final : public QIODevice {
public:
    explicit WriteBehind(int fd) : m_fd(fd)
    {
        const int flags = ::fcntl(m_fd, F_GETFL);
        m_direct = flags != -1 && ::fcntl(m_fd, F_SETFL, flags | O_DIRECT) == 0;
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_thread = std::thread([this] { drain(); });
    }
    ~WriteBehind() override { finish(); }

    // Waits for every byte handed over to be written (or refused); false when one was refused. The
    // file is the caller's again after it.
    bool finish()
    {
        if (m_thread.joinable()) {
            if (m_filling.size > 0)
                queue();
            {
                std::lock_guard guard(m_lock);
                m_closing = true;
            }
            m_changed.notify_all();
            m_thread.join();
            if (m_direct)
                ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_DIRECT);
        }
        return !m_failed;
    }
    // Why a write was refused (after finish()), or 0.
    int error() const { return m_error; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        for (qint64 at = 0; at < size;) {
            if (!m_filling.data && !takeSpare())
                return -1;
            const qint64 n = std::min(size - at, pieceSize - m_filling.size);
            std::memcpy(m_filling.data.get() + m_filling.size, data + at, std::size_t(n));
            m_filling.size += n;
            at += n;
            if (m_filling.size == pieceSize && !queue())
                return -1;
        }
        return size;
    }

private:
    struct FreeAligned {
        void operator()(char* p) const { std::free(p); }
    };
    struct Piece {
        std::unique_ptr<char, FreeAligned> data;
        qint64 size = 0;
    };

    // A piece to fill: a spare one, or a new one while few are under way.
    bool takeSpare()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_queued.size() < maxQueued || m_failed; });
        if (m_failed)
            return false;
        if (!m_spare.empty()) {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
            m_filling.size = 0;
            return true;
        }
        lock.unlock();
        m_filling.data.reset(static_cast<char*>(std::aligned_alloc(alignment, pieceSize)));
        if (!m_filling.data)
            throw std::bad_alloc();
        m_filling.size = 0;
        return true;
    }

    bool queue()
    {
        std::unique_lock lock(m_lock);
        if (m_failed)
            return false;
        m_queued.push_back(std::move(m_filling));
        m_filling = Piece{};
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // Writes the piece at the file's end: directly as far as its size is whole blocks, the rest (the
    // last piece's end), or all of it once a direct write is refused, the usual way.
    bool put(const Piece& piece)
    {
        const char* p = piece.data.get();
        qint64 left = piece.size;
        while (left > 0) {
            qint64 n = left;
            if (m_direct && left % qint64(alignment) != 0) {
                n = left / qint64(alignment) * qint64(alignment);
                if (n == 0) {
                    endDirect();
                    continue;
                }
            }
            const ssize_t done = ::write(m_fd, p, std::size_t(n));
            if (done < 0 && errno == EINTR)
                continue;
            if (done < 0 && errno == EINVAL && m_direct) {
                endDirect();
                continue;
            }
            if (done <= 0)
                return false;
            p += done;
            left -= done;
            m_written += done;
        }
        if (!m_direct && m_written - m_started >= syncStep) {
            ::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_written;
        }
        return true;
    }

    void endDirect()
    {
        m_direct = false;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_DIRECT);
    }

    void drain()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_queued.empty() || m_closing; });
            if (m_queued.empty())
                return;
            Piece piece = std::move(m_queued.front());
            m_queued.pop_front();
            lock.unlock();
            const bool ok = put(piece);
            const int error = ok ? 0 : (errno != 0 ? errno : ENOSPC);
            lock.lock();
            if (!ok) {
                m_failed = true;
                m_error = error;
                m_queued.clear();
            }
            if (m_spare.size() < maxQueued)
                m_spare.push_back(std::move(piece));
            m_changed.notify_all();
        }
    }

    static constexpr qint64 syncStep = 8 << 20;
    static constexpr qint64 pieceSize = 1 << 20;
    static constexpr std::size_t alignment = 4096;
    static constexpr std::size_t maxQueued = 3;
    const int m_fd;
    bool m_direct = false;       // the drain thread's once started
    qint64 m_written = 0;        // the drain thread's
    qint64 m_started = 0;        // the drain thread's: handed to the disk up to here
    Piece m_filling;             // the encoding thread's
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Piece> m_queued;
    std::vector<Piece> m_spare;
    bool m_closing = false;
    bool m_failed = false;   // under the lock until the thread is joined
    int m_error = 0;         // the refused write's, likewise
    std::thread m_thread;
};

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
