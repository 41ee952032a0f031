/*
 * Opens folders below a root, creates files in them and gives those files their names once they
 * are complete. `openFolder` yields the descriptor that `createFile`, `publish` and `discard` then
 * work relative to, so a path changed meanwhile cannot redirect them. `NewFile::hiddenName`
 * carries the state between these calls: empty means there is no temporary name to rename or
 * remove. The first file system that refuses unnamed files switches the whole tree to hidden
 * names.
 */
#include "Core/Archive/DestinationTree.h"

#include "Core/Archive/SafePath.h"
#include "Platform/TransferLeftovers.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

DestinationTree::DestinationTree(const QString& root, Options options)
    : m_root(root)
    , m_rootFd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    , m_options(options)
{
    if (!m_rootFd)
        throw SystemError{errno};
}

QString DestinationTree::pathOf(const QStringList& parts) const
{
    // The slash is added only when missing, so root "/" with {"a", "b"} gives "/a/b" and not
    // "//a/b".
    QString out = m_root;
    for (const QString& part : parts)
        out += (out.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
    return out;
}

MovableFd DestinationTree::openFolder(const QStringList& parts, bool create, QStringList* created)
{
    // A duplicate, because the walk closes each folder it leaves and the root's own descriptor
    // must survive for the next call. With empty `parts` this duplicate is the result.
    MovableFd current(::dup(m_rootFd.fd));
    if (!current)
        throw SystemError{errno};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        MovableFd next(::openat(current.fd, name.constData(), flags));
        if (!next && errno == ENOENT && create) {
            if (::mkdirat(current.fd, name.constData(), 0755) == 0) {
                // Only folders this call made are reported. On EEXIST someone else created the
                // name in between, so it is opened below and judged like any existing item.
                if (created)
                    created->append(pathOf(parts.mid(0, i + 1)));
            } else if (errno != EEXIST) {
                throw SystemError{errno};
            }
            next = MovableFd(::openat(current.fd, name.constData(), flags));
        }
        if (!next) {
            // Saved because fstatat may overwrite errno. A link refused by O_NOFOLLOW together
            // with O_DIRECTORY can show up as ENOTDIR, just like a plain file, so the item's type
            // has to decide.
            const int error = errno;
            struct stat st;
            if ((error == ELOOP || error == ENOTDIR)
                && ::fstatat(current.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                // A link that was already there: followed only when it ends inside the root.
                const QString path = pathOf(parts.mid(0, i + 1));
                if (!SafePath::contains(m_root, path))
                    throw SystemError{ELOOP};
                next = MovableFd(::open(QFile::encodeName(SafePath::resolved(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (!next)
                    throw SystemError{errno};
            } else {
                throw SystemError{error};
            }
        }
        current = std::move(next);
    }
    return current;
}

DestinationTree::NewFile DestinationTree::createFile(int folder, const QStringList& folderParts, mode_t mode)
{
    if (m_options.unnamedFiles) {
        MovableFd fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd)
            return {std::move(fd), {}};
        // These codes mean that the kernel or file system lacks O_TMPFILE; others, such as ENOSPC,
        // are real failures and are passed on.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw SystemError{errno};
        m_options.unnamedFiles = false;
    }
    // Recorded before the name exists: a kill right after the create still leaves it findable.
    if (m_options.recordTemporaries)
        TransferLeftovers::recordFolder(pathOf(folderParts));
    const QByteArray hidden = TransferLeftovers::temporaryName();
    MovableFd fd(::openat(folder, hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd)
        throw SystemError{errno};
    TransferLeftovers::lockForWriting(fd.fd);
    return {std::move(fd), QFile::decodeName(hidden)};
}

void DestinationTree::publish(int folder, NewFile& file, const QString& name)
{
    const QByteArray target = QFile::encodeName(name);
    if (file.hiddenName.isEmpty()) {
        // An unnamed file has no path of its own, so it is linked through its /proc entry, and
        // AT_SYMLINK_FOLLOW makes the link point at the file instead of at that entry. ENOENT
        // suggests /proc is not mounted, so the descriptor itself is tried next.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd.fd);
        if (::linkat(AT_FDCWD, self, folder, target.constData(), AT_SYMLINK_FOLLOW) == 0)
            return;
        const int error = errno;
        if (error != ENOENT || ::linkat(file.fd.fd, "", folder, target.constData(), AT_EMPTY_PATH) != 0)
            throw SystemError{error == ENOENT ? errno : error};
        return;
    }
    const QByteArray hidden = QFile::encodeName(file.hiddenName);
    if (::renameat2(folder, hidden.constData(), folder, target.constData(), RENAME_NOREPLACE) == 0) {
        // From here `discard` only closes the descriptor. After a failed publish the name is kept,
        // so that `discard` can still remove it.
        file.hiddenName.clear();
        return;
    }
    if (errno != EINVAL && errno != ENOSYS)
        throw SystemError{errno};
    // No RENAME_NOREPLACE here: a hard link refuses an existing name just the same.
    if (::linkat(folder, hidden.constData(), folder, target.constData(), 0) != 0)
        throw SystemError{errno};
    ::unlinkat(folder, hidden.constData(), 0);
    file.hiddenName.clear();
}

void DestinationTree::discard(int folder, NewFile& file)
{
    // Closing is enough for an unnamed file, which vanishes with its last descriptor. A second
    // call finds nothing left to remove.
    file.fd = MovableFd();
    if (!file.hiddenName.isEmpty())
        ::unlinkat(folder, QFile::encodeName(file.hiddenName).constData(), 0);
    file.hiddenName.clear();
}

} // namespace qm
