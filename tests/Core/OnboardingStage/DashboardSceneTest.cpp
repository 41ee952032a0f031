// The staged dashboard's model: its tables, the tour clock and camera, the accent fade, each card's
// transform, focus and chart clock.
#include "Core/OnboardingStage/DashboardScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

namespace {

using Model = OnboardingDashboardSceneModel;

// Feeds `model` frames 0.05 s apart from `from` until `to` (both scene seconds).
DashboardSceneFrame sceneRun(Model& model, double from, double to, double arrival, bool reduce = false,
                             QSizeF size = {640, 400}, const DashboardAccent& accent = DashboardAccent::violet())
{
    DashboardSceneFrame frame;
    for (double t = from; t <= to + 1e-9; t += 0.05)
        frame = model.advance(arrival, t, size, reduce, accent);
    return frame;
}

const DashboardCardFrame& sceneCard(const DashboardSceneFrame& frame, const char* name)
{
    for (const DashboardCardFrame& c : frame.cards)
        if (c.spec().name == QLatin1String(name))
            return c;
    static DashboardCardFrame none;
    ADD_FAILURE() << name;
    return none;
}

} // namespace

TEST(DashboardScene, TablesAndTheFirstFrame)
{
    ASSERT_EQ(DashboardScene::cards().size(), 13u);
    EXPECT_EQ(DashboardScene::cards()[0].name, QStringLiteral("growth"));
    EXPECT_EQ(DashboardScene::cards()[12].name, QStringLiteral("filetypes"));
    EXPECT_DOUBLE_EQ(DashboardScene::cards()[5].start, 0.2);
    const DashboardFraming& three = DashboardScene::rects()[3];
    EXPECT_NEAR(three.x0, -0.015, 1e-12);
    EXPECT_NEAR(three.y0, 0.19115, 1e-12);
    EXPECT_NEAR(three.x1, 1.01424, 1e-12);
    EXPECT_NEAR(three.y1, 0.38194, 1e-12);
    EXPECT_NEAR(DashboardScene::rects()[5].y1, 0.78131, 1e-12);

    Model model;
    DashboardAccent ember = DashboardAccent::violet();
    ember.hueShift = 140;
    const DashboardSceneFrame f = model.advance(1, 5, {640, 400}, false, ember);
    EXPECT_DOUBLE_EQ(f.unit, 1);
    EXPECT_NEAR(f.rigSize.height(), 1830.79, 0.005);
    ASSERT_EQ(f.cards.size(), 13u);
    EXPECT_NEAR(f.cards[0].radius, 11.64, 0.005);
    EXPECT_EQ(f.accent, ember);   // the first frame shows the accent at once
    EXPECT_EQ(model.tourClock(), 0);
    // The camera stands on its target: the overview's top 34 % at 92 % of the scale that fits it.
    const double s = 0.92 * std::min(1.0, 400 / (f.rigSize.height() * 0.34));
    EXPECT_NEAR(model.camera().s, s, 1e-9);
    EXPECT_NEAR(model.camera().x, 320 - s * 640 * 0.5, 1e-9);
    EXPECT_NEAR(model.camera().y, 200 - s * f.rigSize.height() * 0.17, 1e-9);
    for (const DashboardCardFrame& c : f.cards) {
        EXPECT_EQ(c.phase.drawn, 0) << c.spec().name.toStdString();
        EXPECT_EQ(c.phase.replay, 1);
    }
}

TEST(DashboardScene, TourClockFollowsArrivalAndItsLegs)
{
    struct Place {
        double clock;
        int leg;
        double e;
    };
    const Place places[] = {{0, 0, 0}, {0.4, 0, 0}, {1.6, 0, 0.5}, {3.1, 0, 1}, {3.2, 1, 0}, {3.4, 1, 0}, {20.8, 0, 0.5}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.clock);
        const Model::TourPlace place = Model::tourAt(p.clock);
        EXPECT_EQ(place.leg, p.leg);
        EXPECT_NEAR(place.e, p.e, 1e-9);
    }
    const DashboardFraming half = Model::tourAt(1.6).framing;
    EXPECT_NEAR(half.x0, -0.0075, 1e-12);
    EXPECT_NEAR(half.y1, (0.34 + 0.20292) / 2, 1e-12);
    const DashboardFraming rest = Model::tourAt(0.4).framing;
    EXPECT_EQ(rest.x1, 1);
    EXPECT_EQ(rest.y1, 0.34);
    // The six legs take 19.2 s and end on the overview they started from.
    const DashboardFraming again = Model::tourAt(19.2).framing;
    EXPECT_NEAR(again.x0, 0, 1e-12);
    EXPECT_NEAR(again.y0, 0, 1e-12);
    EXPECT_NEAR(again.x1, 1, 1e-12);
    EXPECT_NEAR(again.y1, 0.34, 1e-12);

    // Each row: the arrival of a frame 0.05 s after the last, and the tour clock after it.
    struct Step {
        double arrival;
        double clock;
    };
    const Step steps[] = {{1, 0},    {1, 0.05}, {1.7, 0.1}, {0.95, 0.15}, {0.9, 0.15}, {0.5, 0.15},
                          {0.49, 0}, {1, 0.05}, {NAN, 0},   {-0.2, 0},    {1, 0.05}};
    Model model;
    double t = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.arrival);
        model.advance(s.arrival, t, {640, 400}, false, DashboardAccent::violet());
        EXPECT_NEAR(model.tourClock(), s.clock, 1e-9);
        t += 0.05;
    }
}

TEST(DashboardScene, ClockJumpsAreCappedAndColoursFadeTheShortWay)
{
    Model model;
    DashboardAccent red = DashboardAccent::violet();
    red.hueShift = 350;
    DashboardAccent orange = red;
    orange.hueShift = 10;
    orange.saturation = 0.5;
    model.advance(1, 0, {640, 400}, false, red);
    const double x0 = model.camera().tiltX;
    // A 10 s jump moves the tour, the camera's easing and the fade by 0.05 s at most; a clock going
    // backwards or not a number moves nothing.
    model.advance(1, 10, {640, 400}, false, orange);
    EXPECT_NEAR(model.tourClock(), 0.05, 1e-12);
    model.advance(1, 5, {640, 400}, false, orange);
    model.advance(1, NAN, {640, 400}, false, orange);
    EXPECT_NEAR(model.tourClock(), 0.05, 1e-12);
    const double k = 1 - std::exp(-5.2 * 0.05);
    EXPECT_NEAR(model.camera().tiltX, x0 + (4.5 - 5 * (0.17 - 0.5) - x0) * k, 1e-9);
    const double f = std::pow(0.05 / 0.55, 2) * (3 - 2 * 0.05 / 0.55);
    EXPECT_NEAR(model.accentNow().hueShift, 350 + 20 * f, 1e-9);
    EXPECT_NEAR(model.accentNow().saturation, 1 - 0.5 * f, 1e-9);

    // Hue mixes wrap through 0 rather than round the long way.
    struct Mix {
        double from, to, f, hue;
    };
    const Mix mixes[] = {{350, 10, 0.5, 360}, {10, 350, 0.5, 0}, {350, 10, 0.25, 355}, {0, 270, 0.5, -45}, {20, 40, 1, 40}};
    for (const Mix& m : mixes) {
        DashboardAccent a, b;
        a.hueShift = m.from;
        b.hueShift = m.to;
        EXPECT_NEAR(a.mixed(b, m.f).hueShift, m.hue, 1e-9) << m.from << " -> " << m.to;
    }

    // A second change during a fade starts from the colour on screen.
    Model again;
    again.advance(1, 0, {640, 400}, false, red);
    again.advance(1, 0.2, {640, 400}, false, orange);
    again.advance(1, 0.25, {640, 400}, false, orange);
    const DashboardAccent shown = again.accentNow();
    DashboardAccent green = red;
    green.hueShift = 90;
    again.advance(1, 0.25, {640, 400}, false, green);   // dt 0: the fade restarts where it stood
    EXPECT_EQ(again.accentNow(), shown);
}

TEST(DashboardScene, AccentsFromPalettesAndShortRamps)
{
    struct Hue {
        quint32 rgb;
        double hue, saturation;
    };
    const Hue hues[] = {{0xFF0000, 0, 1}, {0x00FF00, 120, 1}, {0x0000FF, 240, 1}, {0xFF00FF, 300, 1},
                        {0x808080, 0, 0},  {0x000000, 0, 0},   {0xFF8080, 0, 127.0 / 255}};
    for (const Hue& h : hues) {
        EXPECT_NEAR(DashboardAccent::hue(h.rgb), h.hue, 1e-9) << std::hex << h.rgb;
        EXPECT_NEAR(DashboardAccent::saturationOf(h.rgb), h.saturation, 1e-9) << std::hex << h.rgb;
    }
    const QList<quint32> ramp = {0x100000, 0x200000, 0x300000, 0x00FF00, 0x0000FF, 0x111111, 0xFFFFFF, 0x123456};
    const DashboardAccent a = DashboardAccent::fromAmbience(ramp);
    EXPECT_NEAR(a.hueShift, 120 - DashboardAccent::violetHue, 1e-9);
    EXPECT_NEAR(a.saturation, 1.1, 1e-12);
    EXPECT_EQ(a.o2[2], 1);
    EXPECT_EQ(a.o3[0], 1);   // the seventh colour, not the eighth
    // Five colours are enough (the last is the lightest); fewer fall back to the violet.
    EXPECT_EQ(DashboardAccent::fromAmbience(ramp.mid(0, 5)).o3, a.o2);
    for (int n : {0, 1, 4})
        EXPECT_EQ(DashboardAccent::fromAmbience(ramp.mid(0, n)), DashboardAccent::violet()) << n;
}

TEST(DashboardScene, CardsAssembleScatteredAndSettleInPerspective)
{
    // Half arrived, the later cards are still far out; arrived, they lie on the plate.
    Model model;
    const DashboardSceneFrame early = model.advance(0.3, 0, {640, 400}, false, DashboardAccent::violet());
    EXPECT_GT(early.cards[0].opacity, 0.9);
    EXPECT_EQ(early.cards[12].opacity, 0);   // starts at 0.48
    EXPECT_GT(early.cards[6].depth, 300);

    // Under reduced motion every card is in place and opaque from the first frame, untilted, unswayed:
    // the plate maps the rig by scale and offset alone and each card lands on its place on the rig.
    Model still;
    const DashboardSceneFrame f = still.advance(0.1, 3, {640, 400}, true, DashboardAccent::violet());
    const double s = still.camera().s;
    for (const DashboardCardFrame& c : f.cards) {
        SCOPED_TRACE(c.spec().name.toStdString());
        EXPECT_EQ(c.opacity, 1);
        EXPECT_EQ(c.depth, 0);
        const QPointF rig(640 * c.spec().x, f.rigSize.height() * c.spec().y);
        const QPointF expect(s * rig.x() + still.camera().x, s * rig.y() + still.camera().y);
        const QPointF got = c.projection.map(QPointF(0, 0));
        EXPECT_NEAR(got.x(), expect.x(), 1e-2);
        EXPECT_NEAR(got.y(), expect.y(), 1e-2);
        EXPECT_EQ(c.visible, got.y() < 400 + 100 && got.y() + s * c.size.height() > -100);
    }
    EXPECT_TRUE(f.cards[0].visible);
    EXPECT_FALSE(f.cards[12].visible);   // far below the overview, still listed
    EXPECT_EQ(f.cards[12].size.width(), 640);
}

TEST(DashboardScene, FramingStopsLiftTheirCardsAndDimTheRest)
{
    Model model;
    // 3.2 s in, the tour holds on its first stop ("growth"): the card comes 46 units nearer and grows
    // 1.2 % about its centre; the others dim.
    const DashboardSceneFrame f = sceneRun(model, 0, 3.3, 1, true);
    ASSERT_EQ(Model::tourAt(model.tourClock()).leg, 1);
    ASSERT_EQ(Model::tourAt(model.tourClock()).e, 0);
    const DashboardCardFrame& growth = sceneCard(f, "growth");
    EXPECT_EQ(growth.glow, 1);
    EXPECT_EQ(growth.dim, 0);
    EXPECT_NEAR(growth.depth, 46, 1e-9);
    for (const char* other : {"hero", "health"}) {
        EXPECT_EQ(sceneCard(f, other).glow, 0);
        EXPECT_NEAR(sceneCard(f, other).dim, 0.66, 1e-12);
    }
    // The near card seen through the perspective: from the eye 1500 units away, about the point 42 %
    // down the view, a point 46 units nearer is enlarged by 1500 / (1500 - 46).
    const Model::Camera& cam = model.camera();
    const QSizeF size = growth.size;
    const double local = -(1.012 - 1) * size.width() / 2;
    const QPointF onRig(cam.s * local + cam.x, cam.s * (f.rigSize.height() * growth.spec().y - 1.012 * size.height() / 2 +
                                                        size.height() / 2) + cam.y);
    const double w = 1 - 46.0 / 1500;
    const QPointF got = growth.projection.map(QPointF(0, 0));
    EXPECT_NEAR(got.x(), 320 + (onRig.x() - 320) / w, 0.05);
    EXPECT_NEAR(got.y(), 168 + (onRig.y() - 168) / w, 0.05);

    // The overview lifts and dims nothing.
    Model overview;
    for (const DashboardCardFrame& c : overview.advance(1, 0, {640, 400}, false, DashboardAccent::violet()).cards) {
        EXPECT_EQ(c.glow, 0);
        EXPECT_EQ(c.dim, 0);
    }
}

TEST(DashboardScene, ChartsDrawOnceInViewAndReplayWhenTheTourLooks)
{
    Model model;
    // "hero" qualifies on the first frame (assembled, in view) and starts 0.5 s later.
    DashboardSceneFrame f = model.advance(1, 0, {640, 400}, true, DashboardAccent::violet());
    EXPECT_EQ(sceneCard(f, "hero").phase.drawn, 0);
    f = sceneRun(model, 0.05, 0.5, 1, true);
    EXPECT_EQ(sceneCard(f, "hero").phase.drawn, 0);
    f = sceneRun(model, 0.55, 1.35, 1, true);
    EXPECT_NEAR(sceneCard(f, "hero").phase.drawn, 0.5, 1e-9);
    EXPECT_EQ(sceneCard(f, "hero").phase.live, 0);
    f = sceneRun(model, 1.4, 2.2, 1, true);
    EXPECT_NEAR(sceneCard(f, "hero").phase.drawn, 1, 1e-9);
    EXPECT_NEAR(sceneCard(f, "hero").phase.live, 1, 1e-9);
    // Cards without a chart keep the still phase.
    EXPECT_EQ(sceneCard(f, "insights").phase.drawn, 0);
    EXPECT_EQ(sceneCard(f, "insights").phase.time, 0);
    // "growth" is young when its stop comes (tour clock 3.2 s): latched without a replay. "hero" is
    // framed at 6.4 s, long after its drawing began: it replays, rising again over 1.1 s.
    f = sceneRun(model, 2.25, 3.8, 1, true);
    EXPECT_FALSE(sceneCard(f, "growth").phase.replayAt.has_value());
    double t = 3.85;
    for (; t < 12 && !sceneCard(f, "hero").phase.replayAt; t += 0.05)
        f = model.advance(1, t, {640, 400}, true, DashboardAccent::violet());
    ASSERT_TRUE(sceneCard(f, "hero").phase.replayAt.has_value());
    EXPECT_GT(*sceneCard(f, "hero").phase.replayAt, 3.2 + 0.512);
    EXPECT_EQ(sceneCard(f, "hero").phase.replay, 0);
    f = sceneRun(model, t, t + 0.5, 1, true);
    const DashboardChartPhase& hero = sceneCard(f, "hero").phase;
    EXPECT_NEAR(hero.replay, (hero.time - *hero.replayAt) / 1.1, 1e-9);
    EXPECT_GT(hero.replay, 0.4);
    EXPECT_LT(hero.replay, 0.6);
    EXPECT_EQ(hero.look, sceneCard(f, "hero").glow);
}
