/*
 * Replaces a running job by raising its stop flag and joining its thread before the next one
 * starts, so start() returns only once the old job has heeded the flag or finished.
 */
#include "Core/Index/ScanRunner.h"

namespace qm {

ScanRunner::~ScanRunner()
{
    stop();
    wait();
}

void ScanRunner::start(Job job)
{
    std::lock_guard guard(m_mutex);
    if (m_stop)
        m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
    // Each job gets new flags, because a raised stop flag is never lowered again.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_running = std::make_shared<std::atomic<bool>>(true);
    m_thread = std::thread([job = std::move(job), stop = m_stop, running = m_running] {
        job(stop);
        running->store(false);
    });
}

void ScanRunner::stop()
{
    std::lock_guard guard(m_mutex);
    if (m_stop)
        m_stop->store(true);
}

void ScanRunner::wait()
{
    std::lock_guard guard(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
}

bool ScanRunner::isRunning() const
{
    std::lock_guard guard(m_mutex);
    return m_running && m_running->load();
}

} // namespace qm
