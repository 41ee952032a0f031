#pragma once

// Hands the command table's commands and their keys to the Keyboard Shortcuts pane's list, so the
// pane shows the keys the menus and the window's shortcuts are made from. Main thread, at start.

namespace qm {

void installShortcutList();

} // namespace qm
