#pragma once

// The tray panel's compact dashboard as pure decisions: which tiles it shows in which order (the hero
// first, then the panel's own stored order, else the dashboard's layout order) at the panel's sizes
// (hero 12 columns regular, an opened card 12 columns tall, every other card 4 columns compact), their
// packing at the panel's width, the drawn width of a compact tile, the reorder when a carried tile
// passes over another, and the edge-scroll step near the top or bottom of the panel's scroll view.
// Pure, any thread; nothing fails (an unknown id or a point over no tile changes nothing).

#include "Core/DashboardGrid/GridDesign.h"
#include "Core/DashboardGrid/GridLayout.h"

#include <QPointF>
#include <QSet>
#include <QStringList>

#include <optional>

namespace qm::MenuBarPanel {

inline constexpr double panelWidth = 1030;
inline constexpr double gridWidth = 1002;
inline constexpr double gap = 16;
inline constexpr GridLayout::Heights heights{214, 340, 520};
inline constexpr double compactWidth = (gridWidth - 11 * gap) / 12 * 4 + 3 * gap;
inline constexpr double edgeZone = 90;
inline constexpr double edgeTopSpeed = 14;

// `visible` holds "hero" and the shown, present cards; `layout` is the dashboard's stored layout.
QList<GridTile> gridTiles(const QStringList& layout, const QSet<QString>& visible, const QStringList& order,
                          const QSet<QString>& opened, bool arranging);
QList<GridPlacement> pack(const QList<GridTile>& tiles);
// A compact tile keeps four columns at the left of a slot the packing widened.
double drawnWidth(const GridPlacement& placement, bool wide);
// The new stored order when the carried tile `id` is over another tile at `point`; none otherwise.
std::optional<QStringList> carryOver(const QList<GridPlacement>& placements, const QString& id, QPointF point);
// The signed scroll step for a pointer `y` points below the top of a scroll view `height` high.
double edgeSpeed(double y, double height);

} // namespace qm::MenuBarPanel
