#pragma once

// The fifteen panes of the settings window, in the pane list's order, and the one table that says
// for each its stored name (the raw value kept as the last pane), its English title (a translation
// key), its symbol, its sidebar figure and the QML page that shows it (empty while the pane is not
// built yet: the window then shows the pane's title alone). Adding a pane's page is one QML file in
// Views/SettingsPanes and its name in this table.
//
// Pure values; any thread. A raw value that names no pane gives none, never a fallback here (the
// window decides what an unknown stored name opens on).

#include <QList>
#include <QString>

#include <optional>

namespace qm {

enum class SettingsPane {
    general,
    account,
    appearance,
    browsing,
    operations,
    notifications,
    search,
    indexing,
    dashboard,
    history,
    intelligence,
    performance,
    privacy,
    shortcuts,
    about,
};

// Which figure the pane list shows under a pane's title.
enum class PaneBadge { none, recentOperations, filesIndexed, visibleCards, daysRecorded };

struct SettingsPaneInfo {
    SettingsPane pane;
    const char* raw;     // stored as the last pane
    const char* label;   // English title, a translation key of the "SettingsPane" context
    const char* symbol;  // drawn through Symbol
    PaneBadge badge;
    const char* page;    // QML file in Views/SettingsPanes without ".qml"; "" while not built
};

namespace SettingsPanes {

// Every pane in the pane list's order.
const QList<SettingsPaneInfo>& all();
const SettingsPaneInfo& info(SettingsPane pane);
// The pane stored under `raw` (exact text), or none.
std::optional<SettingsPane> fromRaw(const QString& raw);
QString rawValue(SettingsPane pane);
// The pane's title in the current language.
QString label(SettingsPane pane);

} // namespace SettingsPanes

} // namespace qm
