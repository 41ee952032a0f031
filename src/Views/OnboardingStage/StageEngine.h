#pragma once

#include "Core/OnboardingStage/OnboardingScrollEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The stage's scroll engine as the stage's QML holds it: the page to rest on (`target`, the flow's
// step) and the motion switch in, the eased position and velocity out. `awake` says whether it still
// moves: the stage's frame animation runs only while it does, so a stage at rest asks for no frames
// and ticks nothing. A new target or a motion change wakes it; it falls asleep on the tick after it
// reached its goal (that tick brings the velocity to 0). Time is this object's own monotonic clock
// (`tick`) or the caller's (`tickAt`, seconds). `ticks` counts the ticks made, for the pacing bench
// and tests. Main thread; never fails.
class StageEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool motion READ motion WRITE setMotion NOTIFY motionChanged)
    Q_PROPERTY(double pos READ pos NOTIFY moved)
    Q_PROPERTY(double velocity READ velocity NOTIFY moved)
    Q_PROPERTY(bool awake READ awake NOTIFY awakeChanged)
    Q_PROPERTY(int ticks READ ticks NOTIFY moved)
public:
    explicit StageEngine(QObject* parent = nullptr);

    double target() const { return m_engine.target; }
    void setTarget(double page);
    bool motion() const { return m_motion; }
    void setMotion(bool on);
    double pos() const { return m_engine.pos; }
    double velocity() const { return m_engine.velocity; }
    bool awake() const { return m_awake; }
    int ticks() const { return m_ticks; }

    Q_INVOKABLE void tick();
    Q_INVOKABLE void tickAt(double seconds);
    // Puts the position on the target at once (a stage shown already at rest).
    Q_INVOKABLE void jump();

    const OnboardingScrollEngine& engine() const { return m_engine; }
    // The wheel's gesture state lives in the engine (accumulated, drag, cooldown, last event); who
    // changes it calls `wake()` after, so a lean starts the frames.
    OnboardingScrollEngine& gesture() { return m_engine; }
    void wake() { updateAwake(); }
    // Seconds on the clock `tick()` reads.
    double now() const { return m_clock.nsecsElapsed() / 1e9; }

Q_SIGNALS:
    void targetChanged();
    void motionChanged();
    void moved();
    void awakeChanged();

private:
    void updateAwake();
    OnboardingScrollEngine m_engine;
    QElapsedTimer m_clock;
    bool m_motion = true;
    bool m_awake = false;
    int m_ticks = 0;
};

} // namespace qm
