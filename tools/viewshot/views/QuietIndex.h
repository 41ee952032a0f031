#pragma once

// For dashboard views: an index of the fixture's own empty folder that does not start scanning by
// itself, so a view shows its cards at once, whatever the machine's home holds.

#include "ViewRegistry.h"

#include "Core/IndexService/StorageIndex.h"

namespace qm::viewshot {

inline void quietIndex(Fixture& f)
{
    StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = f.folder + QStringLiteral("/index/storage-index.plist");
    options.home = f.folder;
    StorageIndex::resetShared(options);
}

} // namespace qm::viewshot
