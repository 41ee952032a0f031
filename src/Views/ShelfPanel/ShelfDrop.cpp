/*
 * Decides whether dropped URLs may land on a shelf and hands the taken ones to the collector,
 * whose result is added to that shelf.
 */
#include "ShelfDrop.h"

#include "ShelfRules.h"
#include "Core/Browser/DragSession.h"
#include "Core/Browser/DropCollector.h"
#include "Core/Stores/ShelfStore.h"
#include "Platform/FilePasteboard.h"

#include <QPointer>
#include <QTimer>

namespace qm::ShelfDrop {

bool takes(const ShelfStore* shelf, const QList<QUrl>& urls)
{
    return ShelfRules::takesDrop(int(FilePasteboard::localPaths(urls).size()), shelf && shelf->active());
}

bool drop(ShelfStore* shelf, const QList<QUrl>& urls, bool endLater)
{
    // Taken at the drop: the dragged selection, before the session ends.
    const auto expand = DragSession::shared().expandable();
    if (endLater)
        QTimer::singleShot(0, &DragSession::shared(), [] { DragSession::shared().end(); });
    else
        DragSession::shared().end();
    // Tested after the session's end is dealt with, so a refused drop ends the drag too.
    if (!takes(shelf, urls))
        return false;
    // Held weakly, so paths delivered after the shelf is gone are ignored.
    QPointer<ShelfStore> target = shelf;
    DropCollector::deliver(urls, false, expand, [target](const QStringList& paths) {
        if (target && !paths.isEmpty())
            target->add(paths);
    });
    return true;
}

} // namespace qm::ShelfDrop
