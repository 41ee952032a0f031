// The stage's scroll engine: the frame step, the eased approach and its snap, the rubber band let go
// when its wheel events stop, and motion off.
#include "Core/OnboardingStage/OnboardingScrollEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using qm::OnboardingScrollEngine;

// One tick from rest toward page 1 after `gap` seconds (none: the first tick): the step it took.
TEST(OnboardingScrollEngine, FrameStepIsCappedAndFloored)
{
    struct Case {
        const char* what;
        double gap;   // < 0: the first tick
        double step;
    };
    const Case cases[] = {
        {"first tick", -1, 1.0 / 60},
        {"same time", 0, 0.001},
        {"two seconds later", 2, 0.05},
        {"a normal frame", 0.02, 0.02},
    };
    for (const Case& c : cases) {
        OnboardingScrollEngine e(100);
        if (c.gap >= 0)
            e.tick(100, true);   // at rest on page 0: nothing moves
        e.target = 1;
        const double pos = e.tick(100 + std::max(c.gap, 0.0), true);
        EXPECT_NEAR(pos, 1 - std::exp(-9 * c.step), 1e-12) << c.what;
        EXPECT_NEAR(e.velocity, pos / c.step, 1e-9) << c.what;
    }
}

TEST(OnboardingScrollEngine, FirstStepTowardTheNextPage)
{
    OnboardingScrollEngine e(0);
    e.target = 1;
    EXPECT_NEAR(e.tick(0, true), 0.139, 0.0005);
    EXPECT_NEAR(e.velocity, 8.4, 0.05);
    EXPECT_EQ(e.lastMoving, 0);
    EXPECT_NEAR(e.tick(0.016, true), 1 - std::exp(-9 * (1.0 / 60 + 0.016)), 1e-9);
    EXPECT_EQ(e.lastMoving, 0.016);
}

TEST(OnboardingScrollEngine, SnapsOntoItsGoalThenRests)
{
    OnboardingScrollEngine e(0);
    e.target = 1;
    double t = 0;
    int ticks = 0;
    while (e.pos != 1 && ticks < 1000) {
        const double before = e.pos;
        e.tick(t += 1.0 / 60, true);
        ++ticks;
        if (e.pos == 1)
            EXPECT_NEAR(e.velocity, (1 - before) * 60, 1e-9);   // the last small step over dt
        else
            EXPECT_GE(std::abs(1 - e.pos), OnboardingScrollEngine::snapDistance);
    }
    ASSERT_EQ(e.pos, 1.0);
    EXPECT_TRUE(e.settled());
    e.tick(t += 1.0 / 60, true);
    EXPECT_EQ(e.velocity, 0.0);
    EXPECT_EQ(e.pos, 1.0);
}

TEST(OnboardingScrollEngine, RubberBandLetGoWhenTheWheelStops)
{
    struct Case {
        double eventAge;
        bool kept;
    };
    for (const Case c : {Case{0.25, false}, Case{0.15, true}}) {
        OnboardingScrollEngine e(0);
        e.tick(10, true);
        e.drag = 0.1;
        e.accumulated = 80;
        e.lastEvent = 10.02 - c.eventAge;
        e.tick(10.02, true);
        EXPECT_EQ(e.drag, c.kept ? 0.1 : 0.0) << c.eventAge;
        EXPECT_EQ(e.accumulated, c.kept ? 80.0 : 0.0) << c.eventAge;
        EXPECT_EQ(e.pos > 0, c.kept) << "eases toward target + drag";
        EXPECT_EQ(e.settled(), !c.kept);
    }
}

TEST(OnboardingScrollEngine, MotionOffIsImmediate)
{
    OnboardingScrollEngine e(5);
    e.target = 3;
    e.drag = -0.12;
    e.lastEvent = 6;
    EXPECT_DOUBLE_EQ(e.tick(6.1, false), 2.88);
    EXPECT_EQ(e.velocity, 0.0);
    EXPECT_EQ(e.lastMoving, 5.0);   // untouched
    e.target = 0;
    EXPECT_DOUBLE_EQ(e.tick(6.11, false), -0.12);
}
