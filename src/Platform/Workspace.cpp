/*
 * Hands files to the desktop and judges beforehand whether opening one would run code. Opening
 * goes straight to QDesktopServices; showing asks the file manager over the session bus and falls
 * back to opening the parent folder. isProgram() works apart from both: it goes from cheap checks
 * (folder, execute bits, suffix) to MIME types by name and by content, and the first match
 * decides. Neither open() nor showInFileManager() calls it, so asking the user is left to the
 * caller.
 */
#include "Platform/Workspace.h"

#include "Platform/NativePath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace qm {

namespace {

class SystemWorkspace final : public Workspace {
public:
    bool open(const QString& path) override
    {
        return QDesktopServices::openUrl(NativePath::fileUrl(path));
    }

    bool showInFileManager(const QString& path) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // toEncoded() yields percent-escaped ASCII, so fromLatin1 loses nothing. The call takes a
        // list of URIs and then a startup id.
        call << QStringList{QString::fromLatin1(NativePath::fileUrl(path).toEncoded())} << QString();
        // Blocks the calling thread until the answer comes, for two seconds at the longest. A
        // timeout or a missing service comes back as an error message, not a reply, and leads to
        // the fallback below.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        return QDesktopServices::openUrl(NativePath::fileUrl(QFileInfo(path).absolutePath()));
    }
};

} // namespace

Workspace& Workspace::system()
{
    static SystemWorkspace workspace;
    return workspace;
}

bool Workspace::isProgram(const QString& path)
{
    // QFileInfo looks through symbolic links, so a link is judged by its target. Folders are ruled
    // out first because their execute bits only mean they may be entered.
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    if (info.isFile() && (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)))
        return true;
    // Only the part after the last dot counts, in any case: "setup.tar.SH" gives "sh". This also
    // catches files without an execute bit and paths that do not exist.
    const QString suffix = info.suffix().toLower();
    static const QStringList programSuffixes = {
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("sh"), QStringLiteral("bash"),
        QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("exe"), QStringLiteral("msi"),
        QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("com"), QStringLiteral("jar"),
        QStringLiteral("flatpakref"), QStringLiteral("py"), QStringLiteral("pl"),
    };
    if (programSuffixes.contains(suffix))
        return true;
    static const QStringList programTypes = {
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"), QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"), QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"), QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"), QStringLiteral("application/x-msi"),
        QStringLiteral("application/java-archive"), QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-perl"), QStringLiteral("text/x-python"),
        QStringLiteral("application/x-python-code"),
    };
    // By name first: reading content of an unreadable or special file must not block or fail.
    static QMimeDatabase database;
    const QMimeType byName = database.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    // Stays invalid for anything but a readable regular file, so only the type by name is used
    // there.
    const QMimeType byContent = info.isFile() && info.isReadable()
        ? database.mimeTypeForFile(info, QMimeDatabase::MatchDefault) : QMimeType();
    for (const QString& type : programTypes) {
        // Either type is enough, so a script named "notes.txt" is still caught by its content.
        // inherits() also accepts types derived from a listed one.
        if ((byName.isValid() && byName.inherits(type)) || (byContent.isValid() && byContent.inherits(type)))
            return true;
    }
    return false;
}

} // namespace qm
