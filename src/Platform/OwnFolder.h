#pragma once

// A folder of the program's own (the thumbnail cache, the collection covers), opened once without
// following a link and used only when it is a real directory that the user owns. Everything below
// it is listed, walked and removed relative to that descriptor, and every folder on the way down is
// opened the same way, so a link planted anywhere in the tree (or swapped in between a look and a
// deletion) never lets a sweep or an emptying reach the files it points to: a link is removed as a
// link, never followed.
//
// The program's three top folders (data, cache and settings) are judged by one rule, the same for
// every reading, writing and setting aside: a real folder of the user's, or a link there to a real
// folder that the user owns (a settings folder kept in a dotfiles repository), is used; anything
// else (a link to another user's folder, a file) is refused and topFolderProblem() says why. Links
// inside a top folder are never followed, whatever the top folder is.
//
// Any thread; one object is used by one thread at a time. Nothing throws: a folder that cannot be
// used reports why (status(), error()) and every operation on it does nothing.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace qm {

class OwnFolder {
public:
    enum class Status {
        Opened,
        Missing,    // nothing there (or a folder on the way is missing)
        Refused,    // a link, something other than a folder, or a folder of another user
        Failed,     // the system refused (permissions, I/O)
    };
    // Private: make the folder (mode 0700) when missing and narrow an existing one of ours to 0700.
    enum class Make { No, Private };

    OwnFolder() = default;
    ~OwnFolder();
    OwnFolder(OwnFolder&& other) noexcept;
    OwnFolder& operator=(OwnFolder&& other) noexcept;
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    // Opens `path` (its last component is never followed, but for a top folder linked as said above;
    // the folders above it are the user's own business, as ~/.cache may well be a link).
    static OwnFolder open(const QString& path, Make make = Make::No);
    // The program's top folder that is `path` or holds it (the innermost), else empty.
    static QString topFolder(const QString& path);
    // Why the program's top folder holding `path` (or being it) cannot be used, in a sentence for
    // the user; empty when it can, when it is missing (it is made at the first write), or when
    // `path` lies outside the program's folders.
    static QString topFolderProblem(const QString& path);
    // Opens `path`, making it and its parent (the program's cache or data folder) private when
    // missing; the parent's own parent must exist.
    static OwnFolder openMadeWithParent(const QString& path);
    // Opens the entry `name` of this folder the same way.
    OwnFolder child(const QByteArray& name, Make make = Make::No) const;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    Status status() const { return m_status; }
    QString error() const;

    // Entry names, without "." and "..". *ok false when the listing failed.
    QList<QByteArray> names(bool* ok = nullptr) const;

    struct Entry {
        int depth;             // 1 for an entry of the folder walked from
        bool isRegular;
        bool isLink;
        bool isDir;
        qint64 size;           // regular files only; 0 for anything else
        qint64 modified;       // seconds since 1970
        QByteArray name;
        QByteArray path;       // relative to the folder walked from, '/'-separated
    };
    using Visit = std::function<bool(const Entry&)>;   // false stops the walk

    // Walks everything below this folder, depth first, in no particular order; links are reported,
    // never followed. Unreadable entries call `onError` and the walk goes on. False when stopped.
    bool walk(const Visit& visit, const std::function<void()>& onError = {}) const;
    // Removes the file (or link) at `relative` (a '/'-separated path below this folder), opening
    // each folder on the way without following links. False (errno set) when it could not.
    bool removeFile(const QByteArray& relative) const;
    // Removes everything below this folder and keeps the folder. False with the first errno in
    // *error when something could not be removed (what could be is gone).
    bool removeContents(int* error = nullptr) const;

    // The primitives behind the above, for code holding a descriptor of its own (the Trash):
    // the entry `name` of the folder `parentFd` and what lies beneath it.
    static QList<QByteArray> namesAt(int fd, bool* ok = nullptr);
    static bool removeTreeAt(int parentFd, const QByteArray& name, int* error);
    static bool walkAt(int parentFd, const QByteArray& name, const Visit& visit, const std::function<void()>& onError);

private:
    OwnFolder(int fd, Status status, int error) : m_fd(fd), m_status(status), m_error(error) {}
    static OwnFolder adopt(int fd, Make make);
    static OwnFolder failure(int error);

    int m_fd = -1;
    Status m_status = Status::Missing;
    int m_error = 0;
};

} // namespace qm
