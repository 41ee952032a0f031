// The settings window's content: the General pane as it opens, a search with results, a search that
// finds nothing, and the Notifications pane.

#include "ViewRegistry.h"

#include "Core/Settings/AppSettings.h"
#include "Views/Shell/Support.h"

using qm::viewshot::View;

namespace {

// The panes read the shell's singletons (the settings object, the notifications pane's rules, the
// support links), which the program registers before its first window; here they are registered
// before any engine imports the module, since a registration made later is not seen by an engine
// that already has.
[[maybe_unused]] const bool settingsViewsShellTypes = (qm::registerShellQmlTypes(), true);

void settingsViewsOn(const QString& pane) { qm::AppSettings::shared().setLastPane(pane); }

} // namespace

QM_VIEWSHOT_VIEW(settingsWindow, {.name = "settings.window",
                                  .description = "The settings window on General: the pane list and its figures",
                                  .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                  .size = {820, 560},
                                  .setup = [](qm::viewshot::Fixture& f) {
                                      settingsViewsOn(QStringLiteral("general"));
                                      f.properties["query"] = QString();
                                  },
                                  .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsWindowSearch, {.name = "settings.window.search",
                                        .description = "The settings window searching \"trash\"",
                                        .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                        .size = {820, 560},
                                        .setup = [](qm::viewshot::Fixture& f) {
                                            settingsViewsOn(QStringLiteral("general"));
                                            f.properties["query"] = QStringLiteral("trash");
                                        },
                                        .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsWindowNothing, {.name = "settings.window.nothing",
                                         .description = "The settings window's search finding nothing",
                                         .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                         .size = {820, 560},
                                         .setup = [](qm::viewshot::Fixture& f) {
                                             settingsViewsOn(QStringLiteral("general"));
                                             f.properties["query"] = QStringLiteral("zzz <b>%1</b>");
                                         },
                                         .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsWindowNotifications, {.name = "settings.window.notifications",
                                               .description = "The settings window on its Notifications pane",
                                               .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                               .size = {820, 560},
                                               .setup = [](qm::viewshot::Fixture& f) {
                                                   settingsViewsOn(QStringLiteral("notifications"));
                                                   qm::AppSettings::shared().setAlertFolders(
                                                       {QStringLiteral("/home/someone/Downloads"),
                                                        QStringLiteral("/home/someone/a rather long folder name/that goes on and on/Projects <b>x</b>")});
                                                   f.properties["query"] = QString();
                                               },
                                               .settleMs = 300})
