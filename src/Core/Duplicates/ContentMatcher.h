#pragma once

// Which candidate files have identical content. Three stages: the first 4 KiB of every file of a
// size shared with another; then, for the files whose first bytes met another's, a sample key (its
// recorded size, first 64 KiB and, above 128 KiB, last 64 KiB); then a full SHA-256 of the files
// whose sample keys met another's. Hard links fold to their first path by st_dev:st_ino; symbolic
// links, FIFOs, sockets, devices and folders are left out without ever being opened in a way that
// could block.
//
// resolve() runs on the scan thread (any thread) and holds no state between runs. Each stage reads
// several files at once (ReadLanes: a few threads, one per spinning disk), each thread through a
// 4 MiB buffer of its own, and drops from the page cache only the pages its reads brought in
// (CachedPages), so that a scan neither pushes the user's working files out of memory nor evicts
// what was cached before it. Groups come out in the same order whatever the threads' timing; the
// report may be called from any of the reading threads, one call at a time. Cancellation is polled
// before every file and every full read; a cancelled run returns nothing and reports nothing more.
// A file that cannot be read, or that changes while it is read, joins no group; nothing is
// reported for it.

#include "Core/Duplicates/DuplicateTypes.h"
#include "Platform/CancelToken.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

class ContentMatcher {
public:
    using Report = std::function<void(const DuplicateProgress&)>;
    // Monotonic seconds; tests pass their own to drive the report throttle.
    using Clock = std::function<double()>;

    static constexpr qint64 probeBytes = 4096;
    static constexpr qint64 sampleBytes = 65536;
    static constexpr qint64 chunkBytes = 4 * 1024 * 1024;
    static constexpr double reportInterval = 0.125;

    // The user's exclusions: folders as path prefixes ("/a/Media" leaves out "/a/Media/x", not
    // "/a/Media2/x"), extensions trimmed of dots and blanks and compared without case.
    static QList<FileEntry> filtered(const QList<FileEntry>& candidates, const QStringList& folders,
                                     const QStringList& extensions);

    static QList<DuplicateGroup> resolve(const QList<FileEntry>& candidates, const Report& report,
                                         const CancelToken& cancel, const Clock& clock = {});

    // The SHA-256 of the whole regular file at `path` (lowercase hex), read through `buffer` (chunkBytes
    // long, aligned); none when it cannot be opened or read, changed while it was read, or `cancel`
    // fired. `seen` gets its identity as read; `read` hears of every chunk. Any thread.
    static std::optional<QString> digest(const QString& path, unsigned char* buffer, const CancelToken& cancel,
                                         FileIdentity* seen, const std::function<void(qint64 bytes)>& read = {});
    // The same through a buffer of its own.
    static std::optional<QString> digest(const QString& path, FileIdentity* seen = nullptr);
    // An open, blocking, close-on-exec descriptor of the regular file at `path` (never through a
    // final symbolic link, never blocking on a FIFO), or -1. `seen` receives its fstat identity.
    static int openForHashing(const QString& path, FileIdentity* seen = nullptr);
    // Drops non-regular files and later paths of an inode already listed; `devices` gets the st_dev
    // of each kept file (0 when it could not be examined).
    static QList<FileEntry> withoutHardLinks(const QList<FileEntry>& files, QList<quint64>* devices = nullptr);
    // lstat of `path`: its identity when it is a regular file, else nothing.
    static std::optional<FileIdentity> identityOf(const QString& path);
    static QString hex(const unsigned char* digest, int length);
    // Whether any extent of the open file is shared with another file (FIEMAP_EXTENT_SHARED); no on
    // a file system without FIEMAP, whose copies own their data.
    static bool sharesData(int fd);
};

} // namespace qm
