/*
 * Covers the path from cover pictures to the colours and tones of a banner. Pictures are reduced
 * to a reading, which holds a tone, a palette and a small colour field; BannerBlend fades between
 * such fields over time, and CoverAccent keeps the current reading, notifies on changes and
 * retargets its banner. Colours are compared by hue angle, since a reading may shift lightness and
 * saturation. The blend takes its times as arguments, so its frames can be checked exactly, but it
 * settles on a real timer that needs the event loop.
 */
#include "Core/Appearance/ToneMath.h"
#include "Core/Covers/BannerBlend.h"
#include "Core/Covers/BannerTones.h"
#include "Core/Covers/CoverAccent.h"
#include "Core/Covers/CoverAnalysis.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <thread>

#include <QPainter>

#include <cmath>
#include <limits>

using qm::BannerBlend;
using qm::BannerTones;
using qm::CoverAnalysis;
using qm::CoverField;
using qm::ToneMath;

namespace {

QImage flat(QColor colour, int w = 64, int h = 64)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The hue is the angle of the OKLab a and b axes in degrees. atan2 returns -180 to 180, so
// negative angles are moved up into 0 to 360.
double hueOf(quint32 hex)
{
    const ToneMath::Lab lab = ToneMath::oklab(hex);
    double h = std::atan2(lab.b, lab.a) * 180 / M_PI;
    return h < 0 ? h + 360 : h;
}

// Hue is a circle, so the shorter way round counts: 350 and 10 differ by 340 directly, but by 20
// across zero.
double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

CoverField uniformField(quint32 hex, int side = 4)
{
    CoverField f{side, QByteArray()};
    for (int i = 0; i < side * side; ++i)
        {
        // Each cast keeps the low eight bits, so 0x336699 is stored as the bytes 33 66 99 FF. A
        // usable field needs side * side * 4 such bytes, 64 for the default side.
        const char cell[] = {char(hex >> 16), char(hex >> 8), char(hex), char(0xFF)};
        f.rgba.append(cell, 4);
    }
    return f;
}

// Holds every answer back until answerAll, so a test can start several requests before any of them
// completes. The picture it hands out is a flat image whose colour is parsed from the item's name.
class FakeSource : public qm::CoverImageSource {
public:
    bool previewsAllowed() const override { return true; }
    void picture(const qm::FileItem& item, double, QObject*, std::function<void(QImage)> done) override
    {
        ++asked;
        // The item and the callback are captured by value because the answer runs after this call
        // has returned.
        pending.append([item, done] { done(flat(QColor(item.name))); });
    }
    void answerAll()
    {
        // Each entry is removed before it runs, so a callback that asks for another picture can
        // append safely and is answered in the same loop.
        while (!pending.isEmpty())
            pending.takeFirst()();
    }
    int asked = 0;
    QList<std::function<void()>> pending;
};

} // namespace

TEST(CoverReadingTest, ARedGreenBlueStripGivesThoseThreeColoursLeftToRight)
{
    QImage strip(300, 100, QImage::Format_ARGB32);
    QPainter p(&strip);
    p.fillRect(0, 0, 100, 100, QColor(220, 30, 30));
    p.fillRect(100, 0, 100, 100, QColor(30, 190, 40));
    p.fillRect(200, 0, 100, 100, QColor(40, 70, 230));
    // The painter must finish with the strip before the analysis reads it.
    p.end();
    const auto reading = CoverAnalysis::reading(strip);
    ASSERT_TRUE(reading);
    ASSERT_EQ(reading->palette.size(), 3);
    // These are the fill colours above written in hex, for example 220, 30, 30 as DC1E1E. Only
    // their hue is compared.
    const double expected[] = {hueOf(0xDC1E1E), hueOf(0x1EBE28), hueOf(0x2846E6)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(hueDistance(hueOf(reading->palette[i]), expected[i]), 15.0);
    }
    // The tone is picked from the palette and is not a separate mix of the three colours.
    EXPECT_TRUE(reading->palette.contains(reading->tone));
    EXPECT_EQ(reading->field.side, 32);
    EXPECT_TRUE(reading->field.isUsable());

    // The same three as separate covers, side by side.
    const auto covers = CoverAnalysis::reading(QList<QImage>{flat(QColor(220, 30, 30)), flat(QColor(30, 190, 40)),
                                                             flat(QColor(40, 70, 230))});
    ASSERT_TRUE(covers);
    ASSERT_EQ(covers->palette.size(), 3);
    EXPECT_LT(hueDistance(hueOf(covers->palette[0]), expected[0]), 15.0);
    EXPECT_LT(hueDistance(hueOf(covers->palette[2]), expected[2]), 15.0);
}

TEST(CoverReadingTest, PicturesWithoutEnoughColourGiveNoReading)
{
    QImage grey(96, 96, QImage::Format_ARGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            grey.setPixel(x, y, qRgb(x * 2, x * 2, x * 2));
    EXPECT_FALSE(CoverAnalysis::reading(grey));
    EXPECT_FALSE(CoverAnalysis::reading(flat(Qt::transparent)));
    QImage speck = flat(QColor(128, 128, 128), 96, 96);
    // One pixel out of 96 * 96 = 9216 is about 0.01 %, so even a fully saturated red does not
    // count.
    speck.setPixel(5, 5, qRgb(255, 0, 0));   // far below 1 % of the opaque pixels
    EXPECT_FALSE(CoverAnalysis::reading(speck));
    EXPECT_FALSE(CoverAnalysis::reading(QImage()));
    EXPECT_FALSE(CoverAnalysis::reading(QList<QImage>{}));
    EXPECT_FALSE(CoverAnalysis::reading(0x808080u));
}

TEST(CoverReadingTest, AFlatColourGivesOneToneWithinTheLimits)
{
    for (QColor colour : {QColor(255, 0, 0), QColor(20, 20, 140), QColor(250, 240, 90)}) {
        SCOPED_TRACE(colour.name().toStdString());
        const auto reading = CoverAnalysis::reading(flat(colour));
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->palette, QList<quint32>{reading->tone});
        const ToneMath::Lab lab = ToneMath::oklab(reading->tone);
        // The inputs are a saturated red, a dark blue and a pale yellow, and their tones must all
        // land within lightness 0.62 to 0.78 and chroma 0.19. The 0.01 of slack covers rounding to
        // 8 bits per channel.
        EXPECT_GE(lab.l, 0.62 - 0.01);
        EXPECT_LE(lab.l, 0.78 + 0.01);
        EXPECT_LE(std::hypot(lab.a, lab.b), 0.19 + 0.01);
        // QColor::rgb carries alpha in the top byte; the mask leaves the plain 24-bit colour.
        const auto mark = CoverAnalysis::reading(quint32(colour.rgb() & 0xFFFFFF));
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->palette.size(), 1);
    }
}

TEST(CoverReadingTest, DownsamplingBlurAndFieldPictures)
{
    std::vector<uchar> pixels(96 * 96 * 4);
    for (int i = 0; i < 96 * 96; ++i) {
        pixels[i * 4] = uchar(i % 7);
        pixels[i * 4 + 3] = 255;
    }
    int width = 0;
    // 96 divides evenly by 32, so every output pixel averages a 3 by 3 block.
    const auto small = CoverAnalysis::reduced(pixels.data(), 96, 32, &width);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(small.size(), 32u * 32 * 4);
    // The first block covers pixels 0-2, 96-98 and 192-194. Their values sum to 3 + 11 + 12 = 26,
    // and 26 / 9 is cut to 2.
    EXPECT_EQ(small[0], uchar((0 + 1 + 2 + 96 % 7 + 97 % 7 + 98 % 7 + 192 % 7 + 193 % 7 + 194 % 7) / 9));
    // 40 does not divide 96, and the width stays at 96.
    CoverAnalysis::reduced(pixels.data(), 96, 40, &width);
    EXPECT_EQ(width, 96);

    std::vector<double> plane(9, 0.0);
    // A single bright cell in the middle of a 3 by 3 plane shows the blur's shape: index 1 lies
    // above it and index 3 to its left, so both must receive the same share, and the total must
    // not grow.
    plane[4] = 1;
    const auto blurred = CoverAnalysis::blur(plane, 3, 0.5);
    EXPECT_GT(blurred[4], blurred[1]);
    EXPECT_NEAR(blurred[1], blurred[3], 1e-12);
    double sum = 0;
    for (double v : blurred)
        sum += v;
    EXPECT_LE(sum, 1.0 + 1e-12);

    EXPECT_EQ(CoverAnalysis::image(uniformField(0x336699)).size(), QSize(4, 4));
    CoverField broken = uniformField(0x336699);
    // One missing byte, 63 in place of 64, already makes the field unusable and the picture null.
    broken.rgba.chop(1);
    EXPECT_TRUE(CoverAnalysis::image(broken).isNull());
}

TEST(BannerBlendTest, FadesInCrossFadesAndFadesOut)
{
    BannerBlend blend(40);
    const double t0 = 1000;
    EXPECT_FALSE(blend.frame(t0));
    blend.retarget(uniformField(0xFF0000), 0xFF0000u, t0);
    EXPECT_TRUE(blend.isMoving());
    EXPECT_FALSE(blend.frame(t0));   // presence 0 at the start
    // The transition lasts 0.45 s, so 0.225 s is its midpoint.
    const auto half = blend.frame(t0 + 0.225);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->presence, 0.5, 1e-9);
    // Asking for a frame at infinity gives the settled state, whatever the start time was.
    const auto end = blend.frame(std::numeric_limits<double>::infinity());
    ASSERT_TRUE(end);
    EXPECT_EQ(end->presence, 1);
    EXPECT_EQ(end->rgba, uniformField(0xFF0000).rgba);
    EXPECT_EQ(end->tone, 0xFF0000u);

    // Same side while visible: a cross-fade in linear light, full presence throughout.
    blend.retarget(uniformField(0x0000FF), 0x0000FFu, t0 + 1);
    // At the midpoint red and blue each hold half their linear light, which encodes to about 188
    // in sRGB, well above the limit of 100.
    const auto mid = blend.frame(t0 + 1.225);
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->presence, 1);
    EXPECT_GT(uchar(mid->rgba[0]), 100);
    EXPECT_GT(uchar(mid->rgba[2]), 100);

    // Another side fades the new field in from the present strength, unmixed.
    blend.retarget(uniformField(0x00FF00, 2), std::nullopt, t0 + 2);
    // Fields of different sides have no matching cells to mix, so the frame already carries the
    // new field's bytes unchanged.
    const auto other = blend.frame(t0 + 2.1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->side, 2);
    EXPECT_EQ(other->rgba, uniformField(0x00FF00, 2).rgba);
    EXPECT_EQ(other->tone, 0x0000FFu);   // no tone given: the old one stays

    // No field while shown: a fade-out in place; afterwards nothing is drawn.
    CoverField bad = uniformField(0x00FF00, 2);
    // Four bytes are one pixel, so three of four remain. The retarget treats this unusable field
    // like no field at all.
    bad.rgba.chop(4);
    blend.retarget(bad, 0x00FF00u, t0 + 3);
    EXPECT_TRUE(blend.frame(t0 + 3.1));
    EXPECT_FALSE(blend.frame(t0 + 3.45));
}

TEST(BannerBlendTest, RetargetsKeepItMovingUntilTheLastOneSettles)
{
    BannerBlend idle(30);
    idle.retarget(std::nullopt, std::nullopt, 5);   // nothing shown, no field: nothing happens
    EXPECT_FALSE(idle.isMoving());
    // Minus infinity stands for never started; a retarget that changes nothing must leave it so.
    EXPECT_EQ(idle.started(), -std::numeric_limits<double>::infinity());

    BannerBlend blend(200);
    int changes = 0;
    // Two changes are expected in all: moving starts with the first retarget and ends when the
    // last one settles. The retarget in between must not signal.
    QObject::connect(&blend, &BannerBlend::isMovingChanged, [&] { ++changes; });
    QElapsedTimer since;
    since.start();
    // The 1 and 1.3 are times for the blend's frames only. Settling runs on real time, which the
    // timer above measures.
    blend.retarget(uniformField(0xFF0000), 0xFF0000u, 1);
    // Half the settling time passes with the event loop standing, so the first settle cannot land
    // before the second retarget however busy the machine is.
    while (since.elapsed() < 100)
        std::this_thread::yield();
    // Taken just before the second retarget, so the measured wait can only come out longer than
    // the real one, and 95 % of 200 ms gives the 190 below.
    const qint64 second = since.elapsed();
    blend.retarget(uniformField(0x00FF00), 0x00FF00u, 1.3);
    EXPECT_TRUE(blend.isMoving());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !blend.isMoving(); }));
    // Settled from the second retarget (a timer may fire 5 % early), not from the first.
    EXPECT_GE(since.elapsed(), second + 190);
    EXPECT_EQ(changes, 2);
}

TEST(BannerTonesTest, CurvesPassTheirPointsMonotonicallyAndDarkPicturesGiveNoTones)
{
    for (const auto* points : {&BannerTones::bodyCurve(), &BannerTones::glintCurve()}) {
        // The curve must pass through its own points, and the 201 samples below must never fall
        // from one to the next, or a brighter input could come out darker.
        for (const QPointF& p : *points)
            EXPECT_NEAR(BannerTones::curve(*points, p.x()), p.y(), 1e-12);
        double last = -1;
        for (int i = 0; i <= 200; ++i) {
            const double y = BannerTones::curve(*points, i / 200.0);
            EXPECT_GE(y, last - 1e-12);
            last = y;
        }
    }
    EXPECT_FALSE(BannerTones::make(flat(QColor(3, 4, 5))));
    EXPECT_FALSE(BannerTones::make(QImage()));

    QImage picture(200, 40, QImage::Format_ARGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            picture.setPixel(x, y, qRgb(x / 2, x / 2, x / 2));   // brightest level 99
    EXPECT_NEAR(BannerTones::peak(picture), 99 / 255.0, 2 / 255.0);
    const auto tones = BannerTones::make(picture);
    ASSERT_TRUE(tones);
    EXPECT_EQ(tones->body.size(), picture.size());
    EXPECT_EQ(qRed(tones->body.pixel(0, 0)), 0);
    // The brightest level, 99, is scaled up to full before the curve, so a dim picture still
    // reaches about 0.9 of white, 229.
    EXPECT_NEAR(qRed(tones->body.pixel(199, 0)), int(0.9 * 255), 3);
    // Column 100 has level 50, and 50 / 99 is about 0.51.
    EXPECT_EQ(qRed(tones->glint.pixel(100, 0)), 0);   // below 0.6 after scaling
}

TEST(CoverAccentTest, SetNotifiesOnRealChangesAndRetargetsTheBanner)
{
    FakeSource source;
    qm::CoverAccent accent(source, 30);
    int tones = 0, palettes = 0;
    QObject::connect(&accent, &qm::CoverAccent::toneChanged, [&] { ++tones; });
    QObject::connect(&accent, &qm::CoverAccent::paletteChanged, [&] { ++palettes; });
    // With a tone but an empty palette, the palette becomes that one tone.
    accent.set(0xCC3344u, {}, std::nullopt, 100);
    EXPECT_EQ(accent.palette(), QList<quint32>{0xCC3344u});
    EXPECT_TRUE(accent.banner()->isMoving());
    EXPECT_EQ(accent.banner()->started(), 100);
    accent.set(0xCC3344u, {}, std::nullopt, 200);   // the same reading: nothing at all
    EXPECT_EQ(accent.banner()->started(), 100);
    EXPECT_EQ(tones, 1);
    EXPECT_EQ(palettes, 1);

    // Without a tone the rest of the reading is dropped as well, so the palette and field passed
    // here must not show up.
    accent.set(std::nullopt, {0x112233u}, uniformField(0x112233), 300);
    EXPECT_FALSE(accent.tone());
    EXPECT_TRUE(accent.palette().isEmpty());
    EXPECT_FALSE(accent.field());
    EXPECT_EQ(accent.banner()->started(), 300);   // fading out

    const QImage picture = flat(QColor(10, 120, 220));
    const auto first = accent.reading(picture);
    EXPECT_EQ(accent.reading(picture), first);
}

TEST(CoverAccentTest, CoverSetsAreRememberedAndANewerReadingCancelsTheOlder)
{
    FakeSource source;
    qm::CoverAccent accent(source, 30);
    // The colour name doubles as the item's name, which the fake source paints, and as part of its
    // path, which keeps the covers distinct.
    const auto cover = [](const QString& colour, qm::CoverPicker::Style style) {
        qm::FileItem item;
        item.path = "/covers/" + colour;
        item.name = colour;
        item.size = 1;
        return qm::CoverPicker::Cover{item, style};
    };
    const qm::CoverPicker::Covers pages{cover("#ff0000", qm::CoverPicker::Style::page)};
    // The outer optional tells whether the callback has run, the inner one whether there was a
    // reading. remembered uses the same two levels.
    std::optional<std::optional<qm::CoverReading>> got;
    accent.reading(pages, 74, nullptr, [&](auto r) { got = r; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return got.has_value(); }));
    // A cover in page style has no picture to analyse, so the answer is empty without asking the
    // source, and that empty result is remembered too.
    EXPECT_FALSE(*got);
    EXPECT_EQ(source.asked, 0);
    ASSERT_TRUE(accent.remembered(pages));
    EXPECT_FALSE(*accent.remembered(pages));

    const qm::CoverPicker::Covers older{cover("#00aa00", qm::CoverPicker::Style::picture)};
    const qm::CoverPicker::Covers newer{cover("#0000ee", qm::CoverPicker::Style::picture)};
    std::optional<std::optional<qm::CoverReading>> olderResult, newerResult;
    accent.reading(older, 74, nullptr, [&](auto r) { olderResult = r; });
    accent.reading(newer, 74, nullptr, [&](auto r) { newerResult = r; });
    // Both requests are open by now, so the older one is already replaced when its picture
    // arrives. It still gets its callback, with no reading, and nothing is remembered for it, so a
    // later request can try again.
    source.answerAll();
    ASSERT_TRUE(qmtest::waitUntil([&] { return olderResult && newerResult; }));
    EXPECT_FALSE(*olderResult);
    ASSERT_TRUE(*newerResult);
    EXPECT_FALSE(accent.remembered(older));
    EXPECT_TRUE(accent.remembered(newer));
    EXPECT_LT(hueDistance(hueOf((*newerResult)->tone), hueOf(0x0000EE)), 20.0);
}
