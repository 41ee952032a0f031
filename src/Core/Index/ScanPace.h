#pragma once

// The throttle and progress counter of one scan or refresh, shared by all its steps and by all the
// threads of a walk: counting is lock-free, and one thread at a time reports progress (at most every
// 250 ms) or rests for the stored breath (every 25 ms, so that a scan leaves the disk and the cores to
// the user). A pace made with `Rests::never` reports but never rests (the first index, which the user
// waits for with nothing to show yet). A cancelled token stops the walk at its next entry. Any thread;
// nothing here fails. Tests give their own clock and sleep (`Timing`).

#include "Core/Index/IndexRecords.h"
#include "Platform/CancelToken.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace qm {

// What a scan reports: progress while it runs, then its snapshot once, last.
struct ScanEvent {
    enum class Kind { progress, finished };
    Kind kind = Kind::progress;
    qint64 discovered = 0;
    QString path;
    StorageSnapshot snapshot;
};

class ScanPace {
public:
    using Emit = std::function<void(const ScanEvent&)>;
    using Clock = std::chrono::steady_clock;
    enum class Rests { asSet, never };
    // What the pace reads the time from and rests with; empty: the steady clock, the thread's sleep.
    struct Timing {
        std::function<Clock::time_point()> now;
        std::function<void(std::chrono::duration<double>)> sleep;
    };

    explicit ScanPace(Emit emit = {}, CancelToken stop = {}, Rests rests = Rests::asSet, Timing timing = {});
    ScanPace(const ScanPace&) = delete;
    ScanPace& operator=(const ScanPace&) = delete;
    // Counts `files` more files (a walk counts a folder's files at once), reports, or rests.
    void tick(const QString& path, qint64 files = 1);
    bool stopped() const { return isCancelled(m_stop); }
    bool rests() const { return m_rests == Rests::asSet; }
    qint64 discovered() const { return m_discovered.load(std::memory_order_relaxed); }

private:
    Clock::time_point now() const { return m_timing.now ? m_timing.now() : Clock::now(); }

    Emit m_emit;
    CancelToken m_stop;
    Rests m_rests;
    Timing m_timing;
    std::atomic<qint64> m_discovered{0};
    // When the next thread to count may report or pause, as clock ticks; apart from the counter so
    // that counting does not keep invalidating it.
    alignas(64) std::atomic<Clock::rep> m_nextCheck{0};
    std::mutex m_lock;   // held while reporting or resting
    std::atomic<bool> m_resting{false};
    std::optional<Clock::time_point> m_lastEmit;
    Clock::time_point m_lastBreath;
};

} // namespace qm
