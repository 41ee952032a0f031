#pragma once

#include "Core/Index/StorageScanner.h"

#include <functional>
#include <mutex>
#include <thread>

namespace qm {

// Runs one scan job at a time on its own thread. Starting a job stops the running one and waits until
// its walk has really returned, so two walks never load the disk side by side.
class ScanRunner {
public:
    using Job = std::function<void(const StopFlag& stop)>;

    ScanRunner() = default;
    ~ScanRunner();
    ScanRunner(const ScanRunner&) = delete;
    ScanRunner& operator=(const ScanRunner&) = delete;

    void start(Job job);
    // Asks the running job to stop; returns at once.
    void stop();
    // Waits for the running job to return.
    void wait();
    bool isRunning() const;

private:
    mutable std::mutex m_mutex;
    std::thread m_thread;
    StopFlag m_stop;
    std::shared_ptr<std::atomic<bool>> m_running;
};

} // namespace qm
