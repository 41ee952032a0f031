/*
 * Decides whether the volume a path lies on is still mounted, by examining the first folder below
 * each root where volumes appear. A path outside a root counts as mounted for that root, so the
 * one-argument form can require every root to agree.
 */
#include "Core/Operations/PathLiveness.h"
#include "Platform/NativePath.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace qm {

bool PathLiveness::volumeIsMounted(const QString& path, const QString& volumesRoot)
{
    // The closing slash keeps /mnt from matching /mnt2/x.
    const QString root = volumesRoot.endsWith(QLatin1Char('/')) ? volumesRoot : volumesRoot + QLatin1Char('/');
    if (!path.startsWith(root))
        return true;
    const QString rest = path.mid(root.size());
    const QString first = rest.section(QLatin1Char('/'), 0, 0);
    if (first.isEmpty())
        return true;
    const QByteArray mountPoint = NativePath::encode(root + first);
    struct stat point;
    if (::lstat(mountPoint.constData(), &point) != 0)
        return false;
    // A link has no mount of its own, so it counts while its target can be reached.
    if (S_ISLNK(point.st_mode)) {
        struct stat target;
        return ::stat(mountPoint.constData(), &target) == 0;
    }
    struct stat parent;
    if (::stat(NativePath::encode(volumesRoot).constData(), &parent) != 0)
        return true;
    // A mounted file system normally has another device number than its parent; a plain folder
    // left at the mount point shares it.
    return point.st_dev != parent.st_dev;
}

QStringList PathLiveness::volumesRoots()
{
    QString user = QString::fromLocal8Bit(qgetenv("USER"));
    if (user.isEmpty()) {
        // getlogin() may return null; with no user name only /mnt is checked.
        if (const char* login = ::getlogin())
            user = QString::fromLocal8Bit(login);
    }
    QStringList roots;
    if (!user.isEmpty()) {
        roots << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    }
    roots << QStringLiteral("/mnt");
    return roots;
}

bool PathLiveness::volumeIsMounted(const QString& path)
{
    for (const QString& root : volumesRoots()) {
        if (!volumeIsMounted(path, root))
            return false;
    }
    return true;
}

} // namespace qm
