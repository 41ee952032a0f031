#pragma once

// The destination folder as the extractor writes into it: every path is walked component by component
// from a descriptor of the root with openat(O_NOFOLLOW), so a link on the way (one that was there
// before, or a race) is followed only when it resolves inside the root. Files are created unnamed
// (O_TMPFILE) and linked under their name once complete, or, where the file system has no unnamed
// files (FUSE, NFS), under a copy's hidden temporary name (TransferLeftovers: tagged with this
// process, locked while written, its folder recorded, so a killed run's file is swept) renamed with
// RENAME_NOREPLACE: an entry's name never holds half a file, and an existing item is never replaced
// (EEXIST always means "in the way").
//
// Extractor thread only. Failures are errno values (`SystemError`), which the extractor maps.

#include <QString>
#include "Platform/OwnedFd.h"

#include <QStringList>

#include <cstdint>
#include <sys/types.h>

namespace qm {

struct SystemError {
    int code = 0;
};

// An owned descriptor that can be handed on (the walk replaces one folder's descriptor by the next).
struct MovableFd : OwnedFd {
    using OwnedFd::OwnedFd;
    MovableFd(MovableFd&& other) noexcept : OwnedFd(other.fd) { other.fd = -1; }
    MovableFd& operator=(MovableFd&& other) noexcept
    {
        if (this != &other) {
            close();
            fd = other.fd;
            other.fd = -1;
        }
        return *this;
    }
};

class DestinationTree {
public:
    struct Options {
        bool unnamedFiles;        // try O_TMPFILE first (off: always the hidden name)
        bool recordTemporaries;   // record the folders of hidden names (off inside a hidden root)
    };
    // `root` must exist and be a folder; throws SystemError otherwise.
    explicit DestinationTree(const QString& root, Options options = Options{true, true});

    const QString& root() const { return m_root; }
    QString pathOf(const QStringList& parts) const;

    // The folder `parts` below the root, opened; missing folders are created when `create` (their
    // paths appended to `created`, shallowest first). A link on the way that leads outside, or a
    // file in the way, throws SystemError (ELOOP / ENOTDIR).
    MovableFd openFolder(const QStringList& parts, bool create, QStringList* created = nullptr);

    // A new file in `folder` (the folder `folderParts` below the root) with permissions `mode` (less
    // the umask), not yet visible under any name. Throws SystemError with the errno of the failed create.
    struct NewFile {
        MovableFd fd;
        QString hiddenName;   // empty for an unnamed file
    };
    NewFile createFile(int folder, const QStringList& folderParts, mode_t mode = 0644);
    // Gives the finished file its name; throws SystemError (EEXIST when something is in the way).
    void publish(int folder, NewFile& file, const QString& name);
    // Drops an unfinished file: closes it and removes its hidden name, if any.
    void discard(int folder, NewFile& file);

private:
    QString m_root;
    MovableFd m_rootFd;
    Options m_options;
};

} // namespace qm
