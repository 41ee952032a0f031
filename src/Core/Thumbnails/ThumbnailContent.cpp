// ThumbnailCache, continued: does a media file carry cover art, and is a file's thumbnail more than a
// blank page. Both answers are remembered by content text, so a changed file is asked afresh.

#include "Core/Thumbnails/ThumbnailCache.h"

#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QPainter>
#include <QThreadPool>

#include <cmath>

namespace qm {

// The table is dropped whole instead of being aged. It can grow to kMemoLimit + 1 entries, and the
// next call then empties it before inserting. A lost entry costs only another lookup.
void ThumbnailCache::rememberFlag(QHash<QString, bool>& table, const QString& key, bool value)
{
    if (table.size() > kMemoLimit)
        table.clear();
    table.insert(key, value);
}

void ThumbnailCache::hasEmbeddedArtwork(const QString& path, QObject* context, Answer answer)
{
    // This no is not remembered, so the same path gets a real answer once isDataless turns false
    // for it.
    if (m_env.isDataless(path)) {
        deliverAnswer(context, std::move(answer), false);
        return;
    }
    // The answer is whether the file's thumbnail renders: for audio that is its cover art. The
    // renderer decodes it (in the helper process in the program), never this process, and the
    // picture it makes is the one a cover shows later.
    const bool guarded = context != nullptr;
    // A null QPointer alone cannot tell a context that was never given from one that has been
    // destroyed since; `guarded` keeps the two apart.
    QPointer<QObject> guard(context);
    // contentKey runs on the work pool, and its text comes back through the mailbox, so the flag
    // tables are not touched on a pool thread.
    Mailbox::runThenPost<QString>(
        workPool(), m_mailbox, [this, path] { return contentKey(path); },
        [this, path, guarded, guard, answer](QString memo) {
            if (guarded && !guard)
                return;
            if (const auto it = m_artworkFlags.constFind(memo); it != m_artworkFlags.constEnd()) {
                deliverAnswer(guard.data(), answer, *it);
                return;
            }
            lookup(path, Key::make(memo, kArtworkSide), kArtworkSide,
                   [this, memo, guarded, guard, answer](std::optional<Artwork> artwork) {
                       const bool found = artwork.has_value() && !artwork->image.isNull();
                       // Remembered before the guard is checked: the answer is worth keeping even
                       // when the one who asked is gone.
                       rememberFlag(m_artworkFlags, memo, found);
                       if (!guarded || guard)
                           deliverAnswer(guard.data(), answer, found);
                   });
        });
}

// Calls a thumbnail blank when its brightness varies by less than kBlankSpread. The flag is held
// under content and side together, because the picture measured is the one of that side.
void ThumbnailCache::previewHasContent(const QString& path, double side, QObject* context, Answer answer)
{
    if (m_env.isDataless(path)) {
        deliverAnswer(context, std::move(answer), false);
        return;
    }
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    Mailbox::runThenPost<QString>(
        workPool(), m_mailbox, [this, path] { return contentKey(path); },
        [this, path, side, guarded, guard, answer](QString content) {
            if (guarded && !guard)
                return;
            const Key key = Key::make(content, side);
            if (const auto it = m_contentFlags.constFind(key); it != m_contentFlags.constEnd()) {
                deliverAnswer(guard.data(), answer, *it);
                return;
            }
            lookup(path, key, side, [this, key, guarded, guard, answer](std::optional<Artwork> artwork) {
                // Without a thumbnail there is no content, but one too small to measure (nullopt
                // from brightnessSpread) counts as content.
                bool content = false;
                if (artwork) {
                    const auto spread = brightnessSpread(artwork->image);
                    content = !spread || *spread >= kBlankSpread;
                }
                if (m_contentFlags.size() > kMemoLimit)
                    m_contentFlags.clear();
                m_contentFlags.insert(key, content);
                if (!guarded || guard)
                    deliverAnswer(guard.data(), answer, content);
            });
        });
}

// The standard deviation of brightness, on a scale of 0 to 255. An opaque page of one colour gives
// 0; one that is half black and half white has a mean of 127.5 and a spread of 127.5.
std::optional<double> ThumbnailCache::brightnessSpread(const QImage& image)
{
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return std::nullopt;
    // Each side is capped by itself, so 1000 × 200 becomes 256 × 200. The distortion is accepted,
    // since only brightness values are read from the grid.
    const int w = std::min(image.width(), 256);
    const int h = std::min(image.height(), 256);
    QImage grid(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (grid.isNull())
        return std::nullopt;
    // A new QImage holds undefined pixels; starting from transparent ones keeps the source's own
    // alpha.
    grid.fill(0);
    {
        QImage source = image;
        // The ratio is reset on a copy, so the caller's image keeps its own.
        source.setDevicePixelRatio(1.0);
        // The enclosing block ends the painter before the grid's pixels are read.
        QPainter painter(&grid);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, w, h), source);
    }
    const qint64 count = qint64(w) * h;
    std::vector<double> values;
    values.reserve(size_t(count));
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* row = grid.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar* px = row + 4 * x;
            const double a = px[3] / 255.0;
            const double value = (1.0 - a) * 255.0 + a * (0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]);
            values.push_back(value);
            sum += value;
        }
    }
    const double mean = sum / double(count);
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / double(count));
}

} // namespace qm
