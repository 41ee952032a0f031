#pragma once

// The vector fan of fifteen pages that stands for the duplicates card's picture when the program has
// no bitmap of it: a faint grid and a soft shadow (not on a solid palette), then the pages fanned from
// -62 to +8 degrees about a point near their bottom edge, the front one a readable document. Drawn on
// the GUI thread by DuplicateFanItem; nothing is drawn on a canvas or zone too small.

#include "Core/Tiles/DashboardLight.h"

#include <QPainter>
#include <QRectF>

namespace qm::DuplicateFanPainter {

void paint(QPainter& p, const QSizeF& size, const QRectF& zone, double strength, const DashboardLight& l);

} // namespace qm::DuplicateFanPainter
