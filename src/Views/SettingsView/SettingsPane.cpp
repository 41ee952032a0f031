/*
 * Holds the table behind the settings window's pane list and the lookups on it. info() goes from a
 * pane to its row by position, fromRaw() goes from a stored name to a pane by search, and
 * rawValue() and label() each read one field of the row info() returns. The table is built on
 * first use and does not change afterwards.
 */
#include "SettingsPane.h"

#include <QCoreApplication>

namespace qm {

namespace SettingsPanes {

const QList<SettingsPaneInfo>& all()
{
    using P = SettingsPane;
    using B = PaneBadge;
    // Rows must stand in the enum's order, because info() uses the enum value as the index: a row
    // moved alone would give panes the wrong name, title and page. QT_TRANSLATE_NOOP only marks
    // the titles for extraction and leaves them in English.
    static const QList<SettingsPaneInfo> table = {
        {P::general, "general", QT_TRANSLATE_NOOP("SettingsPane", "General"), "gearshape", B::none, "GeneralPane"},
        {P::account, "account", QT_TRANSLATE_NOOP("SettingsPane", "Account"), "person.crop.circle", B::none, "AccountPane"},
        {P::appearance, "appearance", QT_TRANSLATE_NOOP("SettingsPane", "Appearance"), "paintbrush", B::none, "AppearancePane"},
        {P::browsing, "browsing", QT_TRANSLATE_NOOP("SettingsPane", "Browsing"), "list.bullet.rectangle", B::none, "BrowsingPane"},
        {P::operations, "operations", QT_TRANSLATE_NOOP("SettingsPane", "Files & Operations"), "arrow.left.arrow.right",
         B::recentOperations, "OperationsPane"},
        {P::notifications, "notifications", QT_TRANSLATE_NOOP("SettingsPane", "Notifications"), "bell.badge", B::none,
         "NotificationsPane"},
        {P::search, "search", QT_TRANSLATE_NOOP("SettingsPane", "Search"), "magnifyingglass", B::none, "SearchPane"},
        {P::indexing, "indexing", QT_TRANSLATE_NOOP("SettingsPane", "Indexing"), "externaldrive.badge.timemachine",
         B::filesIndexed, "IndexingPane"},
        {P::dashboard, "dashboard", QT_TRANSLATE_NOOP("SettingsPane", "Dashboard"), "chart.bar.xaxis", B::visibleCards, "DashboardPane"},
        {P::history, "history", QT_TRANSLATE_NOOP("SettingsPane", "Activity & History"), "clock.arrow.circlepath",
         B::daysRecorded, "HistoryPane"},
        {P::intelligence, "intelligence", QT_TRANSLATE_NOOP("SettingsPane", "Storage Intelligence"), "sparkles", B::none, "IntelligencePane"},
        {P::performance, "performance", QT_TRANSLATE_NOOP("SettingsPane", "Performance"), "speedometer", B::none, "PerformancePane"},
        {P::privacy, "privacy", QT_TRANSLATE_NOOP("SettingsPane", "Privacy"), "hand.raised", B::none, "PrivacyPane"},
        {P::shortcuts, "shortcuts", QT_TRANSLATE_NOOP("SettingsPane", "Keyboard Shortcuts"), "keyboard", B::none,
         "ShortcutsPane"},
        {P::about, "about", QT_TRANSLATE_NOOP("SettingsPane", "About"), "info.circle", B::none, "AboutPane"},
    };
    return table;
}

// SettingsPane::browsing is 3, so it takes the fourth row. A value cast from outside the enum
// would index past the table.
const SettingsPaneInfo& info(SettingsPane pane) { return all()[int(pane)]; }

std::optional<SettingsPane> fromRaw(const QString& raw)
{
    // Case counts: "general" finds the first row, "General" finds none.
    for (const SettingsPaneInfo& entry : all())
        if (raw == QLatin1String(entry.raw))
            return entry.pane;
    return std::nullopt;
}

QString rawValue(SettingsPane pane) { return QString::fromLatin1(info(pane).raw); }

// Translated at each call, so a language switched at run time shows from the next call on.
QString label(SettingsPane pane) { return QCoreApplication::translate("SettingsPane", info(pane).label); }

} // namespace SettingsPanes

} // namespace qm
