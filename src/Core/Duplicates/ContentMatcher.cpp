#include "Core/Duplicates/ContentMatcher.h"

#include "Core/Index/IndexScope.h"
#include "Platform/NativePath.h"
#include "Platform/QuietOpen.h"

#include <openssl/evp.h>

#include <QHash>
#include <QtEndian>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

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

namespace {

// One SHA-256 computation; the context is freed on every path out.
class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new())
    {
        m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) == 1;
    }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* data, size_t length)
    {
        if (m_ok && length > 0)
            m_ok = EVP_DigestUpdate(m_ctx, data, length) == 1;
    }
    std::optional<QString> text()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_ctx, digest, &length) != 1)
            return std::nullopt;
        return ContentMatcher::hex(digest, int(length));
    }

private:
    EVP_MD_CTX* m_ctx;
    bool m_ok = false;
};

// Whether any extent of the open file is shared with another file (FIEMAP_EXTENT_SHARED). A file
// system without FIEMAP answers no: its copies own their data.
bool hasSharedExtents(int fd)
{
    constexpr unsigned batch = 64;
    std::unique_ptr<unsigned char[]> space(new unsigned char[sizeof(struct fiemap) + batch * sizeof(struct fiemap_extent)]());
    auto* map = reinterpret_cast<struct fiemap*>(space.get());
    quint64 start = 0;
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
            start = e.fe_logical + e.fe_length;
        }
    }
    return false;
}

struct FreeBuffer {
    void operator()(unsigned char* p) const { std::free(p); }
};

ssize_t readRetrying(int fd, void* buffer, size_t length)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, length);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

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
    const ContentMatcher::Report& m_report;
    const ContentMatcher::Clock& m_clock;
    double m_last = 0;
};

} // namespace

QString ContentMatcher::hex(const unsigned char* digest, int length)
{
    static const char digits[] = "0123456789abcdef";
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
    for (const QString& folder : folders)
        prefixes.append(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    QSet<QString> excluded;
    for (QString ext : extensions) {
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
    if (::lstat(NativePath::encode(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity::from(st);
}

int ContentMatcher::openForHashing(const QString& path, FileIdentity* seen)
{
    const QByteArray native = NativePath::encode(path);
    struct stat st {};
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
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (seen)
        *seen = FileIdentity::from(opened);
    return fd;
}

QList<FileEntry> ContentMatcher::withoutHardLinks(const QList<FileEntry>& files)
{
    QSet<QPair<quint64, quint64>> known;
    QList<FileEntry> kept;
    kept.reserve(files.size());
    for (const FileEntry& file : files) {
        struct stat st {};
        if (::lstat(NativePath::encode(file.path).constData(), &st) != 0) {
            kept.append(file);   // left out later, when it cannot be opened
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        const QPair<quint64, quint64> identity(quint64(st.st_dev), quint64(st.st_ino));
        if (known.contains(identity))
            continue;
        known.insert(identity);
        kept.append(file);
    }
    return kept;
}

std::optional<QString> ContentMatcher::digest(const QString& path, unsigned char* buffer, const CancelToken& cancel,
                                              FileIdentity* seen, const std::function<void(qint64)>& read)
{
    FileIdentity before;
    const int fd = openForHashing(path, &before);
    if (fd < 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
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
            key = sha.text();
            break;
        }
        sha.add(buffer, size_t(n));
        // What was read is not wanted again: leave the page cache to the user's own files.
        ::posix_fadvise(fd, offset, off_t(n), POSIX_FADV_DONTNEED);
        offset += n;
        if (read)
            read(n);
    }
    // A file that changed while it was read is compared another time, not now.
    struct stat after {};
    if (key && (::fstat(fd, &after) != 0 || !FileIdentity::from(after).unchangedAs(before) || offset != before.size))
        key.reset();
    if (key)
        before.sharesData = hasSharedExtents(fd);
    ::close(fd);
    if (seen)
        *seen = before;
    return key;
}

std::optional<QString> ContentMatcher::digest(const QString& path, FileIdentity* seen)
{
    std::unique_ptr<unsigned char, FreeBuffer> buffer(
        static_cast<unsigned char*>(std::aligned_alloc(16384, size_t(chunkBytes))));
    return buffer ? digest(path, buffer.get(), makeCancelToken(), seen) : std::nullopt;
}

QList<DuplicateGroup> ContentMatcher::resolve(const QList<FileEntry>& candidates, const Report& report,
                                              const CancelToken& cancel, const Clock& clock)
{
    DuplicateProgress progress;
    progress.stage = DuplicateProgress::Stage::sampling;
    progress.total = candidates.size();
    Reporter reporter(report, clock);

    std::unique_ptr<unsigned char, FreeBuffer> buffer(
        static_cast<unsigned char*>(std::aligned_alloc(16384, size_t(chunkBytes))));
    if (!buffer)
        return {};

    // Size groups in the order their first file came.
    QHash<qint64, QList<FileEntry>> bySize;
    QList<qint64> sizes;
    for (const FileEntry& entry : candidates) {
        auto it = bySize.find(entry.bytes);
        if (it == bySize.end()) {
            sizes.append(entry.bytes);
            it = bySize.insert(entry.bytes, {});
        }
        it->append(entry);
    }

    QList<QList<FileEntry>> survivors;
    for (const qint64 size : sizes) {
        const QList<FileEntry>& group = bySize[size];
        if (group.size() < 2 || size < 1) {
            progress.done += group.size();
            continue;
        }
        const QList<FileEntry> files = withoutHardLinks(group);
        progress.done += group.size() - files.size();
        if (files.size() < 2) {
            progress.done += files.size();
            continue;
        }
        QHash<QString, QList<FileEntry>> samples;
        QStringList sampleOrder;
        for (const FileEntry& file : files) {
            if (isCancelled(cancel))
                return {};
            progress.currentName = lastPathComponent(file.path);
            reporter.maybe(progress);
            const int fd = openForHashing(file.path);
            if (fd < 0) {
                ++progress.done;
                continue;
            }
            Sha256 sha;
            const qint64 recorded = qToLittleEndian(file.bytes);
            sha.add(&recorded, sizeof recorded);
            const ssize_t head = readRetrying(fd, buffer.get(), size_t(sampleBytes));
            if (head <= 0) {
                ::close(fd);
                ++progress.done;
                continue;
            }
            sha.add(buffer.get(), size_t(head));
            if (file.bytes > 2 * sampleBytes) {
                const ssize_t tail = preadRetrying(fd, buffer.get(), size_t(sampleBytes), off_t(file.bytes - sampleBytes));
                if (tail > 0)
                    sha.add(buffer.get(), size_t(tail));
            }
            ::close(fd);
            if (const std::optional<QString> key = sha.text()) {
                auto it = samples.find(*key);
                if (it == samples.end()) {
                    sampleOrder.append(*key);
                    it = samples.insert(*key, {});
                }
                it->append(file);
            }
            progress.bytesRead += std::min(file.bytes, 2 * sampleBytes);
            ++progress.done;
        }
        for (const QString& key : sampleOrder) {
            if (samples[key].size() >= 2)
                survivors.append(samples[key]);
        }
    }

    progress.stage = DuplicateProgress::Stage::hashing;
    progress.done = 0;
    progress.total = 0;
    for (const QList<FileEntry>& set : survivors)
        progress.total += set.size();
    progress.currentName.reset();
    reporter.atOnce(progress);

    QList<DuplicateGroup> groups;
    for (const QList<FileEntry>& set : survivors) {
        struct Member {
            FileEntry entry;
            FileIdentity seen;
        };
        QHash<QString, QList<Member>> full;
        QStringList fullOrder;
        for (const FileEntry& file : set) {
            if (isCancelled(cancel))
                return {};
            progress.currentName = lastPathComponent(file.path);
            reporter.maybe(progress);
            FileIdentity before;
            const std::optional<QString> key = digest(file.path, buffer.get(), cancel, &before, [&](qint64 n) {
                progress.bytesRead += n;
                reporter.maybe(progress);
            });
            if (key) {
                auto it = full.find(*key);
                if (it == full.end()) {
                    fullOrder.append(*key);
                    it = full.insert(*key, {});
                }
                it->append({file, before});
            }
            ++progress.done;
        }
        for (const QString& key : fullOrder) {
            QList<Member> members = full[key];
            if (members.size() < 2)
                continue;
            std::stable_sort(members.begin(), members.end(),
                             [](const Member& a, const Member& b) { return a.entry.modified < b.entry.modified; });
            DuplicateGroup group;
            group.id = key;
            group.bytes = set.first().bytes;
            for (const Member& m : members) {
                group.entries.append(m.entry);
                group.seen.append(m.seen);
            }
            groups.append(std::move(group));
            progress.groupsFound = groups.size();
            reporter.maybe(progress);
        }
    }
    progress.currentName.reset();
    reporter.atOnce(progress);
    return groups;
}

} // namespace qm
