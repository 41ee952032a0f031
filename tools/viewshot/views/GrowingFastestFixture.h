#pragma once

// The fixture of the "Growing fastest" and "Projects" cards, shared by the pictures and the view
// tests: five growing folders (one named in markup, one with new files and bulk operations listed,
// per-day lines for the panel) and four projects, published by a quiet index over a folder.

#include <QString>

namespace qm::viewshot {

// Resets the shared index over `folder`; with `filled` its dashboard build publishes the fixture
// snapshot, else the empty one, and returns once the index has published it.
void growingFastestFixtureIndex(const QString& folder, bool filled);

} // namespace qm::viewshot
