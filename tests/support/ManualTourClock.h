#pragma once

// A clock for the product tour that only moves when the test says so: hand `timers()` to
// `ProductTourFlow::setTimers` and every wait of the tour comes due when advance() passes its end,
// in the order they end. Main thread only.

#include "Core/Tour/TourTimer.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <list>
#include <memory>

namespace qmtest {

class ManualTourClock {
public:
    qint64 now() const { return m_now; }

    qm::TourTimers timers()
    {
        return [state = m_state] { return std::make_unique<Timer>(state); };
    }

    // Moves the clock `ms` on, firing each wait as the clock reaches its end (events in between, so
    // what a change posts is handled before the next wait is due).
    void advance(qint64 ms)
    {
        const qint64 end = m_state->now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : m_state->timers)
                if (t->m_active && t->m_due <= end && (!next || t->m_due < next->m_due))
                    next = t;
            if (!next)
                break;
            m_state->now = next->m_due;
            next->m_active = false;
            if (std::function<void()> done = std::exchange(next->m_done, {}))
                done();
            QCoreApplication::processEvents();
        }
        m_state->now = end;
        QCoreApplication::processEvents();
    }

private:
    struct State;
    class Timer final : public qm::TourTimer {
    public:
        explicit Timer(std::shared_ptr<State> state) : m_state(std::move(state)) { m_state->timers.push_back(this); }
        ~Timer() override { m_state->timers.remove(this); }
        void start(int ms, std::function<void()> done) override
        {
            m_due = m_state->now + std::max(ms, 0);
            m_done = std::move(done);
            m_active = true;
        }
        void stop() override
        {
            m_active = false;
            m_done = {};
        }
        bool isActive() const override { return m_active; }

        std::shared_ptr<State> m_state;
        qint64 m_due = 0;
        bool m_active = false;
        std::function<void()> m_done;
    };
    struct State {
        qint64 now = 0;
        std::list<Timer*> timers;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    qint64& m_now = m_state->now;
};

} // namespace qmtest
