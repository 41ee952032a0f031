/*
 * Hands out the support folder, made on the first request, and the identifier from which the
 * writers' queue labels take their prefix.
 */
#include "Core/Settings/RuntimeEnvironment.h"

#include "Platform/Paths.h"

#include <QDir>

namespace qm {

QString RuntimeEnvironment::supportDirectory()
{
    static const QString folder = [] {
        const QString path = Paths::supportFolder();
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

QString RuntimeEnvironment::applicationIdentifier()
{
    return QStringLiteral("app.quillmoor.Quillmoor");
}

QString RuntimeEnvironment::identifierPrefix()
{
    const QString id = applicationIdentifier();
    // Cutting at the last dot turns "app.quillmoor.Quillmoor" into "app.quillmoor".
    return id.left(id.lastIndexOf(QLatin1Char('.')));
}

} // namespace qm
