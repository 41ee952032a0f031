#pragma once

// Whether a window draws on the processor (Qt Quick's software renderer) rather than through a
// graphics API: the items that draw differently there (pictures painted on the pool, partial
// repaints, flat tilts) ask this one question. Main thread or the render thread during a sync; a
// window not yet shown (or none) does not draw in software.

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace qm {

inline bool drawsInSoftware(const QQuickWindow* window)
{
    return window && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

} // namespace qm
