#pragma once

// The glass glyphs (a heavy file, a clock, an in-tray, an empty folder, a blank file, a screen, a box,
// a bin and a project folder standing on a lit glass stage) and the document sheet they and the file
// stack share. Drawn from paths into a caller's painter, in a 100 x 100 design box scaled to the
// rectangle's width; no state. Main thread, inside a canvas's drawing. Nothing fails: a rectangle 8
// points wide or less draws nothing.

#include "Core/CardArt/HealthArt.h"
#include "Core/Tiles/DashboardLight.h"

#include <QPainter>

#include <functional>

namespace qm::GlassGlyphPainter {

// `canvas` is the size of the whole drawing (for its blurred layers).
void draw(QPainter& p, const QSizeF& canvas, GlassGlyph glyph, const QRectF& rect, double strength, const ElementStyle& style);

enum class SheetContent { table, blank };
// One document sheet with its top-left corner at the painter's origin; `lw` turns a line width in
// sheet units into the width to stroke.
void sheet(QPainter& p, const QSizeF& canvas, QSizeF size, bool front, SheetContent content, bool ghost,
           const DashboardLight& l, double s, const std::function<double(double)>& lw);

} // namespace qm::GlassGlyphPainter
