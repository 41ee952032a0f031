#include "App/PointerShapes.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QWindow>

namespace qm {

void PointerShapes::loadBeforeTheFirstWindow()
{
    QWindow probe;
    probe.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    probe.resize(1, 1);
    // An icon of its own: without one the window would take the application's, which the platform
    // converts and sends to the server (most of this function's time when measured).
    QPixmap dot(1, 1);
    dot.fill(Qt::transparent);
    probe.setIcon(QIcon(dot));
    probe.create();   // a window of the platform, never mapped
    // The arrow (the rows', the bars' and the empty space's shape), the text fields' beam and the
    // pointing hand of what opens on a click.
    for (const Qt::CursorShape shape : {Qt::ArrowCursor, Qt::IBeamCursor, Qt::PointingHandCursor})
        probe.setCursor(QCursor(shape));
}

} // namespace qm
