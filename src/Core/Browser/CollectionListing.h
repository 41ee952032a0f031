#pragma once

// Lists a collection's members into the browser: the records are made on the thread pool, handed
// to Browser::setItems() on the main thread while that collection is still the one shown (a later
// request or another view makes the result stale), and when fewer members could be listed than the
// collection holds, the vanished ones are pruned (CollectionStore::keepOnly keeps members that exist
// or sit on a drive that is away).

#include <QString>

namespace qm {

class Browser;

class CollectionListing {
public:
    static void show(Browser& browser, const QString& collectionId);
};

} // namespace qm
