#include "Platform/FileSetAside.h"

#include "Platform/OwnFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

enum class MoveResult { Moved, Exists, Failed };

// Renames without ever replacing what is at `to`, also when another process creates it meanwhile.
MoveResult moveNoReplace(const QByteArray& from, const QByteArray& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    if (errno == EEXIST)
        return MoveResult::Exists;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return MoveResult::Failed;
#endif
    // File systems without the flag: a hard link fails when the name is taken; then drop the old name.
    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return MoveResult::Moved;
        ::unlink(to.constData());
        return MoveResult::Failed;
    }
    if (errno == EEXIST)
        return MoveResult::Exists;
    return MoveResult::Failed;
}

} // namespace

QString FileSetAside::candidateName(const QString& fileName, qint64 seconds, int attempt)
{
    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    QString name = stem + QStringLiteral(".unreadable-") + QString::number(seconds);
    if (attempt > 0)
        name += QLatin1Char('-') + QString::number(attempt);
    if (hasExtension)
        name += fileName.mid(dot);
    return name;
}

QString FileSetAside::setAside(const QString& path, const QDateTime& now)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    // Never moved within a top folder of the program's that is not used for anything else either.
    if (!OwnFolder::topFolderProblem(path).isEmpty())
        return {};
    const qint64 seconds = now.toMSecsSinceEpoch() / 1000;   // toward zero
    const QString folder = info.absolutePath();
    const QByteArray from = QFile::encodeName(info.absoluteFilePath());
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const QString target = folder + QLatin1Char('/') + candidateName(info.fileName(), seconds, attempt);
        const QByteArray to = QFile::encodeName(target);
        struct stat st;
        if (::lstat(to.constData(), &st) == 0)
            continue;
        switch (moveNoReplace(from, to)) {
        case MoveResult::Moved:
            return target;
        case MoveResult::Exists:
            continue;
        case MoveResult::Failed:
            return {};
        }
    }
    return {};
}

} // namespace qm
