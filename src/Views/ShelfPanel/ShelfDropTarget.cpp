#include "ShelfDropTarget.h"

#include "ShelfDrop.h"
#include "Core/Stores/ShelfStore.h"

namespace qm {

bool ShelfDropTarget::takes(const QList<QUrl>& urls) const
{
    return ShelfDrop::takes(&ShelfStore::shared(), urls);
}

bool ShelfDropTarget::drop(const QList<QUrl>& urls)
{
    return ShelfDrop::drop(&ShelfStore::shared(), urls, true);
}

} // namespace qm
