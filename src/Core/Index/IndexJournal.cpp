/*
 * Keeps changes to a stored index as checksummed entries appended to a journal beside the index
 * file. The journal's header names that file by inode, size, modification time and a checksum of
 * its end, and the entries count only for the file so named. encodeEntry() makes an entry and
 * append() writes it; load() reads the index file and has replay() apply the entries over it in
 * order. fold() saves a whole index and then puts a journal without entries in place for the new
 * file. A journal that cannot be applied is set aside, or reported as blocked when it cannot be
 * moved.
 */
#include "Core/Index/IndexJournal.h"

#include "Platform/FileSetAside.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/OwnedFd.h"
#include "Platform/StoredFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace qm {

namespace {

// The journal's header: magic, the base file's identity, a checksum of the header.
constexpr char journalMagic[8] = {'Q', 'M', 'I', 'D', 'X', 'J', '0', '1'};
// The fields end at byte 36 and the checksum sits at byte 44; the bytes between stay zero and are
// covered by the checksum too.
constexpr qsizetype headerSize = 48;
// An entry's head: magic, payload length, payload checksum, the change's scan stamp, head checksum.
constexpr quint32 entryMagic = 0x45544E4A;   // "JNTE"
constexpr qsizetype headSize = 24;
// How much of the index file's end goes into its identity; a shorter file is summed whole.
constexpr qsizetype tailBytes = 4096;

quint32 checksum(const char* data, qsizetype size)
{
    return quint32(::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), uInt(size)));
}

// Writes at a fixed offset in little-endian order; `out` must already reach past the value's last
// byte.
template <typename T>
void put(QByteArray& out, qsizetype at, T value)
{
    qToLittleEndian(value, out.data() + at);
}

// Checks no bounds and needs no alignment: callers make sure first that the whole value lies
// within the data.
template <typename T>
T get(const char* data, qsizetype at)
{
    return qFromLittleEndian<T>(data + at);
}

QByteArray header(const IndexJournal::FileIdentity& base)
{
    QByteArray h(headerSize, '\0');
    std::memcpy(h.data(), journalMagic, sizeof journalMagic);
    put<quint64>(h, 8, base.inode);
    put<quint64>(h, 16, base.size);
    put<qint64>(h, 24, base.modifiedNs);
    put<quint32>(h, 32, base.tailSum);
    // Goes in last, since it covers the 44 bytes before it.
    put<quint32>(h, 44, checksum(h.constData(), 44));
    return h;
}

// Torn means too short to hold a header, which replay() mends by emptying the file; Damaged means
// full length but wrong bytes, which gets the journal set aside.
enum class HeaderCheck { Torn, Damaged, Good };

HeaderCheck readHeader(const QByteArray& bytes, IndexJournal::FileIdentity& named)
{
    // Tested before any field is read, so the fixed offsets below stay within the bytes. `named`
    // is filled only when the result is Good.
    if (bytes.size() < headerSize)
        return HeaderCheck::Torn;
    const char* d = bytes.constData();
    if (std::memcmp(d, journalMagic, sizeof journalMagic) != 0 || get<quint32>(d, 44) != checksum(d, 44))
        return HeaderCheck::Damaged;
    named.inode = get<quint64>(d, 8);
    named.size = get<quint64>(d, 16);
    named.modifiedNs = get<qint64>(d, 24);
    named.tailSum = get<quint32>(d, 32);
    return HeaderCheck::Good;
}

// Opens for reading and writing without following a link or blocking on a FIFO; only a regular file is kept.
int openForWriting(const QString& path, int flags)
{
    // Without O_CREAT in `flags` a missing file fails with ENOENT, which append() takes as the
    // sign to start a new journal.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself. It must not be ENOENT, or append()
        // would take the path for a missing journal.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Reads errno, so it has to be called before another system call can change it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// One entry read from the journal.
struct Entry {
    QStringList removed;
    StorageSnapshot part;
};

// The payload: the removed folders (count, then each as length and UTF-8), then the changed records
// and the snapshot's other fields as an index document.
std::optional<Entry> decodePayload(const char* d, qsizetype size)
{
    Entry entry;
    qsizetype at = 0;
    if (size < 4)
        return std::nullopt;
    const quint32 count = get<quint32>(d, at);
    at += 4;
    for (quint32 i = 0; i < count; ++i) {
        if (size - at < 4)
            return std::nullopt;
        const quint32 length = get<quint32>(d, at);
        at += 4;
        // Compared with what is left rather than added to `at`, so a huge length cannot run past
        // the end. With one removed folder "/a/b", the count takes bytes 0-3, the length 4-7 and
        // the name 8-11, and the document starts at 12.
        if (qsizetype(length) > size - at)
            return std::nullopt;
        entry.removed.append(QString::fromUtf8(d + at, qsizetype(length)));
        at += length;
    }
    // The bytes are wrapped without a copy, so `d` must stay valid until the decode returns.
    std::optional<StorageSnapshot> part = IndexFile::decode(QByteArray::fromRawData(d + at, size - at));
    if (!part)
        return std::nullopt;
    entry.part = std::move(*part);
    return entry;
}

// Entries must be applied oldest first: a later record replaces an earlier one for the same
// folder, and a later entry may remove what an earlier one added.
void apply(StorageSnapshot& snapshot, Entry&& entry)
{
    for (const QString& folder : std::as_const(entry.removed))
        snapshot.directories.remove(folder);
    for (auto it = entry.part.directories.begin(); it != entry.part.directories.end(); ++it)
        snapshot.directories.insert(it.key(), std::move(it.value()));
    StorageSnapshot& p = entry.part;
    // Every entry carries these fields whole, so after the last entry they are those of the
    // snapshot it was made from.
    snapshot.inaccessible = std::move(p.inaccessible);
    snapshot.downloadsFolders = std::move(p.downloadsFolders);
    snapshot.roots = std::move(p.roots);
    snapshot.complete = p.complete;
    snapshot.scannedAt = p.scannedAt;
    snapshot.fullyScannedAt = p.fullyScannedAt;
    snapshot.candidateFloor = p.candidateFloor;
    snapshot.version = p.version;
    snapshot.zoneIdentifier = std::move(p.zoneIdentifier);
}

// Cuts a torn tail off; the entries before it stay.
bool truncateTo(const QString& path, qint64 length)
{
    const int fd = openForWriting(path, 0);
    if (fd < 0)
        return false;
    // The cut is flushed before it counts as done.
    const bool ok = ::ftruncate(fd, length) == 0 && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString IndexJournal::pathFor(const QString& indexFile)
{
    const QFileInfo info(indexFile);
    // Only the last suffix is replaced: "storage-index.plist" gives "storage-index.journal" in the
    // same folder.
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".journal");
}

// The status and the tail are read through one descriptor, so both describe the same file even if
// the path is replaced meanwhile. A missing file, one that is not regular or a short read gives no
// identity.
std::optional<IndexJournal::FileIdentity> IndexJournal::FileIdentity::of(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileIdentity> identity;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        FileIdentity id;
        id.inode = quint64(st.st_ino);
        id.size = quint64(st.st_size);
        id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // A file of 10000 bytes is summed from offset 5904, one of 100 bytes from 0. An empty file
        // reads zero bytes as wanted and still gets an identity.
        const qsizetype want = qsizetype(std::min<quint64>(id.size, tailBytes));
        QByteArray tail(want, '\0');
        if (::pread(fd, tail.data(), std::size_t(want), off_t(id.size - quint64(want))) == want) {
            id.tailSum = checksum(tail.constData(), want);
            identity = id;
        }
    }
    ::close(fd);
    return identity;
}

// A touched folder still in the snapshot is stored as its record; one no longer there is stored as
// a removed name.
QByteArray IndexJournal::encodeEntry(const StorageSnapshot& snapshot, const QStringList& touched)
{
    // Room for the head and the removed count, both filled in below once their values are known.
    QByteArray entry(headSize + 4, '\0');
    quint32 removed = 0;
    for (const QString& folder : touched) {
        if (snapshot.directories.contains(folder))
            continue;
        const QByteArray name = folder.toUtf8();
        QByteArray length(4, '\0');
        put<quint32>(length, 0, quint32(name.size()));
        entry += length;
        entry += name;
        ++removed;
    }
    put<quint32>(entry, headSize, removed);
    entry += IndexFile::encodePart(snapshot, touched);
    const qsizetype payload = entry.size() - headSize;
    // The order matters: the payload must be complete before its length and checksum are taken,
    // and the head's own checksum covers the 20 bytes before it, those two included.
    put<quint32>(entry, 0, entryMagic);
    put<quint32>(entry, 4, quint32(payload));
    put<quint32>(entry, 8, checksum(entry.constData() + headSize, payload));
    put<double>(entry, 12, snapshot.scannedAt);
    put<quint32>(entry, 20, checksum(entry.constData(), 20));
    return entry;
}

// All or nothing: `snapshot` is changed only after every entry has decoded, the identity has
// matched and any torn tail is cut off. Without a `base` no journal with a whole header can match.
IndexJournal::Replay IndexJournal::replay(const QString& path, const std::optional<FileIdentity>& base,
                                          StorageSnapshot& snapshot)
{
    Replay result;
    QFile file;
    QString openError;
    switch (StoredFile::openRegular(file, path, &openError)) {
    case StoredFile::Status::Missing:
        return result;
    case StoredFile::Status::Unreadable:
    case StoredFile::Status::NotRegular:
        result.problem = openError.isEmpty() ? QStringLiteral("not a regular file") : openError;
        result.newerThanFile = true;   // what it held is unknown
        break;
    case StoredFile::Status::Opened: {
        const QByteArray bytes = file.readAll();
        file.close();
        FileIdentity named;
        const HeaderCheck check = readHeader(bytes, named);
        if (check == HeaderCheck::Torn) {
            // Empty or cut inside its header: nothing was ever recorded in it.
            if (bytes.isEmpty() || truncateTo(path, 0)) {
                // The emptied file stays in place; append() finds it shorter than a header and
                // writes one.
                result.outcome = bytes.isEmpty() ? Outcome::Read : Outcome::TornTail;
                return result;
            }
            result.problem = QStringLiteral("a torn header that could not be cut off");
            break;
        }
        if (check == HeaderCheck::Damaged) {
            result.problem = QStringLiteral("a damaged header");
            result.newerThanFile = true;   // what it held is unknown
            break;
        }
        // Entries, each checked before anything is applied.
        std::vector<Entry> entries;
        const char* d = bytes.constData();
        qsizetype at = headerSize;
        bool torn = false;
        double newest = distantPast;
        while (at < bytes.size()) {
            const qsizetype left = bytes.size() - at;
            const bool headGood = left >= headSize && get<quint32>(d, at) == entryMagic
                                  && get<quint32>(d, at + 20) == checksum(d + at, 20);
            // Fewer than 24 bytes left, or nothing but zeros up to the end, counts as a torn
            // append. A bad head with any other byte after it is damage, since cutting there could
            // drop whole entries.
            if (!headGood && (left < headSize || std::all_of(d + at, d + bytes.size(), [](char c) { return c == 0; }))) {
                torn = true;   // an append cut short (or a page the disk never wrote)
                break;
            }
            if (!headGood) {
                result.problem = QStringLiteral("a damaged entry at byte %1").arg(at);
                break;
            }
            const qsizetype payload = qsizetype(get<quint32>(d, at + 4));
            // The head's checksum has held, so a length beyond the end means the append stopped
            // inside the payload. With 100 bytes left there is room for 76 of payload; a length of
            // 80 is torn.
            if (payload > left - headSize) {
                torn = true;
                break;
            }
            if (get<quint32>(d, at + 8) != checksum(d + at + headSize, payload)) {
                // Only an entry that ends exactly at the end of the file can be a partial write;
                // with more bytes after it, a bad checksum is damage.
                if (at + headSize + payload == bytes.size()) {
                    torn = true;   // the last entry, written in part
                    break;
                }
                result.problem = QStringLiteral("an entry whose checksum fails at byte %1").arg(at);
                break;
            }
            newest = std::max(newest, get<double>(d, at + 12));
            std::optional<Entry> entry = decodePayload(d + at + headSize, payload);
            if (!entry) {
                result.problem = QStringLiteral("an entry that does not decode at byte %1").arg(at);
                break;
            }
            entries.push_back(std::move(*entry));
            // `at` moves on only past a good entry, so when the loop stops on a torn one it is the
            // length to cut the file to.
            at += headSize + payload;
        }
        // The breaks above leave only the loop; this one leaves the switch. One damaged entry
        // rejects the good ones before it as well.
        if (!result.problem.isEmpty()) {
            result.newerThanFile = true;
            break;
        }
        if (!base || !(named == *base)) {
            // Another file's journal: the file was replaced after it (a fold that stopped before
            // the new journal) or the journal came from elsewhere.
            result.problem = QStringLiteral("the journal of another index file");
            // The entries were read first so that their scan stamps are known here. With a newest
            // stamp of 200, an index scanned at 200 lacks nothing by this test, while one scanned
            // at 150 does.
            result.newerThanFile = newest > snapshot.scannedAt;
            break;
        }
        // Cut before anything is applied, so a failure leaves the snapshot as it was. Torn bytes
        // left in place would end up in front of the next appended entry and make it unreadable.
        if (torn && !truncateTo(path, at)) {
            result.problem = QStringLiteral("a torn last entry that could not be cut off");
            result.newerThanFile = true;
            break;
        }
        for (Entry& entry : entries)
            apply(snapshot, std::move(entry));
        result.entries = int(entries.size());
        result.outcome = torn ? Outcome::TornTail : Outcome::Read;
        return result;
    }
    }
    // Each rejected journal ends here with the snapshot untouched. An empty path means the file
    // could not be moved, so it still occupies the journal's place.
    result.setAsidePath = setAside(path);
    result.outcome = result.setAsidePath.isEmpty() ? Outcome::Blocked : Outcome::SetAside;
    return result;
}

IndexJournal::Loaded IndexJournal::load(const QString& indexFile)
{
    Loaded loaded;
    // Taken before the load, which may rename an undecodable file away from this path.
    loaded.base = FileIdentity::of(indexFile);
    loaded.file = IndexFile::load(indexFile);
    const QString journal = pathFor(indexFile);
    if (!loaded.file.loaded) {
        // No index (or one set aside): a journal has nothing to apply to.
        StorageSnapshot none;
        loaded.journal = replay(journal, std::nullopt, none);
        loaded.journalUsable = loaded.journal.outcome != Outcome::Blocked;
        // No identity is handed out for an index that was not loaded.
        loaded.base.reset();
        return loaded;
    }
    loaded.journal = replay(journal, loaded.base, loaded.file.snapshot);
    loaded.journalUsable = loaded.journal.outcome != Outcome::Blocked;
    // Changes may be lost here, so the snapshot no longer counts as fully scanned. A journal set
    // aside with nothing newer than the index leaves the date alone.
    if (loaded.journal.outcome == Outcome::Blocked
        || (loaded.journal.outcome == Outcome::SetAside && loaded.journal.newerThanFile))
        loaded.file.snapshot.fullyScannedAt = distantPast;
    return loaded;
}

// `piece` must be above zero, or the loop never moves on. The hook runs after each piece: 10000
// bytes in pieces of 4096 go out as 4096, 4096 and 1808.
bool IndexJournal::append(const QString& path, const FileIdentity& base, const QByteArray& entry, const Hook& hook,
                          qsizetype piece, QString* error)
{
    int fd = openForWriting(path, O_APPEND);
    if (fd < 0 && errno == ENOENT) {
        // A new journal starts whole with its header (written aside, then put in place), so that a
        // full disk leaves no empty journal behind.
        if (!reset(path, base, {}, error))
            return false;
        fd = openForWriting(path, O_APPEND);
    }
    if (fd < 0) {
        setError(error, systemError());
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size < headerSize) {
        // Cut inside its header (emptied by the load): it starts again with the header.
        ok = ::ftruncate(fd, 0) == 0 && writeAll(fd, header(base).constData(), std::size_t(headerSize));
    } else if (ok) {
        // An entry is added only to a journal that names `base`; under another header, replay()
        // would reject it or apply it to the wrong index.
        QByteArray head(headerSize, '\0');
        FileIdentity named;
        ok = ::pread(fd, head.data(), headerSize, 0) == headerSize && readHeader(head, named) == HeaderCheck::Good
             && named == base;
        if (!ok)
            setError(error, QStringLiteral("the journal names another index file"));
    }
    for (qsizetype at = 0; ok && at < entry.size(); at += piece) {
        ok = writeAll(fd, entry.constData() + at, std::size_t(std::min(piece, entry.size() - at)));
        if (ok && hook)
            hook("append-piece");
    }
    // True is returned only once the entry has been flushed to disk.
    ok = ok && ::fdatasync(fd) == 0;
    // Keeps a more exact message set above, and reads errno before the close can change it.
    if (!ok && error && error->isEmpty())
        *error = systemError();
    ::close(fd);
    return ok;
}

// Until the commit the old journal stays in place, so stopping earlier loses nothing of it.
bool IndexJournal::reset(const QString& path, const FileIdentity& base, const Hook& hook, QString* error)
{
    // Written aside and renamed over whatever is in the journal's place (a link itself, never what
    // it names).
    OwnFileWriter file(path);
    const QByteArray h = header(base);
    bool ok = file.open() && file.write(h) == h.size() && file.flushGathered();
    if (ok && hook)
        hook("journal-written");
    ok = ok && file.commit();
    if (!ok) {
        // The text is taken before cancel() is called on the file.
        setError(error, file.errorString());
        file.cancel();
    }
    return ok;
}

// The index is saved before the journal is reset. If the work stops in between, the old journal
// names a file that is gone, and its entries are not applied to the new one.
bool IndexJournal::fold(const QString& indexFile, const StorageSnapshot& snapshot, FileIdentity* base,
                        const Hook& hook, const std::atomic<bool>* stop, QString* error)
{
    if (!IndexFile::save(indexFile, snapshot, error, stop))
        return false;
    if (hook)
        hook("fold-saved");
    const std::optional<FileIdentity> saved = FileIdentity::of(indexFile);
    if (!saved) {
        setError(error, QStringLiteral("the saved index file cannot be read back"));
        return false;
    }
    // Set before the reset, so the caller has the new file's identity even when the reset fails.
    if (base)
        *base = *saved;
    if (!reset(pathFor(indexFile), *saved, hook, error))
        return false;
    if (hook)
        hook("folded");
    return true;
}

// A link is not followed and counts as 0, like a missing file or anything else that is not a
// regular file.
qint64 IndexJournal::size(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return qint64(st.st_size);
}

QString IndexJournal::setAside(const QString& path) { return FileSetAside::setAside(path); }

} // namespace qm
