#pragma once

// Drawing helpers the chart items share: the tooltip card (title, value with an optional signed
// change, detail and labelled rows on a light card with a soft shadow), a cached soft glow of a path,
// the grid rules with their labels, and digits set in fixed-width slots (Qt 6.4 has no tabular-digit
// font feature). Main thread, inside an item's paint().

#include "Core/Charts/ChartGeometry.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace qm::ChartPainting {

QFont font(double pointSize, QFont::Weight weight);
// Text whose digits each take the width of the widest digit, so changing figures do not jitter.
void drawSlottedText(QPainter& p, QPointF baselineLeft, const QString& text, const QFont& font, const QColor& colour);
double slottedWidth(const QString& text, const QFont& font);

QSizeF tooltipSize(const ChartTooltipContent& content);
void drawTooltip(QPainter& p, QPointF topLeft, const ChartTooltipContent& content);

// One breathing pulse around `centre`: up to three rings 5.5 points apart, growing 17 points over a
// cycle and fading as `phase` (0 ... 1) nears its end.
void drawPulse(QPainter& p, QPointF centre, double phase, double strength);

// A path stroked at `width` and blurred by `radius`, as an image covering `size` (logical points).
QImage glow(const QSize& size, double dpr, const QPainterPath& path, const QBrush& brush, double width, double radius);

} // namespace qm::ChartPainting
