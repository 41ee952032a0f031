#pragma once

// Fills the palette's services (PaletteServices::shared()) from the window's browser and the shared
// stores, and gives the file-name search its lookup over the storage index's name table. Main
// thread, once at start (wireApplication calls it).

namespace qm {

struct PaletteServices;
class StorageIndex;

void wirePaletteServices(PaletteServices& services);
// Gives `index` its name table and the file-name search its lookup over it (when the first window
// has made the index; again for a new index).
void followFileNames(StorageIndex& index);

} // namespace qm
