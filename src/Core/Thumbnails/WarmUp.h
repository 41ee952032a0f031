#pragma once

// One warm-up of a listing's thumbnails (ThumbnailCache::warm): a scan in list order that marks held
// thumbnails as used, skips keys that failed recently and loads stored ones from disk (one disk read
// at a time; none when the store holds nothing), listing the missing pairs of the first `draw` previewable items; then renders that list
// in order with a bounded number in flight. Main thread; keeps itself alive until it is over.
// Cancelling the token stops it at its next step; the deadline only stops the scan.

#include "Core/Thumbnails/ThumbnailCache.h"

#include <memory>

namespace qm {

class WarmUp : public std::enable_shared_from_this<WarmUp> {
public:
    WarmUp(ThumbnailCache& cache, QList<FileItem> items, QList<double> sides, int draw, std::optional<double> deadline,
           CancelToken cancel, std::function<void()> done);
    void start();

    // Renders of one warm-up at once for a concurrency setting: max(setting, 2) / 2.
    static int rendersAtOnce(int concurrency);

private:
    bool stopped() const;
    void scan();
    void render();
    void finish();

    ThumbnailCache& m_cache;
    QList<FileItem> m_items;
    QList<double> m_sides;
    int m_draw;
    std::optional<double> m_deadline;
    CancelToken m_cancel;
    std::function<void()> m_done;

    qsizetype m_item = 0;     // scan position
    qsizetype m_side = 0;
    int m_previewable = 0;
    QList<std::pair<qsizetype, double>> m_renders; // (item, side)
    qsizetype m_cursor = 0;
    int m_inFlight = 0;
    int m_limit = 1;
    bool m_fromDisk = false;
    bool m_finished = false;
};

} // namespace qm
