#pragma once

#include "App/ShellServices.h"

namespace qm {

// The shell's hooks wired to the services that exist in this build.
ShellServices makeShellServices();

} // namespace qm
