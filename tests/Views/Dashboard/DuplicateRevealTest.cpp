// The duplicates reveal on a fake clock: the lift's hold, the early leave on a click, the wait for the
// card's tile, the scroll, the light and the end of the lift; without motion no lift at all; a stale
// announcement does nothing; and the review's announcement ages out after 5 s.
#include "DuplicateReveal.h"

#include "Core/Duplicates/DuplicateReview.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace qm;

namespace {

struct RevealRig {
    double now = 100;
    bool fresh = true;
    bool motion = true;
    bool tile = false;
    int scrolls = 0;
    int lights = 0;
    QStringList lifts;
    std::unique_ptr<DuplicateReveal> reveal;

    RevealRig()
    {
        DuplicateReveal::Environment env;
        env.now = [this] { return now; };
        env.take = [this] { return std::exchange(fresh, false); };
        env.animate = [this] { return motion; };
        env.tileReady = [this] { return tile; };
        env.scroll = [this] { ++scrolls; };
        env.light = [this] { ++lights; };
        reveal = std::make_unique<DuplicateReveal>(std::move(env));
        QObject::connect(reveal.get(), &DuplicateReveal::liftChanged, [this] { lifts.append(reveal->lift()); });
    }
    void at(double t)
    {
        now = 100 + t;
        reveal->advance();
    }
};

TEST(DuplicateRevealTest, LiftHoldsThenLeavesScrollsLightsAndEnds)
{
    RevealRig rig;
    rig.reveal->reveal();
    EXPECT_EQ(rig.reveal->lift(), "up");
    rig.at(1.69);
    EXPECT_EQ(rig.reveal->lift(), "up");
    rig.at(1.71);
    EXPECT_EQ(rig.reveal->lift(), "leaving");
    // No tile frame yet: the wait gives up after 0.8 s and scrolls all the same.
    rig.at(2.5);
    EXPECT_EQ(rig.scrolls, 0);
    rig.at(2.52);
    EXPECT_EQ(rig.scrolls, 1);
    rig.at(3.41);
    EXPECT_EQ(rig.lights, 0);
    rig.at(3.43);
    EXPECT_EQ(rig.lights, 1);
    rig.at(4.02);
    EXPECT_EQ(rig.reveal->lift(), "leaving");
    rig.at(4.04);
    EXPECT_EQ(rig.reveal->lift(), "none");
    EXPECT_FALSE(rig.reveal->running());
    EXPECT_EQ(rig.lifts, QStringList({"up", "leaving", "none"}));
}

TEST(DuplicateRevealTest, ClickLeavesEarlyAndATileFrameScrollsAtOnce)
{
    RevealRig rig;
    rig.tile = true;
    rig.reveal->reveal();
    rig.at(0.3);
    rig.reveal->dismiss();
    EXPECT_EQ(rig.reveal->lift(), "leaving");
    rig.at(0.34);
    EXPECT_EQ(rig.scrolls, 1);
    rig.reveal->dismiss(); // only while up
    EXPECT_EQ(rig.lifts, QStringList({"up", "leaving"}));
}

TEST(DuplicateRevealTest, WithoutMotionNoLiftButScrollAndLight)
{
    RevealRig rig;
    rig.motion = false;
    rig.tile = true;
    rig.reveal->reveal();
    EXPECT_EQ(rig.scrolls, 1);
    rig.at(0.89);
    EXPECT_EQ(rig.lights, 0);
    rig.at(0.91);
    EXPECT_EQ(rig.lights, 1);
    EXPECT_FALSE(rig.reveal->running());
    EXPECT_TRUE(rig.lifts.isEmpty());
}

TEST(DuplicateRevealTest, StaleAnnouncementDoesNothing)
{
    RevealRig rig;
    rig.fresh = false;
    rig.reveal->reveal();
    rig.at(5);
    EXPECT_EQ(rig.scrolls + rig.lights, 0);
    EXPECT_TRUE(rig.lifts.isEmpty());
}

TEST(DuplicateRevealTest, AnnouncementAgesOutAfterFiveSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    DuplicateReview::Environment env = DuplicateReview::Environment::standard();
    env.now = [now] { return now; };
    DuplicateReview review(env);
    struct Case {
        int ageMs;
        bool taken;
    };
    for (const Case c : {Case{6000, false}, Case{5000, false}, Case{4999, true}, Case{0, true}}) {
        SCOPED_TRACE(c.ageMs);
        int signalled = 0;
        auto connection = QObject::connect(&review, &DuplicateReview::scanAnnounced, [&] { ++signalled; });
        review.setScanAnnouncedAt(now.addMSecs(-c.ageMs));
        QObject::disconnect(connection);
        EXPECT_EQ(signalled, 1);
        EXPECT_EQ(review.takeScanAnnouncement(), c.taken);
        EXPECT_FALSE(review.takeScanAnnouncement()) << "taken once";
    }
}

} // namespace
