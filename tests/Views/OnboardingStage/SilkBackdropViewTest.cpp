// The stage's backdrop in a window drawn by the software renderer: the silk video plays, each frame is
// graded on the processor into the accent's colours (the picture is not black and carries the ramp's
// hue), the light is not made at all, and the video pauses while the window is hidden or minimised
// and stops with motion off (the still gradient beneath stands in for it); made and dropped at any
// moment, over and over, it never reaches what is gone.

#include "SilkFrameItem.h"
#include "SilkTint.h"

#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Pixels of `shot` whose brightest channel is above `floor`, and of those how many lean blue-violet
// (blue above green) as the violet ramp does.
struct SilkBackdropInk {
    int lit = 0;
    int violet = 0;
};

SilkBackdropInk silkBackdropInk(const QImage& shot, int floor)
{
    SilkBackdropInk ink;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) > floor) {
                ++ink.lit;
                ink.violet += c.blue() > c.green() + 8;
            }
        }
    return ink;
}

TEST(SilkBackdrop, SoftwareWindowGradesTheSilkOnTheProcessor)
{
    qmtest::QmlWindow w;
    ASSERT_TRUE(w.open("StageBackdrop { objectName: \"backdrop\"; anchors.fill: parent; motion: true;"
                       " ambience: [0x4F4099, 0x634CBB, 0x7055CF, 0x9065E9, 0xB477EC, 0xD887EB, 0xEC9BF1] }",
                       {480, 300}))
        << w.error().toStdString();
    ASSERT_EQ(w.window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    auto* frames = w.item<SilkFrameItem>("silkFrames");
    ASSERT_NE(frames, nullptr) << "the software window's face is not the processor's grade";
    // No light under the software renderer: neither its driver nor its shader exists.
    QObject* light = w.item<QObject>("onboardingLight");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->property("driver").value<QObject*>(), nullptr);
    EXPECT_EQ(w.item<QObject>("onboardingLightShade"), nullptr);

    ASSERT_TRUE(qmtest::waitUntil([&] { return frames->gradedFrames() >= 2; }, 30s)) << "no frame was graded";
    EXPECT_LE(frames->frameSize().width(), 720);
    // Graded at the pixels it covers (the 640 x 360 clip over 480 x 300), so the renderer copies it.
    EXPECT_EQ(frames->frameSize(), QSize(534, 300));
    // Each frame shown repaints the window on the processor here: fewer than the clip's 24 a second.
    EXPECT_GT(frames->maxRate(), 0);
    EXPECT_LT(frames->maxRate(), 24);
    QObject* silk = w.item<QObject>("silkBackdrop");
    ASSERT_NE(silk, nullptr);
    EXPECT_TRUE(silk->property("playing").toBool());

    // The graded silk is lit and violet.
    QImage shot;
    SilkBackdropInk ink;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        shot = w.window->grabWindow();
        ink = silkBackdropInk(shot, 24);
        return ink.lit > 200;
    }, 30s)) << "the backdrop stays black: " << ink.lit << " lit pixels";
    EXPECT_GT(ink.violet * 10, ink.lit * 8) << ink.violet << " of " << ink.lit;

    // A green ramp turns the same silk green once it has melted in.
    auto* tint = silk->property("tint").value<SilkTint*>();
    ASSERT_NE(tint, nullptr);
    silk->setProperty("ramp", QVariantList{0x103010, 0x1A5A1A, 0x228B22, 0x2EB82E, 0x40D040, 0x60E060, 0x90F090});
    ASSERT_TRUE(qmtest::waitUntil([&] { return !tint->melting(); }, 30s));
    const int before = frames->gradedFrames();
    ASSERT_TRUE(qmtest::waitUntil([&] { return frames->gradedFrames() > before + 1; }, 30s));
    const QImage green = frames->picture();
    int greener = 0, counted = 0;
    for (int y = 0; y < green.height(); y += 3)
        for (int x = 0; x < green.width(); x += 3) {
            const QColor c = green.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) > 24) {
                ++counted;
                greener += c.green() > c.blue() && c.green() > c.red();
            }
        }
    EXPECT_GT(greener * 10, counted * 8) << greener << " of " << counted;

    // A hidden or minimised window pauses the video; shown again, it plays on.
    const struct {
        const char* name;
        void (QWindow::*leave)();
    } pauses[] = {{"hidden", &QWindow::hide}, {"minimised", &QWindow::showMinimized}};
    for (const auto& pause : pauses) {
        SCOPED_TRACE(pause.name);
        (w.window.get()->*pause.leave)();
        EXPECT_TRUE(qmtest::waitUntil([&] { return !silk->property("playing").toBool(); }, 20s));
        w.window->showNormal();
        EXPECT_TRUE(qmtest::waitUntil([&] { return silk->property("playing").toBool(); }, 20s));
        const int shown = frames->gradedFrames();
        EXPECT_TRUE(qmtest::waitUntil([&] { return frames->gradedFrames() > shown + 1; }, 20s));
    }

    // Motion off: the video stops and is not shown; on again, it plays.
    QObject* backdrop = w.item<QObject>("backdrop");
    ASSERT_NE(backdrop, nullptr);
    backdrop->setProperty("motion", false);
    EXPECT_FALSE(silk->property("playing").toBool());
    EXPECT_FALSE(frames->isVisible());
    EXPECT_FALSE(frames->running());
    backdrop->setProperty("motion", true);
    EXPECT_TRUE(qmtest::waitUntil([&] { return silk->property("playing").toBool(); }, 20s));
}

// The backdrop made and dropped over and over in one process, at each moment of its start: before
// the clip is open, once it plays, once frames are graded; then whole windows with it, closed as the
// gallery closes them. Whatever decodes the clip on another thread must never reach what was dropped.
TEST(SilkBackdrop, MadeAndDroppedOverAndOverNeverCrashes)
{
    const QByteArray backdrop = "StageBackdrop { objectName: \"backdrop\"; anchors.fill: parent; motion: true;"
                                " ambience: [0x4F4099, 0x634CBB, 0x7055CF, 0x9065E9, 0xB477EC, 0xD887EB, 0xEC9BF1] }";
    qmtest::QmlWindow w;
    ASSERT_TRUE(w.open("Loader { objectName: \"holder\"; anchors.fill: parent; active: false; sourceComponent: "
                           + backdrop + " }",
                       {320, 200}))
        << w.error().toStdString();
    QObject* holder = w.item<QObject>("holder");
    ASSERT_NE(holder, nullptr);
    enum class Drop { atOnce, playing, graded };
    const auto reached = [](QObject* root, Drop when) {
        QObject* silk = root->findChild<QObject*>(QStringLiteral("silkBackdrop"));
        auto* frames = root->findChild<SilkFrameItem*>(QStringLiteral("silkFrames"));
        switch (when) {
        case Drop::atOnce: return true;
        case Drop::playing: return silk && silk->property("playing").toBool();
        case Drop::graded: return frames && frames->gradedFrames() >= 1;
        }
        return false;
    };
    for (int round = 0; round < 36; ++round) {
        const Drop when = Drop(round % 3);
        holder->setProperty("active", true);
        ASSERT_TRUE(qmtest::waitUntil([&] { return reached(w.window.get(), when); }, 30s)) << "round " << round;
        holder->setProperty("active", false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (int round = 0; round < 12; ++round) {
        qmtest::QmlWindow shown;
        ASSERT_TRUE(shown.open(backdrop, {320, 200})) << shown.error().toStdString();
        ASSERT_TRUE(qmtest::waitUntil([&] { return reached(shown.window.get(), Drop(round % 3)); }, 30s))
            << "window " << round;
    }
    // Still whole: a backdrop made now plays and grades.
    holder->setProperty("active", true);
    EXPECT_TRUE(qmtest::waitUntil([&] { return reached(w.window.get(), Drop::graded); }, 30s));
}

TEST(SilkBackdrop, MeltEasesTowardTheNewRampAndSettles)
{
    SilkTint tint;
    tint.setMelt(0.2);
    tint.setRamp({0x000000, 0x000000});
    EXPECT_EQ(tint.ramp(), SilkRamp::fromHexes({0, 0}));   // the first ramp shows at once
    EXPECT_EQ(tint.stopCount(), 3);
    tint.setRamp({0xFFFFFF, 0xFFFFFF});
    EXPECT_TRUE(tint.melting());
    EXPECT_EQ(tint.ramp(), SilkRamp::fromHexes({0, 0}));
    tint.setRamp({0xFFFFFF, 0xFFFFFF});   // the same target again: nothing restarts
    ASSERT_TRUE(qmtest::waitUntil([&] { return !tint.melting(); }, 20s));
    EXPECT_EQ(tint.ramp(), SilkRamp::fromHexes({0xFFFFFF, 0xFFFFFF}));
    // The shader's stops: the ground first, the ramp, the last stop repeated to nine.
    const QVariantList stops = tint.stops();
    ASSERT_EQ(stops.size(), 9);
    EXPECT_NEAR(stops[0].value<QVector4D>().z(), 0.03f, 1e-6f);
    EXPECT_EQ(stops[8].value<QVector4D>(), QVector4D(1, 1, 1, 1));
    tint.setMelt(0);
    tint.setRamp({});
    EXPECT_FALSE(tint.melting());
    EXPECT_EQ(tint.stopCount(), 2);   // the ground twice
}

// Below the clip's rate a frame shown stands for as many of the clip's frames as keep its pace.
TEST(SilkBackdrop, FrameStepKeepsTheClipsPace)
{
    struct Case {
        double clipRate, maxRate;
        int step;
    };
    const Case cases[] = {
        {24, 0, 1},  {24, 24, 1}, {24, 30, 1}, {24, 12, 2}, {25, 12, 3},
        {30, 12, 3}, {24, 8, 3},  {0, 12, 1},  {std::nan(""), 12, 1}, {24, std::nan(""), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SilkFrameItem::frameStep(c.clipRate, c.maxRate), c.step) << c.clipRate << " at most " << c.maxRate;
}

// Graded on the processor, a frame is decoded to cover the item's pixels, a whole number of pixels
// over each side (so the part shown is copied, not scaled), up to 2560 on its longer side; graded by
// a shader, at most the grade width.
TEST(SilkBackdrop, DecodeSizeCoversTheItemsPixelsWhenGradedHere)
{
    struct Case {
        QSize clip;
        double gradeWidth;
        QSize pixels, expected;
    };
    const Case cases[] = {
        {{640, 360}, 720, {}, {640, 360}},
        {{1920, 1080}, 720, {}, {720, 405}},
        {{640, 360}, 720, {1440, 900}, {1600, 900}},
        {{640, 360}, 720, {1441, 900}, {1601, 900}},
        {{640, 360}, 480, {480, 300}, {534, 300}},
        {{640, 360}, 720, {1280, 720}, {1280, 720}},
        {{640, 360}, 720, {2880, 1800}, {2560, 1440}},
        {{}, 720, {1440, 900}, {}},
    };
    for (const Case& c : cases) {
        const QSize size = SilkFrameItem::decodeSize(c.clip, c.gradeWidth, c.pixels);
        EXPECT_EQ(size, c.expected) << c.pixels.width() << "x" << c.pixels.height();
        if (!c.pixels.isEmpty() && size.width() >= c.pixels.width() && size.height() >= c.pixels.height()) {
            EXPECT_EQ((size.width() - c.pixels.width()) % 2, 0);
            EXPECT_EQ((size.height() - c.pixels.height()) % 2, 0);
        }
    }
}

TEST(SilkBackdrop, CoverCropKeepsTheItemsAspect)
{
    struct Case {
        QSizeF picture, area;
        QRectF expected;
    };
    const Case cases[] = {
        {{640, 360}, {1280, 720}, {0, 0, 640, 360}},
        {{640, 360}, {900, 900}, {140, 0, 360, 360}},
        {{640, 360}, {1600, 600}, {0, 60, 640, 240}},
        {{0, 0}, {100, 100}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SilkFrameItem::coverSource(c.picture, c.area), c.expected) << c.area.width() << "x" << c.area.height();
}

} // namespace
