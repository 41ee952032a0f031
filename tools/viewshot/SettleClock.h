#pragma once

// The animation clock a view settles on before its picture. While installed it replaces the wall
// clock of every animation on the main thread (QML animations, Behaviors, transitions, QML Timers):
// time moves only when `run` steps it, in fixed frames, with the events those frames post handled
// between steps, so a view is drawn after exactly the asked animation time however busy the machine
// is, and without waiting that time. Main thread only; one at a time. A second clock installed while
// one is live is refused by Qt with a warning (which fails a window test).

#include <QAnimationDriver>
#include <QVariantAnimation>

#include <functional>

namespace qm::viewshot {

class SettleClock : public QAnimationDriver {
public:
    static constexpr int frameMs = 16; // one frame of a 60 Hz screen
    static constexpr int workLimitMs = 20'000;

    SettleClock();
    ~SettleClock() override;

    // Moves the animations' time on by `ms`, a frame at a time, handling the posted events after
    // each frame. Before each frame and at the end it waits (on the wall clock, at most
    // `workLimitMs` in all) while `busy` says work the view waits for is still under way.
    void run(int ms, const std::function<bool()>& busy = {});

    qint64 elapsed() const override;

protected:
    void start() override;

private:
    qint64 m_now = 0;
    // Runs through the settle so the clock is never set aside: with only pauses left (a QML Timer
    // waiting), the animation system would wait them out on a wall-clock timer instead.
    QVariantAnimation m_keepRunning;
};

} // namespace qm::viewshot
