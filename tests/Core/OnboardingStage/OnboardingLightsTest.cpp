// The onboarding light's numbers: where its six sources stand, its colours, its drawn size, its frame
// rate and the pointer's halo and tail.
#include "Core/OnboardingStage/OnboardingLights.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;
namespace OL = qm::OnboardingLights;

TEST(OnboardingLights, SourcesFollowTheScrollPosition)
{
    const QSizeF size(1280, 720);
    struct Row {
        double pos;
        float glow;   // source 3, at t = 0 (breathing 0.85)
        float rise;   // source 4
    };
    const Row rows[] = {{0, 0, 0}, {1, 0, 0}, {1.5f, float(0.5 * 0.34 * 0.85), 0}, {2, float(0.34 * 0.85), 0},
                        {3, 0, 0}, {3.95, 0, 0.9f}, {5, 0, 0.9f}};
    for (const Row& row : rows) {
        const auto s = OL::layout(row.pos, size, 0, 1, 1);
        EXPECT_NEAR(s[3].intensity, row.glow, 1e-5f) << row.pos;
        EXPECT_NEAR(s[4].intensity, row.rise, 1e-5f) << row.pos;
        EXPECT_EQ(s[5].intensity, 0.f);
    }
    // The glow's height is held within the third page.
    struct Height {
        double pos;
        double y;
    };
    const Height heights[] = {{0, 2.15 * 720}, {1.65, 2.15 * 720}, {2, 2.5 * 720}, {2.35, 2.85 * 720}, {4, 2.85 * 720}};
    for (const Height& h : heights)
        EXPECT_NEAR(OL::layout(h.pos, size, 0, 1, 1)[3].y, h.y, 1e-3) << h.pos;

    // 1280 x 720 is the design size: B = 1.
    const auto s = OL::layout(0, size, 0, 1, 1);
    EXPECT_FLOAT_EQ(s[0].radius, 640);
    EXPECT_FLOAT_EQ(s[0].y, -40);
    EXPECT_FLOAT_EQ(s[1].x, 610);
    EXPECT_FLOAT_EQ(s[2].x, 670);
    EXPECT_NEAR(s[4].y, 4.62 * 720 + 260, 1e-3);
    EXPECT_FLOAT_EQ(s[4].direction, float(M_PI));
    EXPECT_FLOAT_EQ(s[0].intensity, 0.9f);   // the flicker is sin(0) at t = 0
    // A wide stage scales by its width, a tall one by 16/9 of its height.
    EXPECT_FLOAT_EQ(OL::layout(0, {2560, 720}, 0, 1, 1)[0].radius, 1280);
    EXPECT_FLOAT_EQ(OL::layout(0, {1000, 1440}, 0, 1, 1)[0].radius, 1280);

    // Intro 0: the top beams are dark; boost multiplies every source.
    const auto dark = OL::layout(2, size, 1, 0, 1);
    EXPECT_EQ(dark[0].intensity, 0.f);
    EXPECT_EQ(dark[1].intensity, 0.f);
    EXPECT_EQ(dark[2].intensity, 0.f);
    const auto boosted = OL::layout(2, size, 10, 1, 1.5);
    const auto plain = OL::layout(2, size, 10, 1, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(boosted[i].intensity, 1.5f * plain[i].intensity, 1e-6f) << i;
    // The flicker dies out within seconds.
    EXPECT_NEAR(OL::layout(0, size, 20, 1, 1)[0].intensity, 0.9f, 1e-4f);
}

TEST(OnboardingLights, IntroFadesInBetween015And23Seconds)
{
    EXPECT_EQ(OL::intro(0), 0);
    EXPECT_EQ(OL::intro(0.15), 0);
    EXPECT_NEAR(OL::intro(1.225), 0.5, 1e-9);
    EXPECT_EQ(OL::intro(2.3), 1);
    EXPECT_EQ(OL::intro(100), 1);
}

TEST(OnboardingLights, ColoursComeFromTheRampOrTheDefault)
{
    const QVector4D violet(0.56f, 0.40f, 0.92f, 0);
    struct Row {
        QList<quint32> ramp;
        std::array<QVector4D, 3> want;
    };
    const Row rows[] = {
        {{}, {violet, violet, violet}},
        {{1, 2, 3, 4, 5}, {violet, violet, violet}},
        {{0, 0, 0, 0xFF0000, 0x00FF00, 0x0000FF}, {QVector4D(1, 0, 0, 0), QVector4D(0, 0, 1, 0), QVector4D(0, 1, 0, 0)}},
        {{0, 0, 0, 0x336699, 0, 0xFF8000, 0}, {QVector4D(0.2f, 0.4f, 0.6f, 0), QVector4D(1, 128 / 255.f, 0, 0), QVector4D(0, 0, 0, 0)}},
    };
    for (const Row& row : rows) {
        const auto got = OL::colours(row.ramp);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(qFuzzyCompare(got[i] + QVector4D(1, 1, 1, 1), row.want[i] + QVector4D(1, 1, 1, 1)))
                << row.ramp.size() << " colour " << i;
    }
}

TEST(OnboardingLights, DrawableSizeAndFrameRate)
{
    const QSizeF d = OL::drawableSize({1440, 900}, 1.1);
    EXPECT_NEAR(d.width(), 912.2, 0.2);
    EXPECT_NEAR(d.height(), 570.1, 0.2);
    EXPECT_EQ(OL::drawableSize({200, 100}, 1.1), QSizeF(220, 110));   // small: capped by the scale
    EXPECT_EQ(OL::drawableSize({0, 0}, 1.1), QSizeF(2, 2));

    struct Row {
        double pos, lastPos, now, movedAt, boost;
        int fps;
    };
    const Row rows[] = {{1, 1, 10, -10, 1, 24}, {1.001, 1, 10, -10, 1, 60}, {1, 1, 10, 9.5, 1, 60},
                        {1, 1, 10, 9.0, 1, 24}, {1, 1, 10, -10, 1.5, 60}, {1, 1, 10, -10, 1.02, 24}};
    for (const Row& row : rows)
        EXPECT_EQ(OL::frameRate(row.pos, row.lastPos, row.now, row.movedAt, row.boost), row.fps)
            << row.pos << " " << row.now - row.movedAt << " " << row.boost;
}

TEST(OnboardingLights, PointerShowsAHaloAndTrailsATailOnlyWhileMoving)
{
    OL::LightPointer pointer;
    const QSizeF size(1280, 720);
    double now = 0;
    std::array<QVector4D, 8> lights;
    // Resting: after a second the halo and core show, the tail does not.
    for (int i = 0; i < 60; ++i)
        lights = pointer.step(now += 1 / 60.0, 1 / 60.f, true, {400, 300}, size);
    EXPECT_NEAR(lights[0].x(), 400, 1e-3);
    EXPECT_NEAR(lights[0].w(), 200, 1e-3);
    EXPECT_NEAR(lights[1].z(), 0.62 * pointer.presence(), 1e-4);
    EXPECT_EQ(lights[2].z(), 0.f);
    // Moving 0.4 points does not count as movement; 0.6 does.
    const double moved = pointer.movedAt();
    pointer.step(now += 1 / 60.0, 1 / 60.f, true, {400.4, 300}, size);
    EXPECT_EQ(pointer.movedAt(), moved);
    pointer.step(now += 1 / 60.0, 1 / 60.f, true, {401.0, 300}, size);
    EXPECT_EQ(pointer.movedAt(), now);
    // Moving fast: a larger, brighter halo and a tail behind.
    for (int i = 0; i < 12; ++i)
        lights = pointer.step(now += 1 / 60.0, 1 / 60.f, true, {401.0 + 20 * (i + 1), 300}, size);
    EXPECT_GT(lights[0].w(), 250);
    EXPECT_GT(lights[2].z(), 0.f);
    EXPECT_LT(lights[7].x(), lights[2].x());   // the oldest light lies furthest back
    EXPECT_GT(lights[2].z(), lights[7].z());
    // Gone: it fades at rate 3 and switches off; back elsewhere it starts there, without a tail.
    for (int i = 0; i < 300 && pointer.presence() > 0.004f; ++i)
        lights = pointer.step(now += 1 / 60.0, 1 / 60.f, false, {}, size);
    lights = pointer.step(now += 1 / 60.0, 1 / 60.f, false, {}, size);
    EXPECT_EQ(lights[0], QVector4D(0, 0, 0, 1));
    lights = pointer.step(now += 1 / 60.0, 1 / 60.f, true, {50, 60}, size);
    EXPECT_NEAR(lights[1].x(), 50, 1e-3);
    EXPECT_NEAR(lights[7].x(), 50, 1e-3);
}
