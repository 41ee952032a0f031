#include "App/AppDelegate.h"
#include "App/AppInfo.h"
#include "App/AppLanguage.h"
#include "App/LaunchIntent.h"
#include "App/PointerShapes.h"
#include "App/SceneRendering.h"
#include "App/ShellWiring.h"
#include "App/SingleInstance.h"
#include "App/StartupTimes.h"
#include "App/StoresLock.h"
#include "App/TerminationSignals.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Settings/LegacyMigration.h"
#include "Platform/Defaults.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/ProcessMemory.h"

#include <QApplication>
#include <QDir>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <cstring>

#include <xcb/xcb.h>

Q_IMPORT_QML_PLUGIN(QuillmoorPlugin)

namespace {
// A running copy that is still starting (compiling its window, loading the index) may take a while to
// read a request; a second start waits this long for its answer before it gives up.
constexpr int kHandOverPatienceMs = 10000;

// The arguments as the program handles paths: a name that is not UTF-8 keeps its bytes.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(qm::NativePath::decode(argv[i]));
    return arguments;
}

// "--help" and "--version" answer on the terminal and end, before any window system is needed and
// whether or not a copy is running. Answers the exit status, or -1 to go on.
int answerOnTheTerminal(int argc, char* argv[])
{
    const qm::LaunchArguments args = qm::LaunchArguments::parse(argumentsOf(argc, argv), QString(), QString());
    if (args.help) {
        std::fputs(qm::LaunchArguments::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (args.version) {
        std::printf("quillmoor %s\n", qPrintable(qm::AppInfo::version()));
        return 0;
    }
    return -1;
}

// Tells the user why this start ends without a window of its own.
void explain(const QString& text)
{
    std::fprintf(stderr, "quillmoor: %s\n", qPrintable(text));
}
// Whether the window system Qt is about to start on can be reached. Without one Qt ends the start
// by aborting (a core dump and "Aborted" for a missing X server, such as a closed session or a
// display number another program's server held a moment ago); the start says why and ends with
// status 1 instead. Only the X path is checked: a platform named by QT_QPA_PLATFORM or -platform,
// or a Wayland session, is left to Qt. Main thread, before the application object.
bool displayReachable(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "-display") == 0)
            return true;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((!platform.isEmpty() && !platform.startsWith("xcb")) || !qgetenv("WAYLAND_DISPLAY").isEmpty())
        return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        explain(QStringLiteral("no display to show the window on (DISPLAY is not set)"));
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reached)
        explain(QStringLiteral("cannot reach the display “%1” to show the window on").arg(QString::fromLocal8Bit(display)));
    return reached;
}
} // namespace

int main(int argc, char* argv[])
{
    qm::ProcessMemory::configure();   // before any thread allocates
    if (const int status = answerOnTheTerminal(argc, argv); status >= 0)
        return status;

    if (!displayReachable(argc, argv))
        return 1;

    qm::QtPlayerBackend::chooseMediaBackend();   // before Qt Multimedia loads its backend
    QApplication app(argc, argv);
    QApplication::setApplicationName(qm::AppInfo::name());
    QApplication::setApplicationVersion(qm::AppInfo::version());
    QApplication::setDesktopFileName(qm::AppInfo::identifier());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmoor/app.quillmoor.Quillmoor.png")));
    app.setProperty("buildVersion", QStringLiteral(QUILLMOOR_BUILD));

    // What Qt left of the arguments (it takes its own, such as -platform, out of argv).
    const QStringList arguments = argumentsOf(argc, argv);
    const QString workingFolder = QDir::currentPath();
    // An option the program does not know is a mistake worth saying, not a request to ignore.
    if (const QString unknown = qm::LaunchArguments::parse(arguments, workingFolder, QDir::homePath()).unknownOption;
        !unknown.isEmpty()) {
        explain(QStringLiteral("unrecognised option “%1”").arg(unknown));
        std::fputs(qm::LaunchArguments::usage().toLocal8Bit().constData(), stderr);
        return 2;
    }

    // A second start hands its request to the running copy and ends. It never becomes a second
    // copy while one is alive: a refused or unanswered request ends this start with a message.
    qm::SingleInstance single;
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (single.handOver(arguments, workingFolder, kHandOverPatienceMs)) {
        case qm::SingleInstance::Handover::Delivered:
            return 0;
        case qm::SingleInstance::Handover::Refused:
            explain(QStringLiteral("the running copy refused the request: %1").arg(single.error()));
            return 1;
        case qm::SingleInstance::Handover::NoAnswer:
            explain(QStringLiteral("Quillmoor is running but did not answer; try again in a moment"));
            return 1;
        case qm::SingleInstance::Handover::NoRunningCopy:
            break;
        }
        if (single.listen())
            break;
        // Another start became the running copy meanwhile: hand over to it. When nobody is there,
        // the socket cannot be made at all: run without one.
        if (!qm::SingleInstance::someoneListens(single.path()))
            break;
    }
    if (single.pathInTheWay()) {
        explain(single.error());
        return 1;
    }
    if (!single.isListening() && qm::SingleInstance::someoneListens(single.path())) {
        explain(QStringLiteral("Quillmoor is already running and did not take the request"));
        return 1;
    }

    // A copy in another session or on another computer sharing this home is out of the socket's
    // reach: the folders' own lock stops this start before it reads or writes a store. The support
    // folder is locked once the former application's data had its chance to move into place.
    qm::StoresLock storesLock;
    const auto holdOrExplain = [&storesLock](const QString& folder) {
        if (storesLock.hold(folder) == qm::StoresLock::Result::Held)
            return true;
        explain(qm::StoresLock::takenMessage(folder));
        return false;
    };
    if (!holdOrExplain(qm::Paths::configFolder()))
        return 1;
    // The former application's data moves into place before anything reads settings or stores.
    qm::LegacyMigration::run(qm::Paths::dataHome(), qm::Paths::configHome(), qm::Defaults::shared());
    if (!holdOrExplain(qm::Paths::supportFolder()))
        return 1;

    // The renderer's probe (when one is needed) runs while the wiring is built.
    qm::SceneRendering::Start rendering = qm::SceneRendering::begin();
    qm::AppLanguage::applyAtStart(app);

    qm::AppDelegate delegate(qm::wireApplication());
    qm::SceneRendering::apply(rendering);   // before the first window
    qm::PointerShapes::loadBeforeTheFirstWindow();
    QObject::connect(&single, &qm::SingleInstance::received, &delegate, &qm::AppDelegate::handleOpenRequest);
    qm::TerminationSignals terminationSignals([&delegate] { delegate.terminateNow(); });
    if (!delegate.launch(arguments, workingFolder))
        return 1;
    qm::StartupTimes::watchIfRequested(delegate.mainWindow());
    const int status = app.exec();

    single.stop();
    // The stores were flushed as the quit went through: the relaunched copy may take them now.
    storesLock.release();
    if (delegate.relaunchRequested())
        qm::AppDelegate::startRelaunch(QCoreApplication::applicationFilePath(), {});
    return status;
}
