/*
 * Moves items into and out of a Trash made of two sibling folders: "files" holds the items, "info"
 * one ".trashinfo" record per item under the same name. To trash an item, targetFor() picks a
 * Trash, reserve() claims a free name by creating the record, and complete() renames the item in,
 * or calls release() to give the claim back when the rename fails. restore() goes the other way
 * with the path from the record, and erase() deletes both halves. Below an opened Trash, names are
 * resolved against the directory descriptors that TrashFolder owns. Moves are plain renames, so no
 * data is copied and a move across file systems fails.
 */
#include "Platform/Trash.h"
#include "Platform/NativePath.h"
#include "Platform/OwnFolder.h"
#include "Platform/OwnedFd.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm {

namespace {


// The cleaning works on the text alone: "/a/b/../c" becomes "/a/c" and links are not resolved, so
// a link given for trashing stays the item itself.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The root becomes an empty string so that callers can append "/.Trash" and the like: "/" gives
// "/.Trash", not "//.Trash".
QString withoutTrailingSlash(const QString& path)
{
    QString p = QDir::cleanPath(path);
    return p == QLatin1String("/") ? QString() : p;
}

// Looks at a link itself, not at what it points to, so a dangling link counts as existing. On
// failure the callers read the reason from errno.
bool lstatPath(const QString& path, struct stat* st)
{
    return ::lstat(NativePath::encode(path).constData(), st) == 0;
}

// Makes a folder and its missing parents by their exact bytes (a name need not be UTF-8).
bool makeFolders(const QString& path)
{
    const QByteArray native = NativePath::encode(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // For "/a/b/c" this makes "/a", "/a/b" and then the whole path; starting at index 1 skips the
    // leading slash. EEXIST is no failure, since most parents usually exist already.
    for (qsizetype slash = native.indexOf('/', 1); ; slash = native.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? native : native.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    // EEXIST above may have come from a plain file, so the last word is this check. It follows
    // links: a link to a folder is accepted as a parent.
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of our own for a Trash: made 0700 when missing; an existing one must be a real folder.
bool ensureOwnFolder(const QString& path, QString* error)
{
    struct stat st;
    const QByteArray native = NativePath::encode(path);
    if (::lstat(native.constData(), &st) != 0) {
        // EEXIST after a failed mkdir means that something else made the name in the meantime; the
        // second lstat then finds out what it is.
        if (errno != ENOENT || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)) {
            if (error)
                *error = QStringLiteral("Cannot create %1: %2").arg(path, Trash::errorText(errno));
            return false;
        }
        if (::lstat(native.constData(), &st) != 0) {
            if (error)
                *error = QStringLiteral("Cannot create %1: %2").arg(path, Trash::errorText(errno));
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 is not a folder (or is a link); the Trash there cannot be used.").arg(path);
        return false;
    }
    return true;
}

// A name that exists already counts as success, whatever kind of item it is; callers learn whether
// it can be used when they open it with child().
bool mkdirAt(int dirfd, const char* name)
{
    if (::mkdirat(dirfd, name, 0700) == 0 || errno == EEXIST)
        return true;
    return false;
}

// "name" -> "name.2", "report.pdf" -> "report.2.pdf"; a leading dot is part of the stem.
QString numberedName(const QString& base, int n)
{
    // The first try, n = 1, keeps the name unchanged, so numbering starts at 2.
    if (n <= 1)
        return base;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 does not start an extension: ".bashrc" gives ".bashrc.2". Only the last dot
    // counts, so "a.tar.gz" gives "a.tar.2.gz".
    if (dot <= 0)
        return base + QLatin1Char('.') + QString::number(n);
    return base.left(dot) + QLatin1Char('.') + QString::number(n) + base.mid(dot);
}

// Compares whole path parts, so "/a/../b" matches but a name such as "a..b" does not.
bool hasDotDot(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

// ---- TrashFolder ----

TrashFolder::~TrashFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The descriptor has one owner: the source is set to -1, or both destructors would close the same
// number, which by then might belong to another open file.
TrashFolder::TrashFolder(TrashFolder&& other) noexcept : m_fd(other.m_fd), m_error(other.m_error)
{
    other.m_fd = -1;
}

TrashFolder& TrashFolder::operator=(TrashFolder&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and then lose it.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_error = other.m_error;
        other.m_fd = -1;
    }
    return *this;
}

// On failure the object holds -1 and the errno of the open, which error() hands to callers.
// O_NOFOLLOW concerns the last part of the path only; links in the folders above it are still
// followed.
TrashFolder TrashFolder::open(const QString& path, bool followLink)
{
    const int fd = ::open(NativePath::encode(path).constData(), kOpenDir | (followLink ? 0 : O_NOFOLLOW));
    return fd >= 0 ? TrashFolder(fd, 0) : TrashFolder(-1, errno);
}

// The child has a descriptor of its own, so it stays usable after the parent is destroyed, as in
// open(...).child("info"). A parent that is not open gives EBADF, which hides the real cause;
// callers that report errors therefore look at the parent's error first.
TrashFolder TrashFolder::child(const QByteArray& name) const
{
    if (m_fd < 0)
        return TrashFolder(-1, EBADF);
    const int fd = ::openat(m_fd, name.constData(), kOpenDir | O_NOFOLLOW);
    return fd >= 0 ? TrashFolder(fd, 0) : TrashFolder(-1, errno);
}

// An empty list can mean an empty folder or a failure; only `ok` tells them apart.
QList<QByteArray> TrashFolder::names(bool* ok) const
{
    if (m_fd < 0) {
        if (ok)
            *ok = false;
        return {};
    }
    return OwnFolder::namesAt(m_fd, ok);
}

// ---- Trash ----

uint Trash::realUid()
{
    return uint(::getuid());
}

QString Trash::homeTrash()
{
    return homeTrash(Paths::dataHome());
}

QString Trash::homeTrash(const QString& dataHome)
{
    return withoutTrailingSlash(dataHome) + QStringLiteral("/Trash");
}

// Prefers "<topdir>/.Trash/<uid>", but only when ".Trash" is a real sticky folder and the user's
// folder in it exists; otherwise the answer is "<topdir>/.Trash-<uid>", whether or not that
// exists. For "/mnt/usb" and uid 1000: "/mnt/usb/.Trash/1000" or "/mnt/usb/.Trash-1000".
QString Trash::topdirTrash(const QString& topdir, uint uid)
{
    const QString top = withoutTrailingSlash(topdir);
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat st;
    if (lstatPath(shared, &st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString own = shared + QLatin1Char('/') + QString::number(uid);
        if (lstatPath(own, &st) && S_ISDIR(st.st_mode))
            return own;
    }
    return top + QStringLiteral("/.Trash-") + QString::number(uid);
}

// Both kinds of Trash can exist on one volume, so both are returned, the shared one first. The
// list is never empty: when neither exists it holds the path topdirTrash() chose, so callers must
// cope with a missing folder.
QStringList Trash::topdirTrashes(const QString& topdir, uint uid)
{
    const QString top = withoutTrailingSlash(topdir);
    QStringList out;
    const QString preferred = topdirTrash(top, uid);
    const QString own = top + QStringLiteral("/.Trash-") + QString::number(uid);
    if (preferred != own)
        out.append(preferred);   // the shared ".Trash/$uid", checked by topdirTrash()
    struct stat st;
    if (lstatPath(own, &st) && S_ISDIR(st.st_mode))
        out.append(own);
    if (out.isEmpty())
        out.append(preferred);
    return out;
}

// Undoes topdirTrash(): "/mnt/usb/.Trash-1000" and "/mnt/usb/.Trash/1000" both give "/mnt/usb" for
// uid 1000. The home Trash, or a folder named for another uid, gives an empty string, and
// parseInfo() then leaves relative paths as they are.
QString Trash::topdirOf(const QString& trashDir, uint uid)
{
    const QString dir = QDir::cleanPath(trashDir);
    const QFileInfo info(dir);
    const QString parent = info.path();
    if (info.fileName() == QStringLiteral(".Trash-") + QString::number(uid))
        return parent;
    if (info.fileName() == QString::number(uid) && QFileInfo(parent).fileName() == QLatin1String(".Trash"))
        return QFileInfo(parent).path();
    return {};
}

// Judges by the path text alone, without looking at the disk. "/mnt/.Trash-1000/files/a/b" gives
// the Trash "/mnt/.Trash-1000", the item "a" and false, since the path lies inside the item;
// ".../files/a" gives true.
std::optional<Trash::Place> Trash::placeOf(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    static const QRegularExpression volumeTrash(QStringLiteral("^\\.Trash-\\d+$"));
    static const QRegularExpression uidName(QStringLiteral("^\\d+$"));
    const QString home = QDir::cleanPath(homeTrash());
    for (qsizetype from = 0;;) {
        const qsizetype at = clean.indexOf(QStringLiteral("/files/"), from);
        if (at < 0)
            return std::nullopt;
        const QString dir = clean.left(at);
        // 7 is the length of "/files/".
        const QString rest = clean.mid(at + 7);
        const QString base = NativePath::nameOf(dir);
        const bool isTrash = dir == home || volumeTrash.match(base).hasMatch()
                             || (NativePath::nameOf(NativePath::folderOf(dir)) == QLatin1String(".Trash")
                                 && uidName.match(base).hasMatch());
        if (isTrash && !rest.isEmpty()) {
            const QString name = rest.section(QLatin1Char('/'), 0, 0);
            return Place{dir, name, name == rest};
        }
        // An ordinary folder can be called "files" too, so the search goes on to later matches. It
        // moves by one character only, because in "/files/files/" the two matches share a slash.
        from = at + 1;
    }
}

bool Trash::erase(const QString& trashDir, const QString& name, QString* error)
{
    const auto fail = [&](int e) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(name, errorText(e));
        return false;
    };
    // The name must be a single entry directly in "files"; a slash or ".." would lead the removal
    // elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return fail(EINVAL);
    const TrashFolder trash = TrashFolder::open(trashDir);
    const TrashFolder files = trash.child("files");
    if (!files.isOpen())
        return fail(trash.isOpen() ? files.error() : trash.error());
    const QByteArray native = NativePath::encode(name);
    int e = 0;
    // ENOENT is accepted so that a record whose item has already gone can still be erased. On any
    // other error the record stays, and what is left of the item keeps its original path.
    if (!removeTreeAt(files, native, &e) && e != ENOENT)
        return fail(e);
    // The item is gone: its record goes too, so the Trash lists no ghost and restores nothing.
    if (const TrashFolder info = trash.child("info"); info.isOpen())
        ::unlinkat(info.fd(), (native + ".trashinfo").constData(), 0);
    return true;
}

std::optional<Trash::Target> Trash::targetFor(const QString& path, QString* error)
{
    const QString absolute = cleanAbsolute(path);
    struct stat item;
    if (!lstatPath(absolute, &item)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(absolute, errorText(errno));
        return std::nullopt;
    }
    // The data folder may not exist yet (a fresh account): the home Trash is made inside it, on the
    // file system of its nearest existing folder.
    struct stat data;
    const QString dataHome = Paths::dataHome();
    QString existing = dataHome;
    // Climbs only while the path is missing; another error, such as a denied folder, ends the
    // loop, and the stat below then fails as well, which rules out the home Trash.
    while (::stat(NativePath::encode(existing).constData(), &data) != 0 && errno == ENOENT && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    // The home Trash is used only on the item's own device, as the later rename cannot cross file
    // systems. The empty topdir marks the home Trash for reserve().
    if (::stat(NativePath::encode(existing).constData(), &data) == 0 && data.st_dev == item.st_dev)
        return Target{homeTrash(dataHome), QString()};

    // The top folder of the item's mount: the highest ancestor on the same device.
    QString top = QFileInfo(absolute).path();
    // With "/mnt/usb" as the mount, "/mnt/usb/docs/a.txt" starts at "/mnt/usb/docs", climbs to
    // "/mnt/usb" and stops there because "/mnt" is on another device.
    while (top != QLatin1String("/")) {
        const QString up = QFileInfo(top).path();
        struct stat st;
        if (::stat(NativePath::encode(up).constData(), &st) != 0 || st.st_dev != item.st_dev)
            break;
        top = up;
    }
    const uint uid = realUid();
    const QString root = withoutTrailingSlash(top);
    struct stat st;
    // Unlike topdirTrash(), this does not ask for the user's folder inside ".Trash" to exist,
    // because reserve() makes it.
    if (lstatPath(root + QStringLiteral("/.Trash"), &st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
        return Target{root + QStringLiteral("/.Trash/") + QString::number(uid), top};
    return Target{root + QStringLiteral("/.Trash-") + QString::number(uid), top};
}

std::optional<Trash::Moved> Trash::moveToTrash(const QString& path, QString* error)
{
    const auto target = targetFor(path, error);
    if (!target)
        return std::nullopt;
    return moveToTrash(path, *target, error);
}

// The record is flushed to disk before the item moves, so a crash in between leaves a record
// without an item rather than an item whose origin is lost.
std::optional<Trash::Moved> Trash::moveToTrash(const QString& path, const Target& target, QString* error,
                                               const QDateTime& now)
{
    const auto reserved = reserve(path, target, true, error, now);
    if (!reserved)
        return std::nullopt;
    return complete(*reserved, error);
}

// Creates the record but leaves the item where it is. Each success must be followed by complete()
// or release(), or the record stays behind until sweepOrphanInfo() finds it. With `flush` false
// the caller can reserve many items and then call flushInfo() once before completing them.
std::optional<Trash::Reserved> Trash::reserve(const QString& path, const Target& target, bool flush, QString* error,
                                              const QDateTime& now)
{
    const auto fail = [error](const QString& text) -> std::optional<Reserved> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const QString absolute = cleanAbsolute(path);
    const QString trashDir = QDir::cleanPath(target.trashDir);
    // Refuses the root, the Trash itself and any folder that contains it, since a folder cannot be
    // moved into itself. The added slash keeps "/home/u/Tra" from matching "/home/u/Trash".
    if (absolute == QLatin1String("/") || absolute == trashDir || trashDir.startsWith(absolute + QLatin1Char('/')))
        return fail(QStringLiteral("%1 cannot be moved to the Trash.").arg(absolute));
    struct stat st;
    if (!lstatPath(absolute, &st))
        return fail(QStringLiteral("%1: %2").arg(absolute, errorText(errno)));

    // Make the Trash folder. A shared ".Trash" must already be a sticky real folder; the per-user
    // folders are ours and made private.
    if (target.topdir.isEmpty()) {
        // Makes only the parents; the Trash folder itself is left to ensureOwnFolder(), which
        // creates it with mode 0700.
        if (!QDir().mkpath(QFileInfo(trashDir).path()))
            return fail(QStringLiteral("Cannot create %1.").arg(QFileInfo(trashDir).path()));
    } else {
        const QFileInfo info(trashDir);
        if (QFileInfo(info.path()).fileName() == QLatin1String(".Trash")) {
            struct stat shared;
            if (!lstatPath(info.path(), &shared) || !S_ISDIR(shared.st_mode) || !(shared.st_mode & S_ISVTX))
                return fail(QStringLiteral("%1 is not a usable shared Trash folder.").arg(info.path()));
        }
    }
    if (!ensureOwnFolder(trashDir, error))
        return std::nullopt;
    TrashFolder trash = TrashFolder::open(trashDir);
    if (!trash.isOpen())
        return fail(QStringLiteral("%1: %2").arg(trashDir, errorText(trash.error())));
    if (!target.topdir.isEmpty()) {
        struct stat own;
        // Asks the open descriptor rather than the path, so the answer concerns the very folder
        // used from here on.
        if (::fstat(trash.fd(), &own) != 0 || own.st_uid != ::getuid())
            return fail(QStringLiteral("%1 belongs to another user; the Trash there cannot be used.").arg(trashDir));
    }
    if (!mkdirAt(trash.fd(), "files") || !mkdirAt(trash.fd(), "info"))
        return fail(QStringLiteral("%1: %2").arg(trashDir, errorText(errno)));
    TrashFolder files = trash.child("files");
    TrashFolder info = trash.child("info");
    if (!files.isOpen() || !info.isOpen())
        return fail(QStringLiteral("%1: %2").arg(trashDir, errorText(files.isOpen() ? info.error() : files.error())));

    // On a volume the record holds a path relative to its top folder, so it stays right when the
    // volume is mounted elsewhere: "/mnt/usb/docs/a.txt" is stored as "docs/a.txt". parseInfo()
    // puts the top folder back. The home Trash stores the absolute path.
    QString stored = absolute;
    if (!target.topdir.isEmpty()) {
        const QString top = withoutTrailingSlash(target.topdir);
        if (absolute.startsWith(top + QLatin1Char('/')))
            stored = absolute.mid(top.size() + 1);
    }
    const QByteArray contents = formatInfo(stored, now);
    const QString base = QFileInfo(absolute).fileName();

    // Tries "report.pdf", "report.2.pdf", "report.3.pdf" and so on; the limit keeps the loop
    // finite.
    for (int n = 1; n < 100000; ++n) {
        const QString name = numberedName(base, n);
        const QByteArray nativeName = NativePath::encode(name);
        const QByteArray infoName = nativeName + ".trashinfo";
        // The info file comes first: its exclusive creation reserves the name.
        const int fd = ::openat(info.fd(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(QStringLiteral("Cannot write the Trash information for %1: %2").arg(absolute, errorText(errno)));
        }
        struct stat existing;
        // An item can lie in "files" without a record. The rename in complete() could replace it,
        // so the claim is given back and the next number tried.
        if (::fstatat(files.fd(), nativeName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            ::close(fd);
            ::unlinkat(info.fd(), infoName.constData(), 0);
            continue;
        }
        const bool synced = writeAll(fd, contents.constData(), std::size_t(contents.size()))
                            && (!flush || ::fsync(fd) == 0);
        ::close(fd);
        if (!synced) {
            const int e = errno;
            ::unlinkat(info.fd(), infoName.constData(), 0);
            return fail(QStringLiteral("Cannot write the Trash information for %1: %2").arg(absolute, errorText(e)));
        }
        return Reserved{absolute, trashDir, name};
    }
    return fail(QStringLiteral("Cannot find a free name in the Trash for %1.").arg(absolute));
}

// Takes a reservation from reserve() whose source has not moved yet. Opens the folders again by
// path, as Reserved holds no descriptors.
std::optional<Trash::Moved> Trash::complete(const Reserved& reserved, QString* error)
{
    const QString infoPath = reserved.trashDir + QStringLiteral("/info/") + reserved.name + QStringLiteral(".trashinfo");
    TrashFolder trash = TrashFolder::open(reserved.trashDir);
    TrashFolder files = trash.child("files");
    const QByteArray nativeName = NativePath::encode(reserved.name);
    // Yields 0 on success, else the error of the open or the rename. The rename moves a link
    // itself, not its target.
    const int e = !files.isOpen() ? files.error()
        : ::renameat(AT_FDCWD, NativePath::encode(reserved.source).constData(), files.fd(), nativeName.constData()) != 0
        ? errno : 0;
    if (e != 0) {
        release(reserved);
        if (error)
            *error = QStringLiteral("Cannot move %1 to the Trash: %2").arg(reserved.source, errorText(e));
        return std::nullopt;
    }
    return Moved{reserved.trashDir + QStringLiteral("/files/") + reserved.name, infoPath};
}

// Only for a reservation that was not completed: after complete() this would delete the record of
// an item that is in the Trash, and restore() could no longer place it.
void Trash::release(const Reserved& reserved)
{
    const TrashFolder info = TrashFolder::open(reserved.trashDir).child("info");
    if (info.isOpen())
        ::unlinkat(info.fd(), (NativePath::encode(reserved.name) + ".trashinfo").constData(), 0);
}

// syncfs writes out the whole file system that holds the folder, so one call covers all records
// reserved there without a flush.
bool Trash::flushInfo(const QString& trashDir, QString* error)
{
    const TrashFolder info = TrashFolder::open(trashDir).child("info");
    const int e = !info.isOpen() ? info.error() : ::syncfs(info.fd()) != 0 ? errno : 0;
    if (e != 0 && error)
        *error = QStringLiteral("Cannot write the Trash information in %1: %2").arg(trashDir, errorText(e));
    return e == 0;
}

// Removes records whose item is missing, such as those left by a run that died between reserve()
// and complete(). Answers how many went, and 0 when the folders cannot be opened or listed.
int Trash::sweepOrphanInfo(const QString& trashDir, const QDateTime& now, qint64 graceSeconds)
{
    const TrashFolder trash = TrashFolder::open(trashDir);
    const TrashFolder info = trash.child("info");
    const TrashFolder files = trash.child("files");
    if (!info.isOpen() || !files.isOpen())
        return 0;
    bool listed = false;
    const QList<QByteArray> names = info.names(&listed);
    if (!listed)
        return 0;
    const QByteArray suffix(".trashinfo");
    // A fresh record may belong to a move still under way, whose item has not arrived yet. With
    // now at 10000 and a grace of 3600, records touched after 6400 are kept.
    const qint64 cutoff = now.toSecsSinceEpoch() - graceSeconds;
    int removed = 0;
    for (const QByteArray& infoName : names) {
        // A file named just ".trashinfo" would leave an empty item name, so it is passed over.
        if (!infoName.endsWith(suffix) || infoName.size() == suffix.size())
            continue;
        struct stat st {};
        if (::fstatat(info.fd(), infoName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // The later of the two times: a modification time can be set back, a change time cannot.
        if (std::max(qint64(st.st_mtim.tv_sec), qint64(st.st_ctim.tv_sec)) > cutoff)
            continue;
        const QByteArray item = infoName.chopped(suffix.size());
        struct stat there {};
        // Only ENOENT proves that the item is gone; after any other error the record is kept.
        if (::fstatat(files.fd(), item.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            continue;
        if (::unlinkat(info.fd(), infoName.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

// Puts the item back at its recorded path and returns that path. The record goes last, so a
// failure at any earlier step leaves both item and record in the Trash for another try.
std::optional<QString> Trash::restore(const QString& trashDir, const QString& name, QString* error)
{
    const auto fail = [error](const QString& text) -> std::optional<QString> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return fail(QStringLiteral("%1 is not an item of the Trash.").arg(name));
    TrashFolder trash = TrashFolder::open(trashDir);
    if (!trash.isOpen())
        return fail(QStringLiteral("%1: %2").arg(trashDir, errorText(trash.error())));
    TrashFolder info = trash.child("info");
    TrashFolder files = trash.child("files");
    if (!info.isOpen() || !files.isOpen())
        return fail(QStringLiteral("%1: %2").arg(trashDir, errorText(info.isOpen() ? files.error() : info.error())));
    const QByteArray nativeName = NativePath::encode(name);
    // On a volume a relative path is completed with its top folder. In the home Trash topdirOf()
    // gives nothing, so a relative path stays relative and is refused below.
    const auto record = readInfoAt(info, nativeName, topdirOf(trashDir, realUid()));
    if (!record)
        return fail(QStringLiteral("The Trash information of %1 is missing or unreadable.").arg(name));
    const QString target = record->path;
    // An info file may come from another system (a shared drive): never let it steer the item
    // outside the place it names.
    if (!QDir::isAbsolutePath(target) || hasDotDot(target))
        return fail(QStringLiteral("The original location of %1 is not usable: %2").arg(name, target));
    struct stat st;
    // Does not follow links, so even a dangling link at the target blocks the restore.
    if (lstatPath(target, &st))
        return fail(QStringLiteral("%1 already exists; the item stays in the Trash.").arg(target));
    // The original folder may have been deleted since, so it is made again with any missing
    // parents.
    if (!makeFolders(QFileInfo(target).path()))
        return fail(QStringLiteral("Cannot create %1.").arg(QFileInfo(target).path()));
    if (::renameat(files.fd(), nativeName.constData(), AT_FDCWD, NativePath::encode(target).constData()) != 0)
        return fail(QStringLiteral("Cannot put back %1: %2").arg(target, errorText(errno)));
    ::unlinkat(info.fd(), (nativeName + ".trashinfo").constData(), 0);
    return target;
}

// Reads only the "[Trash Info]" group and ignores unknown keys and lines without "=". The first
// Path and the first non-empty DeletionDate win over later ones. Without the group or a non-empty
// Path there is no result, while a missing date is tolerated.
std::optional<TrashInfo> Trash::parseInfo(const QByteArray& bytes, const QString& topdir)
{
    bool inGroup = false;
    bool sawGroup = false;
    std::optional<QByteArray> path;
    QByteArray date;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Path" && !path)
            path = value;
        else if (key == "DeletionDate" && date.isEmpty())
            date = value;
    }
    if (!sawGroup || !path || path->isEmpty())
        return std::nullopt;
    TrashInfo info;
    // Percent signs are decoded to raw bytes before the path is made from them, as a name need not
    // be UTF-8. "docs/a%20b.txt" with the top folder "/mnt/usb" gives "/mnt/usb/docs/a b.txt".
    QString decoded = NativePath::decode(QByteArray::fromPercentEncoding(*path));
    if (!decoded.startsWith(QLatin1Char('/')) && !topdir.isEmpty())
        decoded = withoutTrailingSlash(topdir) + QLatin1Char('/') + decoded;
    info.path = decoded;
    // A value without the "T" between date and time is not parsed at all, and the date keeps its
    // default.
    if (date.contains('T'))
        info.deletionDate = QDateTime::fromString(QString::fromLatin1(date), Qt::ISODate);
    return info;
}

QByteArray Trash::formatInfo(const QString& storedPath, const QDateTime& deletionDate)
{
    QByteArray out("[Trash Info]\nPath=");
    // Slashes stay readable; a line break in a name becomes "%0A" and a space "%20", so the path
    // keeps to one line and survives the trimming in parseInfo().
    out += NativePath::encode(storedPath).toPercentEncoding("/");
    out += "\nDeletionDate=";
    // Written as local time without a zone, to the second.
    out += deletionDate.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    out += "\n";
    return out;
}

std::optional<TrashInfo> Trash::readInfo(const QString& trashDir, const QString& name)
{
    TrashFolder trash = TrashFolder::open(trashDir);
    TrashFolder info = trash.child("info");
    if (!info.isOpen())
        return std::nullopt;
    return readInfoAt(info, NativePath::encode(name), topdirOf(trashDir, realUid()));
}

std::optional<TrashInfo> Trash::readInfoAt(const TrashFolder& infoFolder, const QByteArray& name, const QString& topdir)
{
    if (!infoFolder.isOpen())
        return std::nullopt;
    const QByteArray file = name + ".trashinfo";
    // O_NONBLOCK keeps the open from hanging on a named pipe that bears a record's name; the fstat
    // below then turns away whatever is not a regular file.
    const int fd = ::openat(infoFolder.fd(), file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    // The size limit is checked before the buffer is allocated, so an oversized file costs no
    // memory.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxInfoBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    // A read may return less than asked or be interrupted by a signal, so it repeats until the
    // size seen by fstat is reached. If the file has shrunk, it stops early and the unfilled tail
    // is cut off before parsing.
    while (done < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += r;
    }
    ::close(fd);
    bytes.truncate(done);
    return parseInfo(bytes, topdir);
}

bool Trash::removeTreeAt(const TrashFolder& folder, const QByteArray& name, int* error)
{
    int e = 0;
    if (!folder.isOpen()) {
        if (error)
            *error = EBADF;
        return false;
    }
    const bool ok = OwnFolder::removeTreeAt(folder.fd(), name, &e);
    if (!ok && error)
        *error = e;
    return ok;
}

// A folder that is not open also returns true, so the result alone does not show that failure;
// callers that care must pass `onError`.
bool Trash::walkAt(const TrashFolder& folder, const QByteArray& name, const std::function<bool(const Entry&)>& visit,
                   const std::function<void()>& onError)
{
    if (!folder.isOpen()) {
        if (onError)
            onError();
        return true;
    }
    return OwnFolder::walkAt(folder.fd(), name, [&visit](const OwnFolder::Entry& e) {
        return visit(Entry{e.depth, e.isRegular, e.isLink, e.isDir, e.size, e.name});
    }, onError);
}

// Adds up the sizes of regular files only; links and folders count for nothing. Errors are not
// reported, so what cannot be read is missing from the total, and a folder that is not open gives
// 0.
qint64 Trash::sizeAt(const TrashFolder& folder, const QByteArray& name)
{
    qint64 total = 0;
    walkAt(
        folder, name,
        [&total](const Entry& e) {
            if (e.isRegular)
                total += e.size;
            return true;
        },
        {});
    return total;
}

QString Trash::errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace qm
