// How far pictures drawn in the artwork's violet turn toward an accent.
#include "Core/Appearance/AccentPalette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

TEST(ClipTint, TurnsTheVioletTowardTheAccent)
{
    // The violet itself: no shift, full saturation.
    const AccentPalette::ClipTint violet = AccentPalette::clipTintOf(0x8A66FF);
    EXPECT_NEAR(violet.hueShift, 0, 1e-12);
    EXPECT_NEAR(violet.saturation, 1, 1e-12);
    // Greys keep (almost) no colour; higher bits are ignored.
    for (quint32 hex : {0x808080u, 0xFFFFFFu, 0x000000u, 0xFF808080u})
        EXPECT_NEAR(AccentPalette::clipTintOf(hex).saturation, 0, 1e-3) << std::hex << hex;
    // Every accent's shift stays within a half turn; a magenta is capped at 1.3.
    for (AccentChoice choice : {AccentChoice::red, AccentChoice::blue, AccentChoice::green, AccentChoice::lagoon}) {
        const AccentPalette::ClipTint tint = AccentPalette::resolve(choice, ColourDial{10}).clipTint();
        EXPECT_LE(std::abs(tint.hueShift), M_PI) << int(choice);
        EXPECT_GT(tint.saturation, 0.2) << int(choice);
        EXPECT_LE(tint.saturation, 1.3) << int(choice);
    }
    EXPECT_DOUBLE_EQ(AccentPalette::clipTintOf(0xFF00FF).saturation, 1.3);   // magenta: more chroma than the violet by half
    // Blue lies clockwise of the violet in OKLab, red the other way round past magenta.
    EXPECT_LT(AccentPalette::clipTintOf(0x2060FF).hueShift, 0);
    EXPECT_GT(AccentPalette::clipTintOf(0xFF2040).hueShift, 0);
    // The palette's own hex is used: purple at its neutral step is the violet.
    const AccentPalette purple = AccentPalette::resolve(AccentChoice::purple, ColourDial{10});
    if (purple.hex == 0x8A66FF) {
        EXPECT_NEAR(purple.clipTint().hueShift, 0, 1e-12);
        EXPECT_NEAR(purple.clipTint().saturation, 1, 1e-12);
    }
}
