#pragma once

#include "Core/Thumbnails/Artwork.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Models/FileItem.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// A picture's identity: the file's path, modification time and size at one whole-point side; the
// thumbnail cache's own key, so that every view of the same file at the same size shares one entry.
using ThumbKey = ThumbnailCache::Key;

// What a thumbnail view asks of the thumbnail cache. Memory lookups answer at once and never touch a
// file; `remembered` and `preview` answer later on the main thread through the callback, never after
// `context` is gone. Main thread only. `shared()` is the program's thumbnail cache; tests and the
// gallery install their own with `setShared`.
class ThumbSource {
public:
    virtual ~ThumbSource() = default;

    virtual std::optional<Artwork> peek(const ThumbKey& key) = 0;
    virtual std::optional<Artwork> cachedIcon(const QString& path, double side, bool perFile) = 0;
    virtual Artwork icon(const QString& path, double side, bool perFile) = 0;
    virtual bool isPreviewable(const FileItem& item) = 0;
    // A preview from the memory or disk tier; never renders.
    virtual void remembered(const FileItem& item, double side, QObject* context,
                            std::function<void(std::optional<Artwork>)> done) = 0;
    // A preview, rendered when no tier holds it.
    virtual void preview(const QString& path, const ThumbKey& key, double side, QObject* context,
                         std::function<void(std::optional<Artwork>)> done) = 0;

    static ThumbSource& shared();
    static void setShared(std::shared_ptr<ThumbSource> source);
};

} // namespace qm
