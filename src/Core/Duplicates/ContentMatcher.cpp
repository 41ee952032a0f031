/*
 * Finds files with equal content by ever costlier comparisons. resolve() groups the candidates by
 * size, drops further names of the same inode, then compares a quick hash of the first bytes, a
 * digest of head and tail, and at last a digest of the whole file; only files that still match
 * another go on to the next step. Reading runs on several threads through ReadLanes, each call
 * writing its result at its own index, while the sorting between the steps happens on the calling
 * thread. Cancelling gives an empty list, not a partial one.
 */
#include "Core/Duplicates/ContentMatcher.h"

#include "Core/Index/IndexScope.h"
#include "Core/Duplicates/JointDigest.h"
#include "Core/Duplicates/ReadLanes.h"
#include "Core/Duplicates/Sha256.h"
#include "Platform/CachedPages.h"
#include "Platform/NativePath.h"
#include "Platform/OwnedFd.h"
#include "Platform/QuietOpen.h"

#include <QHash>
#include <QtEndian>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr qint64 nanos = 1'000'000'000;

} // namespace

// Both times are folded into nanoseconds, so that two changes within the same second still make
// different identities. `valid` tells a filled identity from a default one.
FileIdentity FileIdentity::from(const struct stat& st)
{
    FileIdentity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * nanos + st.st_mtim.tv_nsec;
    id.changedNs = qint64(st.st_ctim.tv_sec) * nanos + st.st_ctim.tv_nsec;
    id.valid = true;
    return id;
}

// Walks the file's extent map and stops at the first extent marked as shared with another file.
// False also covers the cases where nothing could be learnt: the ioctl failed, or no extents were
// reported.
bool ContentMatcher::sharesData(int fd)
{
    constexpr unsigned batch = 64;
    // The kernel writes the extents straight behind the header, so both need to lie in one block.
    std::unique_ptr<unsigned char[]> space(new unsigned char[sizeof(struct fiemap) + batch * sizeof(struct fiemap_extent)]());
    auto* map = reinterpret_cast<struct fiemap*>(space.get());
    quint64 start = 0;
    // Bounds the walk at 4096 x 64 = 262144 extents, so a badly fragmented file cannot keep it
    // going for long.
    for (int round = 0; round < 4096; ++round) {
        std::memset(map, 0, sizeof(struct fiemap) + batch * sizeof(struct fiemap_extent));
        map->fm_start = start;
        map->fm_length = ~0ULL - start;
        map->fm_flags = 0;
        map->fm_extent_count = batch;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
            return false;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const struct fiemap_extent& e = map->fm_extents[i];
            if (e.fe_flags & FIEMAP_EXTENT_SHARED)
                return true;
            if (e.fe_flags & FIEMAP_EXTENT_LAST)
                return false;
            // The next round begins where the last extent seen ended; without this each round
            // would fetch the same batch again.
            start = e.fe_logical + e.fe_length;
        }
    }
    return false;
}

namespace {

// Memory from aligned_alloc has to go back through free(), not delete.
struct FreeBuffer {
    void operator()(unsigned char* p) const { std::free(p); }
};

// Starts again after a signal, but hands a short read back as it is, so the caller must use the
// returned count.
ssize_t preadRetrying(int fd, void* buffer, size_t length, off_t offset)
{
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, length, offset);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// The throttle of the progress reports.
class Reporter {
public:
    Reporter(const ContentMatcher::Report& report, const ContentMatcher::Clock& clock)
        : m_report(report), m_clock(clock)
    {
        // Counting starts at construction, so the first throttled report comes a full interval
        // into the run.
        m_last = now();
    }
    void maybe(const DuplicateProgress& progress)
    {
        const double t = now();
        if (t - m_last > ContentMatcher::reportInterval) {
            m_last = t;
            send(progress);
        }
    }
    // For changes of stage, which must not be lost to the throttle. It restarts the interval, so a
    // throttled report does not follow right behind.
    void atOnce(const DuplicateProgress& progress)
    {
        m_last = now();
        send(progress);
    }

private:
    double now() const
    {
        if (m_clock)
            return m_clock();
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void send(const DuplicateProgress& progress)
    {
        if (m_report)
            m_report(progress);
    }
    // Both are references to the caller's functions, so a Reporter must not outlive the call that
    // made it. An empty clock means the steady clock.
    const ContentMatcher::Report& m_report;
    const ContentMatcher::Clock& m_clock;
    double m_last = 0;
};

// The run's progress, changed by every reading thread: each change is made under one lock and may
// send a report (none once the run is cancelled).
class SharedProgress {
public:
    SharedProgress(DuplicateProgress& progress, Reporter& reporter, const CancelToken& cancel)
        : m_progress(progress), m_reporter(reporter), m_cancel(cancel)
    {
    }
    // The edit and the report both run while the lock is held: neither may call change() again,
    // and a slow report holds up every reading thread that has something to count.
    template <typename F>
    void change(const F& edit)
    {
        std::lock_guard guard(m_lock);
        edit(m_progress);
        if (!isCancelled(m_cancel))
            m_reporter.maybe(m_progress);
    }

private:
    std::mutex m_lock;
    DuplicateProgress& m_progress;
    Reporter& m_reporter;
    const CancelToken& m_cancel;
};

// Read buffers of chunkBytes, one per reading thread, kept for the run.
class Buffers {
public:
    unsigned char* take()
    {
        std::lock_guard guard(m_lock);
        if (!m_free.empty()) {
            unsigned char* b = m_free.back();
            m_free.pop_back();
            return b;
        }
        // Reached only when no buffer is free, so there are as many as were ever lent out at once.
        // aligned_alloc expects a size that is a multiple of its alignment, which chunkBytes has
        // to respect.
        auto* b = static_cast<unsigned char*>(std::aligned_alloc(16384, size_t(ContentMatcher::chunkBytes)));
        if (b)
            m_all.emplace_back(b);
        return b;
    }
    void give(unsigned char* b)
    {
        if (!b)
            return;
        std::lock_guard guard(m_lock);
        m_free.push_back(b);
    }

private:
    std::mutex m_lock;
    // Owns the buffers, while m_free only points at those not on loan; a loan must therefore end
    // before this object does.
    std::vector<std::unique_ptr<unsigned char, FreeBuffer>> m_all;
    std::vector<unsigned char*> m_free;
};

// One buffer for the length of a scope.
struct BufferLoan {
    // Declared before `buffer`, whose initializer uses it. The buffer is null when memory ran out,
    // and whoever borrows has to check.
    Buffers& from;
    unsigned char* buffer = from.take();
    ~BufferLoan() { from.give(buffer); }
};

} // namespace

QString ContentMatcher::hex(const unsigned char* digest, int length)
{
    static const char digits[] = "0123456789abcdef";
    // Left uninitialized because the loop fills both characters of every byte: 0xa5 becomes "a5".
    QString text(length * 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < length; ++i) {
        *out++ = QLatin1Char(digits[digest[i] >> 4]);
        *out++ = QLatin1Char(digits[digest[i] & 0x0f]);
    }
    return text;
}

QList<FileEntry> ContentMatcher::filtered(const QList<FileEntry>& candidates, const QStringList& folders,
                                          const QStringList& extensions)
{
    QStringList prefixes;
    // The closing slash keeps a folder from matching its neighbours: "/a/b/" covers "/a/b/c" but
    // not "/a/bc".
    for (const QString& folder : folders)
        prefixes.append(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    QSet<QString> excluded;
    for (QString ext : extensions) {
        // Dots and spaces are stripped from both ends, so " .JPG" and "jpg." both exclude "jpg".
        // An entry with nothing left is ignored, so it does not exclude files without an
        // extension.
        while (!ext.isEmpty() && (ext.front() == QLatin1Char('.') || ext.front() == QLatin1Char(' ')))
            ext.remove(0, 1);
        while (!ext.isEmpty() && (ext.back() == QLatin1Char('.') || ext.back() == QLatin1Char(' ')))
            ext.chop(1);
        if (!ext.isEmpty())
            excluded.insert(ext.toLower());
    }
    if (prefixes.isEmpty() && excluded.isEmpty())
        return candidates;
    QList<FileEntry> kept;
    kept.reserve(candidates.size());
    for (const FileEntry& entry : candidates) {
        if (std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString& p) { return entry.path.startsWith(p); }))
            continue;
        if (!excluded.isEmpty() && excluded.contains(IndexScope::lowerExtension(lastPathComponent(entry.path))))
            continue;
        kept.append(entry);
    }
    return kept;
}

std::optional<FileIdentity> ContentMatcher::identityOf(const QString& path)
{
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link gives nothing, even when it leads to a
    // regular file.
    if (::lstat(NativePath::encode(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity::from(st);
}

// Returns a descriptor the caller has to close, or -1 for anything but a regular file.
int ContentMatcher::openForHashing(const QString& path, FileIdentity* seen)
{
    const QByteArray native = NativePath::encode(path);
    struct stat st {};
    // Checked before the open because opening a pipe or a device can itself have effects. The path
    // may still change in between, so the flags refuse links and do not wait on a pipe, and the
    // open file is checked again below.
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // Hashing is our read, not the user's use of the file: its access time stays.
    const int fd = QuietOpen::open(native, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    // The flag was wanted for the open alone; reading goes on in the ordinary blocking way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Taken from the open file, not from the earlier lstat, so it describes the very file whose
    // bytes are read.
    if (seen)
        *seen = FileIdentity::from(opened);
    return fd;
}

// Keeps the first path of each inode, as further names lead to the same data and not to a copy.
// `devices`, when given, is filled in step with the returned list.
QList<FileEntry> ContentMatcher::withoutHardLinks(const QList<FileEntry>& files, QList<quint64>* devices)
{
    QSet<QPair<quint64, quint64>> known;
    QList<FileEntry> kept;
    kept.reserve(files.size());
    for (const FileEntry& file : files) {
        struct stat st {};
        if (::lstat(NativePath::encode(file.path).constData(), &st) != 0) {
            kept.append(file);   // left out later, when it cannot be opened
            // A placeholder, so that devices[i] still belongs to the i-th file kept.
            if (devices)
                devices->append(0);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        const QPair<quint64, quint64> identity(quint64(st.st_dev), quint64(st.st_ino));
        if (known.contains(identity))
            continue;
        known.insert(identity);
        kept.append(file);
        if (devices)
            devices->append(quint64(st.st_dev));
    }
    return kept;
}

// Reads the whole file through the caller's buffer, which must hold chunkBytes. Without a result
// the file could not be opened or read, changed meanwhile, or the run was cancelled.
std::optional<QString> ContentMatcher::digest(const QString& path, unsigned char* buffer, const CancelToken& cancel,
                                              FileIdentity* seen, const std::function<void(qint64)>& read)
{
    FileIdentity before;
    const int fd = openForHashing(path, &before);
    if (fd < 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // What the read brings into the page cache leaves it again; what the user had there stays.
    CachedPages pages(fd, off_t(before.size));
    // Has to come before the first read; afterwards the pages already cached could not be told
    // from those the read brought in.
    pages.note(0, off_t(before.size));
    Sha256 sha;
    std::optional<QString> key;
    off_t offset = 0;
    for (;;) {
        if (isCancelled(cancel))
            break;
        const ssize_t n = readRetrying(fd, buffer, size_t(chunkBytes));
        if (n < 0)
            break;
        if (n == 0) {
            // The key is set only at the end of the file, so a stop by cancellation or a read
            // error leaves it empty.
            key = sha.text();
            break;
        }
        sha.add(buffer, size_t(n));
        pages.drop(offset, off_t(n));
        offset += n;
        if (read)
            read(n);
    }
    pages.drop(offset, off_t(before.size) - offset);   // read ahead past a stop
    // A file that changed while it was read is compared another time, not now.
    struct stat after {};
    // The count of bytes read must match the size at opening as well, so a digest over a shorter
    // or longer stretch is not kept.
    if (key && (::fstat(fd, &after) != 0 || !FileIdentity::from(after).unchangedAs(before) || offset != before.size))
        key.reset();
    // Asked only once the key has held, so a rejected file costs no walk through its extents.
    if (key)
        before.sharesData = sharesData(fd);
    ::close(fd);
    // Also filled when there is no key, as long as the file could be opened.
    if (seen)
        *seen = before;
    return key;
}

std::optional<QString> ContentMatcher::digest(const QString& path, FileIdentity* seen)
{
    std::unique_ptr<unsigned char, FreeBuffer> buffer(
        static_cast<unsigned char*>(std::aligned_alloc(16384, size_t(chunkBytes))));
    // The token is made here and known to nobody else, so this form runs to its end. It gives
    // nothing if the buffer cannot be had.
    return buffer ? digest(path, buffer.get(), makeCancelToken(), seen) : std::nullopt;
}

QList<DuplicateGroup> ContentMatcher::resolve(const QList<FileEntry>& candidates, const Report& report,
                                              const CancelToken& cancel, const Clock& clock)
{
    DuplicateProgress progress;
    progress.stage = DuplicateProgress::Stage::sampling;
    progress.total = candidates.size();
    Reporter reporter(report, clock);
    SharedProgress shared(progress, reporter, cancel);
    Buffers buffers;

    // Size groups in the order their first file came.
    QHash<qint64, QList<FileEntry>> bySize;
    // Remembers the order in which sizes first appeared, since a QHash has none of its own.
    QList<qint64> sizes;
    for (const FileEntry& entry : candidates) {
        auto it = bySize.find(entry.bytes);
        if (it == bySize.end()) {
            sizes.append(entry.bytes);
            it = bySize.insert(entry.bytes, {});
        }
        it->append(entry);
    }

    // Every file that shares its size with another, size group after size group: a file's place in
    // this list orders the groups, whichever thread read it first.
    struct Sampled {
        FileEntry entry;
        int sizeGroup = 0;
        quint64 device = 0;
        QByteArray key;   // of the stage it passed last; empty: unreadable, or left out
    };
    std::vector<Sampled> sampled;
    int sizeGroup = 0;
    for (const qint64 size : sizes) {
        ++sizeGroup;
        const QList<FileEntry>& group = bySize[size];
        // A size that occurs once has no match, and empty files are not compared; both count as
        // done at once.
        if (group.size() < 2 || size < 1) {
            progress.done += group.size();
            continue;
        }
        QList<quint64> devices;
        const QList<FileEntry> files = withoutHardLinks(group, &devices);
        // What withoutHardLinks() dropped is finished too. Of three files with two on one inode,
        // one is counted here and two go on.
        progress.done += group.size() - files.size();
        if (files.size() < 2) {
            progress.done += files.size();
            continue;
        }
        // From here on a file is known by its index in `sampled`. The vector must not grow once
        // the threads hold references into it.
        for (qsizetype i = 0; i < files.size(); ++i)
            sampled.push_back(Sampled{files[i], sizeGroup, devices[i], {}});
    }
    if (isCancelled(cancel))
        return {};

    // One device number for each item, in the same order, so a position handed out by ReadLanes is
    // also a position in `items`.
    const auto devicesOf = [&](const std::vector<qsizetype>& items) {
        std::vector<quint64> devices;
        devices.reserve(items.size());
        for (const qsizetype i : items)
            devices.push_back(sampled[std::size_t(i)].device);
        return devices;
    };
    // Reads [offset, offset + length) of an open file into `sha`, dropping what it brought into the
    // page cache; the bytes read, or -1.
    const auto sampleInto = [](int fd, CachedPages& pages, unsigned char* buffer, off_t offset, qint64 length, Sha256& sha) {
        pages.note(offset, off_t(length));
        const ssize_t n = preadRetrying(fd, buffer, size_t(length), offset);
        pages.drop(offset, off_t(length));
        if (n > 0)
            sha.add(buffer, size_t(n));
        return n;
    };
    // Files of one size group whose `key` met another's, in list order; the others are done.
    const auto meeting = [&](const std::vector<qsizetype>& items) {
        // Keys are counted together with the size group, so equal keys of different sizes do not
        // meet. It reads the keys without a lock and belongs between the reading passes, not
        // inside them.
        QHash<QPair<int, QByteArray>, int> count;
        for (const qsizetype i : items)
            if (!sampled[std::size_t(i)].key.isEmpty())
                ++count[{sampled[std::size_t(i)].sizeGroup, sampled[std::size_t(i)].key}];
        std::vector<qsizetype> kept;
        for (const qsizetype i : items) {
            const Sampled& s = sampled[std::size_t(i)];
            if (!s.key.isEmpty() && count.value({s.sizeGroup, s.key}) >= 2)
                kept.push_back(i);
        }
        return kept;
    };

    // First a few KiB of each file: most files of a size differ within them, and need no more. Their
    // key is a quick hash: two files it fails to tell apart are told apart by their samples.
    std::vector<qsizetype> all(sampled.size());
    std::iota(all.begin(), all.end(), 0);
    // The list is 0, 1, 2 and so on, so the position is the index in `sampled` itself; the later
    // passes have to translate it. Each call writes only the key of its own element, which needs
    // no lock.
    ReadLanes::run(devicesOf(all), ReadLanes::maxThreads, [&](qsizetype i) {
        Sampled& s = sampled[std::size_t(i)];
        if (isCancelled(cancel))
            return;
        shared.change([&](DuplicateProgress& p) { p.currentName = lastPathComponent(s.entry.path); });
        FileIdentity opened;
        const int fd = openForHashing(s.entry.path, &opened);
        if (fd < 0)
            return;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);   // no read ahead of what may never be wanted
        CachedPages pages(fd, off_t(opened.size));
        unsigned char head[probeBytes];
        pages.note(0, probeBytes);
        const ssize_t n = preadRetrying(fd, head, size_t(probeBytes), 0);
        pages.drop(0, probeBytes);
        ::close(fd);
        // The key stays empty, and meeting() leaves the file out.
        if (n <= 0)
            return;
        // Covers only the bytes really read, with the size mixed into the seed; the multiplication
        // is unsigned and may wrap.
        const std::size_t hash = qHashBits(head, std::size_t(n), std::size_t(s.entry.bytes) * 0x9e3779b97f4a7c15ULL);
        s.key = QByteArray(reinterpret_cast<const char*>(&hash), sizeof hash);
        shared.change([&](DuplicateProgress& p) { p.bytesRead += n; });
    });
    if (isCancelled(cancel))
        return {};
    std::vector<qsizetype> probed = meeting(all);
    // Files that drop out here are done, while the others are counted one by one in the next pass,
    // so the stage ends with done equal to total. It changes the progress without the lock, as no
    // reading pass is running.
    progress.done += qsizetype(sampled.size() - probed.size());

    // Then the sample key of the files whose first bytes met another's: the recorded size, the head
    // and, above twice the sample, the tail.
    ReadLanes::run(devicesOf(probed), ReadLanes::maxThreads, [&](qsizetype n) {
        Sampled& s = sampled[std::size_t(probed[std::size_t(n)])];
        if (isCancelled(cancel))
            return;
        shared.change([&](DuplicateProgress& p) { p.currentName = lastPathComponent(s.entry.path); });
        // Clears the quick hash of the first pass. Otherwise files that now fail to open would
        // still meet each other by it.
        s.key.clear();
        qint64 read = 0;
        FileIdentity opened;
        const int fd = openForHashing(s.entry.path, &opened);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
            CachedPages pages(fd, off_t(opened.size));
            BufferLoan loan{buffers};
            Sha256 sha;
            // Stored little-endian, so the key comes out the same on any machine.
            const qint64 recorded = qToLittleEndian(s.entry.bytes);
            sha.add(&recorded, sizeof recorded);
            // Without a buffer the read counts as failed and the key stays empty. The sample has
            // to fit into a buffer of chunkBytes.
            const ssize_t head = loan.buffer ? sampleInto(fd, pages, loan.buffer, 0, sampleBytes, sha) : -1;
            if (head > 0) {
                read += head;
                // A file of up to twice sampleBytes is judged by its head alone at this step; the
                // full digest later covers the rest.
                if (s.entry.bytes > 2 * sampleBytes)
                    read += std::max<ssize_t>(0, sampleInto(fd, pages, loan.buffer, off_t(s.entry.bytes - sampleBytes), sampleBytes, sha));
                if (const std::optional<QString> key = sha.text())
                    s.key = key->toLatin1();
            }
            ::close(fd);
        }
        shared.change([&](DuplicateProgress& p) {
            p.bytesRead += read;
            // Counted even when the file could not be opened, or the stage would stop short of its
            // total.
            ++p.done;
        });
    });
    if (isCancelled(cancel))
        return {};

    // The sets of files whose samples met, each in list order, in the order of their first file.
    QList<QList<qsizetype>> survivors;
    {
        // Maps a key to the place of its set in `survivors`. Four files of one size with the keys
        // a, b, a, b give the sets {0, 2} and {1, 3}.
        QHash<QPair<int, QByteArray>, qsizetype> setOf;
        for (const qsizetype i : meeting(probed)) {
            const Sampled& s = sampled[std::size_t(i)];
            auto it = setOf.find({s.sizeGroup, s.key});
            if (it == setOf.end()) {
                it = setOf.insert({s.sizeGroup, s.key}, survivors.size());
                survivors.append(QList<qsizetype>{});
            }
            survivors[*it].append(i);
        }
    }

    // The new stage counts only the files that are left, so done and total start over, while
    // bytesRead runs on through both stages.
    progress.stage = DuplicateProgress::Stage::hashing;
    progress.done = 0;
    progress.total = 0;
    for (const QList<qsizetype>& set : survivors)
        progress.total += set.size();
    progress.currentName.reset();
    reporter.atOnce(progress);

    // Then whole files: a set small enough is read side by side, its copies compared as they are
    // read and each content hashed once; a larger one file by file.
    struct Full {
        std::optional<QString> key;
        FileIdentity seen;
    };
    // Indexed like `sampled`, so each thread fills its own places and the grouping can look
    // results up by the same number.
    std::vector<Full> full(sampled.size());
    std::vector<std::vector<qsizetype>> work;
    std::vector<qsizetype> firsts;
    for (const QList<qsizetype>& set : survivors) {
        // Larger sets are split into units of one file each; they find together again by their
        // keys when the groups are built.
        if (set.size() <= JointDigest::maxFiles)
            work.emplace_back(set.begin(), set.end());
        else
            for (const qsizetype i : set)
                work.push_back({i});
    }
    // A unit is read in one go, so it is assigned by the device of its first file, even if its
    // copies lie on several.
    for (const std::vector<qsizetype>& items : work)
        firsts.push_back(items.front());
    const auto counted = [&](qint64 bytes) { shared.change([&](DuplicateProgress& p) { p.bytesRead += bytes; }); };
    ReadLanes::run(devicesOf(firsts), ReadLanes::maxThreads, [&](qsizetype n) {
        const std::vector<qsizetype>& items = work[std::size_t(n)];
        if (isCancelled(cancel))
            return;
        shared.change([&](DuplicateProgress& p) { p.currentName = lastPathComponent(sampled[std::size_t(items.front())].entry.path); });
        BufferLoan loan{buffers};
        // The files of this unit then keep an empty key and stay out of the groups.
        if (!loan.buffer)
            return;
        if (items.size() == 1) {
            Full& f = full[std::size_t(items.front())];
            f.key = digest(sampled[std::size_t(items.front())].entry.path, loan.buffer, cancel, &f.seen, counted);
        } else {
            std::vector<QString> paths;
            for (const qsizetype i : items)
                paths.push_back(sampled[std::size_t(i)].entry.path);
            const std::vector<JointDigest::Result> results = JointDigest::run(paths, loan.buffer, chunkBytes, cancel, counted);
            // The results are matched to the files by position, in the order in which the paths
            // were added.
            for (std::size_t k = 0; k < items.size(); ++k)
                full[std::size_t(items[k])] = {results[k].key, results[k].seen};
        }
        shared.change([&](DuplicateProgress& p) { p.done += qsizetype(items.size()); });
    });
    if (isCancelled(cancel))
        return {};

    QList<DuplicateGroup> groups;
    // Matching samples do not prove equal content, so one set can break up into several groups, or
    // into none.
    for (const QList<qsizetype>& set : survivors) {
        struct Member {
            FileEntry entry;
            FileIdentity seen;
        };
        QHash<QString, QList<Member>> byKey;
        QStringList keyOrder;
        for (const qsizetype i : set) {
            const Full& f = full[std::size_t(i)];
            // Files that could not be read to the end, or that changed meanwhile, are left out.
            if (!f.key)
                continue;
            auto it = byKey.find(*f.key);
            if (it == byKey.end()) {
                keyOrder.append(*f.key);
                it = byKey.insert(*f.key, {});
            }
            it->append({sampled[std::size_t(i)].entry, f.seen});
        }
        for (const QString& key : keyOrder) {
            QList<Member> members = byKey[key];
            // A digest that only one file has is no duplicate.
            if (members.size() < 2)
                continue;
            // The file with the earliest modification time comes first; equal times keep the order
            // of the candidates.
            std::stable_sort(members.begin(), members.end(),
                             [](const Member& a, const Member& b) { return a.entry.modified < b.entry.modified; });
            DuplicateGroup group;
            group.id = key;
            // Any member would do, since a set holds files of one size only.
            group.bytes = sampled[std::size_t(set.first())].entry.bytes;
            for (const Member& m : members) {
                group.entries.append(m.entry);
                // Appended along with the entry, so seen[i] is the state in which entries[i] was
                // read.
                group.seen.append(m.seen);
            }
            groups.append(std::move(group));
        }
    }
    progress.groupsFound = groups.size();
    progress.currentName.reset();
    // Sent past the throttle, so the final number of groups is reported however recent the last
    // report was.
    reporter.atOnce(progress);
    return groups;
}

} // namespace qm
