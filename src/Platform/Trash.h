#pragma once

// The freedesktop.org Trash: the home Trash under the XDG data folder and, on other mounted file
// systems, "$topdir/.Trash/$uid" (when ".Trash" is a sticky folder and not a link) or
// "$topdir/.Trash-$uid". A Trash folder holds "files/" (the trashed items) and "info/" (one
// "<name>.trashinfo" per item with its original path and deletion date), so that any file manager
// can list and restore what another one trashed.
//
// Everything that deletes works relative to folders opened without following links, so a Trash
// folder swapped for a link between a check and a deletion cannot redirect the deletion.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

// The contents of one ".trashinfo" file.
struct TrashInfo {
    QString path;              // the item's original absolute path
    QDateTime deletionDate;    // local time, seconds precision; invalid when missing or garbled
};

// A folder opened without following links; closed with the object.
class TrashFolder {
public:
    TrashFolder() = default;
    ~TrashFolder();
    TrashFolder(TrashFolder&& other) noexcept;
    TrashFolder& operator=(TrashFolder&& other) noexcept;
    TrashFolder(const TrashFolder&) = delete;
    TrashFolder& operator=(const TrashFolder&) = delete;

    // Opens `path` as a folder; fails (errno kept in error()) when it is a link or not a folder.
    // `followLink` lets the last component be a link (for folders outside any Trash).
    static TrashFolder open(const QString& path, bool followLink = false);
    // Opens the entry `name` of this folder the same way.
    TrashFolder child(const QByteArray& name) const;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }

    // Entry names, without "." and "..". Sets *ok to false when the listing failed.
    QList<QByteArray> names(bool* ok = nullptr) const;

private:
    explicit TrashFolder(int fd, int error) : m_fd(fd), m_error(error) {}
    int m_fd = -1;
    int m_error = 0;
};

class Trash {
public:
    // The real user id, as the Trash folder names use it.
    static uint realUid();

    // "$XDG_DATA_HOME/Trash".
    static QString homeTrash();
    static QString homeTrash(const QString& dataHome);

    // The Trash folder of a mounted file system whose top folder is `topdir`:
    // "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real sticky folder (not a link) and its "$uid"
    // entry is a real folder, else "$topdir/.Trash-$uid". Pure except for those two checks.
    static QString topdirTrash(const QString& topdir, uint uid);

    // Every Trash folder of that file system that holds something for the user `uid`: a volume may
    // hold both "$topdir/.Trash/$uid" (when usable, as above) and "$topdir/.Trash-$uid", and both
    // are read and emptied. When neither exists, the one topdirTrash() names.
    static QStringList topdirTrashes(const QString& topdir, uint uid);

    // The folder item paths are stored relative to in a Trash's info files: the top folder for a
    // volume Trash, empty for the home Trash (which stores absolute paths).
    static QString topdirOf(const QString& trashDir, uint uid);

    // Where a path inside a Trash lies: the Trash folder ("…/Trash", "…/.Trash-1000",
    // "…/.Trash/1000") and the entry of its "files/" that is the path or holds it. None for a path
    // outside every Trash, and for a Trash's "files/" folder itself. Pure: reads nothing from disk.
    struct Place {
        QString trashDir;
        QString name;
        bool isEntry = false;   // the path is that entry itself, not something inside it
    };
    static std::optional<Place> placeOf(const QString& path);

    // Deletes the entry `name` of the Trash at `trashDir` for good, everything beneath it, and then
    // its info file, never following a link (nothing of the Trash is read through one). Fails with
    // the reason when the entry could not be removed; its info file then stays too.
    static bool erase(const QString& trashDir, const QString& name, QString* error = nullptr);

    // Where an item at `path` goes: its trash folder and the top folder its info path is relative
    // to (empty for the home Trash).
    struct Target {
        QString trashDir;
        QString topdir;
    };
    // Picks the home Trash when `path` lies on the same file system as the XDG data folder, else the
    // top-folder Trash of the item's mount. Fails (nullopt, error text) when neither can be used.
    static std::optional<Target> targetFor(const QString& path, QString* error = nullptr);

    struct Moved {
        QString trashedPath;   // ".../files/<name>"
        QString infoPath;      // ".../info/<name>.trashinfo"
    };
    // Moves `path` into the Trash: writes the info file first (reserving the name), then renames
    // the item into "files/". Never copies; an item that cannot be renamed stays where it is.
    static std::optional<Moved> moveToTrash(const QString& path, QString* error = nullptr);
    static std::optional<Moved> moveToTrash(const QString& path, const Target& target, QString* error = nullptr,
                                            const QDateTime& now = QDateTime::currentDateTime());

    // The two halves of a move, for moving many items with one flush: reserve() writes the info
    // file (made durable only when `flush`), complete() renames the item into "files/" (or removes
    // the info file again when that fails), and release() gives up a reservation. Between the two,
    // flushInfo() makes every info file written so far in `trashDir` durable at once (a sync of
    // its file system), so that no item reaches the Trash before its info file is on disk.
    struct Reserved {
        QString source;        // the item's absolute path
        QString trashDir;
        QString name;          // its name in "files/"
    };
    static std::optional<Reserved> reserve(const QString& path, const Target& target, bool flush, QString* error = nullptr,
                                           const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<Moved> complete(const Reserved& reserved, QString* error = nullptr);
    static void release(const Reserved& reserved);
    static bool flushInfo(const QString& trashDir, QString* error = nullptr);

    // Removes the info files of the Trash at `trashDir` whose item is not in "files/": what a move
    // killed between its two halves leaves (the info file is written first). Only regular files
    // named "<name>.trashinfo" whose status last changed at least `graceSeconds` before `now` go: a
    // younger one may be another program's move still under way. Links and anything else are left
    // alone, and nothing is read through a Trash folder, "files/" or "info/" that is a link.
    // Returns how many were removed.
    static constexpr qint64 orphanGraceSeconds = 3600;
    static int sweepOrphanInfo(const QString& trashDir, const QDateTime& now = QDateTime::currentDateTime(),
                               qint64 graceSeconds = orphanGraceSeconds);

    // Puts a trashed item back where its info file says it came from and removes the info file.
    // Refuses when something already exists there. Returns the restored path.
    static std::optional<QString> restore(const QString& trashDir, const QString& name, QString* error = nullptr);

    // Info files larger than this are not read (a genuine one is a few hundred bytes).
    static constexpr qint64 maxInfoBytes = 64 * 1024;

    // Parses an info file's contents; nullopt when it has no "[Trash Info]" group or no "Path".
    // A relative path is resolved against `topdir`.
    static std::optional<TrashInfo> parseInfo(const QByteArray& bytes, const QString& topdir = {});
    static QByteArray formatInfo(const QString& storedPath, const QDateTime& deletionDate);
    // Reads "info/<name>.trashinfo" of `trashDir` without following links.
    static std::optional<TrashInfo> readInfo(const QString& trashDir, const QString& name);
    static std::optional<TrashInfo> readInfoAt(const TrashFolder& infoFolder, const QByteArray& name,
                                               const QString& topdir);

    // Removes the entry `name` of `folder` and everything beneath it, never following links.
    // On failure returns false with the errno in *error (what could be removed is gone).
    static bool removeTreeAt(const TrashFolder& folder, const QByteArray& name, int* error = nullptr);

    // Walks the entry `name` of `folder` (and what lies beneath it) without following links.
    // `visit` gets each entry's depth (1 for `name` itself), lstat result and name; it returns false
    // to stop the walk. Unreadable entries call `onError` and the walk goes on. Returns false when
    // the walk was stopped.
    struct Entry {
        int depth;
        bool isRegular;
        bool isLink;
        bool isDir;
        qint64 size;
        QByteArray name;
    };
    static bool walkAt(const TrashFolder& folder, const QByteArray& name,
                       const std::function<bool(const Entry&)>& visit, const std::function<void()>& onError);

    // The summed size of the regular files at and beneath `name` (links count 0), without limit.
    static qint64 sizeAt(const TrashFolder& folder, const QByteArray& name);

    // The text of an errno value.
    static QString errorText(int error);
};

} // namespace qm
