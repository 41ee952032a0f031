#pragma once

// Files on the real disk for the duplicate finder's tests: written with given bytes and
// modification times, and described as the index would list them.

#include "Core/Duplicates/DuplicateTypes.h"
#include "Core/Time/DayIndex.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/time.h>
#include <fcntl.h>

namespace qmtest {

inline QByteArray pattern(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 7 + (i >> 10)) & 0xff);
    return bytes;
}

// Sets the modification time (Unix seconds, fractions kept).
inline bool setModified(const QString& path, double unixSeconds)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(unixSeconds);
    times[1].tv_nsec = long((unixSeconds - double(times[1].tv_sec)) * 1e9);
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline double modifiedUnix(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}

// The index's record of the file at `path` as it is now (size and modification date from lstat).
inline qm::FileEntry entryOf(const QString& path, const QString& kind = QStringLiteral("document"))
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    qm::FileEntry e;
    e.path = path;
    e.bytes = qint64(st.st_size);
    e.modified = modifiedUnix(path) - double(qm::DayIndex::referenceEpochUnix);
    e.arrived = e.modified;
    e.kind = kind;
    return e;
}

// Writes `bytes` at `path` with the modification time `unixSeconds` (0: leave it) and lists it.
inline qm::FileEntry makeFile(const QString& path, const QByteArray& bytes, double unixSeconds = 0,
                              const QString& kind = QStringLiteral("document"))
{
    writeFile(path, bytes);
    if (unixSeconds > 0)
        setModified(path, unixSeconds);
    return entryOf(path, kind);
}

} // namespace qmtest
