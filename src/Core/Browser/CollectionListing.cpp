#include "Core/Browser/CollectionListing.h"

#include "Core/Browser/Browser.h"

namespace qm {

void CollectionListing::show(Browser& browser, const QString& collectionId)
{
    if (browser.activeCollection() != collectionId)
        return;
    browser.loadCollection();
}

} // namespace qm
