#include "App/PointerShapes.h"

#include <QCursor>
#include <QWindow>

namespace qm {

void PointerShapes::loadBeforeTheFirstWindow()
{
    QWindow probe;
    probe.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    probe.resize(1, 1);
    probe.create();   // a window of the platform, never mapped
    // The arrow (the rows', the bars' and the empty space's shape) and the text fields' beam.
    for (const Qt::CursorShape shape : {Qt::ArrowCursor, Qt::IBeamCursor, Qt::PointingHandCursor})
        probe.setCursor(QCursor(shape));
}

} // namespace qm
