/*
 * Works out where the program's files, the user's folders and the helper programs are. The XDG
 * base folders come from the environment or from a default below home, and the Quillmoor folders
 * are built on them, so changing one variable moves both. Only `ensureFolder` creates anything;
 * the other methods just return a path, which may not exist yet.
 */
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {

namespace {

QString envFolder(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // The XDG specification ignores relative values.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return fallback;
}

} // namespace

QString Paths::home()
{
    return QDir::homePath();
}

QString Paths::dataHome()
{
    return envFolder("XDG_DATA_HOME", home() + QStringLiteral("/.local/share"));
}

QString Paths::configHome()
{
    return envFolder("XDG_CONFIG_HOME", home() + QStringLiteral("/.config"));
}

QString Paths::cacheHome()
{
    return envFolder("XDG_CACHE_HOME", home() + QStringLiteral("/.cache"));
}

QString Paths::supportFolder()
{
    return dataHome() + QStringLiteral("/Quillmoor");
}

QString Paths::cacheFolder()
{
    return cacheHome() + QStringLiteral("/Quillmoor");
}

QString Paths::configFolder()
{
    return configHome() + QStringLiteral("/Quillmoor");
}

QString Paths::userFolder(UserFolder folder)
{
    QStandardPaths::StandardLocation location = QStandardPaths::HomeLocation;
    QString fallback;
    // Home returns at once: the check after the switch would find its path equal to home and
    // append the empty fallback, giving "/home/ann/".
    switch (folder) {
    case UserFolder::Home: return home();
    case UserFolder::Desktop: location = QStandardPaths::DesktopLocation; fallback = QStringLiteral("Desktop"); break;
    case UserFolder::Documents: location = QStandardPaths::DocumentsLocation; fallback = QStringLiteral("Documents"); break;
    case UserFolder::Downloads: location = QStandardPaths::DownloadLocation; fallback = QStringLiteral("Downloads"); break;
    case UserFolder::Music: location = QStandardPaths::MusicLocation; fallback = QStringLiteral("Music"); break;
    case UserFolder::Pictures: location = QStandardPaths::PicturesLocation; fallback = QStringLiteral("Pictures"); break;
    case UserFolder::Videos: location = QStandardPaths::MoviesLocation; fallback = QStringLiteral("Videos"); break;
    }
    const QString path = QStandardPaths::writableLocation(location);
    // QStandardPaths answers the home folder itself when user-dirs names no folder: use the
    // conventional name instead, so that "Downloads" never means the whole home.
    if (path.isEmpty() || QDir::cleanPath(path) == QDir::cleanPath(home()))
        return home() + QLatin1Char('/') + fallback;
    return QDir::cleanPath(path);
}

bool Paths::ensureFolder(const QString& path)
{
    return QDir().mkpath(path);
}

QString Paths::helperProgram(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath();
    // The order lets a helper beside the program win over an installed one. For a program in
    // /usr/bin the second candidate resolves to /usr/libexec/quillmoor.
    for (const QString& candidate : {dir + QLatin1Char('/') + name, dir + QLatin1String("/../libexec/quillmoor/") + name}) {
        const QFileInfo info(candidate);
        // Folders usually carry the execute bit too, so `isExecutable` alone would accept one.
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

} // namespace qm
