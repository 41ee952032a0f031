// The dashboard's ground: its theme colours per accent, the tile tones of the card surface, and the
// gradient field's rendering and whole-wipe cache.

#include "Core/Appearance/DashboardField.h"
#include "Core/Charts/DashboardTheme.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

using namespace qm;

TEST(DashboardTheme, PurpleAtTheMiddleIntensity)
{
    const quint32 accent = DashboardTheme::accentHex(AccentChoice::purple, 50);
    EXPECT_EQ(accent, 0x8A66FFu);
    EXPECT_EQ(DashboardTheme::groundHex(accent), 0x12101Au);
    EXPECT_EQ(DashboardTheme::plateTopHex(accent), 0x1A171Eu);
    EXPECT_EQ(DashboardTheme::plateBottomHex(accent), 0x120F13u);
    EXPECT_NEAR(DashboardTheme::fieldDim(10), 0.042, 1e-12);
    EXPECT_NEAR(DashboardTheme::fieldDim(0), 0.0, 1e-12);
    EXPECT_NEAR(DashboardTheme::fieldDim(20), 0.084, 1e-12);
}

TEST(TileTones, AGivenToneWinsOverTheGlowFlag)
{
    struct Case {
        std::optional<TileTone> tone;
        bool glow;
        double strength;
        bool hero;
    } cases[] = {
        {std::nullopt, false, 1.0, false}, {std::nullopt, true, 1.3, false},
        {TileTone::plain, true, 1.0, false}, {TileTone::glow, false, 1.3, false},
        {TileTone::wash, false, 1.3, false}, {TileTone::promo, false, 1.3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tone.value_or(TileTone(-1))) * 10 + c.glow);
        EXPECT_EQ(TileTones::plate(TileTones::resolve(c.tone, c.glow)), (TilePlate{c.strength, c.hero}));
    }
    EXPECT_EQ(TileTones::fromName(QStringLiteral("promo")), TileTone::promo);
    EXPECT_FALSE(TileTones::fromName(QStringLiteral("Promo")).has_value());
}

TEST(DashboardField, DimZeroIsTheGroundEverywhere)
{
    const GlassRGB ground{0.2, 0.4, 0.6};
    const QImage image = DashboardField({GlassRGB{1, 0, 0}, GlassRGB{0, 1, 0}}, 0, ground).image(200, 112);
    ASSERT_EQ(image.size(), QSize(200, 112));
    const QRgb first = image.pixel(0, 0);
    EXPECT_EQ(QColor(first), QColor(51, 102, 153));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), first) << x << "," << y;
    // A white ground stays white whatever the wash.
    const QImage white = DashboardField({GlassRGB{1, 0, 0}}, 1, GlassRGB{1, 1, 1}).render(16, 9);
    EXPECT_EQ(QColor(white.pixel(7, 4)), QColor(Qt::white));
}

TEST(DashboardField, TooSmallCachesNothingAndThe98thKeyWipesTheCache)
{
    const int before = DashboardField::cacheSize();
    EXPECT_TRUE(DashboardField({}, 0.5, GlassRGB{}).image(1, 50).isNull());
    EXPECT_EQ(DashboardField::cacheSize(), before);

    // Distinct keys (dims apart in the last digit) until the cache holds 97.
    double dim = 0.25;
    while (DashboardField::cacheSize() < DashboardField::cacheLimit + 1) {
        dim += 1e-15;
        ASSERT_FALSE(DashboardField({}, dim, GlassRGB{}).image(3, 2).isNull());
    }
    EXPECT_EQ(DashboardField::cacheSize(), 97);
    // A hit changes nothing; the next new key empties the cache before it is stored.
    DashboardField({}, dim, GlassRGB{}).image(3, 2);
    EXPECT_EQ(DashboardField::cacheSize(), 97);
    DashboardField({}, dim, GlassRGB{}).image(3, 3);
    EXPECT_EQ(DashboardField::cacheSize(), 1);
}
