#pragma once

// The tour's one kind of wait: calls back once after a number of milliseconds on the monotonic clock,
// unless stopped first. Every wait of the tour (the demonstrations' pauses, the start after the
// first-run onboarding) goes through one, so a test can hand the tour a clock it moves by hand
// (`ProductTourFlow::setTimers`). `SystemTourTimer` is the real one, over a QTimer.
//
// Main thread only. Nothing fails; a new start replaces a wait under way, stop() drops it unheard.

#include <QTimer>

#include <functional>
#include <memory>

namespace qm {

class TourTimer {
public:
    virtual ~TourTimer() = default;
    virtual void start(int ms, std::function<void()> done) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using TourTimers = std::function<std::unique_ptr<TourTimer>()>;

class SystemTourTimer final : public TourTimer {
public:
    SystemTourTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (std::function<void()> done = std::exchange(m_done, {}))
                done();
        });
    }
    void start(int ms, std::function<void()> done) override
    {
        m_done = std::move(done);
        m_timer.start(std::max(ms, 0));
    }
    void stop() override
    {
        m_timer.stop();
        m_done = {};
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_done;
};

} // namespace qm
