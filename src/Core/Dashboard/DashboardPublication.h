#pragma once

// The dashboard build as the storage index runs it: from the index's hand-off to the published
// record, with the snapshot itself inside.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Dashboard/DashboardHandOff.h"

#include <memory>

namespace qm {

namespace DashboardPublication {

// Runs off the main thread. Fills in the installed applications (reused for ten minutes), builds
// the snapshot and turns it into the published record; a stopped build gives the empty record.
IndexDerived build(const DashboardBuildInputs& inputs, const CancelToken& stop);

// Runs off the main thread. The record `built` published, with its Trash, last-use and insight
// figures made again from the Trash readings and last-used dates of `inputs` (no folder record is
// read): the same figures a build with these inputs gives. A record without a built snapshot is
// handed back as it is.
IndexDerived refigure(const IndexDerived& built, const DashboardBuildInputs& inputs);

// The published record of a snapshot (moved in, not copied, when the caller is done with it).
IndexDerived publish(DashboardSnapshot snapshot);

// The snapshot inside a published record, or the empty snapshot.
const DashboardSnapshot& snapshotOf(const IndexDerived& derived);

} // namespace DashboardPublication

} // namespace qm
