// PropertyListWriter::writeInOrder: the items of a large document written as fragments on a few
// threads and appended in order on the calling thread.

#include "Platform/PropertyList.h"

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

bool PropertyListWriter::writeInOrder(std::size_t count, std::size_t run, int threads, const WriteRun& write,
                                      const std::atomic<bool>* stop)
{
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    run = std::max<std::size_t>(1, run);
    const std::size_t runs = (count + run - 1) / run;
    if (threads <= 0 || runs <= 1) {
        for (std::size_t from = 0; from < count; from += run) {
            if (stopped())
                return false;
            write(*this, from, std::min(count, from + run));
        }
        return !stopped();
    }

    const std::size_t window = std::size_t(threads) + 1;
    std::vector<RunSlot> slots(window);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t next = 0;       // the next run to write
    std::size_t appended = 0;   // runs appended
    bool quit = false;
    auto work = [&] {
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
            RunSlot& slot = slots[k % window];
            std::exception_ptr failure;
            try {
                if (!fragment)
                    fragment = std::make_unique<PropertyListWriter>(Fragment{});
                else
                    fragment->restart();   // here rather than on the appending thread
                write(*fragment, k * run, std::min(count, (k + 1) * run));
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard guard(lock);
                // The slot's last fragment, appended, is this thread's next one.
                std::swap(slot.fragment, fragment);
                slot.failure = failure;
                slot.ready = true;
            }
            changed.notify_all();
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

    std::exception_ptr failure;
    bool done = true;
    for (std::size_t k = 0; k < runs; ++k) {
        RunSlot& slot = slots[k % window];
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [&] { return slot.ready; });
        }
        if (slot.failure || stopped()) {
            failure = slot.failure;
            done = false;
            break;
        }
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
