#pragma once

// Drawing helpers of the tile kit: a blurred layer (what `body` draws, softened by our own box blur,
// since Qt 6.4 has no effect for it) and shorthands for the palette's tones. Main thread, inside a
// canvas's drawing.

#include "Core/Tiles/DashboardLight.h"

#include <QPainter>

#include <functional>

namespace qm::TilePainting {

// Runs `body` on a fresh transparent layer of `size`, blurs it by `radius` (none at 0.1 or less) and
// composites it over `p`.
void blurred(QPainter& p, const QSizeF& size, double radius, const std::function<void(QPainter&)>& body);
QColor opaque(quint32 hex);

} // namespace qm::TilePainting
