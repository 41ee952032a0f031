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

// The machine's id (systemd's, else D-Bus's), shortened as the boot id is; "0" when neither exists.
QByteArray machineId()
{
    static const QByteArray id = [] {
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            const QByteArray text = readProc(path).trimmed();
            if (text.size() >= 8)
                return text.left(8);
        }
        return QByteArray("0");
    }();
    return id;
}

// When this boot began, in seconds since 1970 (the "btime" line of /proc/stat); 0 when unknown,
// which makes no item older than the boot.
qint64 bootTime()
{
    static const qint64 seconds = [] {
        for (const QByteArray& line : readProc("/proc/stat").split('\n')) {
            if (line.startsWith("btime "))
                return line.mid(6).trimmed().toLongLong();
        }
        return qint64(0);
    }();
    return seconds;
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

// The writer of a tag "[<machine>-]<boot>-<pid>-<start>" (`withMachine` says which form); none when
// the text is no such tag.
std::optional<TransferLeftovers::Writer> writerOfTag(const QByteArray& tag, bool withMachine)
{
    QList<QByteArray> parts = tag.split('-');
    if (parts.size() != (withMachine ? 4 : 3))
        return std::nullopt;
    TransferLeftovers::Writer writer;
    if (withMachine)
        writer.machine = parts.takeFirst();
    writer.boot = parts[0];
    bool pidOk = false;
    bool startOk = false;
    writer.pid = parts[1].toLongLong(&pidOk);
    writer.started = parts[2].toULongLong(&startOk);
    if (!pidOk || !startOk || writer.pid <= 0 || writer.boot.isEmpty() || (withMachine && writer.machine.isEmpty()))
        return std::nullopt;
    return writer;
}

// The writer of a record's file name (with the machine, or from before records carried one).
std::optional<TransferLeftovers::Writer> writerOfRecord(const QByteArray& name)
{
    return writerOfTag(name, name.count('-') == 3);
}

// The writer a temporary name records; none for a name without one (the older, random-only form).
std::optional<TransferLeftovers::Writer> recordedWriter(const QByteArray& name)
{
    const QByteArray rest = name.mid(TransferLeftovers::prefix().size());
    const qsizetype dashes = rest.count('-');
    if (dashes != 3 && dashes != 4)
        return std::nullopt;
    return writerOfTag(rest.left(rest.lastIndexOf('-')), dashes == 4);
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
    const QByteArray tag = writer.boot + '-' + QByteArray::number(writer.pid) + '-' + QByteArray::number(writer.started);
    return writer.machine.isEmpty() ? tag : writer.machine + '-' + tag;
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

// The folders a writer's record lists, read whole; empty when there is no such record.
QList<QByteArray> recordedFolders(const OwnFolder& records, const TransferLeftovers::Writer& writer)
{
    if (!records.isOpen())
        return {};
    const OwnedFd file(openRecord(records.fd(), writerTag(writer), O_RDONLY));
    if (file.fd < 0)
        return {};
    QList<QByteArray> folders = readUpTo(file.fd, kRecordBytes).split('\0');
    folders.removeIf([](const QByteArray& folder) { return !folder.startsWith('/'); });
    return folders;
}

// Whether the record of `writer` lists the open folder `folderFd` (the same folder, not merely the
// same path: a recorded path is looked at as the copy opened it).
bool recordNamesFolder(const QString& records, const TransferLeftovers::Writer& writer, int folderFd)
{
    struct stat folder;
    if (::fstat(folderFd, &folder) != 0)
        return false;
    for (const QByteArray& path : recordedFolders(OwnFolder::open(records), writer)) {
        struct stat st;
        if (::stat(path.constData(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino)
            return true;
    }
    return false;
}

// Whether a writer's item dates from an earlier boot of this machine: only then does its name alone
// vouch for it.
bool fromAnEarlierBoot(const TransferLeftovers::Writer& writer, const struct stat& st)
{
    return writer.machine == machineId() && writer.boot != bootId() && bootTime() > 0 && st.st_ctime < bootTime();
}

} // namespace

std::optional<TransferLeftovers::Writer> TransferLeftovers::writerOf(qint64 pid)
{
    const auto state = processState(pid);
    if (!state || state->zombie)
        return std::nullopt;
    return Writer{bootId(), pid, state->started, machineId()};
}

TransferLeftovers::Writer TransferLeftovers::self()
{
    // Looked up again in a forked child, which must not write under its parent's name.
    static std::mutex mutex;
    static Writer writer;
    const std::lock_guard guard(mutex);
    if (writer.pid != qint64(::getpid()))
        writer = writerOf(qint64(::getpid())).value_or(Writer{bootId(), qint64(::getpid()), 0, machineId()});
    return writer;
}

QByteArray TransferLeftovers::temporaryName(const Writer& writer)
{
    return prefix() + writerTag(writer) + '-' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper().replace('-', "");
}

bool TransferLeftovers::isAlive(const Writer& writer)
{
    // A name from before names carried the machine is judged as one of this machine's.
    if (writer.boot != bootId() || (!writer.machine.isEmpty() && writer.machine != machineId()))
        return false;
    const auto state = processState(writer.pid);
    return state && !state->zombie && state->started == writer.started;
}

bool TransferLeftovers::lockForWriting(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool TransferLeftovers::isLeftover(int folderFd, const QByteArray& name, const QString& records)
{
    if (!isTemporaryName(name) || name.contains('/'))
        return false;
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (st.st_uid != ::geteuid())
        return false;
    const std::optional<Writer> writer = recordedWriter(name);
    if (!writer || isAlive(*writer))
        return false;
    if (!fromAnEarlierBoot(*writer, st) && !recordNamesFolder(records, *writer, folderFd))
        return false;
    return !regularOrFolder(st) || !isLocked(folderFd, name, st);
}

int TransferLeftovers::sweep(const QString& folder, const QList<QByteArray>& names, const QString& records)
{
    if (names.isEmpty())
        return 0;
    const TrashFolder open = TrashFolder::open(folder, true);
    if (!open.isOpen())
        return 0;
    int removed = 0;
    for (const QByteArray& name : names) {
        if (isLeftover(open.fd(), name, records) && Trash::removeTreeAt(open, name))
            ++removed;
    }
    return removed;
}

int TransferLeftovers::sweep(const QString& folder, const QString& records)
{
    const TrashFolder open = TrashFolder::open(folder, true);
    if (!open.isOpen())
        return 0;
    QList<QByteArray> candidates;
    for (const QByteArray& name : open.names())
        if (isTemporaryName(name))
            candidates.append(name);
    return sweep(folder, candidates, records);
}

} // namespace qm

namespace qm {

QString TransferLeftovers::recordsFolder()
{
    return Paths::cacheFolder() + QStringLiteral("/Transfers");
}

void TransferLeftovers::recordFolder(const QString& folder, const QString& records, const Writer& writer)
{
    static std::mutex mutex;
    static QSet<QString> recorded;
    std::lock_guard guard(mutex);
    const QString key = records + QChar(0) + folder + QChar(0) + QString::fromLatin1(writerTag(writer));
    if (recorded.contains(key) || recorded.size() >= recordLimit)
        return;
    recorded.insert(key);
    const OwnFolder dir = openRecords(records, true);
    if (!dir.isOpen())
        return;
    const OwnedFd file(openRecord(dir.fd(), writerTag(writer), O_WRONLY | O_CREAT | O_APPEND));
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
        const std::optional<Writer> writer = writerOfRecord(name);
        // Another machine's record (a home folder shared over the network) is its own business.
        if (!writer || (!writer->machine.isEmpty() && writer->machine != machineId()) || isAlive(*writer))
            continue;
        QSet<QByteArray> seen;
        for (const QByteArray& folder : recordedFolders(dir, *writer)) {
            if (!seen.contains(folder)) {
                seen.insert(folder);
                removed += sweep(NativePath::decode(folder), records);
            }
        }
        ::unlinkat(dir.fd(), name.constData(), 0);
    }
    return removed;
}

} // namespace qm
