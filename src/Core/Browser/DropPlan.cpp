#include "Core/Browser/DropPlan.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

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
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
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
    const std::optional<quint64> folderDevice = device(folder);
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
