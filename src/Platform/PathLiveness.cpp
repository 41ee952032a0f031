/*
 * Tells a path whose entry was deleted from one whose drive is merely away. `current` gathers the
 * removable folders, the fstab mount points and the present mounts into a Roots value.
 * `isGoneForGood` looks at the path itself first and asks about its volume only when the entry is
 * not found. That question goes through the static mount points, then the removable root closest
 * to the path, and last a comparison of device numbers. Roots is a snapshot: mounts made after it
 * was taken are not in its lists, while lstat and stat see the present state.
 */
#include "Platform/PathLiveness.h"

#include "Platform/Volumes.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString trimmedRoot(QString root)
{
    // The size test keeps "/" itself: "/mnt//" becomes "/mnt" and "///" becomes "/". `isAtOrUnder`
    // expects a root without a trailing slash.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

// fstab escapes blanks in fields as \040 (octal).
QString unescapeField(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // All three digits must lie inside the field. In "a\040b" (6 bytes) the backslash is at 1,
        // "040" gives 32, a blank, and the loop goes on at "b". Other backslashes are kept as they
        // are.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoded only once all bytes are gathered, since one UTF-8 character may be spread over
    // several escapes.
    return QFile::decodeName(out);
}

} // namespace

bool PathLiveness::isAtOrUnder(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The slash test keeps "/mnt2" from counting as under "/mnt".
    return path == root || (path.startsWith(root) && path.size() > root.size() && path[root.size()] == QLatin1Char('/'));
}

QStringList PathLiveness::parseFstab(const QByteArray& text)
{
    QStringList points;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Tabs and runs of blanks become one blank, so no field comes out empty. Splitting must
        // come before unescaping, or a blank inside a mount point would cut it in two.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QString point = trimmedRoot(unescapeField(fields[1]));
        if (!point.startsWith(QLatin1Char('/')) || point == QLatin1String("/"))
            continue;
        if (fields[2] == "swap" || Volumes::isPseudo(QString::fromLatin1(fields[2])))
            continue;
        if (!points.contains(point))
            points.append(point);
    }
    return points;
}

PathLiveness::Roots PathLiveness::current()
{
    Roots roots;
    const QString user = QString::fromLocal8Bit(qgetenv("USER"));
    if (!user.isEmpty() && !user.contains(QLatin1Char('/'))) {
        roots.removable << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    }
    roots.removable << QStringLiteral("/media") << QStringLiteral("/mnt");
    QFile fstab(QStringLiteral("/etc/fstab"));
    if (fstab.open(QIODevice::ReadOnly))
        roots.staticMounts = parseFstab(fstab.readAll());
    for (const Volumes::Mount& mount : Volumes::mounts())
        roots.mounted.append(mount.mountPoint);
    return roots;
}

bool PathLiveness::volumeIsMounted(const QString& path, const QString& volumesRootIn)
{
    const QString volumesRoot = trimmedRoot(volumesRootIn);
    if (!isAtOrUnder(path, volumesRoot) || path == volumesRoot)
        return true;
    // For the root "/media/ann" (10 characters) and "/media/ann/usb/a.txt", the search starts at
    // 11, finds the slash at 14 and gives "/media/ann/usb".
    const qsizetype start = volumesRoot == QLatin1String("/") ? 1 : volumesRoot.size() + 1;
    const qsizetype end = path.indexOf(QLatin1Char('/'), start);
    const QString folder = path.left(end < 0 ? path.size() : end);
    struct stat folderInfo {};
    if (::lstat(native(folder).constData(), &folderInfo) != 0)
        return false;
    // The link itself lies on the root's device, so comparing devices would take it for an empty
    // mount point.
    if (S_ISLNK(folderInfo.st_mode)) {
        struct stat target {};
        return ::stat(native(folder).constData(), &target) == 0;
    }
    struct stat rootInfo {};
    if (::stat(native(volumesRoot).constData(), &rootInfo) != 0)
        return true;
    return rootInfo.st_dev != folderInfo.st_dev;
}

bool PathLiveness::volumeIsMounted(const QString& path, const Roots& roots)
{
    // A static mount point that is not mounted now holds no volume, whatever lies in the folder.
    for (const QString& point : roots.staticMounts) {
        if (isAtOrUnder(path, point) && !roots.mounted.contains(point))
            return false;
    }
    QString deciding;
    for (const QString& rootIn : roots.removable) {
        const QString root = trimmedRoot(rootIn);
        // A path that is itself a root is judged by a shorter one: "/media/ann" counts as the
        // folder "ann" below "/media".
        if (isAtOrUnder(path, root) && path != root && root.size() > deciding.size())
            deciding = root;
    }
    if (deciding.isEmpty())
        return true;
    // The volume folder is a mount point now: mounted, whatever the device numbers say.
    const qsizetype end = path.indexOf(QLatin1Char('/'), deciding.size() + 1);
    const QString folder = path.left(end < 0 ? path.size() : end);
    // A bind mount can share its parent's device number, which the comparison of devices would
    // read as not mounted.
    if (roots.mounted.contains(folder))
        return true;
    return volumeIsMounted(path, deciding);
}

bool PathLiveness::isGoneForGood(const QString& path, const Roots& roots)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) == 0)
        return false;
    // ENOTDIR means that a parent is no longer a folder. An error such as EACCES does not tell
    // whether the entry exists.
    if (errno != ENOENT && errno != ENOTDIR)
        return false;
    return volumeIsMounted(path, roots);
}

} // namespace qm
