#pragma once

// Drawing helpers of the tile kit: a blurred layer (what `body` draws, softened by our own box blur,
// since Qt 6.4 has no effect for it) and shorthands for the palette's tones. Main thread, inside a
// canvas's drawing.

#include "Core/Tiles/DashboardLight.h"

#include <QList>
#include <QPainter>
#include <QRectF>

#include <functional>

namespace qm::TilePainting {

// Runs `body` on a fresh transparent layer of `size`, blurs it by `radius` (none at 0.1 or less) and
// composites it over `p`.
void blurred(QPainter& p, const QSizeF& size, double radius, const std::function<void(QPainter&)>& body);
QColor opaque(quint32 hex);

// The faint glass grain over a card: the shared glass texture tiled at half scale, at `opacity` but
// never above 0.01.
void grain(QPainter& p, const QSizeF& size, double opacity);
// Ghost outlines of `count` cards stacked behind the card, each `step` further left and down, seen
// only near the top-right corner (a radial mask); an ember glow under each on an ordinary palette.
// Nothing unless both sides exceed 40 points and count is at least 1.
void stackedLayers(QPainter& p, const QSizeF& size, int count, double step, double strength, const DashboardLight& light);

// The mask under which a card's line art fades below its clearance rectangles: opaque everywhere but
// under each rectangle (widened 7 points across and 5 down, rounded 9 and softened by a 6-point blur),
// where only `keeping` (0 ... 1) is left. Pixels of `size` at `dpr`.
QImage clearanceMask(const QSizeF& size, const QList<QRectF>& rects, double keeping, double dpr);
// Runs `body` on a layer of `size` faded under `rects` by the mask above and composites it over `p`;
// without rectangles `body` draws on `p` itself.
void fadedUnder(QPainter& p, const QSizeF& size, const QList<QRectF>& rects, double keeping,
                const std::function<void(QPainter&)>& body);

} // namespace qm::TilePainting
