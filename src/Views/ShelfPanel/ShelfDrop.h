#pragma once

// A drop of files onto the shelf, the one path the Shelf tab, the Shelf section and the landing
// strip share: only local files (file: URLs of text/uri-list) and only while there is a shelf to put
// them on; the drag session ends at the drop; the files (the whole dragged selection when one of
// this program's dragged files is dropped) go to the front of the active shelf once collected.
// A drop is answered as a copy: an answer of "move" would let the source delete its files.
// Main thread.

#include <QList>
#include <QUrl>

namespace qm {

class ShelfStore;

namespace ShelfDrop {
// Whether a drag carrying `urls` may land on `shelf`.
bool takes(const ShelfStore* shelf, const QList<QUrl>& urls);
// Ends the drag session and, when the drop is taken, adds the files; answers whether it was taken.
// `endLater`: the session ends on the next turn of the event loop, for a target that the end
// removes (the landing strip), so that it is not destroyed inside its own drop handler.
bool drop(ShelfStore* shelf, const QList<QUrl>& urls, bool endLater = false);
} // namespace ShelfDrop

} // namespace qm
