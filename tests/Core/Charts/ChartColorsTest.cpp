/*
 * Checks how a tint and an atmosphere value turn into the colours of the charts: the ramps for
 * lines and bars, the readable ink on an accent, the heat and treemap shades, and the palette
 * cache behind resolved(). Accents come from ChartStyle, the arithmetic is compared through
 * ChartColorMath and AccentColors, and expected values are exact hex colours or are rebuilt from
 * the same mixing functions. The cache is shared by the whole process, so its test clears it
 * first.
 */
#include "Core/Charts/ChartColors.h"
#include "Core/Settings/AccentColors.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(ChartColors, RampsOfTheTable)
{
    const ChartColors purple{ChartStyle::accentTint(AccentChoice::purple), 1};
    const auto r = purple.resolved();
    EXPECT_EQ(r.core, 0x8A66FFu);
    EXPECT_EQ(r.journey, (QList<quint32>{0x6668FF, 0x8266FF, 0xA166FF, 0xC066FF, 0xDE66FF}));
    EXPECT_EQ(r.bar, (QList<quint32>{0x9D7EFF, 0x8A66FF, 0x684DC0}));

    const ChartColors graphite{ChartStyle::accentTint(AccentChoice::graphite), 1};
    EXPECT_FALSE(ChartColorMath::hue(0x98989D));
    // A grey has no hue to spread, so the five journey colours are all the grey itself, and
    // rotating it changes nothing.
    EXPECT_EQ(graphite.resolved().journey, QList<quint32>(5, 0x98989D));
    EXPECT_EQ(ChartColorMath::rotated(0x98989D, 77), 0x98989Du);

    // No factor can brighten black, so scaled() leaves it black. lifted() reaches the wanted
    // luminance with a grey instead: 0x62 is the first grey whose sRGB luminance is at least 0.12.
    EXPECT_EQ(ChartColorMath::scaled(0x000000, 0.5), 0x000000u);
    EXPECT_EQ(ChartColorMath::lifted(0x000000, 0.12), 0x626262u);
    EXPECT_EQ((ChartColors{{0x000000, std::nullopt}, 1}.resolved().line), QList<quint32>(5, 0x626262));
    EXPECT_EQ((ChartColors{{0xFFFFFF, std::nullopt}, 1}.resolved().core), 0xCECECEu);

    const ChartColors ocean{ChartStyle::accentTint(AccentChoice::ocean), 1};
    // An accent with its own gradient keeps its stops as they are, here seven, instead of the
    // five-colour ramp.
    EXPECT_EQ(ocean.resolved().line.size(), 7);
    EXPECT_EQ(ocean.resolved().line, *AccentColors::gradientStops(AccentChoice::ocean));
}

TEST(ChartColors, InkForEveryAccent)
{
    // The six plain accents take the dark ink and the six named gradients take white.
    const std::pair<AccentChoice, quint32> cases[] = {
        {AccentChoice::red, AccentColors::darkInk},    {AccentChoice::orange, AccentColors::darkInk},
        {AccentChoice::green, AccentColors::darkInk},  {AccentChoice::blue, AccentColors::darkInk},
        {AccentChoice::purple, AccentColors::darkInk}, {AccentChoice::graphite, AccentColors::darkInk},
        {AccentChoice::aurora, AccentColors::white},   {AccentChoice::ocean, AccentColors::white},
        {AccentChoice::ember, AccentColors::white},    {AccentChoice::forest, AccentColors::white},
        {AccentChoice::slate, AccentColors::white},    {AccentChoice::lagoon, AccentColors::white},
    };
    for (const auto& [accent, want] : cases) {
        SCOPED_TRACE(int(accent));
        EXPECT_EQ(ChartColorMath::ink(ChartStyle::accentTint(accent).hex), want);
    }
    EXPECT_EQ(ChartColorMath::ink(0x000000), AccentColors::white);
}

TEST(ChartColors, DialsHeatAndTreemap)
{
    const ChartTint tint = ChartStyle::accentTint(AccentChoice::blue);
    // With both dials at 50 the tint is unchanged and the atmosphere is 1. The second dial runs 0,
    // 1, 1.6 at 0, 50 and 100, so its upper half rises more slowly.
    const ChartColors mid = ChartStyle::colors(tint, 50, 50);
    EXPECT_EQ(mid.tint, tint);
    EXPECT_EQ(mid.atmosphere, 1.0);
    EXPECT_EQ(ChartStyle::colors(tint, 50, 0).atmosphere, 0.0);
    EXPECT_DOUBLE_EQ(ChartStyle::colors(tint, 50, 100).atmosphere, 1.6);
    // The first dial is flat at its ends: 0 acts like 2 and 100 like 98.
    EXPECT_EQ(ChartStyle::colors(tint, 0, 50).tint, ChartStyle::colors(tint, 2, 50).tint);
    EXPECT_EQ(ChartStyle::colors(tint, 98, 50).tint, ChartStyle::colors(tint, 100, 50).tint);
    EXPECT_NE(ChartStyle::colors(tint, 0, 50).tint, tint);

    EXPECT_EQ(mid.heat(2), mid.heat(1));
    EXPECT_FLOAT_EQ(mid.heat(1).alphaF(), 1.0f);
    EXPECT_NEAR(mid.heat(0).alphaF(), 0.05, 1e-3);
    EXPECT_EQ(mid.heat(-1), mid.heat(0));

    const quint32 c = mid.resolved().core;
    // The expected darkest tile: the core mixed with black, then raised if its luminance falls
    // below 0.12. A NaN share must give this tile too.
    quint32 r0 = AccentColors::mix(c, 0, 0.74);
    if (AccentColors::luminance(r0) < 0.12)
        r0 = ChartColorMath::scaled(r0, 0.12);
    EXPECT_EQ(mid.treemapHex(0, false), r0);
    EXPECT_EQ(mid.treemapHex(std::nan(""), false), r0);
    EXPECT_EQ(mid.treemapHex(1, false), AccentColors::mix(c, 0xFFFFFF, 0.24));
    EXPECT_EQ(mid.treemapHex(0, true), AccentColors::mix(r0, AccentColors::mix(c, 0, 0.52), 0.8));
}

TEST(ChartColors, PaletteCacheEmptiesPast256)
{
    // Other tests in the process may have left palettes behind.
    ChartColors::clearCache();
    for (quint32 i = 0; i < 257; ++i)
        ChartColors{{0x100000 + i, std::nullopt}, 1}.resolved();
    // The size is tested before a new palette is stored, so 257 entries can stand. The next new
    // colour finds more than 256, empties the cache and is then the only one.
    EXPECT_EQ(ChartColors::cacheSize(), 257);
    ChartColors{{0x200000, std::nullopt}, 1}.resolved();
    EXPECT_EQ(ChartColors::cacheSize(), 1);
}

} // namespace
