// The duplicates card's decisions: its phase, the badge rule, the running bar, the floor it names, the
// found face's plan, the picture and fan rectangles, and the lifted copy's size and scale.
#include "Core/DuplicateCard/DuplicateCardPlan.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::DuplicateCardPlan;

namespace {

constexpr double eps = 1e-6;

TEST(DuplicateCardPlanTest, PhaseFollowsTheFinderState)
{
    struct Case {
        const char* what;
        PhaseInputs in;
        DuplicateCardPhase want;
    };
    // Members left out keep their defaults, and reviewEmpty defaults to true. A finished scan
    // whose groups the review has not taken in still counts as running, so the card does not claim
    // a clean result too early. Once they are taken in, the review's rows decide between clean and
    // found, even while the scanner still holds groups.
    const Case cases[] = {
        {"nothing yet", {}, DuplicateCardPhase::idle},
        {"a stored stamp after launch", {.hasStamp = true}, DuplicateCardPhase::remembered},
        {"a running scan", {.running = true, .hasStamp = true}, DuplicateCardPhase::running},
        // Stopping clears the finish time: back to what the stamp says.
        {"stopped with a stamp", {.finished = false, .hasStamp = true}, DuplicateCardPhase::remembered},
        {"stopped without a stamp", {.finished = false}, DuplicateCardPhase::idle},
        {"finished, groups not taken in yet", {.finished = true, .scannerGroupsEmpty = false}, DuplicateCardPhase::running},
        {"finished, taken in, nothing left", {.finished = true, .scannerGroupsEmpty = false, .reviewTookScan = true},
         DuplicateCardPhase::clean},
        {"finished with nothing found", {.finished = true}, DuplicateCardPhase::clean},
        {"finished with rows", {.finished = true, .reviewEmpty = false, .scannerGroupsEmpty = false, .reviewTookScan = true},
         DuplicateCardPhase::found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(phase(c.in), c.want);
    }
}

TEST(DuplicateCardPlanTest, StaleBadgeNeverInIdleOrRunning)
{
    for (auto p : {DuplicateCardPhase::idle, DuplicateCardPhase::running, DuplicateCardPhase::clean,
                   DuplicateCardPhase::found, DuplicateCardPhase::remembered}) {
        SCOPED_TRACE(rawValue(p).toStdString());
        // Only phases that show the result of an earlier scan can be stale. The expected value is
        // worked out per phase, so a new phase has to be added to the list above to be covered.
        const bool quiet = p == DuplicateCardPhase::idle || p == DuplicateCardPhase::running;
        EXPECT_EQ(showsStaleBadge(p, true), !quiet);
        EXPECT_FALSE(showsStaleBadge(p, false));
    }
    EXPECT_EQ(eyebrow(DuplicateCardPhase::remembered), "LAST DUPLICATE SCAN");
}

TEST(DuplicateCardPlanTest, BarMovesThroughTheStagesInThirds)
{
    using S = DuplicateProgress::Stage;
    struct Case {
        S stage;
        qint64 done, total;
        double want;
    };
    // Each stage adds its own progress to a fixed start: sizing 1 of 3 gives 0.33 / 3 = 0.11, and
    // sampling 1 of 2 gives 0.335 + 0.33 / 2 = 0.5. A total of 0 leaves the bar at the stage's
    // start instead of dividing by zero, and 9 done of 3 stops at 1.
    const Case cases[] = {
        {S::sizing, 0, 0, 0}, {S::sampling, 0, 0, 0.335}, {S::hashing, 0, 0, 0.665},
        {S::hashing, 9, 3, 1}, {S::sizing, 1, 3, 0.11}, {S::sampling, 1, 2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stage) << " " << c.done << "/" << c.total);
        DuplicateProgress p;
        p.stage = c.stage;
        p.done = c.done;
        p.total = c.total;
        EXPECT_NEAR(barFraction(p), c.want, eps);
    }
}

TEST(DuplicateCardPlanTest, FloorReadsFourMebibytesAsFourMegabytes)
{
    // The larger of the two floors wins. Exactly 4,194,304 is read as 4,000,000, while one byte
    // more is kept as it is.
    EXPECT_EQ(floorBytes(1'000'000, 4'194'304), 4'000'000);
    EXPECT_EQ(floorBytes(5'000'000, 4'194'304), 5'000'000);
    EXPECT_EQ(floorBytes(0, 4'194'305), 4'194'305);
}

TEST(DuplicateCardPlanTest, FoundPlanFitsTheTile)
{
    struct Case {
        const char* what;
        TileVariant variant;
        QSizeF tile;
        Found want;
    };
    // The row count follows the tile's height within limits: a wide tile keeps one row at 60 high
    // and stops at four at 900. Widths 939 and 940 stand on either side of the wide threshold. An
    // empty size still gives a usable plan, so the card can be laid out before its tile is known.
    const Case cases[] = {
        {"no tile size", TileVariant::large, {}, {2, false, 150}},
        {"large 820 x 660", TileVariant::large, {820, 660}, {3, true, 150}},
        {"medium 340 high", TileVariant::medium, {400, 340}, {1, false, 112}},
        {"wide at least one row", TileVariant::wide, {600, 60}, {1, false, 130}},
        {"wide at most four rows", TileVariant::wide, {939, 900}, {4, false, 130}},
        {"wide freed from 940", TileVariant::wide, {940, 300}, {4, true, 130}},
        {"small", TileVariant::small, {300, 200}, {0, false, 76}},
        {"tall", TileVariant::tall, {400, 900}, {3, true, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(found(c.variant, room(c.tile)), c.want);
    }
}

TEST(DuplicateCardPlanTest, PictureAndFanRectangles)
{
    const QRectF z(10, 16, 300, 180);
    // The height is the limit here: the picture keeps a ratio of 40 to 33, so 180 high gives
    // 218.18 wide, which fits in 300. It is set against the zone's right edge.
    const QRectF fan = pictureRect(z, std::nullopt);
    EXPECT_NEAR(fan.width(), 218.181818, 1e-5);
    EXPECT_NEAR(fan.height(), 180, eps);
    EXPECT_NEAR(fan.right(), z.right(), eps);

    // The box is 1.4 times the picture's height, 158 x 1.4 = 221.2, and keeps the same ratio of 40
    // to 33. It reaches 2 past the picture at the top and the right, so its right edge is at 586
    // and its left edge at 586 - 268.12 = 317.88.
    const QRectF box = fanBox(QRectF(300, 16, 284, 158), QSizeF(600, 340));
    EXPECT_NEAR(box.x(), 317.8787, 1e-3);
    EXPECT_NEAR(box.y(), 14, eps);
    EXPECT_NEAR(box.width(), 268.1212, 1e-3);
    EXPECT_NEAR(box.height(), 221.2, 1e-3);

    // The text limit never drops below 90, however far left the picture reaches.
    EXPECT_EQ(textLimit(TileVariant::small, 100, QSizeF(1000, 1000)), 90);
    EXPECT_NEAR(zone(TileVariant::wide, 1240).x(), 0.46 * 400 + 20, eps);
}

TEST(DuplicateCardPlanTest, LiftedCardSizeAndScale)
{
    // A size that is not positive falls back to 560 x 400, while a small but real one is raised to
    // the minimum of 280 x 240.
    EXPECT_EQ(liftCardSize({}), QSizeF(560, 400));
    EXPECT_EQ(liftCardSize({-3, 0}), QSizeF(560, 400));
    EXPECT_EQ(liftCardSize({100, 100}), QSizeF(280, 240));
    // The scale is the room left after a margin of 96 divided by the card's length, held between 1
    // and 1.18. For 500 that would be 404 / 560 = 0.72, so the card stays at 1 and is never
    // shrunk; 712 gives 616 / 560 = 1.1, inside the limits.
    EXPECT_EQ(liftScale(500, 560), 1);
    EXPECT_NEAR(liftScale(5000, 560), 1.18, eps);
    EXPECT_NEAR(liftScale(96 + 560 * 1.1, 560), 1.1, eps);
}

} // namespace
