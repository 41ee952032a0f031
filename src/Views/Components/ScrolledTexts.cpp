/*
 * Walks an item tree depth first and clears the viewport flag on items with a short text.
 */
#include "ScrolledTexts.h"

#include <QQuickItem>

namespace qm {

int ScrolledTexts::settleTree(QQuickItem* root)
{
    if (!root)
        return 0;
    int settled = 0;
    if (root->flags().testFlag(QQuickItem::ItemObservesViewport)) {
        // An item without a `text` property gives an invalid variant and keeps its flag.
        const QVariant text = root->property("text");
        if (text.isValid() && text.toString().size() < kLongText) {
            root->setFlag(QQuickItem::ItemObservesViewport, false);
            ++settled;
        }
    }
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        settled += settleTree(child);
    return settled;
}

} // namespace qm
