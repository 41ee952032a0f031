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

#include "Core/Index/IndexRecordDecoder.h"
#include "Platform/ParallelChunks.h"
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

using namespace indexread;

// Threads that decode records beside the loading thread: one fewer than the cores this process may
// run on (which can be fewer than the machine has), and few: past three or four, the records'
// allocations and the one table they go into gain little.
int decodeHelpers()
{
    return std::clamp(usableCores() - 1, 0, 3);
}

QThreadPool& decodePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("index decode"));
        p->setMaxThreadCount(3);
        return p;
    }();
    return *pool;
}

// One round of records, decoded by whichever threads come for it in slices; the loading thread
// takes slices too, so a busy pool only makes the round slower. Its keys are read before (RoundKeys).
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
                    const std::span<const QString> later(folders.begin() + k + 1, folders.end());
                    records[std::size_t(k)] = decoder.record(folders[std::size_t(k)], dirs->valueAt(first + k), later);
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

// A subfolder's name is the end of that subfolder's key. Names whose subfolder is in their parent's
// round are made so as the parent is decoded (RecordDecoder::subfolders); for the others, once the
// subfolder's record is in the table, the name its parent lists is made of the key's characters,
// which the table keeps anyway, and the name's own copy (48 bytes for most names) goes. Runs on the
// loading thread as records go in; a parent listing more than `scanLimit` subfolders keeps such
// names as read, the name being looked for among them one by one.
class NameSharing {
public:
    static constexpr qsizetype scanLimit = 512;

    void share(DirectoryRecords& table, const QString& key)
    {
        const qsizetype slash = key.lastIndexOf(u'/');
        if (slash < 0 || slash == key.size() - 1)
            return;
        m_parent.resize(0);
        m_parent.append(QStringView(key).first(std::max<qsizetype>(slash, 1)));
        const auto parent = table.find(m_parent);
        if (parent == table.end())
            return;
        QStringList& names = parent->subfolders;
        if (names.size() > scanLimit)
            return;
        const QStringView name = QStringView(key).sliced(slash + 1);
        const auto at = std::find(names.cbegin(), names.cend(), name);
        if (at != names.cend() && at->constData() != name.data())
            names[at - names.cbegin()] = sharedEnd(key, name.size());
    }

private:
    QString m_parent;   // the parent's key, made in one buffer for every record
};

// The records' keys, read on the loading thread a round at a time before the round's records (whose
// lists name their files relative to them, and whose subfolder names are the ends of later keys).
// A folder's key is the start of its first subfolder's key, which comes right after it in key order:
// a key that starts the next key with a '/' after it is made of that key's characters, so that only
// folders without subfolders (two in three) keep paths of their own. Such a key's characters run on
// past its end (QString's size says where it ends, as for any string sharing another's characters).
// Each key is decoded into one reused buffer and only the last of a run of keys each starting the
// next is made a string, once the key after it shows the run has ended: no key is made and then
// dropped, which would leave path-sized holes among the records kept. A round's last run may go on
// into the next round; its keys are read ahead and carried over. Reads only the keys' own objects,
// so the pages of the rounds before can be given back as now. Never fails: a key that is not a
// string reads as an empty one, which starts no other key.
class RoundKeys {
public:
    RoundKeys(const PlistNode& dirs, qsizetype roundSize) : m_dirs(dirs), m_count(dirs.count())
    {
        // Room made once: for most paths in the buffers, for a round and what is read ahead of it.
        m_deepest.reserve(1024);
        m_text.reserve(1024);
        m_made.reserve(std::size_t(std::min(roundSize, m_count) + 64));
    }

    // The keys of records [first, end) into `out`, in order; rounds are asked for in order.
    void read(qsizetype first, qsizetype end, std::vector<QString>& out)
    {
        while (m_madeFirst + qsizetype(m_made.size()) < end) {
            if (m_next < m_count)
                decodeNext();
            else
                endRun();
        }
        const auto taken = m_made.begin() + (end - first);
        out.assign(std::make_move_iterator(m_made.begin()), std::make_move_iterator(taken));
        m_made.erase(m_made.begin(), taken);   // the keys read ahead move to the front; no block is made
        m_madeFirst = end;
    }

private:
    void decodeNext()
    {
        if (!m_dirs.keyNodeAt(m_next).stringInto(m_text))
            m_text.resize(0);
        const qsizetype n = m_deepest.size();
        const bool startsNext = !m_run.empty() && n > 0 && m_text.size() > n && m_text.at(n) == u'/'
                                && QStringView(m_text).startsWith(m_deepest);
        if (!startsNext)
            endRun();
        m_run.push_back(m_text.size());
        std::swap(m_deepest, m_text);
        ++m_next;
    }

    // The run's last key made once, each key of the run a start of it.
    void endRun()
    {
        if (m_run.empty())
            return;
        const QString last = m_deepest.isEmpty() ? QString() : QString(m_deepest.constData(), m_deepest.size());
        for (const qsizetype size : m_run) {
            QString::DataPointer shared = last.data_ptr();
            shared.size = size;
            m_made.push_back(size == last.size() || !shared.d ? last : QString(std::move(shared)));
        }
        m_run.clear();
    }

    const PlistNode& m_dirs;
    const qsizetype m_count;
    qsizetype m_next = 0;               // the next key to decode
    std::vector<qsizetype> m_run;       // the sizes of the keys of the run being read, each starting the next
    QString m_deepest;                  // the run's last key so far (a buffer)
    QString m_text;                     // the key being decoded (a buffer)
    std::vector<QString> m_made;        // keys made and not yet handed out: those of records m_madeFirst on
    qsizetype m_madeFirst = 0;
};

void readDirectories(const PropertyListReader& reader, const PlistNode& dirs, StorageSnapshot& s,
                     const std::function<void(std::uint64_t, std::uint64_t)>& release)
{
    const qsizetype count = dirs.count();
    s.directories.reserve(count);
    constexpr qsizetype roundSize = 4096;
    Shared shared;
    RecordDecoder own(reader, shared);
    // A decoder per helper, kept from round to round: what it learned of keys and shared strings
    // spares it reading their pages again.
    const int helpers = count > Round::slice ? decodeHelpers() : 0;
    auto decoders = std::make_shared<std::vector<std::unique_ptr<RecordDecoder>>>();
    for (int h = 0; h < helpers; ++h)
        decoders->push_back(std::make_unique<RecordDecoder>(reader, shared));
    PageRelease pages(dirs, release);
    NameSharing names;
    RoundKeys keys(dirs, roundSize);
    // One round's state for all of them: its keys' and records' vectors are made once, not again
    // each round among the records kept.
    auto round = std::make_shared<Round>();
    round->dirs = &dirs;
    for (qsizetype first = 0; first < count; first += roundSize) {
        round->first = first;
        round->end = std::min(first + roundSize, count);
        round->next.store(0);
        keys.read(first, round->end, round->folders);
        round->records.resize(std::size_t(round->end - first));
        // Every helper that starts is waited for, so a decoder is never used by two rounds at once.
        for (int h = 0; h < helpers && round->end - first > Round::slice; ++h) {
            round->busy.fetch_add(1);
            const bool started = decodePool().tryStart([round, decoders, h] {
                round->work(*(*decoders)[std::size_t(h)]);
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
        for (std::size_t k = 0; k < round->records.size(); ++k) {
            const auto in = s.directories.emplace(std::move(round->folders[k]), std::move(round->records[k]));
            names.share(s.directories, in.key());
        }
        own.shareInto(shared);
        for (const auto& decoder : *decoders)
            decoder->shareInto(shared);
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
        Fields<rootFieldCount>::Ids ids;
        Fields<rootFieldCount>(rootNames).collect(reader, root, ids);
        std::array<PlistNode, rootFieldCount> f;
        for (std::size_t k = 0; k < ids.size(); ++k)
            f[k] = ids[k] == PlistNode::noObject ? PlistNode() : reader.node(ids[k]);
        StorageSnapshot s;
        const PlistNode& dirs = enter(f[rDirectories], rootNames[rDirectories], Kind::Dictionary);
        readDirectories(reader, dirs, s, done);
        const Shared none;
        RecordDecoder decoder(reader, none);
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
