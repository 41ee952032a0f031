/*
 * Tells a deleted path from one whose volume is merely away. goneForGood() puts each path through
 * isGoneForGood(), which asks lstat first and turns to volumeIsMounted() when the path is missing.
 * The Mounts snapshot is passed in, so a whole batch is judged against one picture of the mounts.
 */
#include "Core/Operations/VanishedPaths.h"

#include "Core/Operations/PathLiveness.h"
#include "Platform/NativePath.h"
#include "Platform/Volumes.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace qm {

namespace {

QString rootWithoutSlash(QString root)
{
    // "/mnt/usb//" becomes "/mnt/usb"; the size test keeps "/" from being emptied.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

// fstab writes blanks inside a field as octal escapes ("\040").
QString unescapeField(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // In "My\040Disk" the digits "040" are octal for 32, a blank. The index then skips the
            // three digits and the loop steps past the backslash. A backslash without three octal
            // digits after it stays as it is.
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return NativePath::decode(out);
}

} // namespace

bool VanishedPaths::isAtOrUnder(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The character after the root must be a slash: "/mnt/usb2" starts with "/mnt/usb" but has "2"
    // at index 8, so it is not below it.
    return path == root
           || (path.size() > root.size() && path.startsWith(root) && path[root.size()] == QLatin1Char('/'));
}

QStringList VanishedPaths::parseFstab(const QByteArray& text)
{
    QStringList points;
    for (const QByteArray& rawLine : text.split('\n')) {
        // simplified() turns tabs and runs of blanks into single spaces, so the split yields clean
        // fields. Unescaping has to wait until after the split, or a decoded blank would cut a
        // mount point in two.
        const QByteArray line = rawLine.simplified();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        const QString point = rootWithoutSlash(unescapeField(fields[1]));
        if (!point.startsWith(QLatin1Char('/')) || point == QLatin1String("/"))
            continue;
        if (fields[2] == "swap" || Volumes::isPseudo(QString::fromLatin1(fields[2])))
            continue;
        if (!points.contains(point))
            points.append(point);
    }
    return points;
}

VanishedPaths::Mounts VanishedPaths::Mounts::current()
{
    Mounts mounts;
    mounts.removableRoots = PathLiveness::volumesRoots();
    mounts.removableRoots.append(QStringLiteral("/media"));
    QFile fstab(QStringLiteral("/etc/fstab"));
    // If the table can't be opened, staticMounts stays empty and rules out no path.
    if (fstab.open(QIODevice::ReadOnly))
        mounts.staticMounts = parseFstab(fstab.readAll());
    for (const Volumes::Mount& mount : Volumes::mounts())
        mounts.mounted.append(mount.mountPoint);
    return mounts;
}

bool VanishedPaths::volumeIsMounted(const QString& path, const Mounts& mounts)
{
    for (const QString& point : mounts.staticMounts) {
        if (isAtOrUnder(path, point) && !mounts.mounted.contains(point))
            return false;
    }
    // The longest removable root that holds the path decides (/media/$USER before /media).
    QString deciding;
    for (const QString& rootIn : mounts.removableRoots) {
        const QString root = rootWithoutSlash(rootIn);
        // The root itself is not on a removable volume, hence `path != root`.
        if (isAtOrUnder(path, root) && path != root && root.size() > deciding.size())
            deciding = root;
    }
    if (deciding.isEmpty())
        return true;
    // With "/media" deciding, "/media/disk/a.txt" is searched from index 7, the slash is found at
    // 11 and "/media/disk" is looked up. Without a further slash the path is the volume folder
    // itself.
    const qsizetype end = path.indexOf(QLatin1Char('/'), deciding.size() + 1);
    if (mounts.mounted.contains(path.left(end < 0 ? path.size() : end)))
        return true;
    return PathLiveness::volumeIsMounted(path, deciding);
}

bool VanishedPaths::isGoneForGood(const QString& path, const Mounts& mounts)
{
    struct stat info {};
    if (::lstat(NativePath::encode(path).constData(), &info) == 0)
        return false;
    const int error = errno;
    // Other errors, such as EACCES or EIO, don't prove that the item is missing, so the path is
    // kept.
    if (error != ENOENT && error != ENOTDIR)
        return false;
    return volumeIsMounted(path, mounts);
}

std::optional<QSet<QString>> VanishedPaths::goneForGood(const QStringList& paths, const Mounts& mounts,
                                                        const CancelToken& cancel)
{
    QSet<QString> gone;
    for (const QString& path : paths) {
        // A cancelled run gives no set at all, which callers can tell from an empty set, meaning
        // that no path was gone.
        if (isCancelled(cancel))
            return std::nullopt;
        if (isGoneForGood(path, mounts))
            gone.insert(path);
    }
    return gone;
}

} // namespace qm
