// ThumbnailCache, continued: the asynchronous road from a file to its thumbnail (memory, failure
// memory, a render in flight, disk, render slots, the renderer under a time limit, store).

#include "Core/Thumbnails/ThumbnailCache.h"

#include "Core/Thumbnails/ThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailStore.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/NativePath.h"

#include <QFileInfo>
#include <QThreadPool>

#include <sys/stat.h>

#include <cmath>

namespace qm {

namespace {

constexpr int kMaximumSlots = 16;      // a stored concurrency of a million must not flood the renderer
constexpr int kFailureTableLimit = 2000;

// 128.7 becomes 128, the side under which a stored file is looked for; a side that is not finite
// becomes 0.
int wholeSide(double side)
{
    return std::isfinite(side) ? int(std::trunc(side)) : 0;
}

// Thumbnails keep the file's proportions; the pixel ratio makes the longer side fill the square.
Artwork thumbnailArtwork(QImage image, double side)
{
    // A 256 × 128 picture for a side of 128 gets a ratio of 2 and measures 128 × 64 points. The
    // test also keeps a side of 0 out of the division.
    if (side > 0)
        image.setDevicePixelRatio(std::max(image.width(), image.height()) / side);
    return Artwork{std::move(image), false, QSizeF(side, side)};
}

// The size part of a content text ("path|seconds|size"); 0 when there is none.
qint64 sizeOfContent(const QString& content)
{
    // The path may hold a '|' itself, so the last one counts: "/a|b|1700|42" gives 42.
    return QStringView(content).mid(content.lastIndexOf(QLatin1Char('|')) + 1).toLongLong();
}

} // namespace

// One render shared by the requests for its key. m_pending owns it and the callbacks hold it
// weakly, so they do nothing once it is gone.
struct ThumbnailCache::Render {
    QString path;
    double side = 0;
    CancelToken cancel = makeCancelToken();
    // Set by the first outcome; a later one sees it and returns.
    bool settled = false;
    std::vector<Done> waiters;
};

// ---------------------------------------------------------------- entry points

void ThumbnailCache::preview(const QString& path, double side, QObject* context, Done done)
{
    // With only a path, the content text must be worked out on the work pool before there is a
    // key. If the context dies in the meantime, no lookup is started.
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    Mailbox::runThenPost<QString>(
        workPool(), m_mailbox, [this, path] { return contentKey(path); },
        [this, path, side, guarded, guard, done](QString content) {
            if (guarded && !guard)
                return;
            preview(path, Key::make(content, side), side, guard.data(), done);
        });
}

// The item itself supplies the key, so no trip to the pool is needed and a picture in memory is
// found within this call.
void ThumbnailCache::preview(const FileItem& item, double side, QObject* context, Done done)
{
    preview(item.path, Key::make(item, side), side, context, std::move(done));
}

// The guard covers the delivery only. Once the lookup has begun, a destroyed context does not stop
// the render, and its picture is still stored for later requests.
void ThumbnailCache::preview(const QString& path, const Key& key, double side, QObject* context, Done done)
{
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    lookup(path, key, side, [this, guarded, guard, done = std::move(done)](std::optional<Artwork> artwork) {
        if (!guarded || guard)
            deliver(guard.data(), done, std::move(artwork));
    });
}

// Starts no render: when nothing is stored, the answer is nullopt.
void ThumbnailCache::fromDisk(const QString& path, const Key& key, double side, QObject* context, Done done)
{
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    diskLookup(path, key, side, [this, guarded, guard, done = std::move(done)](std::optional<Artwork> artwork) {
        if (!guarded || guard)
            deliver(guard.data(), done, std::move(artwork));
    });
}

void ThumbnailCache::remembered(const FileItem& item, double side, QObject* context, Done done)
{
    const Key key = Key::make(item, side);
    if (auto held = peek(key)) {
        deliver(context, std::move(done), std::move(held));
        return;
    }
    fromDisk(item.path, key, side, context, std::move(done));
}

// ---------------------------------------------------------------- the pipeline

void ThumbnailCache::lookup(const QString& path, const Key& key, double side, Done next)
{
    // The steps run from cheap to dear. `next` may run before lookup returns, as on a hit here, or
    // much later, so callers must allow for both.
    if (auto held = peek(key))
        return next(std::move(held));
    // Asked before the disk, so a file that has just failed costs neither a read nor a render
    // until the failure expires.
    if (failedRecently(key))
        return next(std::nullopt);
    if (const auto it = m_pending.constFind(key); it != m_pending.constEnd()) {
        (*it)->waiters.push_back(std::move(next));
        return;
    }
    diskLookup(path, key, side, [this, path, key, side, next](std::optional<Artwork> artwork) {
        if (artwork)
            return next(std::move(artwork));
        // Asked only after the disk: a dataless file may still show a stored thumbnail, but no
        // render is started for it.
        if (m_env.isDataless(path))
            return next(std::nullopt);
        // An empty file or a type nothing draws: no render, no helper started for it.
        if (!m_env.renderer->mayRender(path, sizeOfContent(key.content)))
            return next(std::nullopt);
        // Others may have started (or finished) the same render while the disk was read.
        if (auto held = peek(key))
            return next(std::move(held));
        // Two requests for one key can both be reading the disk. Without this second check each
        // would start a render, and the later insert into m_pending would drop the earlier one
        // with its waiters.
        if (const auto it = m_pending.constFind(key); it != m_pending.constEnd()) {
            (*it)->waiters.push_back(next);
            return;
        }
        startRender(path, key, side, next);
    });
}

void ThumbnailCache::diskLookup(const QString& path, const Key& key, double side, Done next)
{
    if (!m_env.persistThumbnails())
        return next(std::nullopt);
    // The store calls back on its own queue, perhaps after this cache is gone. `this` is used only
    // in a posted task, and nothing is posted once the mailbox has expired.
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    m_store->load(ThumbnailStore::digest(path), ThumbnailStore::digest(key.content), wholeSide(side),
                  [this, mailbox, path, key, side, next](QImage image) {
                      const auto box = mailbox.lock();
                      if (!box)
                          return;
                      box->post([this, path, key, side, next, image] {
                          if (image.isNull())
                              return next(std::nullopt);
                          // A picture that reached memory during the read is used in place of this
                          // one.
                          if (auto held = peek(key))
                              return next(std::move(held));
                          const Artwork artwork = thumbnailArtwork(image, side);
                          store(artwork, key, path, side, false);
                          next(artwork);
                      });
                  });
}

// The render is entered in m_pending before it asks for a slot, so requests that come while it
// waits join it. It ends in settle(), by the renderer's result or by the time limit.
void ThumbnailCache::startRender(const QString& path, const Key& key, double side, Done next)
{
    auto render = std::make_shared<Render>();
    render->path = path;
    render->side = side;
    render->waiters.push_back(std::move(next));
    m_pending.insert(key, render);
    std::weak_ptr<Render> weak = render;
    acquireSlot([this, key, weak] {
        const auto render = weak.lock();
        // A slot granted to a render that no longer counts must be handed back, or it would stay
        // taken.
        if (!render || render->settled) {
            releaseSlot();
            return;
        }
        const double scale = std::max(1.0, m_env.screenScale());
        // Rounded up and at least 1: a side of 128 at a scale of 1.25 gives 160 pixels.
        const int pixels = std::max(1, int(std::ceil(render->side * scale)));
        // The clock starts when the slot is granted, so time spent waiting for one does not count
        // against the file.
        m_env.schedule(m_env.renderTimeout, [this, key, weak] {
            if (const auto r = weak.lock())
                settle(key, r, std::nullopt, true);
        });
        std::weak_ptr<Mailbox> mailbox = m_mailbox;
        const double side = render->side;
        // The renderer may answer from any thread, so the result goes through the mailbox before
        // it touches the tables.
        m_env.renderer->render(render->path, pixels, render->cancel, [this, mailbox, key, weak, side](QImage image) {
            const auto box = mailbox.lock();
            if (!box)
                return;
            box->post([this, key, weak, side, image] {
                const auto r = weak.lock();
                if (!r)
                    return;
                settle(key, r, image.isNull() ? std::nullopt : std::optional(thumbnailArtwork(image, side)), false);
            });
        });
    });
}

// The one hand-over of a render: the first of its result and its time limit wins, the other is dropped.
void ThumbnailCache::settle(const Key& key, const std::shared_ptr<Render>& render, std::optional<Artwork> artwork,
                            bool timedOut)
{
    if (render->settled)
        return;
    render->settled = true;
    if (timedOut)
        render->cancel->cancel();
    // This may start the next waiting render within the call, so `settled` is set first. After a
    // time limit the slot is freed although the renderer may still be winding down.
    releaseSlot();
    // Compared by identity, so that another render entered under the same key is left in place.
    if (m_pending.value(key) == render)
        m_pending.remove(key);
    if (artwork) {
        store(*artwork, key, render->path, render->side, true);
    } else {
        // A time limit counts as a failure too, so a slow file is not tried again until
        // failureLifetime has passed.
        recordFailure(key);
        // A file that is gone is forgotten entirely, except for the failure just recorded, so that it
        // is not rendered again at every request.
        const QString path = render->path;
        Mailbox::runThenPost<bool>(
            workPool(), m_mailbox,
            [path] {
                // lstat looks at the name itself, so a link whose target is missing does not count
                // as gone.
                struct stat st {};
                return ::lstat(NativePath::encode(path).constData(), &st) != 0;
            },
            [this, path, key](bool gone) {
                if (!gone)
                    return;
                // Read before forget() and put back with its first expiry, so the pause is neither
                // lost nor lengthened.
                const auto until = m_failures.constFind(key);
                const std::optional<double> kept = until != m_failures.constEnd() ? std::optional(*until) : std::nullopt;
                forget({path});
                if (kept)
                    m_failures.insert(key, *kept);
            });
    }
    // Waiters run last and from a list moved out of the render, so one that asks again finds the
    // tables already updated and cannot disturb this loop.
    const std::vector<Done> waiters = std::move(render->waiters);
    for (const Done& waiter : waiters)
        waiter(artwork);
}

// ---------------------------------------------------------------- failure memory

void ThumbnailCache::recordFailure(const Key& key)
{
    const double now = m_env.uptime();
    // A full table first loses its expired entries. If 2000 or more are still live it is emptied,
    // and those files may be rendered again.
    if (m_failures.size() >= kFailureTableLimit) {
        for (auto it = m_failures.begin(); it != m_failures.end();)
            it = *it > now ? std::next(it) : m_failures.erase(it);
        if (m_failures.size() >= kFailureTableLimit)
            m_failures.clear();
    }
    // The value is the end of the pause on the uptime clock: recorded at 100 with a lifetime of
    // 30, failedRecently says yes while uptime is below 130.
    m_failures.insert(key, now + m_env.failureLifetime);
}

bool ThumbnailCache::failedRecently(const Key& key)
{
    const auto it = m_failures.find(key);
    if (it == m_failures.end())
        return false;
    if (*it > m_env.uptime())
        return true;
    m_failures.erase(it);
    return false;
}

// ---------------------------------------------------------------- render slots

int ThumbnailCache::slotLimit() const
{
    // Read afresh on each request, so a changed setting takes effect without a restart; 0 becomes
    // 1 and a million becomes 16.
    return std::clamp(m_env.thumbnailConcurrency(), 1, kMaximumSlots);
}

// `granted` may run within this call. Whoever is granted a slot owes one releaseSlot().
void ThumbnailCache::acquireSlot(std::function<void()> granted)
{
    if (m_active < slotLimit()) {
        ++m_active;
        granted();
        return;
    }
    m_waiting.push_back(std::move(granted));
}

void ThumbnailCache::releaseSlot()
{
    if (!m_waiting.empty()) {
        // The slot passes straight to the longest waiter.
        std::function<void()> next = std::move(m_waiting.front());
        // Removed before it runs, because `next` may itself release a slot. m_active stays as it
        // is, since the slot only changes hands.
        m_waiting.pop_front();
        next();
        return;
    }
    --m_active;
}

} // namespace qm
