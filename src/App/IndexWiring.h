#pragma once

// The storage index's calls wired to the application's shared services: the settings, the volumes,
// the history, the dashboard's sources and the dashboard build. Main thread; nothing here fails.

#include "Core/IndexService/IndexEnvironment.h"

namespace qm::IndexWiring {

// The environment of the application's index: every slot that has a shared service behind it.
IndexEnvironment environment();
// Makes the shared index (created on first use) run with environment().
void install();

} // namespace qm::IndexWiring
