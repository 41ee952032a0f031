#include "Core/Archive/UnfinishedExtractions.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

const QByteArray kRecordPrefix = QByteArrayLiteral("extraction-");
// A record names two paths; anything longer is not one of ours.
constexpr qsizetype kRecordBytes = 65536;

} // namespace

UnfinishedExtractions::Mark::Mark(OwnFolder folder, QByteArray name, int file)
    : m_folder(std::move(folder))
    , m_name(std::move(name))
    , m_file(file)
{
}

UnfinishedExtractions::Mark::~Mark()
{
    // The name goes before the lock: no launch ever sees the record unlocked while it is ours.
    ::unlinkat(m_folder.fd(), m_name.constData(), 0);
}

std::unique_ptr<UnfinishedExtractions::Mark> UnfinishedExtractions::begin(const QString& records, const QString& destination,
                                                                          const QString& archive)
{
    OwnFolder dir = OwnFolder::openMadeWithParent(records);
    if (!dir.isOpen())
        return nullptr;
    const QByteArray name = kRecordPrefix + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const int fd = ::openat(dir.fd(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    auto mark = std::make_unique<Mark>(std::move(dir), name, fd);
    // Locked before anything is written: a record with contents and no lock is a dead run's. The wait
    // is for a launch looking at this record at this moment.
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    const QByteArray text = NativePath::encode(destination) + '\0' + NativePath::encode(archive) + '\0';
    if (locked != 0 || !writeAll(fd, text.constData(), std::size_t(text.size())))
        return nullptr;
    return mark;
}

QList<UnfinishedExtractions::Record> UnfinishedExtractions::collect(const QString& records)
{
    QList<Record> out;
    const OwnFolder dir = OwnFolder::open(records);
    if (!dir.isOpen())
        return out;
    QList<QByteArray> names = dir.names();
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : std::as_const(names)) {
        if (!name.startsWith(kRecordPrefix))
            continue;
        const OwnedFd fd(::openat(dir.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
            continue; // its run is still going
        const QList<QByteArray> fields = st.st_size <= kRecordBytes ? readUpTo(fd.fd, kRecordBytes).split('\0') : QList<QByteArray>();
        const bool whole = fields.size() == 3 && !fields[0].isEmpty() && !fields[1].isEmpty() && fields[2].isEmpty();
        if (whole)
            out.append(Record{NativePath::decode(fields[0]), NativePath::decode(fields[1])});
        else if (std::time(nullptr) - st.st_mtime < emptyAgeSeconds)
            continue; // possibly a run that has only just made it
        ::unlinkat(dir.fd(), name.constData(), 0);
    }
    return out;
}

QString UnfinishedExtractions::folder()
{
    return Paths::cacheFolder() + QStringLiteral("/Extractions");
}

} // namespace qm
