#pragma once

// The painting vocabulary shared by the card drawings: tones at an opacity (through the palette, so a
// solid palette paints them opaque over the plate), plain colours, gradients from stop lists, the
// glowing bead that beams, sparkles, days and comets share, masked and blurred layers, and the fade
// that dims line work under a card's content. Main thread, inside a canvas's drawing.

#include "Core/Tiles/DashboardLight.h"

#include <QGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <initializer_list>

namespace qm::CardArtPaint {

double unit(double v); // clamp to 0...1, NaN as 0
// The tone's hex at opacity a (clamped) through the palette.
QColor tone(const DashboardLight& l, const LightTone& t, double a);
// The tone with its own opacity, through the palette.
QColor own(const DashboardLight& l, const LightTone& t);
// A hex as a plain sRGB colour at opacity a, not through the palette.
QColor plain(quint32 hex, double a = 1);
QColor white(double a);
QColor black(double a);

using Stops = std::initializer_list<std::pair<double, QColor>>;
QRadialGradient radial(QPointF centre, double radius, Stops stops, double startRadius = 0);
QLinearGradient linear(QPointF from, QPointF to, Stops stops);
// Evenly spaced colours.
QLinearGradient even(QPointF from, QPointF to, std::initializer_list<QColor> colours);

// A glowing bead: a halo (1.6 x `size` across a radial fade, or a flat 0.9 x `size` disc on a solid
// palette) under a core of radius size / 2. `a` scales both.
void bead(QPainter& p, const DashboardLight& l, QPointF centre, double size, double a);

// Runs `body` on a fresh layer of `size`, then keeps it only where `mask` paints (its alpha).
void masked(QPainter& p, const QSizeF& size, const std::function<void(QPainter&)>& body,
            const std::function<void(QPainter&)>& mask);

QPainterPath circle(QPointF centre, double radius);
QPainterPath roundedRect(const QRectF& rect, double radius);
QPainterPath polyline(const QList<QPointF>& points, bool closed = false);

} // namespace qm::CardArtPaint
