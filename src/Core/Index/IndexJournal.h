#pragma once

// The change journal "storage-index.journal" beside the index file: each change of the index since
// the file was written, appended as it happens, so that a change costs its own size on disk and not
// the whole index's. The file is the journal's base; the journal's header names that file (its inode,
// size, modification time and a checksum of its last bytes), and each entry carries its length and
// a checksum of its bytes, checked as it is read. A torn last entry (the program stopped in the
// middle of an append) is cut off; a journal that is damaged before its end, or names another file,
// is set aside (renamed beside it, never deleted). Folding the journal into the file is the owner's
// job: it writes the file, then starts a new journal naming it.
// Any thread, one writer at a time (the index store's serial writer). Every open refuses links and
// never blocks on a FIFO; a failed append or reset reports false and leaves the file as it was.

#include "Core/Index/IndexFile.h"
#include "Core/Index/IndexRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

class IndexJournal {
public:
    // The journal beside an index file: its name with ".journal" for ".plist" ("storage-index.journal").
    static QString pathFor(const QString& indexFile);

    // Which index file a journal belongs to.
    struct FileIdentity {
        quint64 inode = 0;
        quint64 size = 0;
        qint64 modifiedNs = 0;
        quint32 tailSum = 0;   // checksum of the file's last bytes
        bool operator==(const FileIdentity&) const = default;
        // The identity of the regular file at `path` (links refused); none when there is none.
        static std::optional<FileIdentity> of(const QString& path);
    };

    // One change: the records of `touched` folders as `snapshot` has them (a folder it no longer
    // has is removed), with every field of the snapshot outside its records.
    static QByteArray encodeEntry(const StorageSnapshot& snapshot, const QStringList& touched);

    enum class Outcome {
        None,        // no journal
        Read,        // every entry read (possibly none)
        TornTail,    // a torn last entry was cut off; the ones before were read
        SetAside,    // damaged or of another file: moved aside, nothing read
        Blocked,     // damaged or of another file, and it could not be moved: nothing read
    };
    struct Replay {
        Outcome outcome = Outcome::None;
        int entries = 0;
        QString setAsidePath;
        QString problem;
        // For a journal set aside: whether its newest entry is later than what the file was written
        // with (its changes are then missing from the index and must be measured again).
        bool newerThanFile = false;
    };
    // Reads the journal at `path` whose base is the file of `base` (none: there is no file) and
    // applies its entries to `snapshot` in order. A torn last entry is cut off the file.
    static Replay replay(const QString& path, const std::optional<FileIdentity>& base, StorageSnapshot& snapshot);

    // Steps of an append and a fold, for a hook that stops the process at a chosen point.
    using Hook = std::function<void(const char* step)>;

    // The index file read and the journal beside it replayed onto it. When the journal was set aside
    // with changes the file lacks, or could not be moved, the index's full scan falls due
    // (`fullyScannedAt` reset): what it cannot trust is measured again.
    struct Loaded {
        IndexFile::LoadResult file;
        Replay journal;
        std::optional<FileIdentity> base;   // the file read (what a new journal names)
        bool journalUsable = true;          // false: something in the journal's place stays untouched
    };
    static Loaded load(const QString& indexFile);

    // Appends `entry` to the journal of `base`, starting the journal when there is none; refused when
    // the journal names another file. Written in pieces of `piece` bytes (the hook is called after
    // each), then synced.
    static bool append(const QString& path, const FileIdentity& base, const QByteArray& entry,
                       const Hook& hook = {}, qsizetype piece = 1 << 20, QString* error = nullptr);
    // Replaces the journal by an empty one naming `base` (a new file written aside, then renamed).
    static bool reset(const QString& path, const FileIdentity& base, const Hook& hook = {}, QString* error = nullptr);
    // Writes `snapshot` as the index file, then starts an empty journal naming it; `base` gets the
    // new file's identity. When the file is written but the journal is not reset, the old journal
    // names the old file: the next load sets it aside and loses nothing (the file holds it all).
    // Stops without touching either file when `stop` is set while the file is written.
    static bool fold(const QString& indexFile, const StorageSnapshot& snapshot, FileIdentity* base,
                     const Hook& hook = {}, const std::atomic<bool>* stop = nullptr, QString* error = nullptr);
    // The journal's size on disk (0 when there is none).
    static qint64 size(const QString& path);
    // Moves the journal aside (kept under a new name beside it); the new path, empty if not moved.
    static QString setAside(const QString& path);
};

} // namespace qm
