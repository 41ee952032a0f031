// The first run's flow: the beat guard that paces paging, the unpaced landing, and the finish that
// marks the first launch and hands over to the tour once.
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace qm;
using namespace std::chrono_literals;
using Step = OnboardingFlow::Step;

namespace {

// Each test gets a flow on the process-wide settings, with a clock that moves only when the test
// moves it and a count of tour starts in place of a real tour.
class OnboardingFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared settings outlive a test, so both flags are cleared before the flow is built.
        // Tests with tables also call this by hand between rows, which replaces the flow and
        // zeroes the count but leaves the clock where it was.
        tours = 0;
        AppSettings::shared().setHasCompletedFirstLaunch(false);
        AppSettings::shared().setHasCompletedProductTour(false);
        flow = std::make_unique<OnboardingFlow>(AppSettings::shared(), [this] { ++tours; }, [this] { return now; });
    }
    // The settings are shared with whatever runs later in the same process, so the first launch is
    // left marked as done.
    void TearDown() override { AppSettings::shared().setHasCompletedFirstLaunch(true); }

    std::chrono::nanoseconds now = 1000s;   // the injected boot-time clock
    int tours = 0;
    // Declared last so that it is destroyed first: the flow's callbacks read the clock and the
    // count above through the fixture.
    std::unique_ptr<OnboardingFlow> flow;
};

} // namespace

// Each row: calls at given times after the first, and the page shown after each.
TEST_F(OnboardingFlowTest, TheBeatGuardLetsOnePageThroughPer350Milliseconds)
{
    enum class Call { advance, back, land };
    struct At {
        // Measured from the start of the row, not from the previous call.
        std::chrono::milliseconds t;
        Call call;
        Step after;
        Step landOn = Step::welcome;
    };
    struct Row {
        const char* name;
        std::vector<At> calls;
    };
    // The guard measures from the last accepted call. In the fourth row the call at 400 ms is only
    // 200 ms after the refused one but 400 ms after the accepted one, so it passes. In the seventh
    // the landing at 100 ms leaves the beat begun at 0 ms running, so 200 ms is refused and 350 ms
    // accepted.
    const Row rows[] = {
        {"a fresh flow takes its first advance", {{0ms, Call::advance, Step::privacy}}},
        {"0.349 s later is refused", {{0ms, Call::advance, Step::privacy}, {349ms, Call::advance, Step::privacy}}},
        {"exactly 0.35 s later is accepted", {{0ms, Call::advance, Step::privacy}, {350ms, Call::advance, Step::personalize}}},
        {"a refused call does not restart the beat",
         {{0ms, Call::advance, Step::privacy}, {200ms, Call::advance, Step::privacy}, {400ms, Call::advance, Step::personalize}}},
        {"back on welcome changes nothing yet restarts the beat",
         {{0ms, Call::back, Step::welcome}, {300ms, Call::advance, Step::welcome}, {350ms, Call::advance, Step::privacy}}},
        {"back is paced like advance",
         {{0ms, Call::advance, Step::privacy}, {100ms, Call::back, Step::privacy}, {360ms, Call::back, Step::welcome}}},
        {"land jumps at once and leaves the beat alone",
         {{0ms, Call::advance, Step::privacy}, {100ms, Call::land, Step::account, Step::account},
          {200ms, Call::advance, Step::account}, {350ms, Call::advance, Step::ready}}},
        {"land on a fresh flow does not start a beat",
         {{0ms, Call::land, Step::ready, Step::ready}, {1ms, Call::back, Step::account}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row needs a fresh flow on the welcome page with no beat running; a flow left over
        // from the row before would still be pacing.
        SetUp();
        const std::chrono::nanoseconds start = now;
        for (const At& at : row.calls) {
            now = start + at.t;
            switch (at.call) {
            case Call::advance: flow->advance(); break;
            case Call::back: flow->back(); break;
            case Call::land: flow->land(at.landOn); break;
            }
            EXPECT_EQ(flow->step(), at.after) << "at " << at.t.count() << " ms";
        }
    }
}

TEST_F(OnboardingFlowTest, LandOnTheShownPageOrANumberThatIsNoPageTellsNobody)
{
    // The flow already shows welcome, so landing there is no change, and 5 and -1 lie outside the
    // pages 0 to 4. All three calls must leave the count at zero.
    QSignalSpy changed(flow.get(), &OnboardingFlow::stepChanged);
    flow->land(Step::welcome);
    flow->landOn(5);
    flow->landOn(-1);
    EXPECT_EQ(changed.count(), 0);
    flow->landOn(3);
    EXPECT_EQ(flow->step(), Step::account);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(OnboardingFlow::stepFrom(5).has_value());
    EXPECT_EQ(OnboardingFlow::stepFrom(4), Step::ready);
}

TEST_F(OnboardingFlowTest, AdvanceOnReadyFinishesOnceAndHandsOverToTheTourUnlessItWasSeen)
{
    struct Row {
        const char* name;
        bool tourSeen;
        int tours;
    };
    for (const Row& row : {Row{"tour not seen yet", false, 1}, Row{"tour already seen", true, 0}}) {
        SCOPED_TRACE(row.name);
        SetUp();
        // Set after SetUp, which clears it. The flow was built while the flag was still false, so
        // a tour held back here shows that the flag's value at the finish is what counts.
        AppSettings::shared().setHasCompletedProductTour(row.tourSeen);
        QSignalSpy finished(flow.get(), &OnboardingFlow::finished);
        // Landing starts no beat, so the advance right after it is accepted although the clock has
        // not moved.
        flow->land(Step::ready);
        flow->advance();
        EXPECT_TRUE(AppSettings::shared().hasCompletedFirstLaunch());
        EXPECT_EQ(flow->step(), Step::ready);   // the flow still says where it ended
        EXPECT_EQ(tours, row.tours);
        // A second finish, by the button again or by the web form, does nothing.
        now += 1s;
        // With the clock a second further on, the beat guard would let this call through. What
        // stops it is that the flow has already finished.
        flow->advance();
        flow->finish();
        EXPECT_EQ(tours, row.tours);
        EXPECT_EQ(finished.count(), 1);
    }
}

// Once the web form has failed the flag stays set: a later false is ignored, and a repeated true
// sends no second signal.
TEST_F(OnboardingFlowTest, WebFailedOnlyEverTurnsTrue)
{
    QSignalSpy changed(flow.get(), &OnboardingFlow::webFailedChanged);
    flow->setWebFailed(false);
    EXPECT_EQ(changed.count(), 0);
    flow->setWebFailed(true);
    flow->setWebFailed(false);
    flow->setWebFailed(true);
    EXPECT_TRUE(flow->webFailed());
    EXPECT_EQ(changed.count(), 1);
}
