#include "Platform/StoredFile.h"

#include "Platform/NativePath.h"
#include "Platform/OwnFolder.h"
#include "Platform/QuietOpen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {
QString describe(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

StoredFile::Status statusOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return StoredFile::Status::Missing;
    case ELOOP:   // O_NOFOLLOW met a link
        return StoredFile::Status::NotRegular;
    default:
        return StoredFile::Status::Unreadable;
    }
}
} // namespace

StoredFile::Status StoredFile::openRegular(QFile& file, const QString& path, QString* error, Links links)
{
    const auto fail = [&](Status status, const QString& text) {
        if (error)
            *error = text;
        return status;
    };
    const bool follow = links == Links::Follow;
    // A store in a top folder of the program's that cannot be used is not read either: what is
    // read there could never be saved back.
    if (!follow) {
        const QString problem = OwnFolder::topFolderProblem(path);
        if (!problem.isEmpty())
            return fail(Status::Unreadable, problem);
    }
    const QByteArray name = NativePath::encode(path);
    // Look before opening, so that a device is never opened at all; the descriptor is checked again
    // below, since the entry may be swapped between the two calls.
    struct stat st {};
    const int looked = follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (looked != 0)
        return fail(statusOf(errno), describe(errno));
    if (!S_ISREG(st.st_mode))
        return fail(Status::NotRegular, QStringLiteral("not a regular file"));

    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW);
    // Our reads never count as the user's use of a file.
    const int fd = QuietOpen::open(name, flags);
    if (fd < 0)
        return fail(statusOf(errno), describe(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int saved = errno;
        ::close(fd);
        return fail(Status::NotRegular, S_ISREG(st.st_mode) ? describe(saved) : QStringLiteral("not a regular file"));
    }
    const int current = ::fcntl(fd, F_GETFL);
    if (current >= 0)
        ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(Status::Unreadable, file.errorString());
    }
    return Status::Opened;
}

StoredFile::Contents StoredFile::read(const QString& path, qint64 maxBytes, Links links)
{
    Contents result;
    QFile file;
    result.status = openRegular(file, path, &result.error, links);
    if (result.status != Status::Opened)
        return result;
    if (maxBytes >= 0 && file.size() > maxBytes) {
        result.tooLarge = true;
        return result;
    }
    result.bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    if (maxBytes >= 0 && result.bytes.size() > maxBytes) {
        // Grew while being read.
        result.bytes.clear();
        result.tooLarge = true;
        return result;
    }
    if (file.error() != QFileDevice::NoError) {
        result.status = Status::Unreadable;
        result.error = file.errorString();
        result.bytes.clear();
    }
    return result;
}

} // namespace qm
