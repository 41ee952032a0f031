// Palette, theme tokens and category tints.

#include "Core/Appearance/AccentPalette.h"
#include "Core/Appearance/CategoryTint.h"
#include "Core/Appearance/Palette.h"
#include "Core/Appearance/ThemeTokens.h"
#include "Core/Appearance/ToneMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace qm;

namespace {
// Holds the dark palette, the tokens worked out from it and the category tints to fixed figures.
// Tones go into a Palette, ThemeTokens derives fills, strokes and mixed colours from palette and
// accent, and CategoryTint changes a colour's chroma by a dial step. Expected colours are mostly
// built from fractions and compared with a small tolerance, because QColor rounds its channels.
// CategoryTint's cache outlives a single test, so it is emptied before its entries are counted.
QColor white(double a) { return QColor::fromRgbF(1, 1, 1, float(a)); }
void expectColour(const QColor& actual, const QColor& expected)
{
    // One step of an 8-bit channel is 1 / 255, about 0.0039, so this tolerance forgives rounding
    // but not a channel that is off by one.
    EXPECT_NEAR(actual.redF(), expected.redF(), 1e-3);
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 1e-3);
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 1e-3);
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 1e-3);
}
} // namespace

TEST(Palette, DarkPaletteFromItsTones)
{
    const Palette& p = Palette::dark();
    EXPECT_EQ(p.panel, QColor(0x10, 0x10, 0x13));
    EXPECT_EQ(p.bar, QColor(0x0F, 0x0F, 0x12));
    expectColour(p.edgeDefault, white(0.11));
    EXPECT_EQ(p.edgeDefault, p.edgeStrong);
    EXPECT_EQ(p.textPrimary, QColor(244, 244, 246));
    expectColour(p.textDisabled, QColor::fromRgbF(0x8A / 255.f, 0x8A / 255.f, 0x90 / 255.f, 0.55f));
    const QGradientStops stops = p.backdropGradient();
    ASSERT_EQ(stops.size(), 5);
    EXPECT_DOUBLE_EQ(stops[1].first, 0.42);
    EXPECT_EQ(stops[4].second, QColor(0x0D, 0x0D, 0x10));
    // Colours past the fifth sit at 1.0.
    Palette::Tones more = Palette::drawn();
    more.backdrop << 0x202020 << 0x303030;
    const QGradientStops longer = Palette(more).backdropGradient();
    EXPECT_DOUBLE_EQ(longer[5].first, 1.0);
    EXPECT_DOUBLE_EQ(longer[6].first, 1.0);
}

namespace {
// WCAG's contrast ratio of two opaque colours.
double paletteContrast(const QColor& a, const QColor& b)
{
    // Stored channel values are not proportional to light, so each is made linear before the
    // weights are applied. Very dark values use the straight part of the curve.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // The lighter colour is always on top, so the order of the arguments does not matter. The 0.05
    // keeps black from dividing by zero and bounds the ratio between 1 and 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
// Lays a colour with an alpha over an opaque ground and returns the opaque result, the only kind
// paletteContrast can measure since it ignores alpha. White at 0.1 over black gives 0.1 in every
// channel.
QColor paletteOver(const QColor& ground, const QColor& top)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(ground.redF() * (1 - a) + top.redF() * a), float(ground.greenF() * (1 - a) + top.greenF() * a),
                            float(ground.blueF() * (1 - a) + top.blueF() * a));
}
} // namespace

// Secondary and tertiary text (card subtitles, details, empty rows) read at 4.5:1 on every surface the
// program draws, hovered rows included; quaternary text at 3:1.
TEST(Palette, SecondaryTextContrastsWithEverySurface)
{
    const Palette& p = Palette::dark();
    // The hover and control colours are laid over a panel tone first; measured alone they would be
    // taken as opaque.
    const QList<QPair<const char*, QColor>> surfaces = {
        {"base", p.base},           {"panel", p.panel},         {"panelDeep", p.panelDeep},
        {"sidebar", p.sidebar},     {"sidebarDeep", p.sidebarDeep}, {"inspector", p.inspector},
        {"panelRaised", p.panelRaised}, {"panelHover", p.panelHover}, {"canvas", p.canvas},
        {"floating", p.floating},   {"bar", p.bar},             {"card", p.cardTone},
        {"hovered row", paletteOver(p.panelRaised, p.hover)}, {"control", paletteOver(p.panel, p.control)},
    };
    const QList<std::tuple<const char*, QColor, double>> texts = {
        {"textSecond", p.textSecond, 4.5},
        {"textTertiary", p.textTertiary, 4.5},
        {"textQuaternary", p.textQuaternary, 3.0},
    };
    for (const auto& [name, colour, least] : texts) {
        for (const auto& [surface, ground] : surfaces) {
            SCOPED_TRACE(std::string(name) + " on " + surface);
            // EXPECT instead of ASSERT lets one run report every failing pair out of the 3 x 14.
            EXPECT_GE(paletteContrast(colour, ground), least);
        }
    }
}

TEST(ThemeTokens, TintForNames)
{
    const QColor empty = ThemeTokens::tint(QString());
    // With no bytes to add, the hash keeps its starting value, and 5381 mod 360 = 341.
    EXPECT_NEAR(empty.hsvHueF(), 341.0 / 360.0, 1e-3);
    EXPECT_NEAR(empty.hsvSaturationF(), 0.34, 2e-3);
    EXPECT_NEAR(empty.valueF(), 0.52, 2e-3);
    EXPECT_EQ(ThemeTokens::tint(QStringLiteral("Inbox")), ThemeTokens::tint(QStringLiteral("Inbox")));
    // djb2 over the UTF-8 bytes: "a" is 5381 * 33 + 97 = 177670, hue 177670 mod 360 = 190.
    EXPECT_NEAR(ThemeTokens::tint(QStringLiteral("a")).hsvHueF(), 190.0 / 360.0, 1e-3);
    // The accented letter takes more than one byte in UTF-8, so it must not fall together with the
    // plain one.
    EXPECT_NE(ThemeTokens::tint(QStringLiteral("é")), ThemeTokens::tint(QStringLiteral("e")));
}

TEST(ThemeTokens, FirmUnderIncreasedContrast)
{
    struct Case {
        const char* what;
        QColor in;
        bool increased;
        QColor out;
    } cases[] = {
        {"default edge, contrast", white(0.11), true, white(0.1925)},
        {"subtle edge, contrast", white(0.09), true, white(0.1575)},
        {"capped", QColor::fromRgbF(1, 0, 0, 0.6f), true, white(0.95)},
        {"hue dropped", QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.2f), true, white(0.35)},
        {"off keeps the colour", QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.2f), false, QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With contrast on, the result is white at 1.75 times the alpha: 0.11 becomes 0.1925, and
        // 0.6 would become 1.05 but stops at 0.95. With contrast off the colour passes through
        // unchanged, hue included.
        expectColour(ThemeTokens::firm(c.in, c.increased), c.out);
    }
}

TEST(ThemeTokens, MixAndAccentTokens)
{
    const QColor c = QColor::fromRgbF(0.2f, 0.3f, 0.4f, 0.5f);
    // The mix is opaque even at 0, where nothing of the primary colour is added: the alpha of 0.5
    // is dropped.
    expectColour(ThemeTokens::mixTowardsPrimary(c, 0), QColor::fromRgbF(0.2f, 0.3f, 0.4f, 1));
    expectColour(ThemeTokens::mixTowardsPrimary(c, 1), Palette::dark().textPrimary);

    const AccentPalette blue = AccentPalette::resolve(AccentChoice::blue, ColourDial{10});
    EXPECT_NEAR(ThemeTokens::rowSelected(blue, false).alphaF(), 0.15, 1e-3);
    // The second argument raises the alpha by a factor of 1.35: 0.15 * 1.35 = 0.2025.
    EXPECT_NEAR(ThemeTokens::rowSelected(blue, true).alphaF(), 0.2025, 1e-3);
    EXPECT_NEAR(ThemeTokens::rowSelectedStroke(blue, true).alphaF(), 0.455, 1e-3);
    EXPECT_NEAR(ThemeTokens::rowSelectedHoverStroke(blue, true).alphaF(), 0.735, 1e-3);

    const auto plain = ThemeTokens::accentFill(blue);
    ASSERT_EQ(plain.colors.size(), 3);
    EXPECT_EQ(plain.colors[1], blue.color);
    EXPECT_EQ(plain.x2, 0.0); // vertical
    const AccentPalette aurora = AccentPalette::resolve(AccentChoice::aurora, ColourDial{10});
    // Aurora gets seven colours on a diagonal where blue has three from top to bottom. Only
    // aurora's pressed fill carries an inner shadow.
    const auto diagonal = ThemeTokens::accentFill(aurora);
    EXPECT_EQ(diagonal.colors.size(), 7);
    EXPECT_EQ(diagonal.x2, 1.0);
    EXPECT_TRUE(ThemeTokens::accentFillPressed(aurora).innerShadow);
    EXPECT_FALSE(ThemeTokens::accentFillPressed(blue).innerShadow);
    EXPECT_EQ(ThemeTokens::accentFigure(aurora).size(), 3);
    EXPECT_EQ(ThemeTokens::onDestructive(), QColor(Qt::white));
}

TEST(ThemeTokens, MotionGate)
{
    EXPECT_TRUE(MotionCurve::allowed(true, false));
    EXPECT_FALSE(MotionCurve::allowed(false, false));
    // The second argument outweighs the first: when it is true, motion is off even though the
    // first allows it.
    EXPECT_FALSE(MotionCurve::allowed(true, true));
    EXPECT_EQ(MotionCurve::select().durationMs, 160);
    EXPECT_EQ(Elevation::floating().radius, 40);
    EXPECT_EQ(Elevation::floating().y, 18);
}

TEST(CategoryTint, NeutralStepPassesThroughUncached)
{
    // Entries left by earlier calls would spoil the counts below.
    CategoryTint::clearCache();
    EXPECT_EQ(CategoryTint::tone(0x5E9BFF, 10), 0x5E9BFFu);
    EXPECT_EQ(CategoryTint::cacheSize(), 0);
    EXPECT_EQ(CategoryTint::tone(0x5E9BFF, 0), ToneMath::chroma(0x5E9BFF, 0.32));
    EXPECT_EQ(CategoryTint::tone(0x5E9BFF, 20), ToneMath::chroma(0x5E9BFF, 1.32));
    // One colour at two steps makes two entries, so the step belongs to the key.
    EXPECT_EQ(CategoryTint::cacheSize(), 2);
}

TEST(CategoryTint, CacheLimit)
{
    // 513 entries may be held; storing the 514th empties the cache first.
    struct Case {
        int stored;
        int expectedSize;
    } cases[] = {{512, 512}, {513, 513}, {514, 1}, {600, 87}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CategoryTint::clearCache();
        // Every colour is a new one, and step 3 is used because step 10 would store nothing. Of
        // 600 colours the 514th finds the cache emptied and is entry 1; the 86 after it make 87.
        for (int i = 0; i < c.stored; ++i)
            CategoryTint::tone(0x100000u + quint32(i), 3);
        EXPECT_EQ(CategoryTint::cacheSize(), c.expectedSize);
    }
    // A hit is the stored value of that colour and step, never another's.
    CategoryTint::clearCache();
    const quint32 a = CategoryTint::tone(0xFFB340, 3);
    // The same colour at another step is stored in between; a lookup by colour alone would then
    // return the wrong tone for step 3.
    CategoryTint::tone(0xFFB340, 17);
    EXPECT_EQ(CategoryTint::tone(0xFFB340, 3), a);
}
