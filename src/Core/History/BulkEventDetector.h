#pragma once

// Finds bursts of file arrivals in an index's ten-minute arrival tallies and places each at the most
// specific folder that explains it.

#include "Core/History/BulkEvent.h"
#include "Core/History/DirectoryTable.h"
#include "Core/Index/IndexRecords.h"

#include <QList>

namespace qm {

namespace BulkEventDetector {

// Bursts of at least `threshold` files within `window` seconds, sorted by start.
QList<BulkEvent> detect(const StorageSnapshot& snapshot, const QList<IndexRoot>& roots, qint64 threshold,
                        double window);
// The same over a table already built from the snapshot's folders (the dashboard build shares one).
QList<BulkEvent> detect(const DirectoryTable& table, const QList<IndexRoot>& roots, qint64 threshold, double window);

// Fresh detections and kept events together, the weaker of overlapping events dropped.
QList<BulkEvent> merged(const QList<BulkEvent>& fresh, const QList<BulkEvent>& kept);

// The guessed cause of a burst placed at table entry `index`.
BulkKind kindOf(const DirectoryTable& table, int index);

} // namespace BulkEventDetector

} // namespace qm
