#pragma once

// The values the duplicate finder passes between its scan thread and the main thread: one set of
// files with identical content (DuplicateGroup), the progress of a run (DuplicateProgress), and what
// a file was when its content was read (FileIdentity). Plain values; any thread.

#include "Core/Index/FileList.h"

#include <QList>
#include <QString>

#include <optional>

struct stat;

namespace qm {

// The last component of a path text, and the folder that holds it ("/" for a file at the root).
inline QString lastPathComponent(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
inline QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// A file as the scan saw it while reading it: which inode on which device, its size and its two
// times in nanoseconds. A copy is "as scanned" only while lstat still shows exactly this: a file
// rewritten in place with its modification time put back still has a new change time.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool valid = false;
    // Some of its data is shared with another file (a reflink copy on btrfs or XFS): moving it to
    // the Trash frees nothing.
    bool sharesData = false;

    // The identity in a status read (lstat or fstat).
    static FileIdentity from(const struct stat& st);

    bool sameFile(const FileIdentity& other) const { return valid && other.valid && device == other.device && inode == other.inode; }
    // Same file, same size and times (sharesData is a reading, not part of what the file is).
    bool unchangedAs(const FileIdentity& other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode && size == other.size
            && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    bool operator==(const FileIdentity&) const = default;
};

struct DuplicateGroup {
    QString id;                  // SHA-256 of the shared content, 64 lowercase hex characters
    QList<FileEntry> entries;    // at least two, oldest modification first
    QList<FileIdentity> seen;    // parallel to entries: each copy as it was read (may be empty in hand-made groups)
    qint64 bytes = 0;            // the recorded size of one copy

    qint64 reclaimable() const { return bytes * (qint64(entries.size()) - 1); }
    FileIdentity seenAt(qsizetype i) const { return i < seen.size() ? seen.at(i) : FileIdentity{}; }
    bool operator==(const DuplicateGroup&) const = default;
};

struct DuplicateProgress {
    enum class Stage { sizing, sampling, hashing };

    Stage stage = Stage::sizing;
    qint64 done = 0;
    qint64 total = 0;
    qint64 bytesRead = 0;
    std::optional<QString> currentName;
    qint64 groupsFound = 0;

    bool operator==(const DuplicateProgress&) const = default;
};

} // namespace qm
