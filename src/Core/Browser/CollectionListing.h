#pragma once

// Lists a collection's members into the browser when that collection is the one shown: the
// browser's own collection view (Browser::loadCollection) makes the records on the thread pool,
// drops a result made stale by a later listing or another view, and prunes members that are gone
// from a mounted volume (CollectionStore::keepOnly keeps members on a drive that is away).
// Main thread.

#include <QString>

namespace qm {

class Browser;

class CollectionListing {
public:
    static void show(Browser& browser, const QString& collectionId);
};

} // namespace qm
