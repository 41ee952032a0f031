/*
 * Joins the shared control panel and shelf stores to QML, keeping no state of its own; each call
 * asks the stores afresh.
 */
#include "ShelfDropTarget.h"

#include "ShelfDrop.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"

namespace qm {

ShelfDropTarget::ShelfDropTarget(QObject* parent) : QObject(parent)
{
    // Either signal is passed on without comparing the answer, so QML may reread an unchanged
    // value.
    ControlPanelStore& panel = ControlPanelStore::shared();
    connect(&panel, &ControlPanelStore::isOpenChanged, this, &ShelfDropTarget::shelfShowingChanged);
    connect(&panel, &ControlPanelStore::visibleChanged, this, &ShelfDropTarget::shelfShowingChanged);
}

bool ShelfDropTarget::shelfShowing() const
{
    return ControlPanelStore::shared().isShowing(ControlPanelStore::Section::shelf);
}

void ShelfDropTarget::revealShelf()
{
    ControlPanelStore::shared().reveal(ControlPanelStore::Section::shelf);
}

bool ShelfDropTarget::takes(const QList<QUrl>& urls) const
{
    return ShelfDrop::takes(&ShelfStore::shared(), urls);
}

bool ShelfDropTarget::drop(const QList<QUrl>& urls)
{
    // `true` puts off the session's end, which can remove the strip, until this handler has
    // returned.
    return ShelfDrop::drop(&ShelfStore::shared(), urls, true);
}

} // namespace qm

#include "moc_ShelfDropTarget.cpp"
