#pragma once

// Runs a tour demonstration: a list of moves, each either a change made at once (the pointer enters,
// a character goes into the query) or a wait. After every wait it goes on only if it was not
// cancelled and the pointer's generation (`TourPointerDriver::epoch`, remembered when the wait began)
// is unchanged: a step change resets the pointer, and the old demonstration then stops at its next
// wait without touching anything more. A reset does not cut a wait short; cancel() does, and nothing
// after it runs.
//
// Main thread only. Nothing fails; a stopped script just ends.

#include "Core/Tour/TourTimer.h"

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class TourPointerDriver;

struct TourMove {
    std::function<void()> change;   // done at once, or:
    int waitMs = -1;                // a wait of this many milliseconds
};
using TourScript = std::vector<TourMove>;

class TourScriptRunner {
public:
    TourScriptRunner(TourPointerDriver& pointer, std::unique_ptr<TourTimer> timer);

    // Runs `script` from its start (a script under way is cancelled first).
    void run(TourScript script);
    void cancel();
    bool isRunning() const { return m_index < m_script.size(); }

private:
    void proceed();

    TourPointerDriver& m_pointer;
    std::unique_ptr<TourTimer> m_timer;
    TourScript m_script;
    size_t m_index = 0;
    quint64 m_run = 0;   // which run a wait belongs to
};

} // namespace qm
