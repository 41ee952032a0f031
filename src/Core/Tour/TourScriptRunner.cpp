#include "Core/Tour/TourScriptRunner.h"

#include "Core/Tour/TourPointerDriver.h"

namespace qm {

TourScriptRunner::TourScriptRunner(TourPointerDriver& pointer, std::unique_ptr<TourTimer> timer)
    : m_pointer(pointer), m_timer(std::move(timer))
{
}

void TourScriptRunner::run(TourScript script)
{
    cancel();
    m_script = std::move(script);
    m_index = 0;
    proceed();
}

void TourScriptRunner::cancel()
{
    ++m_run;
    m_timer->stop();
    m_script.clear();
    m_index = 0;
}

void TourScriptRunner::proceed()
{
    const quint64 run = m_run;
    while (run == m_run && m_index < m_script.size()) {
        TourMove& move = m_script[m_index++];
        if (move.waitMs < 0) {
            // A change may end this run (the tour ends and its overlay cancels): the copy keeps the
            // closure alive while it runs.
            const std::function<void()> change = move.change;
            if (change)
                change();
            continue;
        }
        const qint64 epoch = m_pointer.epoch();
        m_timer->start(move.waitMs, [this, run, epoch] {
            if (run != m_run)
                return;
            if (m_pointer.epoch() != epoch) {
                cancel();
                return;
            }
            proceed();
        });
        return;
    }
}

} // namespace qm
