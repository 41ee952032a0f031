// PropertyListWriter::writeInOrder: the items of a large document written as fragments on a few
// threads and appended in order on the calling thread, which writes runs itself rather than wait.

#include "Platform/PropertyList.h"

#include "Platform/ParallelChunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

namespace {

// One run's fragment on its way from the thread that writes it to the appending thread; runs k and
// k + window share a slot, the later one written once the earlier is appended.
struct RunSlot {
    std::unique_ptr<PropertyListWriter> fragment;
    bool ready = false;
    std::exception_ptr failure;
};

} // namespace

int PropertyListWriter::fragmentThreads()
{
    return std::clamp(usableCores() - 1, 0, 4);
}

bool PropertyListWriter::writeInOrder(std::size_t count, std::size_t run, int threads, const WriteRun& write,
                                      const std::atomic<bool>* stop)
{
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    run = std::max<std::size_t>(1, run);
    const std::size_t runs = (count + run - 1) / run;
    const auto first = [&](std::size_t k) { return k * run; };
    const auto last = [&](std::size_t k) { return std::min(count, (k + 1) * run); };
    if (threads <= 0 || runs <= 1) {
        for (std::size_t k = 0; k < runs; ++k) {
            if (stopped())
                return false;
            write(*this, first(k), last(k));
        }
        return !stopped();
    }

    // A run per thread, this one's included, and one more made ahead.
    const std::size_t window = std::size_t(threads) + 2;
    std::vector<RunSlot> slots(window);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0;       // the next run no thread has taken
    std::size_t appended = 0;   // runs appended
    bool quit = false;
    // Writes run k into `fragment` and hands it over in the run's slot; `fragment` is then the
    // slot's last one, appended, to be written again.
    const auto encode = [&](std::unique_ptr<PropertyListWriter>& fragment, std::size_t k) {
        RunSlot& slot = slots[k % window];
        std::exception_ptr failure;
        try {
            if (!fragment)
                fragment = std::make_unique<PropertyListWriter>(Fragment{});
            else
                fragment->restart();   // here rather than on the appending thread
            write(*fragment, first(k), last(k));
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard guard(lock);
            std::swap(slot.fragment, fragment);
            slot.failure = failure;
            slot.ready = true;
        }
        changed.notify_all();
    };
    const auto work = [&] {
        std::unique_ptr<PropertyListWriter> fragment;
        for (;;) {
            std::size_t k;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return quit || next >= runs || next < appended + window; });
                if (quit || next >= runs)
                    return;
                k = next++;
            }
            encode(fragment, k);
        }
    };
    // However this thread leaves (a failure of its own included), the threads are stopped and joined.
    struct Helpers {
        std::mutex& lock;
        std::condition_variable& changed;
        bool& quit;
        std::vector<std::thread> threads;
        ~Helpers()
        {
            {
                std::lock_guard guard(lock);
                quit = true;
            }
            changed.notify_all();
            for (std::thread& thread : threads)
                thread.join();
        }
    } helpers{lock, changed, quit, {}};
    helpers.threads.reserve(std::size_t(threads));
    for (int i = 0; i < threads; ++i)
        helpers.threads.emplace_back(work);

    // Each run in turn: appended once its fragment is ready; written here in place when no thread
    // has taken it yet (cheaper than a fragment appended). With one or two other threads, while one
    // of them is still writing it, a later run is written here as a fragment instead of waiting:
    // appending a run takes about a third of the time of writing one (a 1M-file index: 0.55 s
    // against 1.5 s), so up to two threads make runs slower than they are appended, and more make
    // them faster, a run written here then holding up the appending.
    const bool helping = threads <= 2;
    std::unique_ptr<PropertyListWriter> own;
    std::exception_ptr failure;
    bool done = true;
    for (std::size_t k = 0; k < runs; ++k) {
        RunSlot& slot = slots[k % window];
        bool inPlace = false;
        for (;;) {
            std::unique_lock guard(lock);
            if (slot.ready)
                break;
            if (next == k) {
                next = k + 1;
                inPlace = true;
                break;
            }
            if (helping && next < runs && next < appended + window) {
                const std::size_t later = next++;
                guard.unlock();
                encode(own, later);
                continue;
            }
            changed.wait(guard, [&] { return slot.ready; });
        }
        if (stopped() || (!inPlace && slot.failure)) {
            failure = inPlace ? nullptr : slot.failure;
            done = false;
            break;
        }
        if (inPlace)
            write(*this, first(k), last(k));
        else
            absorb(*slot.fragment);
        {
            std::lock_guard guard(lock);
            slot.ready = false;
            ++appended;
        }
        changed.notify_all();
    }
    if (failure)
        std::rethrow_exception(failure);   // the helpers are joined on the way out
    return done;
}

} // namespace qm
