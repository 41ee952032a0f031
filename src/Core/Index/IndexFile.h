#pragma once

// The stored index "storage-index.plist": one StorageSnapshot as a binary property list, written
// whole and read whole. A read fails as a whole on any value of the wrong type; a file that fails to
// read is set aside so that no later save can overwrite it.

#include "Core/Index/IndexRecords.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

class PlistNode;
class PropertyListWriter;

class IndexFile {
public:
    static QString fileName() { return QStringLiteral("storage-index.plist"); }
    // The file in the support folder.
    static QString defaultPath();

    static QByteArray encode(const StorageSnapshot& snapshot);
    // The same document holding only the records of `folders` (those the snapshot has).
    static QByteArray encodePart(const StorageSnapshot& snapshot, const QStringList& folders);
    static std::optional<StorageSnapshot> decode(const QByteArray& bytes, QString* error = nullptr);
    // The same, calling `done(from, to)` with ranges of bytes the read is done with as it moves on
    // (the loader lets go of their pages). Runs on the calling thread and, for large files, on a few
    // decoding threads beside it.
    static std::optional<StorageSnapshot> decode(const QByteArray& bytes, QString* error,
                                                 const std::function<void(std::uint64_t, std::uint64_t)>& done);

    // Record forms, also used by other stores that keep roots or volumes.
    static void write(PropertyListWriter& writer, const DirectoryAggregate& record);
    static void write(PropertyListWriter& writer, const FileEntry& entry);
    static void write(PropertyListWriter& writer, const IndexRoot& root);
    static void write(PropertyListWriter& writer, const VolumeIdentity& volume);

    struct LoadResult {
        StorageSnapshot snapshot;     // empty unless loaded
        bool loaded = false;          // a file was read and decoded
        bool setAside = false;        // an undecodable file was moved aside
        QString setAsidePath;
        QString error;
    };
    // Reads the file; a missing file gives the empty snapshot, an undecodable one is renamed to
    // "storage-index.unreadable-<seconds>.plist" beside it first.
    static LoadResult load(const QString& path);
    // Writes atomically; the old file stays whole until the new one is complete, or when `stop` is
    // set on the way (the save then gives up and returns false).
    static bool save(const QString& path, const StorageSnapshot& snapshot, QString* error = nullptr,
                     const std::atomic<bool>* stop = nullptr);
};

} // namespace qm
