#include "Core/Settings/RuntimeEnvironment.h"

#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qm {

bool RuntimeEnvironment::isTesting()
{
    static const bool testing = qEnvironmentVariable("QUILLMOOR_TESTING") == QLatin1String("1");
    return testing;
}

QString RuntimeEnvironment::sandbox()
{
    static const QString folder = []() -> QString {
        if (!isTesting())
            return {};
        // The harness gives every test process its own folder; otherwise make a private one (mode 0700).
        const QString given = qEnvironmentVariable("QM_TEST_SANDBOX");
        if (!given.isEmpty() && QDir::isAbsolutePath(given) && QDir(given).exists())
            return QDir::cleanPath(given);
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/quillmoor-tests-XXXXXX"));
        if (!made.isValid())
            return {};
        made.setAutoRemove(false);
        return made.path();
    }();
    return folder;
}

QString RuntimeEnvironment::supportDirectory()
{
    static const QString folder = [] {
        const QString path = Paths::supportFolder();
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

QString RuntimeEnvironment::testHome()
{
    static const QString folder = [] {
        const QString base = sandbox();
        if (base.isEmpty())
            return Paths::home();
        const QString path = base + QStringLiteral("/Home");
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
    return id.left(id.lastIndexOf(QLatin1Char('.')));
}

} // namespace qm
