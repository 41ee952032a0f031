#pragma once

// The larger card drawings, each a static painting over a canvas of `size`: the projects star field,
// the picture tree and the duplicates pair's cords around a card picture, the file stack, and the
// "Worth a look" plate backdrop with its picture or glass glyph. Line work dims under the card's
// clearance rectangles (`clear`, in the canvas's coordinates). Each checks its minimum size and the
// solid palette as its drawing asks; strengths are clamped here. Main thread; nothing fails.

#include "Core/CardArt/ArtRoutes.h"
#include "Core/CardArt/HealthArt.h"
#include "Core/CardArt/StarFieldLayout.h"
#include "Core/Tiles/DashboardLight.h"

#include <QImage>
#include <QPainter>

namespace qm::FieldPainters {

void starField(QPainter& p, QSizeF size, const QList<StarEntry>& entries, double strength, bool labelled, const ElementStyle& style);
void pictureTree(QPainter& p, QSizeF size, ArtRoutes::TreeKind kind, const QRectF& box, double strength, double reachScale,
                 const QList<QRectF>& clear, const ElementStyle& style);
void pictureBranches(QPainter& p, QSizeF size, const QRectF& box, double strength, const QList<QRectF>& clear,
                     const ElementStyle& style);
void fileStack(QPainter& p, QSizeF size, const QRectF& zone, double strength, const ElementStyle& style);
// `picture` is the plate's picture already reduced and turned (null: none, the glyph is drawn).
void healthPlate(QPainter& p, QSizeF size, const HealthPlateArt& art, double cornerRadius, const QImage& picture,
                 const ElementStyle& style);
// A picture drawn with a screen blend at `strength`, fitted inside `rect` (kept aspect, centred).
void picture(QPainter& p, const QImage& image, const QRectF& rect, double strength);

} // namespace qm::FieldPainters
