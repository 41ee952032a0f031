// The Keyboard Shortcuts pane with the program's own command table (handed over as the program does
// at start). Registered by the viewshot program itself, which links the application's library; the
// views of views/ go to the tests too, which do not.

#include "ViewRegistry.h"

#include "App/ShortcutWiring.h"
#include "Core/Settings/AppSettings.h"
#include "Views/Shell/Support.h"

using qm::viewshot::View;

namespace {
[[maybe_unused]] const bool shortcutViewsShellTypes = (qm::registerShellQmlTypes(), true);
} // namespace

QM_VIEWSHOT_VIEW(settingsShortcuts, {.name = "settings.shortcuts",
                                     .description = "Keyboard Shortcuts: every key of the command table, the folder's keys and the gestures",
                                     .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                     .size = {820, 560},
                                     .setup = [](qm::viewshot::Fixture& f) {
                                         qm::installShortcutList();
                                         qm::AppSettings::shared().setLastPane(QStringLiteral("shortcuts"));
                                         f.properties["query"] = QString();
                                     },
                                     .settleMs = 300})
