#pragma once

// The second line of some rows of the settings window's pane list, as pure texts of the figures
// they show: recent operations, files indexed, visible dashboard cards, days of history. Each gives
// none where the row shows no second line. `SettingsWindowModel` reads the figures from the shared
// queue, index, history store and settings and calls these. Pure; any thread; nothing fails.

#include "SettingsPane.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace qm {

namespace SettingsBadges {

// The figures behind the badges, as read at one moment.
struct Figures {
    qint64 recentOperations = 0;   // records in the operation queue's history
    qint64 filesIndexed = 0;       // the index snapshot's file count
    qint64 visibleCards = 0;       // cards the Dashboard pane shows as on (transient cards not counted)
    qint64 daysRecorded = 0;       // the span of the last 365 days' storage curve of the selected volume
};

// The dashboard's cards in all, the second figure of "%lld of %lld cards".
inline constexpr qint64 kDashboardCards = 15;

// "%lld recent operations" above 0, else none.
std::optional<QString> recentOperations(qint64 count);
// "%@ files indexed" with the locale's digit grouping from 1 on, else none.
std::optional<QString> filesIndexed(qint64 files, const QLocale& locale = QLocale());
// "%lld of %lld cards", always.
QString visibleCards(qint64 visible);
// "no history yet" below a span of 1, else "%lld days recorded".
QString daysRecorded(qint64 span);

// The badge of `kind` for `figures`; none for PaneBadge::none.
std::optional<QString> text(PaneBadge kind, const Figures& figures, const QLocale& locale = QLocale());

} // namespace SettingsBadges

} // namespace qm
