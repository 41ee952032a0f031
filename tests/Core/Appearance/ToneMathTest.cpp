// Tone mathematics, the dials and the accent palettes.

#include "Core/Appearance/AccentPalette.h"
#include "Core/Appearance/AppearanceDial.h"
#include "Core/Appearance/ToneMath.h"
#include "Core/Settings/AccentColors.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

#include <cmath>

using namespace qm;

namespace {

// Checks how settings become dial steps, which palette an accent resolves to at a step, and the
// colour arithmetic beneath both. Colours travel as 0xRRGGBB integers; chromaOf converts them to
// Oklab to measure how colourful they are, while channel reads single bytes to judge greys. Step
// 10 is the neutral point, so steps 0 and 20 are measured against it. allAccents takes its list
// from the meta-object, so a new accent joins the identity test without an edit. The palette cache
// is shared by the tests, so the cache test empties it before it counts.
QList<AccentChoice> allAccents()
{
    QList<AccentChoice> out;
    const QMetaEnum meta = QMetaEnum::fromType<AccentChoice>();
    for (int i = 0; i < meta.keyCount(); ++i)
        out << AccentChoice(meta.value(i));
    return out;
}

int channel(quint32 hex, int shift) { return int((hex >> shift) & 0xFF); }

// Chroma is the distance from the grey axis in Oklab: a = 0.03 and b = 0.04 give 0.05. Lightness
// is left out, so the value compares colourfulness alone.
double chromaOf(quint32 hex)
{
    const auto lab = ToneMath::oklab(hex);
    return std::hypot(lab.a, lab.b);
}

} // namespace

TEST(DialStep, SettingsMapToTheirSteps)
{
    // Five setting units make one step, rounded to the nearest: 12 / 5 = 2.4 gives step 2, and 13
    // / 5 = 2.6 gives 3. Settings below 0 or above 100 take the end steps. The offset is (step -
    // 10) / 10, so step 2 gives -0.8.
    struct Case {
        qint64 setting;
        int step;
        double offset;
    } cases[] = {{-5, 0, -1.0}, {0, 0, -1.0}, {12, 2, -0.8}, {13, 3, -0.7}, {50, 10, 0.0},
                 {52, 10, 0.0}, {53, 11, 0.1}, {100, 20, 1.0}, {250, 20, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(DialStep::fromSetting(c.setting), c.step);
        EXPECT_NEAR(DialStep::offset(c.step), c.offset, 1e-12);
    }
    // offset clamps for itself, because a step can also be built without passing through
    // fromSetting.
    EXPECT_EQ(DialStep::offset(-3), -1.0);
    EXPECT_EQ(DialStep::offset(27), 1.0);
    // The two ends are not symmetric: step 0 takes 0.68 off the factor, while step 20 adds only
    // 0.32. Step 10 is compared exactly, as any deviation there would alter colours that should
    // stay as they are.
    EXPECT_NEAR(ColourDial{0}.factor(), 0.32, 1e-12);
    EXPECT_NEAR(ColourDial{20}.factor(), 1.32, 1e-12);
    EXPECT_EQ(ColourDial{10}.factor(), 1.0);
}

TEST(AccentPalette, StepTenIsTheIdentityForEveryAccent)
{
    for (AccentChoice accent : allAccents()) {
        SCOPED_TRACE(rawValue(accent).toStdString());
        const AccentPalette p = AccentPalette::resolve(accent, ColourDial{10});
        // Exact equality throughout: at step 10 no rounding from a trip through Oklab may show in
        // a palette.
        EXPECT_EQ(p.hex, AccentColors::swatchColor(accent));
        EXPECT_EQ(p.dimHex, AccentPalette::dimHexOf(accent));
        EXPECT_EQ(p.inkHex, AccentPalette::inkHexOf(accent));
        const auto ambience = AccentColors::ambienceHexes(accent);
        EXPECT_EQ(p.ambience, QList<quint32>(ambience.begin(), ambience.end()));
        EXPECT_EQ(p.ramp, AccentColors::gradientStops(accent));
        EXPECT_EQ(p.ambienceRamp.size(), 7);
        EXPECT_EQ(p.color, AccentColors::toColor(p.hex));
    }
}

TEST(AccentPalette, InkOfGradientAccentsIsItsOwn)
{
    EXPECT_EQ(AccentPalette::inkHexOf(AccentChoice::aurora), 0xB075C7u);
    EXPECT_EQ(AccentPalette::inkHexOf(AccentChoice::red), 0xF04B41u);
    const AccentPalette purple = AccentPalette::resolve(AccentChoice::purple, ColourDial{10});
    // The expected shades are mixed here from the literal 0x8A66FF, so the test also fails if
    // purple's own base colour changes.
    EXPECT_EQ(purple.bright(), AccentColors::toColor(AccentColors::mix(0x8A66FF, 0xFFFFFF, 0.22)));
    EXPECT_EQ(purple.deep(), AccentColors::toColor(AccentColors::mix(0x8A66FF, 0x000000, 0.34)));
}

TEST(AccentPalette, DialsKeepLuminanceAndMoveChroma)
{
    // Muted and vivid steps keep the relative luminance (to within a byte's rounding) and move the
    // chroma the right way; graphite barely moves.
    for (AccentChoice accent : {AccentChoice::red, AccentChoice::blue, AccentChoice::ocean}) {
        SCOPED_TRACE(rawValue(accent).toStdString());
        const quint32 base = AccentColors::swatchColor(accent);
        const quint32 muted = AccentPalette::resolve(accent, ColourDial{0}).hex;
        const quint32 vivid = AccentPalette::resolve(accent, ColourDial{20}).hex;
        EXPECT_NEAR(AccentColors::luminance(muted), AccentColors::luminance(base), 0.006);
        EXPECT_NEAR(AccentColors::luminance(vivid), AccentColors::luminance(base), 0.006);
        // The factor at step 0 is 0.32; the bound of 0.45 leaves room for rounding to bytes.
        EXPECT_LT(chromaOf(muted), chromaOf(base) * 0.45);
        // Vivid is only required not to lose chroma, since a base colour near the edge of the
        // gamut may have little left to gain.
        EXPECT_GE(chromaOf(vivid), chromaOf(base) - 1e-3);
    }
    // Graphite is almost grey, with blue only 5 above red and green (0x9D against 0x98), so
    // multiplying its small chroma hardly moves a channel.
    const quint32 graphite = AccentPalette::resolve(AccentChoice::graphite, ColourDial{20}).hex;
    for (int shift : {16, 8, 0})
        EXPECT_LE(std::abs(channel(graphite, shift) - channel(0x98989D, shift)), 3);
}

TEST(AccentPalette, StepsOutsideTheRangeBehaveAsTheEnds)
{
    EXPECT_EQ(AccentPalette::resolve(AccentChoice::green, ColourDial{-4}).hex,
              AccentPalette::resolve(AccentChoice::green, ColourDial{0}).hex);
    EXPECT_EQ(AccentPalette::resolve(AccentChoice::green, ColourDial{31}).hex,
              AccentPalette::resolve(AccentChoice::green, ColourDial{20}).hex);
}

TEST(AccentPalette, CacheIsBoundedAndEmptiedWhole)
{
    // Steps are kept unclamped in the key, so a caller can ask for any number of them.
    AccentPalette::clearCache();
    // These steps all lie beyond 20 and so give the same colours, yet each takes its own cache
    // entry. The loop stops exactly at the limit, before anything is dropped.
    for (int step = 100; step < 100 + AccentPalette::cacheLimit; ++step)
        AccentPalette::resolve(AccentChoice::blue, ColourDial{step});
    EXPECT_EQ(AccentPalette::cacheSize(), AccentPalette::cacheLimit);
    AccentPalette::resolve(AccentChoice::blue, ColourDial{5000});
    // The miss at a full cache drops all entries and then stores the new one, which leaves one
    // rather than none.
    EXPECT_EQ(AccentPalette::cacheSize(), 1);
    // A hit returns the stored palette, not another accent's.
    EXPECT_EQ(AccentPalette::resolve(AccentChoice::red, ColourDial{5000}).choice, AccentChoice::red);
}

TEST(ToneMath, ChromaCases)
{
    EXPECT_EQ(ToneMath::chroma(0xF04B41, 1.0), 0xF04B41u);
    EXPECT_EQ(ToneMath::chroma(0x123456, 1.0), 0x123456u);
    // Factor 0 gives a grey of about the same luminance; a negative factor counts as 0.
    const quint32 grey = ToneMath::chroma(0xF04B41, 0.0);
    // Neighbouring channels may differ by 2, because each is rounded to a byte on its own.
    EXPECT_LE(std::abs(channel(grey, 16) - channel(grey, 8)), 2);
    EXPECT_LE(std::abs(channel(grey, 8) - channel(grey, 0)), 2);
    EXPECT_NEAR(AccentColors::luminance(grey), AccentColors::luminance(0xF04B41), 0.006);
    EXPECT_EQ(ToneMath::chroma(0xF04B41, -2.0), grey);
    // A vivid step on a saturated red stays in gamut, keeps the luminance, and gains chroma.
    const quint32 vivid = ToneMath::chroma(0xF04B41, 1.32);
    EXPECT_NEAR(AccentColors::luminance(vivid), AccentColors::luminance(0xF04B41), 0.006);
    // Strictly greater here: this red still has room in the gamut at factor 1.32.
    EXPECT_GT(chromaOf(vivid), chromaOf(0xF04B41));
}

TEST(ToneMath, OklabRoundTripsAndKnownValues)
{
    const auto white = ToneMath::oklab(0xFFFFFF);
    EXPECT_NEAR(white.l, 1.0, 1e-4);
    EXPECT_NEAR(white.a, 0.0, 1e-4);
    EXPECT_NEAR(white.b, 0.0, 1e-4);
    for (quint32 hex : {0x000000u, 0xFFFFFFu, 0xF04B41u, 0x2D7E84u, 0x8A66FFu, 0x0000FFu}) {
        SCOPED_TRACE(hex);
        const auto lab = ToneMath::oklab(hex);
        // The comparison is exact, so the error of the whole trip must stay below half a byte step
        // in each channel. Black, white and pure blue lie on the corners of the RGB cube, where a
        // small overshoot has to be clamped back.
        EXPECT_EQ(ToneMath::encode(ToneMath::linearRGB(lab.l, lab.a, lab.b)), hex);
    }
}

TEST(ToneMath, OklchToHexPullsIntoGamut)
{
    // Negative chroma behaves as 0: a grey.
    const quint32 grey = ToneMath::hex(0.6, -0.2, 40);
    EXPECT_EQ(grey, ToneMath::hex(0.6, 0.0, 40));
    EXPECT_EQ(channel(grey, 16), channel(grey, 8));
    // Far outside the gamut: the same lightness and hue, inside the gamut.
    const quint32 far = ToneMath::hex(0.7, 5.0, 30);
    const auto lab = ToneMath::oklab(far);
    // The result is measured back in Oklab; the tolerances here and on the hue, which is in
    // degrees, cover the rounding to bytes. A plain clamp of each channel would shift both.
    EXPECT_NEAR(lab.l, 0.7, 0.01);
    EXPECT_NEAR(std::atan2(lab.b, lab.a) * 180 / M_PI, 30, 1.5);
    // Channels out of range clamp.
    EXPECT_EQ(ToneMath::encode({-0.5, 2.0, 0.5}) >> 8, 0x00FFu);
}

TEST(ChartTint, DialAdjustsHexAndRamp)
{
    const ChartTint tint{0x4C8CEA, QList<quint32>{0x234A8C, 0x6FA3F4}};
    EXPECT_EQ(tint.adjusted(ColourDial{10}), tint);
    const ChartTint muted = tint.adjusted(ColourDial{0});
    // The expected values use 0.32, the factor of step 0, on the main colour and on the ramp
    // alike.
    EXPECT_EQ(muted.hex, ToneMath::chroma(0x4C8CEA, 0.32));
    ASSERT_TRUE(muted.ramp.has_value());
    EXPECT_EQ(muted.ramp->at(1), ToneMath::chroma(0x6FA3F4, 0.32));
}
