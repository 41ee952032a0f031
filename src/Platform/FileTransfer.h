#pragma once

// Moving and copying items on Linux without ever replacing what is already there.
//
// Every name is taken with a primitive that fails when the name exists: renameat2 with
// RENAME_NOREPLACE (or, on file systems without it, link/unlink for files and an exclusive mkdir
// for folders), O_EXCL for created files. A copy is written under a hidden temporary name in the
// destination folder and renamed into place only when complete, so a cancelled or failed copy never
// leaves a partial item under its final name; the temporary name records its writer and the item
// is locked while written, so that a run killed midway leaves something TransferLeftovers can tell
// from a live copy and sweep. The final name comes from a chooser that the caller
// gives; when the name is taken by the time of the rename (another program made it meanwhile), the
// chooser is asked again, so a race is settled by the rename itself, never by a check before it.
//
// Copies keep each item's permission bits (without setuid and setgid), its access and modification
// times and its extended attributes where the destination keeps them, copy symbolic links as links
// and never follow one inside the tree.
//
// All calls block and run on a worker thread; they touch nothing but the disk and their arguments.
// Failures come back as an errno value with the path it concerns; nothing throws.

#include "Platform/CancelToken.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace qm {

class FileTransfer {
public:
    struct Result {
        enum class Status { done, failed, cancelled };
        Status status = Status::failed;
        QString landed;      // where the item now lies (done)
        int error = 0;       // errno of the failure
        QString errorPath;   // the path the failure concerns, when known
        QString message;     // a sentence for the user (failed)

        bool ok() const { return status == Status::done; }
    };

    // The next free target path; called again when the previous one turned out to be taken.
    using TargetChooser = std::function<QString()>;
    // Bytes of file data copied so far in this call; called on the copying thread, often.
    using Progress = std::function<void(std::int64_t bytes)>;

    // Makes the folder `path` and the folders above it that are missing, by the path's own bytes
    // (NativePath). Returns 0 (also when it is there) or an errno value (ENOTDIR when something other
    // than a folder has a name on the way).
    static int makeFolders(const QString& path);

    // Renames `from` to `to` unless `to` exists. Returns 0 or an errno value (EEXIST when taken).
    static int renameNoReplace(const QString& from, const QString& to);

    // Moves `from` to the path the chooser gives. Within one file system this is a rename; across
    // file systems the item is copied (see copy), the copy is flushed to its disk, renamed into
    // place, and only then is the source removed.
    static Result move(const QString& from, const TargetChooser& target, const CancelToken& cancel,
                       const Progress& progress = {});

    // Copies `from` (a file, folder tree or link) to the path the chooser gives. `flush` makes the
    // copy durable (syncfs) before it is renamed into place. A destination inside the tree (by path
    // or through a bind mount) gets the tree as it was, without the copy being made.
    static Result copy(const QString& from, const TargetChooser& target, const CancelToken& cancel,
                       const Progress& progress = {}, bool flush = false);

    // The user-facing text of an errno value.
    static QString errorText(int error);
};

} // namespace qm
