#pragma once

// The drawing of the time-of-day card's clock dial: the dome with its blurred rim, the sweep from the
// start of the day to the busiest hour (a conical gradient clipped to a sector), hour and quarter
// ticks, 24 activity rays blended between the two faces, the hand (never below the horizon), the
// horizon bar and the hub. Positions come from SunPath (src/Core/DiskCards). Main thread, inside a
// canvas's drawing; morph and strength are clamped, negative counts count as 0, an absent hour draws
// no sweep and no hand, absent counts no lit rays.

#include "Core/DiskCards/SunPath.h"
#include "Core/Tiles/DashboardLight.h"

#include <QList>
#include <QPainter>

#include <optional>

namespace qm::SunPathPainter {

// Draws the dial into `dial` (its box, centre and radius in the painter's coordinates) on a canvas of
// `canvas` (the blurred glows spill over the box).
void draw(QPainter& p, QSizeF canvas, const SunPath::Layout& dial, std::optional<int> hour,
          const std::optional<QList<double>>& hours, double morph, double strength, const ElementStyle& style);

} // namespace qm::SunPathPainter
