/*
 * Shortens a folder path by plain text work: one known prefix is swapped or dropped, the rest is
 * split at slashes and only its tail is kept when it is long. The folder itself is never looked up
 * on disk, so a path that does not exist gets a label too.
 */
#include "Core/Palette/PathDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace qm {

namespace {

QString pathDisplayUser()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

QString PathDisplay::breadcrumb(const QString& folder, const QString& home, const QString& user)
{
    const QString homePath = home.isEmpty() ? QDir::homePath() : home;
    if (folder == homePath)
        return QCoreApplication::translate("Palette", "Home");
    QStringList parts;
    QString rest = folder;
    // The added slash keeps a sibling out: /home/annex does not count as inside /home/ann.
    if (folder.startsWith(homePath + QLatin1Char('/'))) {
        parts.append(QCoreApplication::translate("Palette", "Home"));
        rest = folder.mid(homePath.size() + 1);
    } else {
        const QString login = user.isEmpty() ? pathDisplayUser() : user;
        for (const QString& mounts : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
            const QString prefix = mounts + login + QLatin1Char('/');
            if (!login.isEmpty() && folder.startsWith(prefix)) {
                rest = folder.mid(prefix.size());
                break;
            }
        }
    }
    parts += rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Six parts a to f become the ellipsis, d, e and f, while four parts stay whole.
    if (parts.size() > 4)
        parts = QStringList{QStringLiteral("\u2026")} + parts.mid(parts.size() - 3);
    return parts.isEmpty() ? QStringLiteral("/") : parts.join(QStringLiteral(" \u25B8 "));
}

} // namespace qm
