#include "Core/Browser/DropPlan.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace qm {

std::optional<quint64> DropPlan::deviceOf(const QString& path)
{
    struct stat st {};
    if (::lstat(NativePath::encode(path).constData(), &st) != 0)
        return std::nullopt;
    return quint64(st.st_dev);
}

QString DropPlan::resolvedPath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    // realpath on the name's bytes: Qt's own resolution loses names that are not UTF-8.
    char buffer[PATH_MAX];
    if (::realpath(NativePath::encode(clean).constData(), buffer))
        return NativePath::decode(QByteArrayView(buffer));
    return clean;
}

QString DropPlan::resolvedParent(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    return resolvedPath(slash <= 0 ? QStringLiteral("/") : clean.left(slash));
}

DropPlan DropPlan::make(const QStringList& paths, const QString& folder, bool copyForced, const DeviceOf& device)
{
    DropPlan plan;
    const QString destination = resolvedPath(folder);
    // The folder's device is its target's: a link to a folder on another file system receives
    // copies. The resolved path has no link left, so the entry's own device is the target's.
    const std::optional<quint64> folderDevice = device(destination);
    for (const QString& path : paths) {
        if (FileOperationQueue::wouldRecurse(path, folder))
            continue;
        if (copyForced) {
            plan.copy.append(path);
            continue;
        }
        const std::optional<quint64> itemDevice = device(path);
        if (!itemDevice || !folderDevice || *itemDevice != *folderDevice) {
            plan.copy.append(path);
            continue;
        }
        if (resolvedParent(path) == destination)
            continue;
        plan.move.append(path);
    }
    return plan;
}

QStringList DropPlan::notAlreadyIn(const QStringList& paths, const QString& folder)
{
    const QString destination = resolvedPath(folder);
    QStringList kept;
    for (const QString& path : paths)
        if (resolvedParent(path) != destination)
            kept.append(path);
    return kept;
}

} // namespace qm
