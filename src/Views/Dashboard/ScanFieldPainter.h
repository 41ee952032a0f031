#pragma once

// One frame of the duplicate scan picture, drawn with QPainter in additive light: the scan band, the
// threads of candidate groups, the page tiles, the sampling probes, the compare beams and the bursts
// of confirmed groups, the dust motes and the birth ripple, each following the scan's stage. A pure
// function of the frame (moment, stage, fraction, confirmation clock) and the palette; the layout
// comes from the cache in ScanFieldLayout. Whatever thread renders the canvas; nothing fails (a canvas
// of 20 points or less stays empty).

#include "Core/Duplicates/DuplicateTypes.h"
#include "Core/Tiles/DashboardLight.h"

#include <QPainter>
#include <QSizeF>

namespace qm {

namespace ScanField { class Confirmations; }

struct ScanFieldFrame {
    double age = 6;
    double stageAge = 6;
    DuplicateProgress::Stage stage = DuplicateProgress::Stage::sizing;
    double fraction = 0;
    ScanField::Confirmations* confirmations = nullptr; // live fields only
};

namespace ScanFieldPainter {

void draw(QPainter& p, QSizeF size, const ScanFieldFrame& frame, const DashboardLight& light);
// The burst of a group confirmed `seconds` ago around `box`.
void celebrate(QPainter& p, const QRectF& box, double seconds, int seed, const DashboardLight& light);

} // namespace ScanFieldPainter

} // namespace qm
