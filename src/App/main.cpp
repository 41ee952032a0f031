#include "App/AppDelegate.h"
#include "App/AppInfo.h"
#include "App/AppLanguage.h"
#include "App/ShellWiring.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Core/Settings/LegacyMigration.h"
#include "Core/Sources/DashboardCardMigration.h"

#include <QApplication>
#include <QDir>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuillmoorPlugin)

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(qm::AppInfo::name());
    QApplication::setApplicationVersion(qm::AppInfo::version());
    QApplication::setDesktopFileName(qm::AppInfo::identifier());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmoor/app.quillmoor.Quillmoor.png")));
    app.setProperty("buildVersion", QStringLiteral(QUILLMOOR_BUILD));

    const QStringList arguments = QCoreApplication::arguments();
    const QString workingFolder = QDir::currentPath();

    // A second start hands its request to the running copy and ends.
    qm::SingleInstance single;
    if (single.forward(arguments, workingFolder, 2000))
        return 0;
    single.listen();

    // The former application's data moves into place before anything reads settings or stores;
    // the card list migration must be in place before the settings load.
    qm::LegacyMigration::run();
    qm::DashboardCardMigration::install();

    qm::AppLanguage::applyAtStart(app);

    qm::AppDelegate delegate(qm::makeShellServices());
    QObject::connect(&single, &qm::SingleInstance::received, &delegate, &qm::AppDelegate::handleOpenRequest);
    qm::TerminationSignals terminationSignals([&delegate] { delegate.terminateNow(); });
    if (!delegate.launch(arguments, workingFolder))
        return 1;
    const int status = app.exec();

    single.stop();
    if (delegate.relaunchRequested())
        qm::AppDelegate::startRelaunch(QCoreApplication::applicationFilePath(), {});
    return status;
}
