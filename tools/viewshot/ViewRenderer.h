#pragma once

// Renders one registered view to an image: applies the appearance options (accent, dials, desktop
// colour scheme) to the settings object and the application palette, runs the view's fixture, makes
// the view in a window of the asked size, waits for its first frame and a settle time, and grabs
// the window. Main thread, with a QGuiApplication on the offscreen platform. Failures (a QML error,
// a root that is neither an item nor a window, no frame) come back as a message and a null image.

#include "ViewRegistry.h"

#include <QImage>
#include <QString>

namespace qm::viewshot {

struct RenderOptions {
    QSize size;               // empty: the view's own size
    QString scheme = "dark";  // the desktop's colour scheme: "dark" or "light"
    QString accent;           // raw accent name; empty keeps the setting
    int colorIntensity = -1;  // 0...100; -1 keeps the setting
    int ambientLight = -1;
    int glassIntensity = -1;
};

// Applies the options that live in the settings object and the application palette.
bool applyAppearance(const RenderOptions& options, QString* error);

QImage render(const View& view, const RenderOptions& options, QString* error);

} // namespace qm::viewshot
