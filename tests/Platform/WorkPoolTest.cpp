// Long work of the program's own leaves Qt's drawing free: with every thread of the work pool held
// by tasks that do not end, a large blend on this thread (one the raster engine cuts into slices for
// Qt's pool and waits for) still finishes. When the program's work ran on Qt's global pool, the same
// blend waited until a task ended: the window's drawing stood still for as long as a ZIP extraction
// or a large deletion ran on every core.

#include "Platform/WorkPool.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qm;

TEST(WorkPool, LongWorkLeavesTheRasterEnginesSlicesFree)
{
    QThreadPool& pool = workPool();
    const int threads = pool.maxThreadCount();
    ASSERT_GE(threads, 1);

    // Every thread of the pool held until the test lets go (or, should the blend wait for them,
    // until a watchdog does after 30 s, so that the test fails instead of hanging).
    QSemaphore started;
    QSemaphore release;
    for (int i = 0; i < threads; ++i) {
        pool.start([&] {
            started.release();
            release.acquire();
        });
    }
    ASSERT_TRUE(started.tryAcquire(threads, 60'000));
    std::atomic<bool> blendDone = false;
    std::atomic<bool> watchdogLetGo = false;
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !blendDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!blendDone) {
            watchdogLetGo = true;
            release.release(threads);
        }
    });

    // A translucent picture over a large one, and a translucent fill: both are handed out in slices.
    QImage target(1200, 1000, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QImage over(1200, 1000, QImage::Format_ARGB32_Premultiplied);
    over.fill(QColor(20, 40, 60, 128));
    {
        QPainter painter(&target);
        painter.drawImage(0, 0, over);
        painter.fillRect(target.rect(), QColor(0, 0, 0, 90));
    }
    blendDone = true;
    const bool heldWhileDrawn = !watchdogLetGo;
    watchdog.join();
    if (!watchdogLetGo)
        release.release(threads);
    pool.waitForDone();

    EXPECT_TRUE(heldWhileDrawn) << "the blend waited for the program's own work to end";
    const QColor middle = target.pixelColor(600, 500);
    EXPECT_LT(middle.red(), 255);   // drawn
}
