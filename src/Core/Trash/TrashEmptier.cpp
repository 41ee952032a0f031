/*
 * Deletes the contents of Trash folders and words the question asked beforehand. open() is the
 * gate the other methods go through: it checks a path against the known folders, then opens the
 * Trash with its "files" and "info" folders, or says why not through `missing`, `denied` or
 * `refusal`. itemNames() lists what is there, and empty() deletes through the opened folders,
 * optionally limited to names listed earlier. Item names stay raw bytes throughout and are decoded
 * only for failure messages.
 */
#include "Core/Trash/TrashEmptier.h"
#include "Platform/NativePath.h"

#include "Core/Format/CountText.h"
#include "Core/Index/IndexScope.h"
#include "Core/Trash/TrashReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qm {

namespace {

QString notATrash(const QString& path)
{
    return QCoreApplication::translate("TrashEmptier", "%1 is not a Trash folder; nothing was deleted.").arg(path);
}

QString isALink(const QString& path)
{
    return QCoreApplication::translate("TrashEmptier",
                                       "%1 is a symbolic link, not a Trash folder; nothing was deleted.")
        .arg(path);
}

QString trashContentsText(const char* text) { return QCoreApplication::translate("TrashContents", text); }

// Opening without following links reports a link as ELOOP, or possibly as ENOTDIR when a directory
// is demanded as well, so both are worded as a link.
bool isLinkOrNotDir(int error)
{
    return error == ELOOP || error == ENOTDIR;
}

} // namespace

QString TrashContents::question(const std::function<QString(qint64)>& format) const
{
    // The figures are used only when something was measured. With `unknown` the counts are still
    // at their initial 0, and the question speaks of everything instead of claiming zero items.
    switch (knowledge) {
    case Knowledge::exact:
        return countText(items, trashContentsText("Permanently delete %n item (%1)? This cannot be undone."),
                         trashContentsText("Permanently delete %n items (%1)? This cannot be undone."))
            .arg(format(bytes));
    case Knowledge::atLeast:
        return countText(items, trashContentsText("Permanently delete at least %n item (at least %1)? This cannot be undone."),
                         trashContentsText("Permanently delete at least %n items (at least %1)? This cannot be undone."))
            .arg(format(bytes));
    case Knowledge::unknown:
        break;
    }
    return QCoreApplication::translate("TrashContents",
                                       "Permanently delete everything in the Trash? This cannot be undone.");
}

QStringList TrashEmptier::knownTrashFolders(const QList<VolumeIdentity>& volumes, const QString& dataHome, uint uid)
{
    // The home Trash is in the list even when `volumes` is empty. The comparison below keeps a
    // folder that several volumes report from appearing twice.
    QStringList out{Trash::homeTrash(IndexScope::normalise(dataHome))};
    for (const VolumeIdentity& volume : volumes) {
        if (volume.isBoot || !volume.isMounted)
            continue;
        for (const QString& path : TrashReader::trashPaths(volume, dataHome, uid))
            if (!out.contains(path))
                out.append(path);
    }
    return out;
}

TrashEmptier::Opened TrashEmptier::open(const QString& trashAt, const QStringList& known)
{
    Opened o;
    const QString path = IndexScope::normalise(trashAt);
    o.path = path;
    // A ".." component is refused even if the path is in `known`, since it could lead out of the
    // folder the text seems to name.
    const bool dotted = path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
    bool isKnown = false;
    // Both sides are normalised, so a difference in spelling alone does not reject a known folder.
    for (const QString& k : known)
        isKnown = isKnown || IndexScope::normalise(k) == path;
    if (!path.startsWith(QLatin1Char('/')) || dotted || !isKnown) {
        o.refusal = notATrash(trashAt);
        return o;
    }

    struct stat st;
    // lstat() describes the link itself where stat() would describe its target, which is what
    // makes the link test below possible. An absent Trash is no error: `missing` is set and
    // `refusal` stays empty.
    if (::lstat(NativePath::encode(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            o.missing = true;
        else if (errno == EACCES || errno == EPERM)
            o.denied = true;
        else
            o.refusal = notATrash(trashAt);
        return o;
    }
    if (S_ISLNK(st.st_mode)) {
        o.refusal = isALink(path);
        return o;
    }
    if (!S_ISDIR(st.st_mode)) {
        o.refusal = notATrash(trashAt);
        return o;
    }

    const QFileInfo info(path);
    const QString parent = info.path();
    const uint uid = Trash::realUid();
    // For user 1000, "/media/disk/.Trash/1000" takes this branch, while "/media/disk/.Trash-1000"
    // has another parent and is opened directly below.
    if (QFileInfo(parent).fileName() == QLatin1String(".Trash") && info.fileName() == QString::number(uid)) {
        // The shared ".Trash" above a per-user folder must itself be a real sticky folder.
        struct stat up;
        if (::lstat(NativePath::encode(parent).constData(), &up) != 0 || S_ISLNK(up.st_mode)) {
            o.refusal = isALink(parent);
            return o;
        }
        // The sticky bit keeps users from removing or renaming each other's entries in a folder
        // they can all write to; without it another user could replace the per-user folder.
        if (!S_ISDIR(up.st_mode) || !(up.st_mode & S_ISVTX)) {
            o.refusal = notATrash(parent);
            return o;
        }
        TrashFolder shared = TrashFolder::open(parent);
        // The user's folder is opened from the already opened parent, not by looking the full path
        // up again.
        o.trash = shared.child(NativePath::encode(info.fileName()));
    } else {
        o.trash = TrashFolder::open(path);
    }
    if (!o.trash.isOpen()) {
        const int e = o.trash.error();
        if (e == EACCES || e == EPERM)
            o.denied = true;
        else if (e == ENOENT)
            o.missing = true;
        else if (isLinkOrNotDir(e))
            o.refusal = isALink(path);
        else
            o.refusal = QStringLiteral("%1: %2").arg(path, Trash::errorText(e));
        return o;
    }
    o.topdir = Trash::topdirOf(path, uid);

    const auto child = [&o, &path](const char* name, TrashFolder* out) {
        *out = o.trash.child(name);
        // A missing "files" or "info" is acceptable: the folder stays closed, and callers test
        // isOpen() before using it.
        if (out->isOpen() || out->error() == ENOENT)
            return true;
        const QString sub = path + QLatin1Char('/') + QLatin1String(name);
        if (out->error() == EACCES || out->error() == EPERM)
            o.denied = true;
        else if (isLinkOrNotDir(out->error()))
            o.refusal = isALink(sub);
        else
            o.refusal = QStringLiteral("%1: %2").arg(sub, Trash::errorText(out->error()));
        return false;
    };
    // When either folder fails, all three are closed again, so a refused or denied result never
    // carries a usable handle.
    if (!child("files", &o.files) || !child("info", &o.info)) {
        o.files = TrashFolder();
        o.info = TrashFolder();
        o.trash = TrashFolder();
    }
    return o;
}

bool TrashEmptier::isTrashFolder(const QString& path, const QStringList& known)
{
    // A denied or missing Trash also counts as one, because both leave `refusal` empty.
    const Opened o = open(path, known);
    return o.refusal.isEmpty();
}

std::optional<QSet<QByteArray>> TrashEmptier::itemNames(const QString& trashAt)
{
    // The path serves as its own list of known folders, so only the other checks of open() apply.
    // That is enough for listing; deletion passes a real list.
    const Opened o = open(trashAt, {trashAt});
    if (!o.refusal.isEmpty() || o.denied)
        return std::nullopt;
    // An empty set means there is nothing to delete, whereas no value means the contents could not
    // be learned. The difference matters to empty(), where a missing `only` stands for every item.
    QSet<QByteArray> out;
    if (!o.files.isOpen())
        return out;
    bool listed = true;
    const QList<QByteArray> names = o.files.names(&listed);
    if (!listed)
        return std::nullopt;
    out = QSet<QByteArray>(names.cbegin(), names.cend());
    return out;
}

TrashEmptyResult TrashEmptier::empty(const QString& trashAt, const QStringList& known,
                                     const std::optional<QSet<QByteArray>>& only)
{
    TrashEmptyResult result;
    const Opened o = open(trashAt, known);
    if (!o.refusal.isEmpty()) {
        result.failures.append(o.refusal);
        return result;
    }
    if (o.denied) {
        result.denied = true;
        return result;
    }
    if (o.missing)
        return result;

    if (o.files.isOpen()) {
        bool listed = true;
        const QList<QByteArray> names = o.files.names(&listed);
        // Without a complete listing nothing is deleted, and the info files are left alone as
        // well.
        if (!listed) {
            result.failures.append(
                QStringLiteral("%1/files: %2").arg(o.path, QCoreApplication::translate("TrashEmptier", "cannot list")));
            return result;
        }
        for (const QByteArray& name : names) {
            if (only && !only->contains(name))
                continue;   // trashed after the question was asked
            // The size has to be taken while the item still exists. It is added to the total only
            // if the whole removal succeeds.
            const qint64 size = Trash::sizeAt(o.files, name);
            int error = 0;
            if (Trash::removeTreeAt(o.files, name, &error)) {
                result.removed += 1;
                result.bytesFreed += size;
                // The info file goes after its item, so an item that could not be deleted keeps
                // its record. A failure here is not reported; the pass below tries again.
                if (o.info.isOpen())
                    ::unlinkat(o.info.fd(), (name + ".trashinfo").constData(), 0);
            } else {
                result.failures.append(NativePath::decode(name) + QStringLiteral(": ") + Trash::errorText(error));
            }
        }
    }
    // Info files whose item is gone describe nothing any more.
    if (o.info.isOpen()) {
        for (const QByteArray& name : o.info.names()) {
            if (!name.endsWith(".trashinfo"))
                continue;
            struct stat st;
            // ".trashinfo" is 10 bytes long: "a.txt.trashinfo" leaves "a.txt".
            const QByteArray item = name.chopped(10);
            // Links are not followed, because a trashed link whose target is gone is still an item
            // and must keep its info file. With no "files" folder every info file is an orphan.
            // This pass ignores `only`.
            if (!o.files.isOpen() || ::fstatat(o.files.fd(), item.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                ::unlinkat(o.info.fd(), name.constData(), 0);
        }
    }
    ::unlinkat(o.trash.fd(), "directorysizes", 0);
    return result;
}

} // namespace qm
