/*
 * Counts files for a walk and decides, at each tick, whether the calling thread should also report
 * or rest. A tick before m_nextCheck ends after counting; a later one tries for the lock, and the
 * thread that gets it reports, rests and sets the next check time. A thread that misses the lock
 * goes on at once, or first waits out a rest in progress.
 */
#include "Core/Index/ScanPace.h"

#include "Core/Settings/ScannerSettings.h"

#include <thread>

namespace qm {

ScanPace::ScanPace(Emit emit, CancelToken stop, Rests rests, Timing timing)
    : m_emit(std::move(emit)), m_stop(std::move(stop)), m_rests(rests), m_timing(std::move(timing)),
      m_lastBreath(now())
{
}

void ScanPace::tick(const QString& path, qint64 files)
{
    const qint64 discovered = m_discovered.fetch_add(files, std::memory_order_relaxed) + files;
    auto now = this->now();
    if (now.time_since_epoch().count() < m_nextCheck.load(std::memory_order_relaxed))
        return;
    // Another thread reporting right now does it for this one too; while one rests, all rest.
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (m_resting.load(std::memory_order_relaxed))
            std::lock_guard wait(m_lock);
        return;
    }
    if (!m_lastEmit || now - *m_lastEmit > std::chrono::milliseconds(250)) {
        m_lastEmit = now;
        if (m_emit)
            m_emit(ScanEvent{ScanEvent::Kind::progress, discovered, path, {}});
    }
    if (now - m_lastBreath > std::chrono::milliseconds(25)) {
        const double breath = rests() ? ScannerSettings::breath() : 0.0;
        if (breath > 0) {
            m_resting.store(true, std::memory_order_relaxed);
            if (m_timing.sleep)
                m_timing.sleep(std::chrono::duration<double>(breath));
            else
                std::this_thread::sleep_for(std::chrono::duration<double>(breath));
            m_resting.store(false, std::memory_order_relaxed);
        }
        // The time is read again after the rest, so the next 25 ms count from its end.
        m_lastBreath = now = this->now();
    }
    // With a report at 0 ms and a breath at 100 ms, the next check falls at min(250, 125) = 125
    // ms.
    const auto next = std::min(*m_lastEmit + std::chrono::milliseconds(250), m_lastBreath + std::chrono::milliseconds(25));
    m_nextCheck.store(std::max(next, now).time_since_epoch().count(), std::memory_order_relaxed);
}

} // namespace qm
