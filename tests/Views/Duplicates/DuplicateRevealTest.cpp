// The ripple a duplicate group plays when it opens: the layers of a frame at the moments that matter
// (start, the echo's start, the end, no reach, no strength, the wobble), a drawn frame, the fade at
// the top and bottom, and when the effect plays, restarts and rests.

#include "Views/Duplicates/DuplicateRevealEffect.h"
#include "Views/Duplicates/DuplicateRevealField.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>

using namespace qm;

namespace {

RevealPalette revealTestPalette(double strength = 1.0)
{
    RevealPalette p = RevealPalette::fromRamp({QColor("#101020"), QColor("#202040"), QColor("#303060"),
                                               QColor("#404080"), QColor("#5050a0"), QColor("#6060c0"),
                                               QColor("#7070e0")});
    p.strength = strength;
    return p;
}

QList<RevealLayer::Kind> revealTestKinds(const QList<RevealLayer>& layers)
{
    QList<RevealLayer::Kind> kinds;
    for (const RevealLayer& l : layers)
        kinds.append(l.kind);
    return kinds;
}

const RevealLayer* revealTestLayer(const QList<RevealLayer>& layers, RevealLayer::Kind kind)
{
    for (const RevealLayer& l : layers) {
        if (l.kind == kind)
            return &l;
    }
    return nullptr;
}

} // namespace

TEST(DuplicateRevealField, LayersAtTheMomentsThatMatter)
{
    using K = RevealLayer::Kind;
    struct Case {
        const char* what;
        double reach, progress, strength;
        QList<K> kinds;
    };
    const QList<Case> cases = {
        {"before the start", 300, 0, 1, {}},
        {"at the end", 300, 1, 1, {}},
        {"outside the play", 300, -0.2, 1, {}},
        {"just after the start", 300, 1e-4, 1, {K::glow, K::ring, K::flash}},
        {"the echo waits until 0.16", 300, 0.16, 1, {K::glow, K::ring, K::flash}},
        {"the echo after 0.16", 300, 0.2, 1, {K::glow, K::ring, K::echo, K::flash}},
        {"the flash is gone from 0.22", 300, 0.22, 1, {K::glow, K::ring, K::echo}},
        {"no strength: only the flash is tried", 300, 0.1, 0, {K::flash}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(revealTestKinds(DuplicateRevealField::layers(c.reach, c.progress, revealTestPalette(c.strength))), c.kinds);
    }

    // At the start the flash is 7 points wide at nearly 0.16, the glow and ring at their 1-point floor.
    const QList<RevealLayer> start = DuplicateRevealField::layers(300, 1e-6, revealTestPalette());
    const RevealLayer* flash = revealTestLayer(start, K::flash);
    ASSERT_NE(flash, nullptr);
    EXPECT_NEAR(flash->radius, 7, 1e-3);
    EXPECT_NEAR(flash->stops.first().colour.alphaF(), 0.16, 0.005);
    EXPECT_DOUBLE_EQ(revealTestLayer(start, K::glow)->radius, 1);
    EXPECT_DOUBLE_EQ(revealTestLayer(start, K::ring)->radius, 1);

    // No reach: the rings and glow stay at 1 point while the flash still grows towards 33.
    const QList<RevealLayer> flat = DuplicateRevealField::layers(0, 0.2, revealTestPalette());
    EXPECT_DOUBLE_EQ(revealTestLayer(flat, K::glow)->radius, 1);
    EXPECT_DOUBLE_EQ(revealTestLayer(flat, K::ring)->radius, 1);
    EXPECT_DOUBLE_EQ(revealTestLayer(flat, K::echo)->radius, 1);
    EXPECT_NEAR(revealTestLayer(flat, K::flash)->radius, 7 + 26 * 0.2 / 0.22, 1e-9);

    // No strength: the flash is drawn fully transparent.
    const QList<RevealLayer> dark = DuplicateRevealField::layers(300, 0.1, revealTestPalette(0));
    ASSERT_EQ(dark.size(), 1);
    for (const RevealLayer::Stop& stop : dark.first().stops)
        EXPECT_EQ(stop.colour.alpha(), 0);
}

TEST(DuplicateRevealField, OnlyTheRingsWobbleWidestNearAThirdAndRoundAtTheEnd)
{
    double widest = 0, at = 0;
    for (int i = 1; i < 100; ++i) {
        const double p = i / 100.0;
        for (const RevealLayer& l : DuplicateRevealField::layers(300, p, revealTestPalette())) {
            if (l.kind == RevealLayer::Kind::glow || l.kind == RevealLayer::Kind::flash) {
                EXPECT_EQ(l.scaleX, 1);
                EXPECT_EQ(l.scaleY, 1);
            }
            if (l.kind == RevealLayer::Kind::ring && l.scaleX / l.scaleY > widest) {
                widest = l.scaleX / l.scaleY;
                at = p;
            }
        }
    }
    EXPECT_NEAR(at, 0.32, 0.03);
    EXPECT_GT(widest, 1.05);
    // Near the end (still bright enough to draw) the ring is round again.
    // The layers kept while their ring is read (a pointer into a temporary list read freed memory).
    const QList<RevealLayer> end = DuplicateRevealField::layers(300, 0.99, revealTestPalette());
    const RevealLayer* last = revealTestLayer(end, RevealLayer::Kind::ring);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->scaleX, 1, 1e-3);
    EXPECT_NEAR(last->scaleY, 1, 1e-3);
}

TEST(DuplicateRevealField, DrawsLightOnlyDuringThePlay)
{
    const auto frame = [](double progress) {
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        DuplicateRevealField::draw(p, QPointF(100, 60), 90, progress, revealTestPalette());
        return image;
    };
    const QImage before = frame(0), after = frame(1), early = frame(0.05);
    EXPECT_EQ(qAlpha(before.pixel(100, 60)), 0);
    EXPECT_EQ(qAlpha(after.pixel(100, 60)), 0);
    EXPECT_GT(qAlpha(early.pixel(100, 60)), 0);   // the flash at the origin
    EXPECT_EQ(qAlpha(early.pixel(2, 2)), 0);      // beyond every layer
}

TEST(DuplicateRevealEffect, TheMaskFadesTheOverflowAtTopAndBottom)
{
    struct Case {
        double spread, height, edge;
    };
    for (const Case& c : {Case{84, 224, 84.0 / 224 * 0.82}, Case{84, 100, 0.46 * 0.82}, Case{84, 0.5, 0.46 * 0.82},
                          Case{0, 200, 0}}) {
        SCOPED_TRACE(testing::Message() << c.spread << " over " << c.height);
        EXPECT_NEAR(DuplicateRevealEffect::maskEdge(c.spread, c.height), c.edge, 1e-12);
    }
}

TEST(DuplicateRevealEffect, PlaysOnEachNewTokenRestartsAndRests)
{
    qmtest::ViewHost host;
    QQuickItem* view = host.show("Item { DuplicateRevealEffect { objectName: \"reveal\"; anchors.fill: parent; "
                                 "reach: 120; token: 3 } }",
                                 {300, 120});
    ASSERT_NE(view, nullptr);
    auto* effect = view->findChild<DuplicateRevealEffect*>(QStringLiteral("reveal"));
    ASSERT_NE(effect, nullptr);
    double now = 10;
    bool motion = true;
    effect->setClock([&] { return now; });
    effect->setMotionAllowed([&] { return motion; });

    // The token it was made with plays nothing; to none nothing; to a new one a play from 0.
    EXPECT_FALSE(effect->playing());
    effect->setToken(0);
    EXPECT_FALSE(effect->playing());
    effect->setToken(4);
    ASSERT_TRUE(effect->playing());
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->started(), 10.0);
    now = 10.39;
    EXPECT_NEAR(effect->progress(), 0.5, 1e-9);

    // Again during the play: from the start.
    effect->setToken(5);
    EXPECT_EQ(effect->started(), 10.39);
    EXPECT_EQ(effect->progress(), 0);

    // Taken out of the window: over at once, and back it shows nothing until the next token.
    effect->setParentItem(nullptr);
    EXPECT_FALSE(effect->playing());
    effect->setParentItem(view);
    EXPECT_FALSE(effect->playing());
    EXPECT_FALSE(effect->isVisible());

    // With motion off a token changes nothing.
    motion = false;
    effect->setToken(6);
    EXPECT_FALSE(effect->playing());

    // A play ends by itself (its duration and 60 ms).
    motion = true;
    effect->setDuration(0.1);
    effect->setToken(7);
    ASSERT_TRUE(effect->playing());
    EXPECT_TRUE(qmtest::waitUntil([&] { return !effect->playing(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(effect->isVisible());
}
