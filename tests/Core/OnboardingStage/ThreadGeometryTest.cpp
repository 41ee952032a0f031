// The thread's geometry: which pieces the marked places make, the lit share and the head, the
// visible band, the traces and mark under the account cards, and the trim of a curve.
#include "Core/OnboardingStage/ThreadGeometry.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <algorithm>

using namespace qm;

namespace {

constexpr double kH = 700;
const QSizeF kStage(1000, kH);

// Places as the pages mark them (page n spans n x 700 to (n + 1) x 700).
OnboardingAnchors threadPlaces(std::initializer_list<const char*> ids)
{
    const QHash<QString, QRectF> all = {
        {"heroWindowBottom", QRectF(300, 300, 400, 300)}, {"pill1", QRectF(200, 840, 90, 32)},
        {"eclipse", QRectF(600, 850, 300, 300)},          {"pill2", QRectF(450, 1530, 90, 32)},
        {"picker", QRectF(300, 1700, 400, 200)},          {"pill3", QRectF(450, 2250, 90, 32)},
        {"accountCards", QRectF(250, 2400, 500, 200)},    {"pill4", QRectF(455, 2980, 90, 32)},
    };
    OnboardingAnchors out;
    for (const char* id : ids)
        out.insert(*OnboardingAnchor::fromId(QString::fromLatin1(id)), all.value(QString::fromLatin1(id)));
    return out;
}

} // namespace

TEST(ThreadGeometry, PiecesNeedEveryPlaceTheyName)
{
    struct Case {
        std::initializer_list<const char*> places;
        int stretches, traces, marks;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{"heroWindowBottom", "pill1"}, 1, 0, 0},
        {{"heroWindowBottom", "pill1", "eclipse"}, 2, 0, 0},
        {{"heroWindowBottom", "pill1", "eclipse", "pill2"}, 3, 0, 0},
        {{"pill3", "accountCards"}, 1, 2, 1},
        {{"pill3", "accountCards", "pill4"}, 2, 2, 1},
        {{"pill0", "pill4", "picker"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ThreadPlan p = ThreadGeometry::pieces(threadPlaces(c.places), 1000);
        EXPECT_EQ(p.stretches.size(), c.stretches) << c.places.size();
        EXPECT_EQ(p.traces.size(), c.traces);
        EXPECT_EQ(p.marks.size(), c.marks);
    }
    EXPECT_TRUE(ThreadGeometry::plan({}, 0.5, kStage).isEmpty());
    EXPECT_EQ(OnboardingAnchor::fromId("pill5"), std::nullopt);
    EXPECT_EQ(OnboardingAnchor::fromId("pill3")->id(), QStringLiteral("pill3"));
}

TEST(ThreadGeometry, BandAndReadingLine)
{
    const ThreadPlan p = ThreadGeometry::plan({}, 2, kStage);
    EXPECT_DOUBLE_EQ(p.readingLine, 1834);
    EXPECT_DOUBLE_EQ(p.bandTop, 1280);
    EXPECT_DOUBLE_EQ(p.bandBottom, 2220);
}

// The hero-to-pill stretch runs from y 576 to 836; the pill-to-eclipse one from 856 to 916.
TEST(ThreadGeometry, HeadSitsWhereTheReadingLineCrosses)
{
    const OnboardingAnchors places = threadPlaces({"heroWindowBottom", "pill1", "eclipse"});
    const auto at = [&](double line) { return ThreadGeometry::plan(places, (line - 0.62 * kH) / kH, kStage); };

    const ThreadPlan crossing = at(706);   // half way down the first
    ASSERT_EQ(crossing.stretches.size(), 2);
    EXPECT_NEAR(crossing.stretches[0].lit, 0.5, 1e-9);
    EXPECT_EQ(crossing.stretches[1].lit, 0);
    ASSERT_TRUE(crossing.head.has_value());
    EXPECT_NEAR(crossing.head->y(), crossing.stretches[0].curve.trimmed(0.5).end.y(), 1e-9);

    const ThreadPlan between = at(846);   // the first wholly lit, the second not reached: no head
    EXPECT_EQ(between.stretches[0].lit, 1);
    EXPECT_FALSE(between.head.has_value());

    const ThreadPlan second = at(886);
    ASSERT_TRUE(second.head.has_value());
    EXPECT_GT(second.head->y(), 856);
}

TEST(ThreadGeometry, CardsTraceAndMarkLightBelowTheLine)
{
    // Cards bottom 2600: the vertical trace 2390-2610, the horizontal one and the mark at 2636.
    const OnboardingAnchors places = threadPlaces({"pill3", "accountCards"});
    const auto at = [&](double line) { return ThreadGeometry::plan(places, (line - 0.62 * kH) / kH, kStage); };
    struct Case {
        double line;
        double horizontalLit;
        double markGlow;   // < 0: not drawn
    };
    for (const Case c : {Case{2636, 0, -1}, Case{2656, 20.0 / 300, 0.5}, Case{2936, 1, 1}}) {
        const ThreadPlan p = at(c.line);
        ASSERT_EQ(p.traces.size(), 2) << c.line;
        EXPECT_NEAR(p.traces[1].lit, c.horizontalLit, 1e-9) << c.line;
        EXPECT_EQ(p.traces[0].lit, 1) << c.line;
        if (c.markGlow < 0) {
            EXPECT_TRUE(p.marks.isEmpty()) << c.line;
        } else {
            ASSERT_EQ(p.marks.size(), 1) << c.line;
            EXPECT_NEAR(p.marks[0].glow, c.markGlow, 1e-9);
        }
        EXPECT_FALSE(p.head.has_value()) << "traces and marks make no head";
    }
    // A trace more than 300 points above the band is left out.
    EXPECT_TRUE(ThreadGeometry::plan(places, 4.5, kStage).traces.isEmpty());
}

TEST(ThreadGeometry, HeadGrowsWithSpeed)
{
    const ThreadHead rest = ThreadGeometry::head(0);
    EXPECT_EQ(rest.halo, 70);
    EXPECT_EQ(rest.flare * 2, 220);
    EXPECT_EQ(rest.core, 26);
    for (double v : {3.2, -8.0}) {
        const ThreadHead fast = ThreadGeometry::head(v);
        EXPECT_EQ(fast.halo, 130);
        EXPECT_EQ(fast.flare * 2, 560);
        EXPECT_EQ(fast.core, 66);
    }
}

TEST(ThreadGeometry, TrimKeepsTheFirstShareOfTheLength)
{
    const ThreadCubic s = ThreadCubic::sCurve({0, 0}, {300, 400});
    EXPECT_EQ(s.control1, QPointF(0, 200));
    EXPECT_EQ(s.control2, QPointF(300, 200));
    EXPECT_NEAR(s.trimmed(0.5).end.x(), 150, 0.5);   // symmetric: half the length is the middle
    EXPECT_NEAR(s.trimmed(0.5).length(), s.length() / 2, 1.0);
    EXPECT_NEAR(s.trimmed(0.25).length(), s.length() / 4, 1.0);
    EXPECT_EQ(s.trimmed(1).end, s.end);
    EXPECT_EQ(s.trimmed(0).end, s.start);
    const ThreadCubic line = ThreadCubic::sCurve({10, 0}, {10, 100});
    EXPECT_NEAR(line.trimmed(0.3).end.y(), 30, 0.5);
}

// The reach holds the lit curves with their widest glow, the cards' traces and mark, and the head
// with its flare at full speed, in the stage's coordinates; yet a curve sweeping across the stage
// claims far less than the box it spans.
TEST(ThreadGeometry, ReachHoldsEveryPieceButNotTheirWholeBox)
{
    EXPECT_TRUE(ThreadGeometry::reach(ThreadGeometry::plan({}, 0, kStage), ThreadGeometry::head(0)).isEmpty());
    const auto inside = [](const QList<QRectF>& reach, QPointF p) {
        return std::any_of(reach.cbegin(), reach.cend(), [&](const QRectF& r) { return r.contains(p); });
    };
    const ThreadPlan plan = ThreadGeometry::plan(threadPlaces({"pill1", "eclipse", "pill2", "picker", "pill3", "accountCards"}), 2.3, kStage);
    ASSERT_TRUE(plan.head);
    const QList<QRectF> reach = ThreadGeometry::reach(plan, ThreadGeometry::head(5));
    const QPointF up(0, -plan.shift);
    // The faint line is 1.5 wide, the lit part's widest glow 16.2.
    for (const ThreadPlan::Stretch& s : plan.stretches) {
        for (const auto& [curve, half] : {std::pair{s.curve, 0.75}, std::pair{s.curve.trimmed(s.lit), s.lit > 0 ? 8.1 : 0.75}}) {
            for (int i = 0; i <= 20; ++i) {
                const QPointF p = curve.pointAt(i / 20.0) + up;
                for (const QPointF off : {QPointF(half, 0), QPointF(-half, 0), QPointF(0, half), QPointF(0, -half)})
                    EXPECT_TRUE(inside(reach, p + off)) << i;
            }
        }
    }
    for (const ThreadPlan::Mark& m : plan.marks)
        EXPECT_TRUE(inside(reach, m.at + up + QPointF(10, 0)));
    const QPointF head = *plan.head + up;
    EXPECT_TRUE(inside(reach, head + QPointF(279, 0)));   // the flare, 2 x 280 wide at full speed
    EXPECT_TRUE(inside(reach, head + QPointF(0, -129)));  // the halo, radius 130
    EXPECT_FALSE(inside(reach, head + QPointF(0, -140)));
    // The eclipse to pill 2 sweeps from x 750 down to 495: near its box's lower right corner, where
    // the curve is not, nothing is claimed.
    const ThreadCubic sweep = plan.stretches.first().curve;
    EXPECT_FALSE(inside(ThreadGeometry::reach(ThreadPlan{plan.shift, plan.readingLine, plan.bandTop, plan.bandBottom,
                                                         {plan.stretches.first()}, {}, {}, std::nullopt},
                                              ThreadGeometry::head(0)),
                        QPointF(std::max(sweep.start.x(), sweep.end.x()), std::max(sweep.start.y(), sweep.end.y())) + up
                            + QPointF(-20, -20)));
}
