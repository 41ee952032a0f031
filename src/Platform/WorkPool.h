#pragma once

// The program's pool for work handed off the GUI thread: listings, media probes, extraction,
// deletion, the stores' reads. Qt's own global pool is left to Qt: its raster engine cuts a large
// blend or picture conversion into slices, hands them to that pool and has the GUI thread wait for
// them (Qt 6.4), so a long task of ours there (a ZIP being extracted, a large folder being
// deleted) held the window's drawing until it ended once as many such tasks as the machine has
// cores ran.
// Work that paints or converts pictures (the introduction's frames) stays on Qt's pool on purpose:
// there the raster engine's slices run in place, on the painting thread.
// As many threads as the cores the process may use, as Qt's global pool has; tasks still queued or
// running when the application object goes are waited for there, as the global pool's are. Any
// thread; it cannot fail.

class QThreadPool;

namespace qm {

QThreadPool& workPool();

} // namespace qm
