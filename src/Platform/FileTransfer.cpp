#include "Platform/FileTransfer.h"
#include "Platform/NativePath.h"
#include "Platform/OwnedFd.h"

#include "Platform/TransferLeftovers.h"
#include "Platform/Trash.h"


#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace qm {

namespace {

// Data moves in chunks of this size between cancellation checks and progress reports: about a
// tenth of a second of a fast disk; smaller requests measured slower on cold reads.
constexpr size_t kChunk = 64u << 20;
// How often a taken final name is chosen again before giving up.
constexpr int kNameAttempts = 1000;

QByteArray native(const QString& path)
{
    return NativePath::encode(path);
}

// Paths are cut as text: QFileInfo would reach the disk through Qt's encoding, which turns a byte
// that is not UTF-8 into U+FFFD and so names another file.
QString parentOf(const QString& path)
{
    return NativePath::folderOf(path);
}

QByteArray nameOf(const QString& path)
{
    return native(NativePath::nameOf(path));
}

// One copy in progress: the cancellation, progress and the first failure.
struct CopyRun {
    const CancelToken& cancel;
    const FileTransfer::Progress& progress;
    std::int64_t bytes = 0;
    int error = 0;
    QByteArray errorPath;
    bool cancelled = false;
    // The writing lock on the temporary item, held until the copy is in place or gone, so that
    // no sweep of leftovers takes it for a dead run's.
    OwnedFd topLock{-1};
    // The temporary item itself: a destination inside the tree being copied (a subfolder, or the
    // same folder reached through a bind mount, which no path comparison sees) puts it in the
    // walk's way, and copying it would copy the copy without end.
    struct stat top {};
    bool haveTop = false;

    void holdTop(int fd)
    {
        topLock.close();
        topLock.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (topLock.fd >= 0)
            TransferLeftovers::lockForWriting(topLock.fd);
        haveTop = ::fstat(fd, &top) == 0;
    }
    bool isOwnOutput(const struct stat& st) const
    {
        return haveTop && st.st_dev == top.st_dev && st.st_ino == top.st_ino;
    }

    bool stop()
    {
        if (!cancelled && cancel && cancel->isCancelled())
            cancelled = true;
        return cancelled || error != 0;
    }
    bool fail(int e, const QByteArray& path)
    {
        if (error == 0) {
            error = e;
            errorPath = path;
        }
        return false;
    }
};

mode_t keptMode(mode_t mode)
{
    return mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
}

// Extended attributes (user attributes, ACLs) travel with the item where both file systems keep
// them; an attribute the destination refuses is left behind without failing the copy.
void copyAttributes(int in, int out)
{
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(size_t(size) + 1);
    size = ::flistxattr(in, names.data(), names.size());
    if (size <= 0)
        return;
    std::vector<char> value;
    for (ssize_t at = 0; at < size;) {
        const char* name = names.data() + at;
        at += ssize_t(std::strlen(name)) + 1;
        const ssize_t length = ::fgetxattr(in, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(size_t(length) + 1);
        const ssize_t got = ::fgetxattr(in, name, value.data(), value.size());
        if (got < 0)
            continue;
        ::fsetxattr(out, name, value.data(), size_t(got), 0);
    }
}

bool copyData(int in, int out, const QByteArray& path, CopyRun& run)
{
    bool ranged = true;
    std::unique_ptr<char[]> buffer;
    for (;;) {
        if (run.stop())
            return false;
        ssize_t n = -1;
        if (ranged) {
            n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                          || errno == EPERM || errno == ETXTBSY)) {
                ranged = false;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return run.fail(errno, path);
        } else {
            if (!buffer)
                buffer.reset(new char[1u << 20]);
            n = ::read(in, buffer.get(), 1u << 20);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return run.fail(errno, path);
            ssize_t written = 0;
            while (written < n) {
                const ssize_t w = ::write(out, buffer.get() + written, size_t(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return run.fail(errno, path);
                written += w;
            }
        }
        if (n == 0)
            return true;
        run.bytes += n;
        if (run.progress)
            run.progress(run.bytes);
    }
}

bool copyFile(int srcDir, const char* srcName, int dstDir, const char* dstName, const struct stat& st,
              const QByteArray& path, CopyRun& run, int depth)
{
    OwnedFd in(::openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0)
        return run.fail(errno, path);
    // The file is read once from start to end: a longer read-ahead helps a cold disk.
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    OwnedFd out(::openat(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return run.fail(errno, path);
    if (depth == 0)
        run.holdTop(out.fd);
    if (!copyData(in.fd, out.fd, path, run))
        return false;
    if (::fchmod(out.fd, keptMode(st.st_mode)) != 0)
        return run.fail(errno, path);
    copyAttributes(in.fd, out.fd);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    // A network file system may report a failed write only here.
    if (!out.close())
        return run.fail(errno, path);
    return true;
}

bool copyEntry(int srcDir, const QByteArray& srcName, int dstDir, const QByteArray& dstName, const struct stat& st,
               const QByteArray& path, CopyRun& run, int depth);

bool copyFolder(int srcDir, const QByteArray& srcName, int dstDir, const QByteArray& dstName, const struct stat& st,
                const QByteArray& path, CopyRun& run, int depth)
{
    if (depth > 4096)
        return run.fail(ELOOP, path);
    OwnedFd src(::openat(srcDir, srcName.constData(), kOpenDir | O_NOFOLLOW));
    if (src.fd < 0)
        return run.fail(errno, path);
    if (::mkdirat(dstDir, dstName.constData(), 0700) != 0)
        return run.fail(errno, path);
    OwnedFd dst(::openat(dstDir, dstName.constData(), kOpenDir | O_NOFOLLOW));
    if (dst.fd < 0)
        return run.fail(errno, path);
    if (depth == 0)
        run.holdTop(dst.fd);

    const int listing = ::fcntl(src.fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return run.fail(errno, path);
    }
    std::vector<QByteArray> children;
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        children.emplace_back(n);
    }
    const int listError = errno;
    ::closedir(dir);
    if (listError != 0)
        return run.fail(listError, path);
    for (const QByteArray& child : children) {
        if (run.stop())
            return false;
        struct stat childStat;
        const QByteArray childPath = path + '/' + child;
        if (::fstatat(src.fd, child.constData(), &childStat, AT_SYMLINK_NOFOLLOW) != 0)
            return run.fail(errno, childPath);
        if (run.isOwnOutput(childStat))
            continue;
        if (!copyEntry(src.fd, child, dst.fd, child, childStat, childPath, run, depth + 1))
            return false;
    }
    // The folder's own mode and times come last: a read-only folder must still take its contents,
    // and adding them would change its modification time.
    if (::fchmod(dst.fd, keptMode(st.st_mode)) != 0)
        return run.fail(errno, path);
    copyAttributes(src.fd, dst.fd);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(dst.fd, times);
    return true;
}

bool copyEntry(int srcDir, const QByteArray& srcName, int dstDir, const QByteArray& dstName, const struct stat& st,
               const QByteArray& path, CopyRun& run, int depth)
{
    if (S_ISREG(st.st_mode))
        return copyFile(srcDir, srcName.constData(), dstDir, dstName.constData(), st, path, run, depth);
    if (S_ISDIR(st.st_mode))
        return copyFolder(srcDir, srcName, dstDir, dstName, st, path, run, depth);
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        for (;;) {
            const ssize_t n = ::readlinkat(srcDir, srcName.constData(), target.data(), target.size());
            if (n < 0)
                return run.fail(errno, path);
            if (size_t(n) < target.size()) {
                target[size_t(n)] = 0;
                break;
            }
            target.resize(target.size() * 2);
        }
        if (::symlinkat(target.data(), dstDir, dstName.constData()) != 0)
            return run.fail(errno, path);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(dstDir, dstName.constData(), times, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    // Named pipes, sockets and device nodes: made anew (devices only where the user may).
    if (::mknodat(dstDir, dstName.constData(), (st.st_mode & S_IFMT) | keptMode(st.st_mode), st.st_rdev) != 0)
        return run.fail(errno, path);
    return true;
}

// Removes `name` in the folder at `parent` and everything beneath it, never following links.
void removeQuietly(const QString& parent, const QByteArray& name)
{
    const TrashFolder folder = TrashFolder::open(parent, true);
    if (folder.isOpen())
        Trash::removeTreeAt(folder, name);
}

FileTransfer::Result failed(int error, const QString& path)
{
    FileTransfer::Result result;
    result.status = FileTransfer::Result::Status::failed;
    result.error = error;
    result.errorPath = path;
    result.message = FileTransfer::errorText(error);
    return result;
}

FileTransfer::Result done(const QString& landed)
{
    FileTransfer::Result result;
    result.status = FileTransfer::Result::Status::done;
    result.landed = landed;
    return result;
}

// Renames the finished item at `from` to the first free name the chooser gives.
FileTransfer::Result renameIntoPlace(const QString& from, const FileTransfer::TargetChooser& target)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString to = target();
        const int error = FileTransfer::renameNoReplace(from, to);
        if (error == 0)
            return done(to);
        if (error != EEXIST && error != ENOTEMPTY)
            return failed(error, to);
    }
    return failed(EEXIST, from);
}

} // namespace

QString FileTransfer::errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int FileTransfer::renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = native(from);
    const QByteArray t = native(to);
    // The system reads a path up to its first NUL: a name holding one would land cut short.
    if (f.contains('\0') || t.contains('\0'))
        return EINVAL;
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot refuse a replacement by itself. A file gets a second name by link(),
    // which fails on a taken name, and loses the first; a folder reserves the name with an
    // exclusive mkdir and then replaces only that empty folder of its own.
    struct stat st;
    if (::lstat(f.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(f.constData(), t.constData()) != 0)
            return errno;
        if (::unlink(f.constData()) != 0) {
            const int e = errno;
            ::unlink(t.constData());
            return e;
        }
        return 0;
    }
    if (::mkdir(t.constData(), 0700) != 0)
        return errno;
    if (::rename(f.constData(), t.constData()) != 0) {
        const int e = errno;
        ::rmdir(t.constData());
        return e;
    }
    return 0;
}

int FileTransfer::makeFolders(const QString& path)
{
    const QByteArray bytes = native(path);
    if (bytes.isEmpty() || bytes.contains('\0'))
        return EINVAL;
    struct stat st;
    if (::stat(bytes.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // From the top down, each folder on the way made unless it is there (a link to a folder counts,
    // as the user sees it as one).
    for (qsizetype at = bytes.indexOf('/', 1);; at = bytes.indexOf('/', at + 1)) {
        const QByteArray part = at < 0 ? bytes : bytes.left(at);
        if (!part.endsWith('/') && ::mkdir(part.constData(), 0777) != 0) {
            const int error = errno;
            if (error != EEXIST)
                return error;
            if (::stat(part.constData(), &st) != 0)
                return errno;
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
        }
        if (at < 0)
            return 0;
    }
}

FileTransfer::Result FileTransfer::copy(const QString& from, const TargetChooser& target, const CancelToken& cancel,
                                        const Progress& progress, bool flush)
{
    const QString first = target();
    const QString folder = parentOf(first);
    OwnedFd srcDir(::open(native(parentOf(from)).constData(), kOpenDir));
    if (srcDir.fd < 0)
        return failed(errno, parentOf(from));
    OwnedFd dstDir(::open(native(folder).constData(), kOpenDir));
    if (dstDir.fd < 0)
        return failed(errno, folder);

    // Should this process die midway, the next launch knows to look here.
    TransferLeftovers::recordFolder(folder);
    const QByteArray temporary = TransferLeftovers::temporaryName();
    const QString temporaryPath = folder + QLatin1Char('/') + NativePath::decode(temporary);
    CopyRun run{cancel, progress};
    // The source entry is read through its parent, so the copy starts from the item itself (a link
    // stays a link) and lands under the temporary name.
    const QByteArray sourceName = nameOf(from);
    struct stat st;
    bool copied = false;
    if (::fstatat(srcDir.fd, sourceName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        run.fail(errno, native(from));
    } else {
        copied = copyEntry(srcDir.fd, sourceName, dstDir.fd, temporary, st, native(from), run, 0);
    }
    if (copied && run.stop())
        copied = false;
    if (copied && flush && ::syncfs(dstDir.fd) != 0)
        run.fail(errno, native(folder));
    if (!copied || run.error != 0) {
        removeQuietly(folder, temporary);
        if (run.cancelled) {
            Result result;
            result.status = Result::Status::cancelled;
            return result;
        }
        return failed(run.error ? run.error : EIO, NativePath::decode(run.errorPath));
    }
    Result placed = renameIntoPlace(temporaryPath, [&, used = false]() mutable {
        if (!used) {
            used = true;
            return first;
        }
        return target();
    });
    if (!placed.ok())
        removeQuietly(folder, temporary);
    else if (flush && ::fsync(dstDir.fd) != 0)
        return failed(errno, folder); // the new name may not be on the disk yet: keep the source
    return placed;
}

FileTransfer::Result FileTransfer::move(const QString& from, const TargetChooser& target, const CancelToken& cancel,
                                        const Progress& progress)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString to = target();
        const int error = renameNoReplace(from, to);
        if (error == 0)
            return done(to);
        if (error == EEXIST || error == ENOTEMPTY)
            continue;
        if (error != EXDEV)
            return failed(error, from);
        // Another file system: a complete, flushed copy first, then the source goes.
        Result copied = copy(from, target, cancel, progress, true);
        if (!copied.ok())
            return copied;
        const QByteArray name = nameOf(from);
        const TrashFolder parent = TrashFolder::open(parentOf(from), true);
        int removeError = parent.isOpen() ? 0 : parent.error();
        if (parent.isOpen())
            Trash::removeTreeAt(parent, name, &removeError);
        if (removeError != 0) {
            Result partial = failed(removeError, from);
            partial.landed = copied.landed;
            partial.message = QStringLiteral("The copy is in place, but the original could not be removed: %1")
                                  .arg(errorText(removeError));
            return partial;
        }
        return copied;
    }
    return failed(EEXIST, from);
}

} // namespace qm
