// The settings window on its Notifications, Privacy and About panes: new-file notices off (so the
// watched folders show disabled), an index with one unreadable folder and a Trash it may not read,
// and the About pane with its reset question up. (The Keyboard Shortcuts pane needs the program's
// command table: its view is registered by the viewshot program itself, app/ShortcutViews.cpp.)

#include "QuietIndex.h"
#include "ViewRegistry.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Index/IndexFile.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Trash/TrashReader.h"
#include "Views/Shell/Support.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

using qm::viewshot::View;

namespace {

// The settings window is drawn on one pane per view by writing the pane into the shared
// AppSettings and, where the pane reports on storage, by putting a prepared StorageIndex in place
// during setup. The window's own objects do not exist yet at that point, so the reset question is
// raised by a later callback that receives the window. This constant makes the QML types known
// during static initialisation: the comma expression runs the registration, drops its result and
// yields true.
[[maybe_unused]] const bool settingsPaneViewsShellTypes = (qm::registerShellQmlTypes(), true);

void settingsPaneViewsOn(qm::viewshot::Fixture& f, const QString& pane)
{
    // The pane travels through the stored setting, while the search text goes through the
    // fixture's properties. A view that left out the second would leave the search field to the
    // QML default.
    qm::AppSettings::shared().setLastPane(pane);
    f.properties["query"] = QString();
}

// An index of the fixture's folder whose stored snapshot lists `Documents` as unreadable and whose
// dashboard says the startup disk's Trash could not be read.
void settingsPaneViewsPrivacyIndex(qm::viewshot::Fixture& f)
{
    qm::StorageSnapshot stored;
    stored.inaccessible = {f.folder + QStringLiteral("/Documents")};
    stored.complete = true;
    // The snapshot has to be on disk before the index is created below, because the index is given
    // this path as its store file. The directory is made first, since saving needs a place to
    // write to.
    const QString file = f.folder + QStringLiteral("/index/storage-index.plist");
    QDir().mkpath(f.folder + QStringLiteral("/index"));
    qm::IndexFile::save(file, stored);

    // The builder must be handed over in the options, but the boot volume's id can be asked for
    // only once the index exists. The shared string bridges that gap: the lambda holds its own
    // reference, so the string outlives this function, and it is filled in further down.
    auto volume = std::make_shared<QString>();
    qm::StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = file;
    options.home = f.folder;
    // This stands in for the real dashboard build and ignores its inputs. Its result has a single
    // Trash entry, filed under the boot volume and marked denied; the rest of the snapshot keeps
    // its defaults.
    options.environment.buildDashboard = [volume](const qm::DashboardBuildInputs&, const qm::CancelToken&) {
        qm::DashboardSnapshot snapshot;
        qm::TrashReading denied;
        denied.volume = *volume;
        denied.state = qm::TrashReading::State::denied;
        snapshot.trashByVolume.insert(*volume, denied);
        return qm::DashboardPublication::publish(snapshot);
    };
    qm::StorageIndex& index = qm::StorageIndex::resetShared(options);
    qm::viewshot::waitFor([&index] { return index.isLoaded(); }, 15000);
    // The order matters from here: load, refresh the roots, copy the boot volume's id, then
    // rebuild. A rebuild before the copy would file the denied reading under an empty id, where a
    // lookup by the boot volume would miss it.
    index.refreshRoots();
    *volume = index.bootVolume().id;
    index.rebuildDerived();
    // The dashboard pointer stays null until a build has been published, so this wait keeps the
    // setup from finishing without the Trash reading.
    qm::viewshot::waitFor([&index] { return index.derived().dashboard != nullptr; }, 15000);
}

// The settings view's own presenter, as the pane's "Reset…" reaches it.
void settingsPaneViewsAskReset(QQuickWindow* window)
{
    // A std::function is used because the lambda has to call itself by name. The search goes depth
    // first through the visual children, tests an item before its children and stops at the first
    // match; null means the name is nowhere in the tree.
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QLatin1String("settingsView"))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child))
                return found;
        return nullptr;
    };
    QQuickItem* view = find(window->contentItem());
    // A missing view, model or presenter gives null at its step and the rest is skipped, so the
    // window then stays as it is, without the question.
    auto* model = view ? view->property("model").value<QObject*>() : nullptr;
    auto* presenter = model ? model->property("presenter").value<QObject*>() : nullptr;
    if (presenter)
        QMetaObject::invokeMethod(presenter, "present", Q_ARG(QString, QStringLiteral("resetAll")), Q_ARG(bool, true));
}

} // namespace

QM_VIEWSHOT_VIEW(settingsNotifications, {.name = "settings.notifications",
                                         .description = "Notifications: new files off, the watched folders shown disabled",
                                         .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                         .size = {820, 560},
                                         .setup = [](qm::viewshot::Fixture& f) {
                                             settingsPaneViewsOn(f, QStringLiteral("notifications"));
                                             // Both settings are needed for this picture: the
                                             // folders give the list its rows, and the switch
                                             // being off is what makes them appear disabled.
                                             qm::AppSettings::shared().setAlertNewFiles(false);
                                             qm::AppSettings::shared().setAlertFolders(
                                                 {QDir::homePath() + QStringLiteral("/Downloads"),
                                                  QStringLiteral("/media/someone/Backup/a rather long folder name/Incoming <b>x</b>")});
                                         },
                                         .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsPrivacy, {.name = "settings.privacy",
                                   .description = "Privacy: one unreadable folder and a Trash that may not be read",
                                   .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                   .size = {820, 560},
                                   .setup = [](qm::viewshot::Fixture& f) {
                                       // Both waits sit inside this call, so the index has been
                                       // given its chance to load and build before the pane is
                                       // chosen.
                                       settingsPaneViewsPrivacyIndex(f);
                                       settingsPaneViewsOn(f, QStringLiteral("privacy"));
                                   },
                                   .settleMs = 400,
                                   .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(settingsAbout, {.name = "settings.about",
                                 .description = "About, with the reset question up",
                                 .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                 .size = {820, 560},
                                 .setup = [](qm::viewshot::Fixture& f) {
                                     // The question is not part of the setup;
                                     // settingsPaneViewsAskReset raises it through the shown
                                     // callback.
                                     qm::viewshot::quietIndex(f);
                                     settingsPaneViewsOn(f, QStringLiteral("about"));
                                 },
                                 .shown = settingsPaneViewsAskReset,
                                 .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsAboutPlain, {.name = "settings.about.plain",
                                      .description = "About, as it opens",
                                      .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                      .size = {820, 560},
                                      .setup = [](qm::viewshot::Fixture& f) {
                                          // The setup equals that of settings.about. Leaving out
                                          // the shown callback is the whole difference, so the two
                                          // pictures can be compared directly.
                                          qm::viewshot::quietIndex(f);
                                          settingsPaneViewsOn(f, QStringLiteral("about"));
                                      },
                                      .settleMs = 300})
