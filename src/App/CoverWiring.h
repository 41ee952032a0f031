#pragma once

// Installs the program's cover services for the views: the folder cover's source (the design
// system's cover picker and cover colours: choices, readings, and the window's published colours)
// and the collection cover's store (the collection store's cover pictures). Main thread, once at
// start before the first window; a second call installs fresh adapters over the same shared services.

namespace qm {

void installCoverSources();

} // namespace qm
