/*
 * Turns a path or an entry name into a checked directory descriptor, then lists, walks and deletes
 * relative to it. open() and child() get the descriptor from openDirAt() and pass it to adopt(),
 * which checks type and owner on the descriptor itself; failure() sorts an errno into a status.
 * walk() and the recursive removals take their names from namesAt(), which closes its listing
 * before any descent, so deleting entries cannot disturb a directory stream still being read.
 * Walking carries on past entries it cannot read, and removal past entries it cannot delete.
 */
#include "Platform/OwnFolder.h"

#include "Platform/NativePath.h"
#include "Platform/OwnedFd.h"
#include "Platform/Paths.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm {

namespace {

// O_NOFOLLOW guards only the last component of a name, which is why the descents here open one
// component at a time.
constexpr int kOpenDirNoFollow = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kDeepest = 4096;   // a deeper tree is not ours

// Answers -1 with errno set on failure; adopt() and the removal code read that errno to choose a
// status or an error.
int openDirAt(int parentFd, const char* name)
{
    int fd;
    do {
        fd = ::openat(parentFd, name, kOpenDirNoFollow);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Answers false only when the visitor asked to stop; an entry that cannot be read is reported
// through onError and answers true, so its siblings are still walked. Each level keeps its own
// descriptor open until its children are done.
bool walkFrom(int parentFd, const QByteArray& name, const QByteArray& path, int depth, const OwnFolder::Visit& visit,
              const std::function<void()>& onError)
{
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (onError)
            onError();
        return true;
    }
    OwnFolder::Entry entry;
    entry.depth = depth;
    entry.isLink = S_ISLNK(st.st_mode);
    entry.isRegular = S_ISREG(st.st_mode);
    entry.isDir = S_ISDIR(st.st_mode);
    entry.size = entry.isRegular ? qint64(st.st_size) : 0;
    entry.modified = qint64(st.st_mtim.tv_sec);
    entry.name = name;
    entry.path = path;
    // The visitor sees a folder before its contents. If it removes the folder here, the open below
    // fails and onError is called.
    if (!visit(entry))
        return false;
    if (!entry.isDir)
        return true;
    if (depth > kDeepest) {
        if (onError)
            onError();
        return true;
    }
    // The name may have changed since fstatat(); if a link now stands there, this open fails
    // instead of leading the walk elsewhere.
    const int fd = openDirAt(parentFd, name.constData());
    if (fd < 0) {
        if (onError)
            onError();
        return true;
    }
    bool ok = true;
    const QList<QByteArray> children = OwnFolder::namesAt(fd, &ok);
    if (!ok && onError)
        onError();
    bool go = true;
    for (const QByteArray& child : children) {
        // Paths grow from the walk's start: for entry "a" at depth 1, its child "b" gets path
        // "a/b" and depth 2.
        if (!walkFrom(fd, child, path + '/' + child, depth + 1, visit, onError)) {
            go = false;
            break;
        }
    }
    ::close(fd);
    return go;
}

bool isLink(const QByteArray& native)
{
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

OwnFolder::~OwnFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept : m_fd(other.m_fd), m_status(other.m_status), m_error(other.m_error)
{
    // The source must give up the descriptor, or both destructors would close the same number,
    // which by then may belong to another file.
    other.m_fd = -1;
}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept
{
    // Without this check, a self-move would close the descriptor the object goes on using.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_status = other.m_status;
        m_error = other.m_error;
        other.m_fd = -1;
    }
    return *this;
}

OwnFolder OwnFolder::failure(int error)
{
    switch (error) {
    case ENOENT:
        return OwnFolder(-1, Status::Missing, error);
    case ELOOP:     // O_NOFOLLOW met a link
    case ENOTDIR:   // a file, FIFO or device in the folder's place (or on the way)
        return OwnFolder(-1, Status::Refused, error);
    default:
        return OwnFolder(-1, Status::Failed, error);
    }
}

// Takes over `fd`: it ends up in the returned folder or is closed here. A negative `fd` means the
// open just failed, and errno says why.
OwnFolder OwnFolder::adopt(int fd, Make make)
{
    if (fd < 0)
        return failure(errno);
    struct stat st {};
    // Asked of the descriptor and not of the path, so the folder checked is the very one used
    // later, whatever happens to the name.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return OwnFolder(-1, Status::Refused, EPERM);
    }
    // Drops group and other rights and adds none to the user: 0755 becomes 0700, 0555 becomes
    // 0500, and 0500 is left alone.
    if (make == Make::Private && (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    return OwnFolder(fd, Status::Opened, 0);
}

OwnFolder OwnFolder::open(const QString& path, Make make)
{
    const QByteArray native = NativePath::encode(path);
    // EEXIST only says that something has the name, perhaps a file or a link; the open below
    // decides whether it is usable. Only the last component is made, so a missing parent gives
    // ENOENT and Missing.
    if (make == Make::Private && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return failure(errno);
    const int fd = openDirAt(AT_FDCWD, native.constData());
    // (O_NOFOLLOW with O_DIRECTORY meets a link as ENOTDIR.)
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) && isLink(native) && topFolder(path) == QDir::cleanPath(path)) {
        // A top folder kept elsewhere through a link: followed to a real folder, which adopt()
        // accepts only when it is the user's own.
        int followed;
        do {
            followed = ::open(native.constData(), kOpenDir);
        } while (followed < 0 && errno == EINTR);
        return adopt(followed, make);
    }
    return adopt(fd, make);
}

// Compares cleaned path text only; links are not resolved.
QString OwnFolder::topFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    QString best;
    for (const QString& top : {Paths::supportFolder(), Paths::cacheFolder(), Paths::configFolder()}) {
        const QString root = QDir::cleanPath(top);
        // The added slash keeps a neighbour out: "/h/app2/x" does not lie in "/h/app". The size
        // comparison picks the longest match, so a top folder inside another one wins.
        if ((clean == root || clean.startsWith(root + QLatin1Char('/'))) && root.size() > best.size())
            best = root;
    }
    return best;
}

QString OwnFolder::topFolderProblem(const QString& path)
{
    const QString top = topFolder(path);
    if (top.isEmpty())
        return {};
    // Opened without Make::Private, so asking about a problem neither creates the folder nor
    // changes its mode.
    const OwnFolder folder = open(top);
    switch (folder.status()) {
    case Status::Opened:
        return {};
    case Status::Missing:
        // A dangling link also ends in ENOENT, hence Missing, but unlike a plain absence it needs
        // telling: mkdir() would meet the link as EEXIST and make nothing.
        if (!isLink(NativePath::encode(top)))
            return {};
        return QStringLiteral("“%1” is a link to a folder that does not exist.").arg(top);
    case Status::Refused:
        return isLink(NativePath::encode(top))
                   ? QStringLiteral("“%1” is a link to something that is not a folder of yours.").arg(top)
                   : QStringLiteral("“%1” is not a folder of yours.").arg(top);
    case Status::Failed:
        break;
    }
    return QStringLiteral("“%1” cannot be opened: %2.").arg(top, folder.error());
}

OwnFolder OwnFolder::openMadeWithParent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For "/h/app/covers" this opens or makes "/h/app", then "covers" inside it. The temporary
    // parent is closed at the end of the statement, while the child keeps its own descriptor. If
    // the parent fails, child() passes its status on.
    return open(path.left(slash), Make::Private).child(NativePath::encode(path.mid(slash + 1)), Make::Private);
}

OwnFolder OwnFolder::child(const QByteArray& name, Make make) const
{
    if (m_fd < 0)
        return OwnFolder(-1, m_status, m_error);
    // Must be a single component: in "a/b" a link at "a" would be followed, and ".." would leave
    // the folder.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return OwnFolder(-1, Status::Refused, EINVAL);
    if (make == Make::Private && ::mkdirat(m_fd, name.constData(), 0700) != 0 && errno != EEXIST)
        return failure(errno);
    return adopt(openDirAt(m_fd, name.constData()), make);
}

QString OwnFolder::error() const
{
    if (m_status == Status::Opened)
        return {};
    // Refused covers several errno values (ELOOP, ENOTDIR, EPERM, EINVAL) whose system texts would
    // not tell the user what is wrong.
    if (m_status == Status::Refused)
        return QStringLiteral("not a folder of this user (a link, a file or another user's folder)");
    return QString::fromLocal8Bit(std::strerror(m_error));
}

QList<QByteArray> OwnFolder::names(bool* ok) const
{
    if (m_fd < 0) {
        if (ok)
            *ok = false;
        return {};
    }
    return namesAt(m_fd, ok);
}

QList<QByteArray> OwnFolder::namesAt(int fd, bool* ok)
{
    QList<QByteArray> out;
    // A listing of its own, so the caller's descriptor keeps its position and stays open.
    const int copy = openDirAt(fd, ".");
    // On success the stream owns `copy` and closedir() closes it; on failure it is still ours to
    // close.
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        if (ok)
            *ok = false;
        return out;
    }
    // readdir() answers null both at the end and on an error, and only errno tells them apart, so
    // it is cleared first and read before closedir() can change it. Names read before an error are
    // still returned.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        out.append(QByteArray(n));
    }
    const bool good = errno == 0;
    ::closedir(dir);
    if (ok)
        *ok = good;
    return out;
}

bool OwnFolder::walk(const Visit& visit, const std::function<void()>& onError) const
{
    if (m_fd < 0)
        return true;
    bool ok = true;
    const QList<QByteArray> children = namesAt(m_fd, &ok);
    if (!ok && onError)
        onError();
    for (const QByteArray& child : children)
        if (!walkFrom(m_fd, child, child, 1, visit, onError))
            return false;
    return true;
}

bool OwnFolder::walkAt(int parentFd, const QByteArray& name, const Visit& visit, const std::function<void()>& onError)
{
    // Unlike walk(), this visits the starting entry itself, at depth 1, before anything beneath
    // it.
    return walkFrom(parentFd, name, name, 1, visit, onError);
}

bool OwnFolder::removeFile(const QByteArray& relative) const
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    const QList<QByteArray> parts = relative.split('/');
    // `at` is the folder worked in and may be m_fd, which must stay open; `opened` holds only
    // descriptors made here. For "a/b/c", "a" is opened, then "b" from it, "a" is closed, and "c"
    // is unlinked in "b".
    int at = m_fd;
    int opened = -1;
    bool ok = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray& part = parts[i];
        // An empty part comes from an empty path, a doubled slash or a slash at either end; all of
        // these fail with EINVAL before anything is unlinked.
        if (part.isEmpty() || part == "." || part == "..") {
            errno = EINVAL;
            break;
        }
        if (i + 1 == parts.size()) {
            ok = ::unlinkat(at, part.constData(), 0) == 0;
            break;
        }
        const int next = openDirAt(at, part.constData());
        if (opened >= 0)
            ::close(opened);
        opened = next;
        if (next < 0)
            break;
        at = next;
    }
    // Kept across the close so that the caller sees the errno of the step that failed.
    const int saved = errno;
    if (opened >= 0)
        ::close(opened);
    errno = saved;
    return ok;
}

bool OwnFolder::removeContents(int* error) const
{
    if (m_fd < 0) {
        if (error)
            *error = EBADF;
        return false;
    }
    bool ok = true;
    const QList<QByteArray> children = namesAt(m_fd, &ok);
    // namesAt() tells only that the listing failed, so EIO stands for it. The names it did get are
    // still removed, and later errors do not replace the first.
    int firstError = ok ? 0 : EIO;
    for (const QByteArray& child : children) {
        int childError = 0;
        if (!removeTreeAt(m_fd, child, &childError) && firstError == 0)
            firstError = childError;
    }
    if (firstError != 0 && error)
        *error = firstError;
    return firstError == 0;
}

bool OwnFolder::removeTreeAt(int parentFd, const QByteArray& name, int* error)
{
    struct Remover {
        static bool at(int parentFd, const QByteArray& name, int* error, int depth)
        {
            // Most entries are files: unlink first, and only a folder costs more.
            if (::unlinkat(parentFd, name.constData(), 0) == 0)
                return true;
            const int unlinkError = errno;
            // unlink() on a folder gives EISDIR on Linux and EPERM under POSIX. Other errors,
            // including ENOENT for a name already gone, are final.
            if (unlinkError != EISDIR && unlinkError != EPERM) {
                *error = unlinkError;
                return false;
            }
            if (depth > kDeepest) {
                *error = ELOOP;
                return false;
            }
            const int fd = openDirAt(parentFd, name.constData());
            // EPERM can also come from a file that may not be deleted. The open then finds no
            // folder, and the unlink error is the true reason to report.
            if (fd < 0) {
                *error = (errno == ENOTDIR || errno == ELOOP) ? unlinkError : errno;
                return false;
            }
            // A read-only folder of ours (build caches make them) must still go.
            struct stat st {};
            // Entries can be unlinked only with write and search rights on their folder: 0555
            // becomes 0755 here. The mask 07777 strips the file type bits from st_mode.
            if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::getuid())
                ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
            bool ok = true;
            const QList<QByteArray> children = namesAt(fd, &ok);
            int firstError = ok ? 0 : EIO;
            for (const QByteArray& child : children) {
                int childError = 0;
                if (!at(fd, child, &childError, depth + 1) && firstError == 0)
                    firstError = childError;
            }
            ::close(fd);
            // Stops before the rmdir, which would fail with ENOTEMPTY and hide the error that kept
            // a child in place.
            if (firstError != 0) {
                *error = firstError;
                return false;
            }
            if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0) {
                *error = errno;
                return false;
            }
            return true;
        }
    };
    int ignored = 0;
    return Remover::at(parentFd, name, error ? error : &ignored, 0);
}

} // namespace qm
