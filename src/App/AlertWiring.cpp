/*
 * Connects the alert code to the desktop and to the services whose changes feed it. Notices leave
 * through a notifier on a D-Bus connection, and the chime plays from a bundled sound. install()
 * puts this environment in place first, then hooks up ended file jobs, the low-space and
 * folder-watch settings, and a table of storage alert switches. After that, control arrives only
 * through those callbacks and signals.
 */
#include "App/AlertWiring.h"

#include "Core/Alerts/FileAlerts.h"
#include "Core/Alerts/FolderWatch.h"
#include "Core/Alerts/JobAlerts.h"
#include "Core/Alerts/LowSpaceAlert.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingsChanges.h"
#include "Platform/DesktopNotifier.h"

#include <QGuiApplication>
#include <QSoundEffect>

#include <memory>
#include <utility>

namespace qm {

namespace {

// The completion chime: a short bell tone built into the program (there is no system sound to name).
void alertWiringPlayChime()
{
    // Built on the first chime and kept, so later chimes reuse the source already set.
    static QSoundEffect* effect = [] {
        // The application object owns the effect and deletes it, so it is not left to static
        // destruction after the application has gone.
        auto* e = new QSoundEffect(QCoreApplication::instance());
        e->setSource(QUrl(QStringLiteral("qrc:/quillmoor/sounds/done.wav")));
        e->setVolume(0.6f);
        return e;
    }();
    effect->play();
}

} // namespace

AlertEnvironment AlertWiring::environment(const QDBusConnection& bus, std::shared_ptr<DesktopNotifier>* out)
{
    auto notifier = std::make_shared<DesktopNotifier>(bus);
    if (out)
        *out = notifier;
    AlertEnvironment env;
    // This function and serverAnswers share ownership of the notifier, so it lives as long as
    // either one does, even when the caller passes no `out`.
    env.show = [notifier](const AlertEnvironment::Notice& n) { notifier->notify({n.title, n.body, n.slot, n.withSound}); };
    env.playSound = [] { alertWiringPlayChime(); };
    env.serverAnswers = [notifier] { return notifier->serverAnswers(); };
    env.isActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    return env;
}

void AlertWiring::install()
{
    static bool installed = false;
    // exchange() returns the old flag: false on the first call, which goes on, and true on later
    // ones, which leave. A second pass would connect every lambda again, and each change would
    // then be handled twice.
    if (std::exchange(installed, true))
        return;
    AlertEnvironment::install(environment(QDBusConnection::sessionBus()));
    FileOperationQueue::shared().setJobEndedHandler([](const OperationJob& job) { JobAlerts::operationEnded(job); });

    SettingsChanges& changes = SettingsChanges::shared();
    QObject::connect(&changes, &SettingsChanges::lowSpaceChanged, &changes, [] {
        // Without an existing index there is no volume to judge, so the change is passed over
        // here.
        if (StorageIndex* index = StorageIndex::existing())
            LowSpaceAlert::evaluate(index->volume());
    });
    QObject::connect(&changes, &SettingsChanges::folderWatchChanged, &changes, [] { FolderWatch::shared().reconfigure(); });

    // Turning a storage alert on arms it: the large-file alert only announces files that arrive after.
    using K = FileAlerts::Kind;
    // Each row must name the signal, getter and kind of the same alert: the compiler accepts a
    // mixed row, which would arm the wrong kind.
    struct Switch {
        void (AppSettings::*changed)();
        bool (AppSettings::*value)() const;
        K kind;
    };
    static constexpr Switch switches[] = {
        {&AppSettings::alertLargeFileChanged, &AppSettings::alertLargeFile, K::largeFile},
        {&AppSettings::alertFastGrowthChanged, &AppSettings::alertFastGrowth, K::fastGrowth},
        {&AppSettings::alertOldDownloadsChanged, &AppSettings::alertOldDownloads, K::oldDownloads},
        {&AppSettings::alertFullTrashChanged, &AppSettings::alertFullTrash, K::fullTrash},
        {&AppSettings::alertNotOpenedChanged, &AppSettings::alertNotOpened, K::notOpened},
        {&AppSettings::alertInstallersChanged, &AppSettings::alertInstallers, K::installers},
        {&AppSettings::alertScreenshotsChanged, &AppSettings::alertScreenshots, K::screenshots},
        {&AppSettings::alertDesktopClutterChanged, &AppSettings::alertDesktopClutter, K::desktop},
        {&AppSettings::alertWeeklyChanged, &AppSettings::alertWeekly, K::weekly},
        {&AppSettings::alertDiskFasterChanged, &AppSettings::alertDiskFaster, K::diskFaster},
        {&AppSettings::alertCategoryGrowthChanged, &AppSettings::alertCategoryGrowth, K::categoryGrowth},
        {&AppSettings::alertTrashSoonChanged, &AppSettings::alertTrashSoon, K::trashSoon},
    };
    AppSettings& settings = AppSettings::shared();
    for (const Switch& sw : switches) {
        // `sw` is copied into the lambda, so each connection keeps its own row after the loop
        // moves on.
        QObject::connect(&settings, sw.changed, &settings, [&settings, sw] {
            // The signal carries no value, so the getter is read when it fires. Switching
            // alertWeekly on arms K::weekly; switching it off calls nothing.
            if ((settings.*sw.value)())
                FileAlerts::arm(sw.kind);
        });
    }
}

} // namespace qm
