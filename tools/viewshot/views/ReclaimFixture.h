#pragma once

// The fixture of the reclaim cards and their sheets, shared by the pictures and the view tests: a
// snapshot with every reclaimable row (1,204 old downloads of which the 500 largest are listed, one
// named in markup; build folders; a Trash; a row that needs access; an empty row), twelve ranked
// largest files with tags, and a home of five large folders and 24 small ones that the treemap
// gathers into one block, published by a quiet index over a folder.

#include <QString>

namespace qm::viewshot {

// Resets the shared index over `folder`; with `filled` its dashboard build publishes the fixture
// snapshot, else the empty one, and returns once the index has published it.
void reclaimFixtureIndex(const QString& folder, bool filled);
// Three of the listed old downloads left the disk through an earlier sheet: hidden from the lists
// built from the current snapshot, so the sheet shows 497 of 1,201.
void reclaimFixtureHideMoved();

} // namespace qm::viewshot
