#pragma once

#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailStore.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qmtest {

// A renderer that answers only when told: records every request, in order.
class FakeRenderer : public qm::ThumbnailRenderer {
public:
    struct Request {
        QString path;
        int pixels = 0;
        qm::CancelToken cancel;
        Done done;
    };
    void render(const QString& path, int pixelSide, qm::CancelToken cancel, Done done) override
    {
        std::lock_guard guard(mutex);
        requests.push_back({path, pixelSide, std::move(cancel), std::move(done)});
    }
    // Answers request `i` (the answer arrives on the main thread through the cache's mailbox).
    void answer(size_t i, const QImage& image) { requests.at(i).done(image); }
    size_t count()
    {
        std::lock_guard guard(mutex);
        return requests.size();
    }
    std::mutex mutex;
    std::vector<Request> requests;
};

// Clocks and timers that move only when a test moves them.
struct ManualTime {
    double uptime = 1000.0;
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    struct Timer {
        double at;
        std::function<void()> fire;
    };
    std::vector<Timer> timers;
    // Fires every timer due at the current uptime.
    void advance(double seconds)
    {
        uptime += seconds;
        now = now.addMSecs(qint64(seconds * 1000));
        std::vector<Timer> due;
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->at <= uptime) {
                due.push_back(std::move(*it));
                it = timers.erase(it);
            } else {
                ++it;
            }
        }
        for (Timer& t : due)
            t.fire();
    }
};

struct CacheRig {
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    std::shared_ptr<ManualTime> time = std::make_shared<ManualTime>();
    std::unique_ptr<qm::ThumbnailStore> store;
    bool persist = false;
    int concurrency = 4;
    bool previews = true;
    std::unique_ptr<qm::ThumbnailCache> cache;

    // A cache on fakes; `storeRoot` empty: a store in a fresh temporary folder.
    explicit CacheRig(bool persistOnDisk = false, QString storeRoot = {});
    ~CacheRig();
    qm::ThumbnailEnvironment environment();
};

QImage solidImage(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32);

// Spins the loop until the asynchronous answer arrives.
std::optional<qm::Artwork> previewNow(qm::ThumbnailCache& cache, const QString& path, const qm::ThumbnailCache::Key& key,
                                      double side);

} // namespace qmtest
