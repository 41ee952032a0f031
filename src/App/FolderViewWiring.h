#pragma once

// Fills the folder view's services (FolderViewServices::shared()) from the areas present in this
// build: the stores' prompts for questions and names, the shelf, the collections, the control
// panel, the clipboard, the desktop's file manager and terminal, the archive service, the window's
// presenter (the product tour). The slots of features not built yet stay empty; the wiring test
// names them. Main thread, once at start, before the first window (main calls it).

namespace qm {

struct FolderViewServices;

// The window's browser is Browser::shared(), reached only when a slot is used.
void wireFolderViewServices(FolderViewServices& services);

} // namespace qm
