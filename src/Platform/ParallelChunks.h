#pragma once

// Splits [0, count) into `chunks` contiguous ranges and runs them at once, the first on the calling
// thread; returns when every range is done, rethrowing the first failure of a range. For stages of
// one build whose records are independent. usableCores(): the cores this process may run on (its
// affinity, which can be fewer than the machine has), for sizing such work; any thread.

#include <QtGlobal>

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

// The cores this process may run on: its affinity mask's count, the machine's when that cannot be
// read; at least one.
inline int usableCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                              : int(std::thread::hardware_concurrency());
    return std::max(1, cores);
}

template <typename F>
void forChunks(qsizetype count, int chunks, const F& work)
{
    chunks = int(std::max<qsizetype>(1, std::min<qsizetype>(chunks, count)));
    const auto begin = [&](int chunk) { return count * chunk / chunks; };
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&](int chunk) {
        try {
            work(chunk, begin(chunk), begin(chunk + 1));
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(std::size_t(chunks - 1));
    for (int chunk = 1; chunk < chunks; ++chunk)
        helpers.emplace_back(run, chunk);
    run(0);
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qm
