#pragma once

// Fills the folder view's services (FolderViewServices::shared()) from the areas present in this
// build: the stores' prompts for questions and names, the shelf, the collections and the control
// panel. Slots of areas not built yet stay empty, so their menu entries stay hidden. Main thread,
// once at start, before the first window.

namespace qm {

struct FolderViewServices;

// The window's browser is Browser::shared(), reached only when a slot is used.
void wireFolderViewServices(FolderViewServices& services);

} // namespace qm
