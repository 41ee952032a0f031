/*
 * Exercises the background reading of disk capacities with a reader the test can hold back. Each
 * test hands the readings a gate's reader, a thread pool of its own and a clock, then sets the
 * disks, which starts the reads. Holding one mount point shows that the other disk still gets its
 * figures, and that the owner can be destroyed while a read runs. The gate is shared between the
 * test and the pool's threads, so it has to outlive every read.
 */
#include "Core/DiskCards/CapacityReadings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace qm;

namespace {

// A reader that blocks every read of the mount points it is told to hold until released.
struct CapacityGate {
    // Guards open; the counters are atomic and need no lock.
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> reads{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    qint64 total = 1000;

    // The returned reader keeps a pointer to this gate but its own copy of the path.
    CapacityReadings::Reader reader(const QString& blocked)
    {
        return [this, blocked](const QString& path) -> std::optional<Volumes::Capacity> {
            ++reads;
            const int now = ++inFlight;
            int seen = mostInFlight.load();
            // Raises the recorded maximum without a lock. A failed exchange reloads seen, so the
            // loop ends once this thread's value is stored or another thread has stored one at
            // least as high.
            while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {}
            if (path == blocked) {
                std::unique_lock lock(mutex);
                // The predicate covers spurious wakeups and a release that came before the wait.
                cv.wait(lock, [this] { return open; });
            }
            --inFlight;
            return Volumes::Capacity{total, 250};
        };
    }
    // The gate stays open afterwards, so later reads pass straight through.
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

QList<VolumeIdentity> capacityDisks()
{
    return {{"slow", "Slow", "/media/slow", false, true}, {"fast", "Fast", "/media/fast", false, true}};
}

} // namespace

TEST(CapacityReadings, OneReadPerDiskAndASlowDiskHoldsUpNoOther)
{
    QThreadPool pool;
    CapacityGate gate;
    double now = 100;
    CapacityReadings readings(gate.reader("/media/slow"), &pool, [&] { return now; });
    readings.setDisks(capacityDisks());
    ASSERT_TRUE(qmtest::waitUntil([&] { return readings.readings().contains("fast"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(readings.isLoading("slow"));
    EXPECT_TRUE(readings.timerActive());
    // Passes while the slow disk hangs read the fast one again, never the slow one twice.
    for (int pass = 0; pass < 2; ++pass) {
        readings.refresh();
        // Lets the fast disk finish before the next pass, so that each refresh finds it idle and
        // starts exactly one read of it.
        ASSERT_TRUE(qmtest::waitUntil([&] { return !readings.isLoading("fast"); }, std::chrono::seconds(20)));
    }
    EXPECT_EQ(readings.readsStarted(), 4);   // slow once, fast three times
    gate.release();
    ASSERT_TRUE(qmtest::waitUntil([&] { return readings.readings().contains("slow"); }, std::chrono::seconds(20)));
    // The last value is the time from the test's clock, still 100 when the read came in.
    EXPECT_EQ(readings.readings().value("slow"), (CapacityReading{1000, 250, 0, 100}));
    // An old reading shows as stale.
    EXPECT_FALSE(readings.isStale("slow"));
    // The clock is captured by reference, so moving the variable ages the reading without any
    // waiting.
    now += DiskDeck::staleSeconds + 1;
    EXPECT_TRUE(readings.isStale("slow"));
    pool.waitForDone();
}

TEST(CapacityReadings, AZeroTotalStoresNothing)
{
    QThreadPool pool;
    CapacityGate gate;
    gate.total = 0;
    // Opened before the first read, so nothing blocks here.
    gate.release();
    CapacityReadings readings(gate.reader({}), &pool, [] { return 0.0; });
    readings.setDisks(capacityDisks());
    // Waits for loading to end, since no reading will appear to wait for.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !readings.isLoading("slow") && !readings.isLoading("fast"); },
                                  std::chrono::seconds(20)));
    EXPECT_TRUE(readings.readings().isEmpty());
    // The figure of such a disk stays the dash.
    DiskDeckInput in;
    in.volumes = capacityDisks();
    in.capacities = readings.readings();
    EXPECT_EQ(DiskDeck::figure(in, DiskCard::other("slow")), QString::fromUtf8("\u2013"));
    // Without disks there is nothing left to poll, and the timer stops.
    readings.setDisks({});
    EXPECT_FALSE(readings.timerActive());
    pool.waitForDone();
}

TEST(CapacityReadings, OwnerGoneMidReadIsClean)
{
    QThreadPool pool;
    CapacityGate gate;
    {
        auto readings = std::make_unique<CapacityReadings>(gate.reader("/media/slow"), &pool, [] { return 0.0; });
        readings->setDisks(capacityDisks());
        // Both reads must have begun before the owner goes; the slow one is then held inside the
        // reader.
        ASSERT_TRUE(qmtest::waitUntil([&] { return gate.inFlight.load() >= 1 && gate.reads.load() == 2; },
                                      std::chrono::seconds(20)));
    }
    // Must come before waitForDone, which would otherwise wait forever for the held read.
    gate.release();
    pool.waitForDone();
    qmtest::spin(std::chrono::milliseconds(0));   // deliver anything posted (nothing may arrive)
    EXPECT_EQ(gate.reads.load(), 2);
}
