#include "Core/Thumbnails/WarmUp.h"

#include "Platform/Mailbox.h"

#include <QPointer>

namespace qm {

WarmUp::WarmUp(ThumbnailCache& cache, QList<FileItem> items, QList<double> sides, int draw,
               std::optional<double> deadline, CancelToken cancel, std::function<void()> done)
    : m_cache(cache), m_items(std::move(items)), m_sides(std::move(sides)), m_draw(draw), m_deadline(deadline),
      m_cancel(std::move(cancel)), m_done(std::move(done))
{
}

int WarmUp::rendersAtOnce(int concurrency)
{
    return std::max(concurrency, 2) / 2;
}

bool WarmUp::stopped() const
{
    return m_cancel && m_cancel->isCancelled();
}

void WarmUp::start()
{
    if (!m_cache.m_env.generatePreviews() || m_sides.isEmpty())
        return finish();
    // A store that holds nothing (the first start) is not asked: every answer would be "none", and
    // the first rows would wait for each on the store's queue and this thread.
    m_fromDisk = m_cache.m_env.persistThumbnails() && !m_cache.m_store->holdsNothing();
    scan();
}

// Runs until it must wait for a disk read (then resumes from the read's answer) or the list ends.
void WarmUp::scan()
{
    for (; m_item < m_items.size(); ++m_item, m_side = 0) {
        const FileItem& item = m_items.at(m_item);
        if (!ThumbnailCache::isPreviewable(item))
            continue;
        for (; m_side < m_sides.size(); ++m_side) {
            if (stopped() || (m_deadline && m_cache.m_env.uptime() >= *m_deadline))
                return finish();
            const double side = m_sides.at(m_side);
            const ThumbnailCache::Key key = ThumbnailCache::Key::make(item, side);
            if (const auto it = m_cache.m_entries.constFind(key); it != m_cache.m_entries.constEnd()) {
                m_cache.markUsed(**it);
                continue;
            }
            if (m_cache.failedRecently(key))
                continue;
            if (m_fromDisk) {
                // Resume after the disk answers: this side is then done, whatever the answer.
                auto self = shared_from_this();
                const bool drawable = m_previewable < m_draw;
                m_cache.diskLookup(item.path, key, side, [self, drawable, side](std::optional<Artwork> artwork) {
                    if (!artwork && drawable)
                        self->m_renders.append({self->m_item, side});
                    ++self->m_side;
                    self->scan();
                });
                return;
            }
            if (m_previewable < m_draw)
                m_renders.append({m_item, side});
        }
        ++m_previewable;
    }
    if (m_renders.isEmpty() || stopped())
        return finish();
    m_limit = WarmUp::rendersAtOnce(m_cache.m_env.thumbnailConcurrency());
    render();
}

void WarmUp::render()
{
    while (!stopped() && m_cursor < m_renders.size() && m_inFlight < m_limit) {
        const auto [index, side] = m_renders.at(m_cursor++);
        const FileItem& item = m_items.at(index);
        ++m_inFlight;
        auto self = shared_from_this();
        m_cache.lookup(item.path, ThumbnailCache::Key::make(item, side), side, [self](std::optional<Artwork>) {
            // Hand the next start to the event loop, so a long list of memory hits cannot recurse deeply.
            self->m_cache.m_mailbox->post([self] {
                --self->m_inFlight;
                self->render();
            });
        });
    }
    if (m_inFlight == 0 && (stopped() || m_cursor >= m_renders.size()))
        finish();
}

void WarmUp::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_done)
        m_cache.m_mailbox->post(std::move(m_done));
}

// ---------------------------------------------------------------- the cache's entry points

CancelToken ThumbnailCache::warm(const QList<FileItem>& items, const QList<double>& sides, int draw,
                                 std::optional<double> deadline, std::function<void()> done)
{
    CancelToken cancel = makeCancelToken();
    auto run = std::make_shared<WarmUp>(*this, items, sides, draw, deadline, cancel, std::move(done));
    run->start();
    return cancel;
}

CancelToken ThumbnailCache::warmListing(const QList<FileItem>& items, const QList<int>& sides, int draw,
                                        int deadlineMs, std::function<void()> done)
{
    QList<double> points;
    for (const int side : sides)
        points.append(side);
    const std::optional<double> deadline =
        deadlineMs >= 0 ? std::optional(m_env.uptime() + deadlineMs / 1000.0) : std::nullopt;
    return warm(items, points, draw, deadline, std::move(done));
}

} // namespace qm
