#pragma once

// For the view tests (GUI test mains only): what a drawn item shows on screen against the picture it
// would hold whole, painted at every pixel of the window's pixel ratio.

#include "Theme/PaintedImageItem.h"

#include <QImage>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace qmtest {

// The largest difference in any channel, over every pixel of the item's whole picture (its clear
// border included), between the window's frame `shown` and that picture laid over the window's
// colour where the item stands. The item stands unturned and unscaled, at whole pixels, in a window.
inline int worstAgainstWholePicture(const QImage& shown, qm::PaintedImageItem& item, const QColor& ground)
{
    const double scale = item.window()->effectiveDevicePixelRatio();   // the frame may not say it
    const QImage whole = item.render(scale).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int clear = (whole.width() - int(std::ceil(item.width() * scale))) / 2;
    const QPointF at = item.mapToScene(QPointF(0, 0)) * scale;
    const QPoint origin(int(std::lround(at.x())) - clear, int(std::lround(at.y())) - clear);
    int worst = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QPoint onScreen = origin + QPoint(x, y);
            if (!shown.rect().contains(onScreen))
                continue;
            const QRgb painted = whole.pixel(x, y);   // premultiplied: over the ground it adds
            const int keep = 255 - qAlpha(painted);
            const QColor seen = shown.pixelColor(onScreen);
            const auto over = [&](int paintedChannel, int groundChannel) {
                return paintedChannel + (groundChannel * keep + 127) / 255;
            };
            worst = std::max({worst, std::abs(seen.red() - over(qRed(painted), ground.red())),
                              std::abs(seen.green() - over(qGreen(painted), ground.green())),
                              std::abs(seen.blue() - over(qBlue(painted), ground.blue()))});
        }
    }
    return worst;
}

} // namespace qmtest
