#pragma once

// Packs the texts a finished dashboard keeps (the paths of its file lists, mostly) into one block
// (`KeptTexts`). A build makes each of those strings among hundreds of thousands that it drops
// again, so the few thousand it keeps would end up one or two to a page across tens of megabytes of
// otherwise free heap. Any thread, on a snapshot no other thread holds meanwhile; never fails.

namespace qm {

struct DashboardSnapshot;

namespace DashboardTexts {

// Packs the texts of the lists a finished dashboard keeps. A list shared with another value is left
// alone, so that packing never copies a list.
void pack(DashboardSnapshot& snapshot);

} // namespace DashboardTexts

} // namespace qm
