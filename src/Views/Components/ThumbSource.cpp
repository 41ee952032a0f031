/*
 * Puts the program's thumbnail cache behind the interface the views call, and holds the one source
 * they share. CacheSource only forwards; shared() creates it on first use unless setShared() has
 * installed another source before.
 */
#include "ThumbSource.h"

namespace qm {

namespace {

// The program's thumbnail cache, as the views ask it.
class CacheSource final : public ThumbSource {
public:
    std::optional<Artwork> peek(const ThumbKey& key) override { return cache().peek(key); }
    std::optional<Artwork> cachedIcon(const QString& path, double side, bool perFile) override
    {
        return cache().cachedIcon(path, side, perFile);
    }
    Artwork icon(const QString& path, double side, bool perFile) override { return cache().icon(path, side, perFile); }
    // A static question about the record, so asking it does not reach for the shared cache.
    bool isPreviewable(const FileItem& item) override { return ThumbnailCache::isPreviewable(item); }
    void remembered(const FileItem& item, double side, QObject* context,
                    std::function<void(std::optional<Artwork>)> done) override
    {
        cache().remembered(item, side, context, std::move(done));
    }
    void preview(const QString& path, const ThumbKey& key, double side, QObject* context,
                 std::function<void(std::optional<Artwork>)> done) override
    {
        cache().preview(path, key, side, context, std::move(done));
    }

private:
    static ThumbnailCache& cache() { return ThumbnailCache::shared(); }
};

std::shared_ptr<ThumbSource>& thumbSourceShared()
{
    static std::shared_ptr<ThumbSource> source;
    return source;
}

} // namespace

ThumbSource& ThumbSource::shared()
{
    auto& source = thumbSourceShared();
    if (!source)
        source = std::make_shared<CacheSource>();
    return *source;
}

void ThumbSource::setShared(std::shared_ptr<ThumbSource> source)
{
    // Passing null empties the slot, and the next shared() makes a CacheSource again. A reference
    // taken from shared() earlier dies with the old source unless someone else still owns it.
    thumbSourceShared() = std::move(source);
}

} // namespace qm
