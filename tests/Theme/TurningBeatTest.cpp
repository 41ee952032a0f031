// The busy marks' shared beat: every running mark moves in the same step to where its turn stands on
// one clock, a stopped mark stays where it stood, and the one timer runs only while some mark runs.
// The dashboard's turning arc follows the beat rather than an animation drawn on every frame.

#include "Theme/TurningBeat.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;

namespace {

// A clock the test moves by hand, handed to the beats for the test's span.
struct HandClock {
    qint64 ms = 0;
    HandClock() { TurningBeat::setClock([this] { return ms; }); }
    ~HandClock() { TurningBeat::setClock({}); }
    void at(qint64 t)
    {
        ms = t;
        TurningBeat::step();
    }
};

} // namespace

TEST(TurningBeat, RunningBeatsStepTogetherAndStoppedOnesStand)
{
    HandClock clock;
    TurningBeat arc;
    arc.setPeriod(900);
    auto pulse = std::make_unique<TurningBeat>();
    pulse->setPeriod(1200);
    EXPECT_FALSE(TurningBeat::ticking());

    arc.setRunning(true);
    pulse->setRunning(true);
    EXPECT_EQ(TurningBeat::runningCount(), 2);
    EXPECT_TRUE(TurningBeat::ticking());

    struct Step {
        qint64 at;
        double arc;
        double pulse;
    };
    // Each mark where its own turn stands on the one clock; a turn past its period starts again.
    const Step steps[] = {{450, 180, 135}, {900, 0, 270}, {1125, 90, 337.5}, {2400, 240, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        clock.at(step.at);
        EXPECT_DOUBLE_EQ(arc.angle(), step.arc);
        EXPECT_DOUBLE_EQ(pulse->angle(), step.pulse);
    }

    // Stopped, a mark stands where it was; the other goes on.
    arc.setRunning(false);
    clock.at(2625);
    EXPECT_DOUBLE_EQ(arc.angle(), 240);
    EXPECT_DOUBLE_EQ(pulse->angle(), 67.5);
    EXPECT_TRUE(TurningBeat::ticking());

    // A running mark that goes leaves the beat; with none left the timer stops.
    pulse.reset();
    EXPECT_EQ(TurningBeat::runningCount(), 0);
    EXPECT_FALSE(TurningBeat::ticking());
    clock.at(3000);   // nothing left to step
    EXPECT_DOUBLE_EQ(arc.angle(), 240);

    // Started again, it takes up the clock's place at once.
    arc.setRunning(true);
    EXPECT_DOUBLE_EQ(arc.angle(), 120);
    arc.setRunning(false);
}

TEST(TurningBeat, TheDashboardsTurningArcFollowsTheBeat)
{
    HandClock clock;
    qmtest::ViewHost host;
    QQuickItem* view = host.show("TurningArc { objectName: \"arc\"; width: 16; height: 16 }", {40, 40});
    ASSERT_NE(view, nullptr);
    host.window.requestActivate();
    ASSERT_TRUE(qmtest::waitUntil([&] { return host.window.isActive(); }));
    QQuickItem* arc = host.first(QStringLiteral("arc"));
    ASSERT_NE(arc, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([] { return TurningBeat::runningCount() == 1; }));
    // A quarter of its 0.9 s turn, then three quarters: the arc stands where the beat puts it.
    for (const auto& [at, degrees] : {std::pair<qint64, double>{225, 90}, {675, 270}}) {
        SCOPED_TRACE(at);
        clock.at(at);
        EXPECT_DOUBLE_EQ(arc->rotation(), degrees);
    }
}
