#pragma once

#include "App/ShellServices.h"

namespace qm {

// The shell's hooks wired to the services that exist in this build.
ShellServices makeShellServices();

// The application's whole wiring, as main does it after the settings migrations: the folder view's
// services (FolderViewServices::shared()), then the shell's hooks (with the owners' subscriptions
// to the settings changes, the index's environment and the drag session's hooks). The wiring test builds exactly this.
ShellServices wireApplication();

// Help's "Show Product Tour", from the menu and the palette alike: the tour from its first stop, seen
// or not, locking the main window through its presenter while it runs.
void startProductTour();

class MediaControls;
// The desktop's media controls the first main window started (none before, or in a test that made no
// window through makeShellServices()).
const MediaControls* shellMediaControls();

} // namespace qm
