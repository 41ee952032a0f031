// The stage's scrubbed looks: word flow, entrances, pills, the glass reveal and headings, each a
// pure function of the stage's state; and the ramp they draw with when a palette is cut short.
#include "Core/OnboardingStage/StageMotion.h"
#include "Core/OnboardingStage/StageRamp.h"
#include "Core/OnboardingStage/WordFlow.h"

#include <gtest/gtest.h>

using namespace qm;
namespace SM = qm::StageMotion;

namespace {

// The parameters are not in the order of StageState's fields: the braces fill page, size, motion,
// position and velocity by place, so a field added or moved there must be followed here. The stage
// is 700 points high, which makes one point 1/700 of a page in pos.
StageState stageAt(double pos, int page = 1, double velocity = 0, bool motion = true)
{
    return {page, QSizeF(1000, 700), motion, pos, velocity};
}

} // namespace

TEST(WordFlow, BreaksWhereTheNextWordNoLongerFits)
{
    const WordFlow flow{10, 2, false};
    struct Case {
        QList<QSizeF> words;
        double width;
        QList<QList<int>> rows;
    };
    // The gap counts toward the width and an exact fit stays on one row: 120 + 10 + 100 = 230 fits
    // in 230 but not in 229. No words still give one row, an empty one.
    const Case cases[] = {
        {{{120, 40}, {100, 40}}, 230, {{0, 1}}},
        {{{120, 40}, {100, 40}}, 229, {{0}, {1}}},
        {{{50, 40}, {300, 50}, {50, 40}}, 200, {{0}, {1}, {2}}},   // too wide: alone, never split
        {{}, 100, {{}}},
    };
    for (const Case& c : cases) {
        QList<QList<int>> got;
        for (const WordFlow::Row& row : flow.rows(c.words, c.width))
            got.append(row.indices);
        EXPECT_EQ(got, c.rows) << c.width;
    }
    // At 229 the words break into two rows, so the size is the widest row by both heights and the
    // row gap: 120 by 40 + 2 + 30 = 72. With no width given they share one row, 230 wide and as
    // high as the taller word.
    EXPECT_EQ(flow.sizeThatFits({{120, 40}, {100, 30}}, 229), QSizeF(120, 72));
    EXPECT_EQ(flow.sizeThatFits({{120, 40}, {100, 30}}), QSizeF(230, 40));
    EXPECT_EQ(flow.sizeThatFits({}), QSizeF(0, 0));
}

TEST(WordFlow, PlacesRowsCentredOrLeadingAndWordsCentredOnTheirRow)
{
    // At a width of 229 the first word stands alone and the other two share a row 100 + 10 + 80 =
    // 190 wide. That row starts at 7 + 40 + 2 = 49.
    const QList<QSizeF> words = {{120, 40}, {100, 30}, {80, 40}};
    const QList<QRectF> leading = WordFlow{10, 2, false}.place(words, QRectF(5, 7, 229, 200));
    EXPECT_EQ(leading[0], QRectF(5, 7, 120, 40));
    EXPECT_EQ(leading[1], QRectF(5, 49, 100, 30) .translated(0, 5));   // row height 40: centred
    EXPECT_EQ(leading[2], QRectF(115, 49, 80, 40));
    const QList<QRectF> centred = WordFlow{10, 2, true}.place(words, QRectF(0, 0, 229, 200));
    EXPECT_DOUBLE_EQ(centred[0].left(), (229 - 120) / 2.0);
    EXPECT_DOUBLE_EQ(centred[1].left(), (229 - 190) / 2.0);
    const QList<QRectF> overflow = WordFlow{10, 2, true}.place({{300, 40}}, QRectF(0, 0, 200, 50));
    EXPECT_DOUBLE_EQ(overflow[0].left(), -50);   // starts left of the bounds
}

TEST(StageScrub, EntranceFollowsThePosition)
{
    struct Case {
        const char* what;
        OnboardingEntrance kind;
        StageState stage;
        double y, delay, x;
        double progress, scale, dx, dy, opacity, tilt;
        bool interactive;
    };
    const auto rise = OnboardingEntrance::rise;
    // For page 1 and y 0.6 the entrance runs from pos 0.58 to 1.08, half a page of scrolling. A
    // delay of 0.2 moves both ends 0.05 earlier. Tilt is 1.25 times the velocity, so 1.6 gives 2,
    // while -5 would give -6.25 and is held at -4. With motion off the finished look comes at
    // once, whatever the page, position and velocity; a stage without height stays at the starting
    // look.
    const Case cases[] = {
        {"rise starts", rise, stageAt(0.58), 0.6, 0, 0.5, 0, 0.90, 0, 190, 0, 0, false},
        {"rise halfway", rise, stageAt(0.83), 0.6, 0, 0.5, 0.5, 0.95, 0, 95, 0.85, 0, false},
        {"rise done", rise, stageAt(1.08), 0.6, 0, 0.5, 1, 1, 0, 0, 1, 0, true},
        {"delay starts sooner", rise, stageAt(0.53), 0.6, 0.2, 0.5, 0, 0.90, 0, 190, 0, 0, false},
        {"delay done sooner", rise, stageAt(1.03), 0.6, 0.2, 0.5, 1, 1, 0, 0, 1, 0, true},
        {"sides from the left", OnboardingEntrance::sides, stageAt(0.58), 0.6, 0, 0.3, 0, 0.92, -90, 84, 0, 0, false},
        {"sides in the middle", OnboardingEntrance::sides, stageAt(0.58), 0.6, 0, 0.5, 0, 0.92, 0, 84, 0, 0, false},
        {"right", OnboardingEntrance::right, stageAt(0.58), 0.6, 0, 0.5, 0, 0.96, 90, 20, 0, 0, false},
        {"up", OnboardingEntrance::up, stageAt(0.58), 0.6, 0, 0.5, 0, 0.95, 0, 70, 0, 0, false},
        {"tilt at 1.6 pages/s", rise, stageAt(1.08, 1, 1.6), 0.6, 0, 0.5, 1, 1, 0, 0, 1, 2, true},
        {"tilt capped", rise, stageAt(1.08, 1, -5), 0.6, 0, 0.5, 1, 1, 0, 0, 1, -4, true},
        {"motion off", rise, stageAt(0, 3, 5, false), 0.9, 0, 0.1, 1, 1, 0, 0, 1, 0, true},
        {"stage of height 0", rise, {1, QSizeF(0, 0), true, 1, 0}, 0.6, 0, 0.5, 0, 0.9, 0, 190, 0, 0, false},
    };
    for (const Case& c : cases) {
        const SM::EntranceLook l = SM::scrub(c.kind, c.stage, c.y, c.delay, c.x);
        EXPECT_NEAR(l.progress, c.progress, 1e-9) << c.what;
        EXPECT_NEAR(l.scale, c.scale, 1e-9) << c.what;
        EXPECT_NEAR(l.dx, c.dx, 1e-9) << c.what;
        EXPECT_NEAR(l.dy, c.dy, 1e-9) << c.what;
        EXPECT_NEAR(l.opacity, c.opacity, 1e-9) << c.what;
        EXPECT_NEAR(l.tilt, c.tilt, 1e-9) << c.what;
        EXPECT_EQ(l.interactive, c.interactive) << c.what;
    }
    // Clicks come once the entrance passes 0.92.
    double pos = 0.58;
    // Walks to the first position past the threshold instead of writing it down, so the two checks
    // below lie one step of 0.001 on either side of it. It ends because progress reaches 1 at pos
    // 1.08.
    while (SM::scrub(rise, stageAt(pos), 0.6).progress <= 0.92)
        pos += 0.001;
    EXPECT_TRUE(SM::scrub(rise, stageAt(pos), 0.6).interactive);
    EXPECT_FALSE(SM::scrub(rise, stageAt(pos - 0.001), 0.6).interactive);
}

// A pill on page 1 at y 0.2 of a 700-point stage sits on the reading line at pos 0.58; a point
// higher is pos + 1/700.
TEST(StagePill, LightsAboveTheReadingLine)
{
    const auto above = [](double points) { return stageAt(0.58 + points / 700); };
    struct Case {
        double points;
        double light;
        bool lightTitle;
        int rings;
    };
    // Light follows a smoothstep over 60 points: 31 points give t = 0.517 and 3t² - 2t³ = 0.525,
    // where a straight line would give 0.517. The title is still unlit at exactly half and lit
    // just past it.
    for (const Case c : {Case{0, 0, false, 0}, Case{30, 0.5, false, 4}, Case{31, 0.525, true, 4}, Case{60, 1, true, 4}}) {
        const SM::PillLook l = SM::pill(above(c.points), 0.2);
        EXPECT_NEAR(l.light, c.light, 1e-3) << c.points;
        EXPECT_EQ(l.lightTitle, c.lightTitle) << c.points;
        EXPECT_EQ(l.glow.size(), c.rings) << c.points;
        EXPECT_NEAR(l.borderOpacity, 0.085 + 0.55 * l.light, 1e-9) << c.points;
    }
    const SM::PillLook full = SM::pill(above(60), 0.2);
    // Lists compare in order, so the rings must come from the largest first number to the
    // smallest, with the second number rising.
    EXPECT_EQ(full.glow, (QList<StageRing>{{18, 0.06}, {11, 0.10}, {6, 0.16}, {3, 0.26}}));
}

TEST(StageGlass, RevealStepsAndRings)
{
    struct Case {
        const char* what;
        double pos;
        double y;
        double reveal;
        int rings;
    };
    // The reading line lies at 0.62 of the stage, so on a resting page y 0.6 is 14 points above
    // it. Reveal is a smoothstep over 220 points: t = 14/220 = 0.064 gives about 0.012, little,
    // yet enough for all four rings to appear.
    const Case cases[] = {
        {"resting page, y 0.62", 1, 0.62, 0, 0},
        {"resting page, y 0.7", 1, 0.7, 0, 0},
        {"resting page, y 0.6: barely", 1, 0.6, 0.0118, 4},
        {"halfway: 110 points above the line", 1 + 110.0 / 700, 0.62, 0.5, 4},
        {"220 points above", 1 + 220.0 / 700, 0.62, 1, 4},
    };
    for (const Case& c : cases) {
        const SM::GlassLook l = SM::glass(stageAt(c.pos), c.y);
        EXPECT_NEAR(l.reveal, c.reveal, 1e-3) << c.what;
        EXPECT_EQ(l.rings.size(), c.rings) << c.what;
        EXPECT_NEAR(l.borderOpacity, c.reveal * 0.5 + 0.07, 1e-3) << c.what;
    }
    EXPECT_EQ(SM::glass(stageAt(2), 0.62).rings,
              (QList<StageRing>{{16, 0.05}, {10, 0.08}, {6, 0.13}, {3, 0.2}}));
    // A size of zero gives the point back as it is; otherwise it becomes a share of the size:
    // 30/60 = 0.5 and 20/80 = 0.25.
    EXPECT_EQ(SM::sheenCentre({30, 20}, {0, 0}), QPointF(30, 20));
    EXPECT_EQ(SM::sheenCentre({30, 20}, {60, 80}), QPointF(0.5, 0.25));
}

TEST(StageHeading, WordsGapsActivationAndTiming)
{
    // The double blank and the trailing one must not make empty words, and each word keeps the
    // flag of the run it came from.
    const QList<SM::HeadingRun> runs = {{"Nothing,  unless ", false}, {"you ask.", true}};
    EXPECT_EQ(SM::words(runs), (QList<SM::HeadingWord>{{"Nothing,", false}, {"unless", false}, {"you", true}, {"ask.", true}}));
    EXPECT_EQ(SM::headingLabel({{"Welcome to", false}, {"Quillmoor.", true}}), QStringLiteral("Welcome to Quillmoor."));
    EXPECT_DOUBLE_EQ(SM::wordSpacing(40), 9.6);
    EXPECT_DOUBLE_EQ(SM::lineSpacing(40), 0.8);
    EXPECT_DOUBLE_EQ(SM::wordWindow(40), 48);
    EXPECT_DOUBLE_EQ(SM::hiddenDrop(40), 50);
    EXPECT_NEAR(SM::riseDelay(5), 0.31, 1e-12);
    // The heading of page 2 is active while page 2 is the nearest page; at 2.5 it has already
    // given way to the next.
    for (const auto& [pos, active] : {std::pair{1.4, false}, {1.6, true}, {2.0, true}, {2.49, true}, {2.5, false}})
        EXPECT_EQ(SM::headingActive(stageAt(pos, 2)), active) << pos;
}

// A palette whose ambience is cut short is never read past its end: the stage draws with the
// violet ramp instead.
TEST(StageRamp, ShortRampFallsBackToViolet)
{
    // These colours differ from the violet ramp, so the checks can tell a palette that was kept
    // from one that was replaced.
    QList<QColor> seven;
    for (int i = 0; i < 7; ++i)
        seven.append(QColor(i * 30, 10, 200));
    EXPECT_EQ(StageRamp::of(seven).colours(), seven);
    EXPECT_EQ(StageRamp::of(seven)[6], seven[6]);
    // Six colours are one too few: a short palette is replaced whole, not filled up with violet at
    // its end.
    for (int n : {0, 4, 6}) {
        const StageRamp ramp = StageRamp::of(seven.mid(0, n));
        ASSERT_EQ(ramp.colours().size(), 7) << n;
        EXPECT_EQ(ramp.colours(), StageRamp::violet()) << n;
    }
    EXPECT_NEAR(StageRamp::of({}).at(4, 0.5).alphaF(), 0.5, 0.01);
}
