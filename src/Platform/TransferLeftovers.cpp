#include "Platform/TransferLeftovers.h"

#include "Platform/NativePath.h"
#include "Platform/OwnFolder.h"
#include "Platform/OwnedFd.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"

#include <QSet>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <utility>

namespace qm {

namespace {

// A record larger than this is not read (recordLimit folders of ordinary length fit well within).
constexpr qsizetype kRecordBytes = qsizetype(16) << 20;

// A small file of /proc, read whole (they are a few hundred bytes); empty when unreadable.
QByteArray readProc(const QByteArray& path)
{
    const OwnedFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.fd < 0 ? QByteArray() : readUpTo(fd.fd, 65536);
}

QByteArray bootId()
{
    static const QByteArray id = [] {
        QByteArray text = readProc("/proc/sys/kernel/random/boot_id").trimmed();
        text.replace('-', "");
        return text.isEmpty() ? QByteArray("0") : text.left(8);
    }();
    return id;
}

struct ProcessState {
    quint64 started = 0;
    bool zombie = false;
};

// Field 3 (state) and field 22 (start time) of /proc/<pid>/stat; the name in field 2 may hold
// spaces and parentheses, so the fields are counted after its last ")".
std::optional<ProcessState> processState(qint64 pid)
{
    const QByteArray stat = readProc("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    ProcessState state;
    state.started = fields[19].toULongLong(&ok);
    state.zombie = fields[0] == "Z" || fields[0] == "X";
    return ok ? std::optional<ProcessState>(state) : std::nullopt;
}

// The writer of a tag "<boot>-<pid>-<start>", which may be followed by "-<more>"; none when the
// text is no such tag.
std::optional<TransferLeftovers::Writer> writerOfTag(const QByteArray& tag)
{
    const QList<QByteArray> parts = tag.split('-');
    if (parts.size() < 3)
        return std::nullopt;
    TransferLeftovers::Writer writer;
    writer.boot = parts[0];
    bool pidOk = false;
    bool startOk = false;
    writer.pid = parts[1].toLongLong(&pidOk);
    writer.started = parts[2].toULongLong(&startOk);
    if (!pidOk || !startOk || writer.pid <= 0 || writer.boot.isEmpty())
        return std::nullopt;
    return writer;
}

// The writer a temporary name records; none for a name without one (the older, random-only form).
std::optional<TransferLeftovers::Writer> recordedWriter(const QByteArray& name)
{
    const QByteArray rest = name.mid(TransferLeftovers::prefix().size());
    return rest.count('-') == 3 ? writerOfTag(rest) : std::nullopt;
}

bool regularOrFolder(const struct stat& st)
{
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// Whether somebody holds the writing lock of the entry. The entry is opened without following a
// link and without blocking, and must be the one looked at before.
bool isLocked(int folderFd, const QByteArray& name, const struct stat& seen)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (S_ISDIR(seen.st_mode) ? O_DIRECTORY : 0);
    OwnedFd fd(::openat(folderFd, name.constData(), flags));
    if (fd.fd < 0)
        return true; // cannot look: leave it
    struct stat st;
    if (::fstat(fd.fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)
        return true;
    if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
        return true;
    ::flock(fd.fd, LOCK_UN);
    return false;
}

QByteArray writerTag(const TransferLeftovers::Writer& writer)
{
    return writer.boot + '-' + QByteArray::number(writer.pid) + '-' + QByteArray::number(writer.started);
}

// The records folder, opened without following a link, and only when it is a folder of this
// user; made (with its parent, the cache folder) when asked.
OwnFolder openRecords(const QString& records, bool create)
{
    return create ? OwnFolder::openMadeWithParent(records) : OwnFolder::open(records);
}

// A record file opened without following a link or blocking; -1 unless a regular file of this user.
int openRecord(int recordsFd, const QByteArray& name, int flags)
{
    OwnedFd fd(::openat(recordsFd, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st;
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || st.st_size > kRecordBytes)
        return -1;
    return std::exchange(fd.fd, -1);
}

} // namespace

std::optional<TransferLeftovers::Writer> TransferLeftovers::writerOf(qint64 pid)
{
    const auto state = processState(pid);
    if (!state || state->zombie)
        return std::nullopt;
    return Writer{bootId(), pid, state->started};
}

TransferLeftovers::Writer TransferLeftovers::self()
{
    // Looked up again in a forked child, which must not write under its parent's name.
    static std::mutex mutex;
    static Writer writer;
    const std::lock_guard guard(mutex);
    if (writer.pid != qint64(::getpid()))
        writer = writerOf(qint64(::getpid())).value_or(Writer{bootId(), qint64(::getpid()), 0});
    return writer;
}

QByteArray TransferLeftovers::temporaryName(const Writer& writer)
{
    return prefix() + writerTag(writer) + '-' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper().replace('-', "");
}

bool TransferLeftovers::isAlive(const Writer& writer)
{
    if (writer.boot != bootId())
        return false;
    const auto state = processState(writer.pid);
    return state && !state->zombie && state->started == writer.started;
}

bool TransferLeftovers::lockForWriting(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool TransferLeftovers::isLeftover(int folderFd, const QByteArray& name)
{
    if (!isTemporaryName(name) || name.contains('/'))
        return false;
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (st.st_uid != ::geteuid())
        return false;
    if (const auto writer = recordedWriter(name)) {
        if (isAlive(*writer))
            return false;
    } else if (std::time(nullptr) - st.st_mtime < unownedAgeSeconds) {
        return false;
    }
    return !regularOrFolder(st) || !isLocked(folderFd, name, st);
}

int TransferLeftovers::sweep(const QString& folder, const QList<QByteArray>& names)
{
    if (names.isEmpty())
        return 0;
    const TrashFolder open = TrashFolder::open(folder, true);
    if (!open.isOpen())
        return 0;
    int removed = 0;
    for (const QByteArray& name : names) {
        if (isLeftover(open.fd(), name) && Trash::removeTreeAt(open, name))
            ++removed;
    }
    return removed;
}

int TransferLeftovers::sweep(const QString& folder)
{
    const TrashFolder open = TrashFolder::open(folder, true);
    if (!open.isOpen())
        return 0;
    QList<QByteArray> candidates;
    for (const QByteArray& name : open.names())
        if (isTemporaryName(name))
            candidates.append(name);
    return sweep(folder, candidates);
}

} // namespace qm

namespace qm {

QString TransferLeftovers::recordsFolder()
{
    return Paths::cacheFolder() + QStringLiteral("/Transfers");
}

void TransferLeftovers::recordFolder(const QString& folder, const QString& records)
{
    static std::mutex mutex;
    static QSet<QString> recorded;
    std::lock_guard guard(mutex);
    const QString key = records + QChar(0) + folder;
    if (recorded.contains(key) || recorded.size() >= recordLimit)
        return;
    recorded.insert(key);
    const OwnFolder dir = openRecords(records, true);
    if (!dir.isOpen())
        return;
    const OwnedFd file(openRecord(dir.fd(), writerTag(self()), O_WRONLY | O_CREAT | O_APPEND));
    if (file.fd < 0)
        return;
    const QByteArray line = NativePath::encode(folder) + '\0';
    writeAll(file.fd, line.constData(), std::size_t(line.size()));
}

int TransferLeftovers::sweepRecorded(const QString& records)
{
    const OwnFolder dir = openRecords(records, false);
    if (!dir.isOpen())
        return 0;
    int removed = 0;
    for (const QByteArray& name : dir.names()) {
        const std::optional<Writer> writer = writerOfTag(name);
        if (!writer || isAlive(*writer))
            continue;
        QByteArray folders;
        if (const OwnedFd file(openRecord(dir.fd(), name, O_RDONLY)); file.fd >= 0)
            folders = readUpTo(file.fd, kRecordBytes);
        QSet<QByteArray> seen;
        for (const QByteArray& folder : folders.split('\0')) {
            if (folder.startsWith('/') && !seen.contains(folder)) {
                seen.insert(folder);
                removed += sweep(NativePath::decode(folder));
            }
        }
        ::unlinkat(dir.fd(), name.constData(), 0);
    }
    return removed;
}

} // namespace qm
