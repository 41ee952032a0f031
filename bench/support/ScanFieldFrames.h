#pragma once

// The duplicates card's scan field as the benches time it: one frame at 1200 x 700 points at pixel
// ratio 2 for each of 60 live moments 0.1 s apart, of one stage, on the raster painter. Header-only:
// the benches that use it link the views.

#include "Core/DuplicateCard/ScanFieldLayout.h"
#include "Core/Tiles/DashboardLight.h"
#include "Dashboard/ScanFieldPainter.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <vector>

namespace qmbench {

// Milliseconds per frame; `pages` null draws every page afresh.
inline std::vector<double> scanFieldFrameTimes(int stage, qm::ScanFieldPainter::Pages* pages)
{
    const qm::DashboardLight light = qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, false);
    const QSizeF size(1200, 700);
    QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    qm::ScanField::layout(size); // the cached layout, as every live frame finds it
    qm::ScanField::Confirmations confirmations;
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
        qm::ScanFieldFrame frame;
        frame.age = 0.1 * i;
        frame.stageAge = 0.1 * i;
        frame.stage = qm::DuplicateProgress::Stage(stage);
        frame.fraction = i / 59.0;
        frame.confirmations = &confirmations;
        image.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        QPainter p(&image);
        qm::ScanFieldPainter::draw(p, size, frame, light, pages);
        p.end();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

} // namespace qmbench
