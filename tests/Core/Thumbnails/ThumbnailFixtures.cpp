/*
 * Builds a thumbnail cache whose renderer, clocks, timers and settings stay in the test's hands.
 * The constructor makes the store first and the cache second, because environment() hands the
 * cache a raw pointer to the store. Teardown runs the other way round.
 */
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include <QColor>

namespace qmtest {

CacheRig::CacheRig(bool persistOnDisk, QString storeRoot) : persist(persistOnDisk)
{
    if (storeRoot.isEmpty())
        storeRoot = makeTempDir(QStringLiteral("store")) + QStringLiteral("/Thumbnails");
    // The lambdas share ownership of the clock, so it lives as long as whichever callback still
    // holds it.
    auto t = time;
    store = std::make_unique<qm::ThumbnailStore>(storeRoot, qm::ThumbnailStore::kByteLimit, [t] { return t->now; });
    cache = std::make_unique<qm::ThumbnailCache>(environment());
}

CacheRig::~CacheRig()
{
    // The cache uses the store through a raw pointer, so it goes first.
    cache.reset();
    store->drain();
}

qm::ThumbnailEnvironment CacheRig::environment()
{
    qm::ThumbnailEnvironment env;
    env.renderer = renderer;
    env.store = store.get();
    auto t = time;
    env.uptime = [t] { return t->uptime; };
    env.now = [t] { return t->now; };
    // Due times are absolute: 5 seconds asked for at uptime 1000 fires once advance() brings
    // uptime to 1005.
    env.schedule = [t](double seconds, std::function<void()> fire) { t->timers.push_back({t->uptime + seconds, std::move(fire)}); };
    env.persistThumbnails = [this] { return persist; };
    env.thumbnailConcurrency = [this] { return concurrency; };
    env.generatePreviews = [this] { return previews; };
    env.screenScale = [] { return 2.0; };
    env.mayPersist = [](const QString&) { return true; };
    env.watchFolders = false;
    env.observeFileOperations = false;
    return env;
}

QImage solidImage(int w, int h, QColor colour, QImage::Format format)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

std::optional<qm::Artwork> previewNow(qm::ThumbnailCache& cache, const QString& path, const qm::ThumbnailCache::Key& key,
                                      double side)
{
    // An empty result is also a valid answer, so arrival needs its own flag.
    bool answered = false;
    std::optional<qm::Artwork> result;
    cache.preview(path, key, side, nullptr, [&](std::optional<qm::Artwork> a) {
        answered = true;
        result = std::move(a);
    });
    waitUntil([&] { return answered; });
    return result;
}

} // namespace qmtest
