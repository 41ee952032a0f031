/*
 * Builds the sidebar's places from the home folder, the standard folders, the mount table and the
 * pinned paths. Each reading of the system goes through a small helper that prefers the function
 * in Sources and falls back to the real system. The mount table is split by isExternal():
 * systemVolumes() keeps the internal mounts, externalVolumes() the others. Paths are cleaned
 * before they become ids, so places can be matched by plain string comparison. applyOrder() and
 * reordered() work only on the lists they are given and do not touch the disk.
 */
#include "Core/Browser/PlaceCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

namespace qm {

// Hashes the same fields that the defaulted comparison checks, so equal places hash alike. A field
// added to Place belongs here too.
size_t qHash(const Place& p, size_t seed)
{
    return qHashMulti(seed, p.id, p.name, p.url, p.symbol, p.isVolume, p.isPinned, p.resolvedPath);
}

namespace {

// Cleaned here because specialPath() and wellKnownSymbol() compare the result with other cleaned
// paths as text.
QString homeOf(const PlaceCatalog::Sources& s) { return QDir::cleanPath(s.home ? s.home() : QDir::homePath()); }

QList<Volumes::Mount> mountsOf(const PlaceCatalog::Sources& s) { return s.mounts ? s.mounts() : Volumes::mounts(); }

bool removable(const Volumes::Mount& m, const PlaceCatalog::Sources& s)
{
    // A supplied function replaces both system checks, the loop device test included.
    if (s.isRemovable)
        return s.isRemovable(m);
    return Volumes::isRemovable(m.major, m.minor) || Volumes::isLoop(m.major, m.minor);
}

QString labelOf(const Volumes::Mount& m, const PlaceCatalog::Sources& s)
{
    return s.label ? s.label(m) : Volumes::label(m.major, m.minor);
}

QString lastComponent(const QString& path)
{
    // The root has no file name, so "/" is returned whole instead of an empty name.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// Tries the names from the most to the least specific: the label, the image file's name, a fixed
// title for the root, then the last part of the mount point, so an unlabelled disk at /mnt/data is
// called "data".
QString volumeName(const Volumes::Mount& m, const PlaceCatalog::Sources& s)
{
    const QString label = labelOf(m, s);
    if (!label.isEmpty())
        return label;
    // A disk image without a label goes by its file's name.
    if (const QString image = s.backingFile ? s.backingFile(m) : Volumes::loopBackingFile(m.major, m.minor);
        !image.isEmpty())
        return lastComponent(image);
    if (m.mountPoint == QLatin1String("/"))
        return QCoreApplication::translate("Places", "File System");
    return lastComponent(m.mountPoint);
}

// Internal disks a person browses: the root and whatever is mounted where mounts are made for
// people. System mounts (/boot, /var, /home, container plumbing) are left out.
bool isUserVisibleMount(const QString& point)
{
    if (point == QLatin1String("/"))
        return true;
    // The closing slashes matter: /mnt/data matches, while /mnt itself and /mntx do not.
    for (const char* root : {"/mnt/", "/media/", "/run/media/"})
        if (point.startsWith(QLatin1String(root)))
            return true;
    return false;
}

Place volumePlace(const Volumes::Mount& m, const QString& name, const QString& symbol)
{
    Place p;
    p.id = m.mountPoint;
    p.name = name;
    p.url = m.mountPoint;
    p.symbol = symbol;
    p.isVolume = true;
    p.resolvedPath = PlaceCatalog::resolved(m.mountPoint);
    return p;
}

} // namespace

QString PlaceCatalog::resolved(const QString& path)
{
    // The canonical path is empty when the target does not exist; the cleaned path then stands in,
    // so a non-empty path does not resolve to an empty one.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

const QList<PlaceCatalog::SpecialFolder>& PlaceCatalog::specialFolders()
{
    // The XDG user folders, in the library's order. There is no user applications folder here.
    static const QList<SpecialFolder> table = {
        {"Desktop", QStandardPaths::DesktopLocation, "menubar.dock.rectangle"},
        {"Documents", QStandardPaths::DocumentsLocation, "doc.text.fill"},
        {"Downloads", QStandardPaths::DownloadLocation, "arrow.down.circle.fill"},
        {"Music", QStandardPaths::MusicLocation, "music.note"},
        {"Videos", QStandardPaths::MoviesLocation, "film.fill"},
        {"Pictures", QStandardPaths::PicturesLocation, "photo.fill"},
    };
    return table;
}

namespace {

// The standard folder of a row, or none when the desktop names none apart from the home folder.
std::optional<QString> specialPath(const PlaceCatalog::SpecialFolder& row, const QString& home)
{
    const QString path =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::StandardLocation(row.location)));
    // Without the comparison with home, a standard folder that points at the home folder would
    // list home a second time.
    if (path.isEmpty() || path == home)
        return std::nullopt;
    return path;
}

} // namespace

QList<Place> PlaceCatalog::systemPlaces(const Sources& sources)
{
    QList<Place> places;
    const QString home = homeOf(sources);
    Place h;
    h.id = home;
    h.name = QCoreApplication::translate("Places", "Home");
    h.url = home;
    h.symbol = QStringLiteral("house.fill");
    h.resolvedPath = resolved(home);
    places.append(h);

    for (const SpecialFolder& row : specialFolders()) {
        const std::optional<QString> path = specialPath(row, home);
        if (!path || !QFileInfo(*path).exists())
            continue;
        Place p;
        p.id = *path;
        // The folder's own name on disk is shown; the table's title serves only when the path has
        // no last part.
        p.name = QFileInfo(*path).fileName();
        if (p.name.isEmpty())
            p.name = QString::fromLatin1(row.title);
        p.url = *path;
        p.symbol = QString::fromLatin1(row.symbol);
        p.resolvedPath = resolved(*path);
        places.append(p);
    }
    places.append(systemVolumes(sources));
    return places;
}

bool PlaceCatalog::isExternal(const Volumes::Mount& m, const Sources& sources)
{
    // Tested before the disk is looked at, so the root counts as internal even when the system
    // runs from a removable disk.
    if (m.mountPoint == QLatin1String("/"))
        return false;
    return Volumes::isNetwork(m.fsType) || removable(m, sources);
}

QList<Place> PlaceCatalog::systemVolumes(const Sources& sources)
{
    QList<Place> places;
    QSet<QString> seen;
    for (const Volumes::Mount& m : mountsOf(sources)) {
        if (Volumes::isPseudo(m.fsType) || Volumes::isNetwork(m.fsType) || !isUserVisibleMount(m.mountPoint))
            continue;
        if (m.root != QLatin1String("/"))
            continue;   // a bind mount of part of a file system is no volume of its own
        const QString name = volumeName(m, sources);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        if (isExternal(m, sources))
            continue;
        places.append(volumePlace(m, name, QStringLiteral("externaldrive.fill")));
    }
    return places;
}

QList<Place> PlaceCatalog::externalVolumes(const Sources& sources)
{
    QList<Place> places;
    QSet<QString> seen;
    for (const Volumes::Mount& m : mountsOf(sources)) {
        // Discs and mounted disc images (ISO 9660, UDF on a loop device) are devices; other
        // pseudo file systems on loop devices (squashfs of snaps) are not.
        const bool disc = Volumes::isDiscFileSystem(m.fsType);
        // The disc test has to override the pseudo test, or a mounted disc image could be dropped
        // with the other pseudo file systems. Unlike in systemVolumes(), the mount point may be
        // anywhere.
        if ((Volumes::isPseudo(m.fsType) && !disc) || !isExternal(m, sources))
            continue;
        // Several mounts can be stacked on one point. The path is the place's id, so only the
        // first one in the table is listed.
        if (seen.contains(m.mountPoint))
            continue;
        seen.insert(m.mountPoint);
        const bool network = Volumes::isNetwork(m.fsType);
        // A network mount is named after its mount point without asking for a label or a backing
        // file: /mnt/share becomes "share".
        places.append(volumePlace(m, network ? lastComponent(m.mountPoint) : volumeName(m, sources),
                                  network ? QStringLiteral("network")
                                  : disc  ? QStringLiteral("opticaldisc")
                                          : QStringLiteral("externaldrive.fill")));
    }
    return places;
}

std::optional<QString> PlaceCatalog::wellKnownSymbol(const QString& path, const Sources& sources)
{
    const QString clean = QDir::cleanPath(path);
    const QString home = homeOf(sources);
    // Paths are compared as cleaned text, without resolving links, so a link that leads to the
    // home folder does not get the house.
    if (clean == home)
        return QStringLiteral("house.fill");
    for (const SpecialFolder& row : specialFolders())
        if (const std::optional<QString> special = specialPath(row, home); special && *special == clean)
            return QString::fromLatin1(row.symbol);
    return std::nullopt;
}

Place PlaceCatalog::pinnedPlace(const QString& path, const Sources& sources)
{
    // Does not check that the folder exists; loadPinned() does that before it calls this.
    Place p;
    p.url = QDir::cleanPath(path);
    p.id = p.url;
    p.name = lastComponent(p.url);
    p.symbol = wellKnownSymbol(p.url, sources).value_or(QStringLiteral("pin.fill"));
    p.isPinned = true;
    p.resolvedPath = resolved(p.url);
    return p;
}

QList<Place> PlaceCatalog::loadPinned(const QStringList& paths, const Sources& sources)
{
    QList<Place> places;
    // isDir() follows links, so a pinned link to a folder stays. Paths that fail are left out of
    // the result only; the caller's list is unchanged.
    for (const QString& path : paths)
        if (QFileInfo(path).isDir())
            places.append(pinnedPlace(path, sources));
    return places;
}

QList<Place> PlaceCatalog::applyOrder(const QList<Place>& places, const QStringList& order)
{
    QList<Place> remaining = places;
    QList<Place> result;
    for (const QString& id : order) {
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            if (remaining[i].id == id) {
                // Taking the place out of `remaining` means an id repeated in the order cannot
                // list it twice. Places A, B, C with the order C, X, A give C, A, B: X matches
                // nothing and B follows at the end.
                result.append(remaining.takeAt(i));
                break;
            }
        }
    }
    result.append(remaining);
    return result;
}

std::optional<QList<Place>> PlaceCatalog::reordered(const QList<Place>& places, int from, int to)
{
    const int n = int(places.size());
    if (from < 0 || from >= n || from == to)
        return std::nullopt;
    QList<Place> result = places;
    const Place moved = result.takeAt(from);
    // The position counts after the removal: moving A from 0 to 2 in A, B, C, D gives B, C, A, D.
    // The upper limit n - 1 is the end of the shortened list, so a larger `to` appends.
    result.insert(std::min(std::max(to, 0), n - 1), moved);
    return result;
}

} // namespace qm
