/*
 * Writes a file under a temporary name beside its target and renames it into place, so readers see
 * the old content or the complete new one. The order is open(), writes, commit(); cancel() or the
 * destructor drops an unfinished file. The steps work relative to one folder descriptor,
 * `m_dirFd`, and the first error, kept in `m_error`, blocks later writes and the commit.
 * Temporaries left by a process that died are found by their name pattern in sweepLeftovers().
 */
#include "Platform/OwnFileWriter.h"

#include "Platform/NativePath.h"
#include "Platform/OwnFolder.h"
#include "Platform/OwnedFd.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <ctime>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qm {

namespace {

// What is gathered before it goes out; larger writes go straight through.
constexpr qsizetype ownFileGathered = 64 * 1024;

// The longest name part a temporary takes from the file's own name (NAME_MAX is 255).
constexpr qsizetype ownFileNamePart = 200;

// A new file's name ends in a random 64-bit number in base 36: 13 digits, fewer than 8 about once
// in 200 million names. Fewer than 8 is taken for a name of someone else's, and kept.
constexpr qsizetype ownFileLeastRandom = 8;
constexpr qsizetype ownFileMostRandom = 13;

// When this process began (its libraries were loaded): every new file of its writers is younger.
const qint64 ownFileProcessStart = qint64(::time(nullptr));

} // namespace

// The path is made absolute here, so a later change of the working directory does not move the
// target.
OwnFileWriter::OwnFileWriter(const QString& path) : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
    m_name = NativePath::encode(QFileInfo(m_path).fileName());
}

// Takes its own duplicate of the descriptor, so the writer does not depend on how long `folder`
// stays open.
OwnFileWriter::OwnFileWriter(const OwnFolder& folder, const QByteArray& name) : m_name(name)
{
    if (folder.isOpen())
        m_dirFd = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
}

OwnFileWriter::~OwnFileWriter()
{
    // Must come before the folder is closed, as removing the temporary needs `m_dirFd`.
    cancel();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

// Keeps the first error number while the message follows the latest call. Returns false so that
// callers can return its result directly.
bool OwnFileWriter::fail(const QString& what, int error)
{
    if (m_error == 0)
        m_error = error;
    setErrorString(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool OwnFileWriter::openFolder()
{
    if (m_dirFd >= 0)
        return true;
    if (m_path.isEmpty())
        return fail(QStringLiteral("Cannot open the folder"), EBADF);
    const QString folder = QFileInfo(m_path).path();
    const QString root = OwnFolder::topFolder(folder);
    if (root.isEmpty()) {
        // Not one of the program's own folders: the folder is the user's, only the name is ours.
        Paths::ensureFolder(folder);
        m_dirFd = ::open(NativePath::encode(folder).constData(), kOpenDir);
        return m_dirFd >= 0 || fail(QStringLiteral("Cannot open the folder %1").arg(folder), errno);
    }
    Paths::ensureFolder(QFileInfo(root).path());
    OwnFolder at = OwnFolder::open(root, OwnFolder::Make::Private);
    // With the root "/r/app" and the folder "/r/app/a/b" this is "/a/b", so "a" and then "b" are
    // opened, each from its parent's descriptor rather than by the full path.
    const QString below = folder.mid(root.size());
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!at.isOpen())
            break;
        at = at.child(NativePath::encode(part), OwnFolder::Make::Private);
    }
    if (!at.isOpen()) {
        const bool refused = at.status() == OwnFolder::Status::Refused;
        return fail(QStringLiteral("Cannot use the folder %1").arg(folder), refused ? ELOOP : ENOENT);
    }
    m_dirFd = ::fcntl(at.fd(), F_DUPFD_CLOEXEC, 0);
    return m_dirFd >= 0 || fail(QStringLiteral("Cannot open the folder %1").arg(folder), errno);
}

bool OwnFileWriter::open(OpenMode mode)
{
    if (isOpen() || mode != QIODevice::WriteOnly)
        return fail(QStringLiteral("Cannot open"), EINVAL);
    // Cleared so that a writer can be opened again after a failed or cancelled round.
    m_error = 0;
    // The name is used relative to `m_dirFd`, so it must be a single component that cannot lead to
    // another folder.
    if (m_name.isEmpty() || m_name == "." || m_name == ".." || m_name.contains('/'))
        return fail(QStringLiteral("Cannot write"), EINVAL);
    if (!openFolder())
        return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // At most 215 bytes: two dots, 200 of the name and 13 random digits. isLeftoverName()
        // recognises this form, so the two must change together.
        const QByteArray temporary = '.' + m_name.left(ownFileNamePart) + '.'
                                     + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        int fd;
        do {
            // O_EXCL makes the call fail if anything has that name, even a symbolic link, so the
            // file is new and ours. The rename keeps its mode, so the finished file is readable
            // and writable by its owner alone.
            fd = ::openat(m_dirFd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = temporary;
            m_gathered.clear();
            // Unbuffered, because `m_gathered` already does the buffering and commit() must know
            // of every byte.
            QIODevice::open(mode | QIODevice::Unbuffered);
            return true;
        }
        // Only a name already taken is worth another random number; other errors would come back.
        if (errno != EEXIST)
            break;
    }
    return fail(QStringLiteral("Cannot make a new file beside %1").arg(QString::fromLocal8Bit(m_name)), errno);
}

bool OwnFileWriter::flushGathered()
{
    if (m_fd < 0 || m_error != 0)
        return false;
    if (!m_gathered.isEmpty() && !writeAll(m_fd, m_gathered.constData(), std::size_t(m_gathered.size())))
        return fail(QStringLiteral("Cannot write"), errno ? errno : EIO);
    m_gathered.clear();
    return true;
}

// With 60 KiB gathered, a write of 10 KiB would pass the 64 KiB limit, so the 60 go out first and
// the 10 are gathered anew. Flushing before a large direct write keeps the bytes in order.
qint64 OwnFileWriter::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_error != 0)
        return -1;
    if (m_gathered.size() + size <= ownFileGathered) {
        if (m_gathered.capacity() < ownFileGathered)
            m_gathered.reserve(ownFileGathered);
        m_gathered.append(data, size);
        return size;
    }
    if (!flushGathered())
        return -1;
    if (size >= ownFileGathered) {
        if (!writeAll(m_fd, data, std::size_t(size))) {
            fail(QStringLiteral("Cannot write"), errno ? errno : EIO);
            return -1;
        }
        return size;
    }
    m_gathered.append(data, size);
    return size;
}

void OwnFileWriter::removeTemporary()
{
    if (!m_temporary.isEmpty() && m_dirFd >= 0)
        ::unlinkat(m_dirFd, m_temporary.constData(), 0);   // our own new file, made here exclusively
    m_temporary.clear();
}

bool OwnFileWriter::commit(Replace replace, Sync sync)
{
    if (m_fd < 0) {
        // After an earlier failure that error stays; EBADF is for a commit without an open file.
        if (m_error == 0)
            fail(QStringLiteral("Cannot commit"), EBADF);
        return false;
    }
    bool ok = flushGathered();
    // Synced before the rename, so that a crash never leaves a name on a file with its data missing.
    if (ok && sync == Sync::Yes && ::fsync(m_fd) != 0)
        ok = fail(QStringLiteral("Cannot write"), errno);
    // The member is reset first, so a later cancel() cannot close the same number again.
    OwnedFd closing(std::exchange(m_fd, -1));
    // Closing can be the first moment a delayed write error shows, so it is checked before the
    // rename.
    if (!closing.close() && ok)
        ok = fail(QStringLiteral("Cannot write"), errno);
    QIODevice::close();
    if (ok) {
        // Both calls swap the name in one step within the folder. With RENAME_NOREPLACE an
        // existing target makes the call fail and stays as it is.
        const int renamed = replace == Replace::Always
                                ? ::renameat(m_dirFd, m_temporary.constData(), m_dirFd, m_name.constData())
                                : ::renameat2(m_dirFd, m_temporary.constData(), m_dirFd, m_name.constData(), RENAME_NOREPLACE);
        if (renamed == 0)
            m_temporary.clear();
        else
            ok = fail(QStringLiteral("Cannot put the new file in place of %1").arg(QString::fromLocal8Bit(m_name)), errno);
    }
    // Does nothing after a successful rename, which cleared the name; otherwise the new file is
    // deleted.
    removeTemporary();
    return ok;
}

// Can be called repeatedly or after commit(): each step first checks whether there is something
// left to undo.
void OwnFileWriter::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    removeTemporary();
    m_gathered.clear();
    if (isOpen())
        QIODevice::close();
}

// Stops at the first part that fails or is written short, and then skips the commit, so the target
// keeps its old content.
bool OwnFileWriter::writeFile(const QString& path, std::initializer_list<std::string_view> parts, QString* error,
                          Replace replace)
{
    OwnFileWriter file(path);
    bool ok = file.open();
    for (std::string_view part : parts) {
        if (!ok)
            break;
        ok = file.write(part.data(), qint64(part.size())) == qint64(part.size());
    }
    ok = ok && file.commit(replace);
    if (!ok) {
        file.cancel();
        if (error)
            *error = file.errorString();
    }
    return ok;
}

bool OwnFileWriter::writeFile(const QString& path, const QByteArray& bytes, QString* error, Replace replace)
{
    return writeFile(path, {std::string_view(bytes.constData(), std::size_t(bytes.size()))}, error, replace);
}

} // namespace qm

namespace qm {

bool OwnFileWriter::isLeftoverName(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype random = name.size() - dot - 1;
    // ".notes.txt.1a2b3c4d5e6f" matches with 12 digits after its last dot; ".a.b" has too few. A
    // last dot before index 2 means that no name part stands between the dots.
    if (!name.startsWith('.') || dot < 2 || random < ownFileLeastRandom || random > ownFileMostRandom)
        return false;
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

int OwnFileWriter::sweepLeftovers(const QStringList& folders)
{
    int removed = 0;
    for (const QString& path : folders) {
        const OwnFolder folder = OwnFolder::open(path);
        if (!folder.isOpen())
            continue;
        // Collected first and removed after the walk, so the folder does not change while it is
        // being listed.
        QList<QByteArray> leftovers;
        folder.walk([&leftovers](const OwnFolder::Entry& entry) {
            // The age test spares temporaries that writers of this process may still have open.
            if (entry.isRegular && entry.modified < ownFileProcessStart && isLeftoverName(entry.name))
                leftovers.push_back(entry.path);
            return true;
        });
        for (const QByteArray& relative : leftovers)
            removed += folder.removeFile(relative) ? 1 : 0;
    }
    return removed;
}

} // namespace qm
