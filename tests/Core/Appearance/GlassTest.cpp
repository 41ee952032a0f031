// The glass switch, recipes, backdrop reading, shadow, lights, incidence and grain.

#include "Core/Appearance/GlassIncidence.h"
#include "Core/Appearance/GlassLight.h"
#include "Core/Appearance/GlassLightAnalysis.h"
#include "Core/Appearance/GlassLightField.h"
#include "Core/Appearance/GlassMaterial.h"
#include "Core/Appearance/GlassShadow.h"
#include "Core/Appearance/GlassTexture.h"
#include "Core/Appearance/LiquidGlass.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QSignalSpy>

using namespace qm;

// Pins the figures from which glass surfaces are drawn, without opening a window. A GlassRole
// selects a base material, GlassRecipe turns it into a recipe from two dials and a contrast flag,
// and GlassSurfaceColours joins that recipe with a backdrop to give colours. Light sources take a
// separate path: pictures are analysed for a dominant colour, the shared field keeps lights by id,
// and the resolver turns sources into a few ranked lights for one surface. The environment veto,
// the opacity cache and the light field live as long as the process, so their tests allow for what
// an earlier call left behind.
TEST(LiquidGlass, NeverOnThisPlatform)
{
    EXPECT_FALSE(LiquidGlass::systemGlassAvailable());
    EXPECT_FALSE(LiquidGlass::enabled());
    // The rule itself: the system, no veto, the setting, and no reduced transparency.
    struct Case {
        bool system, vetoed, setting, reduceTransparency, enabled;
    } cases[] = {{true, false, true, false, true},  {false, false, true, false, false},
                 {true, true, true, false, false},  {true, false, false, false, false},
                 {true, false, true, true, false}};
    // The first row is the only one enabled, and each other row changes exactly one of its inputs,
    // so every condition is shown to be able to switch glass off alone.
    for (const Case& c : cases)
        EXPECT_EQ(LiquidGlass::enabled(c.system, c.vetoed, c.setting, c.reduceTransparency), c.enabled);
}

TEST(LiquidGlass, ReadsTheVetoOnceAndRemembersIt)
{
    // Taken from the environment instead of assumed, because the next test runs this one in a
    // child process with the variable set.
    const bool vetoed = qEnvironmentVariableIsSet("QUILLMOOR_NO_GLASS");
    EXPECT_EQ(LiquidGlass::disabledByEnvironment(), vetoed);
    // Turns the variable into the opposite of what was first seen, so a second look at the
    // environment would give the wrong answer below. The change stays in place for the rest of the
    // process.
    if (vetoed)
        qunsetenv("QUILLMOOR_NO_GLASS");
    else
        qputenv("QUILLMOOR_NO_GLASS", "1");
    EXPECT_EQ(LiquidGlass::disabledByEnvironment(), vetoed);
    EXPECT_FALSE(LiquidGlass::enabled());
}

TEST(LiquidGlass, AnEmptyVetoVariableStillVetoes)
{
    // The variable is read once per process, so the case runs in a fresh copy of this program.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMOOR_NO_GLASS"), QString());
    child.setProcessEnvironment(env);
    // The filter keeps the child to that one test; without it the child would reach this test too
    // and start a child of its own.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LiquidGlass.ReadsTheVetoOnceAndRemembersIt")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 can also come from a filter that matches nothing, so the output has to
    // show that one test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(LiquidGlass, RoleTonesAndRestingNumbers)
{
    EXPECT_EQ(LiquidGlassTheme::tone(GlassRole::forPane(PaneRole::sidebar)), QColor(0x10, 0x10, 0x13));
    EXPECT_EQ(LiquidGlassTheme::restingTransmission(GlassRole::of(GlassRole::card)), 0.05);
    EXPECT_TRUE(LiquidGlassTheme::rimOnly(GlassRole::of(GlassRole::control)));
    EXPECT_EQ(LiquidGlassTheme::shadowPlate(GlassRole::of(GlassRole::floating)), Elevation::floating());
    EXPECT_EQ(LiquidGlassTheme::shadowPlate(GlassRole::of(GlassRole::card)), Elevation::none());
    EXPECT_EQ(GlassRole::forPane(PaneRole::sidebar), GlassRole::forPane(PaneRole::sidebar));
    // The pane is part of a role's identity: two roles made by forPane are equal only for the same
    // pane.
    EXPECT_FALSE(GlassRole::forPane(PaneRole::sidebar) == GlassRole::forPane(PaneRole::content));
}

TEST(GlassRecipe, CardAtNeutralDialsEqualsItsColumn)
{
    const LiquidGlassMaterial card = GlassRecipe::make(GlassRole::of(GlassRole::card), 10, 10, false);
    // The values are matched to the fields by position, so adding or moving a field in
    // LiquidGlassMaterial means changing this list in the same way.
    const LiquidGlassMaterial column{0.76, 0.55, 0.018, 0.09, 11, 0.09, 0.08, 1.8, 0.17, 0.8, 0.2,
                                     1.7, 0.24, 0.05, 0, 0.1, 0.16, 0.01, 1, 0.08, true};
    EXPECT_EQ(card, column);
    // Canvas takes its tint from the pane column and its structure from the control column.
    const LiquidGlassMaterial canvas = GlassRecipe::make(GlassRole::of(GlassRole::canvas), 10, 10, false);
    EXPECT_EQ(canvas.tint, 0.56);
    EXPECT_EQ(canvas.sheen, 0.007);
    EXPECT_EQ(canvas.lightInfluence, 0.05);
}

TEST(GlassRecipe, DialsAndContrast)
{
    const GlassRole card = GlassRole::of(GlassRole::card);
    LiquidGlassMaterial m = LiquidGlassMaterial::base(card);
    // An adjustment of 0 leaves the material as it was. This is another scale than the dials of
    // make, whose neutral step is 10.
    GlassDialAdjust::apply(m, 0);
    EXPECT_EQ(m, LiquidGlassMaterial::base(card));

    for (GlassRole role : {card, GlassRole::of(GlassRole::floating), GlassRole::forPane(PaneRole::content)}) {
        // The first dial stands at 20, well above neutral, where the values press against their
        // ceilings. Three unlike roles are tried because each starts from other base values.
        const LiquidGlassMaterial full = GlassRecipe::make(role, 20, 10, false);
        EXPECT_LE(full.tintFollowsBackdrop, 0.85);
        EXPECT_LE(full.edgeDensity, 0.2);
        EXPECT_LE(full.lensShade, 0.22);
        EXPECT_LE(full.lensLight, 0.14);
        EXPECT_LE(full.innerHighlight, 0.3);
        EXPECT_LE(full.specular, 0.36);
        EXPECT_LE(full.edgeInfluence, 0.3);
    }
    struct Case {
        const char* what;
        GlassRole role;
        int ambientStep;
        double lightInfluence, edgeInfluence;
    } cases[] = {{"card dark", card, 0, 0, 0},
                 {"card full", card, 20, 0.16, 0.256},
                 {"pane full", GlassRole::forPane(PaneRole::content), 20, 0.08, 0.16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the second dial moves here. At 0 both influences vanish; at 20 the pane takes half
        // the card's lightInfluence, 0.08 against 0.16.
        const LiquidGlassMaterial r = GlassRecipe::make(c.role, 10, c.ambientStep, false);
        EXPECT_NEAR(r.lightInfluence, c.lightInfluence, 1e-12);
        EXPECT_NEAR(r.edgeInfluence, c.edgeInfluence, 1e-12);
    }
    // With the contrast flag the card's tint rises to 0.95, from the 0.76 it has at the same dials
    // without it.
    EXPECT_NEAR(GlassRecipe::make(card, 10, 10, true).tint, 0.95, 1e-12);
    EXPECT_NEAR(GlassRecipe::make(GlassRole::forPane(PaneRole::sidebar), 10, 10, true).tint, 0.836, 1e-12);
    EXPECT_EQ(GlassRecipe::make(card, 0, 0, true).outerShade, 0);
}

TEST(GlassReading, Backdrops)
{
    const GlassReading black = GlassReading::of(GlassBackdrop::standard());
    EXPECT_EQ(black, (GlassReading{1, 1, true}));
    // bright runs from 1 on black to 0.65 on white, and 0.45 gives the middle of that range: 1 -
    // 0.35 / 2 = 0.825. shade moves as far the other way, to 1.175. A straight line would give
    // 0.8425 for bright, so the reading is not proportional.
    const GlassReading middle = GlassReading::of(GlassBackdrop{GlassRGB{}, 0.45});
    EXPECT_NEAR(middle.bright, 0.825, 1e-12);
    EXPECT_NEAR(middle.shade, 1.175, 1e-12);
    EXPECT_FALSE(middle.additive);
    const GlassReading light = GlassReading::of(GlassBackdrop::of(GlassRGB{1, 1, 1}));
    EXPECT_NEAR(light.bright, 0.65, 1e-12);
}

TEST(GlassSurfaceColours, CardTintAndInactiveFill)
{
    const GlassRole card = GlassRole::of(GlassRole::card);
    const auto recipe = GlassRecipe::make(card, 10, 10, false);
    const GlassBackdrop black = GlassBackdrop::standard();
    const QColor tint = GlassSurfaceColours::tint(card, black, recipe);
    EXPECT_EQ(tint.red(), 0);
    // QColor stores its channels as integers, so the recipe's 0.76 comes back slightly rounded and
    // an exact comparison could fail.
    EXPECT_NEAR(tint.alphaF(), 0.76, 1e-3);
    const QColor fill = GlassSurfaceColours::inactiveFill(card, black, recipe);
    EXPECT_NEAR(fill.redF(), 0.0525, 1e-3);
    EXPECT_NEAR(fill.alphaF(), 0.95, 1e-3);
    // The card's recipe is passed on purpose: a prominent role has its own opacity of 0.82 and
    // does not take the recipe's 0.76.
    const QColor prominent = GlassSurfaceColours::tint(GlassRole::forProminent(QColor(255, 0, 0)), black, recipe);
    EXPECT_NEAR(prominent.alphaF(), 0.82, 1e-3);
}

TEST(GlassShadow, ResolvesAndCachesOpacities)
{
    const GlassShadow none = GlassShadow::resolve(Elevation::none(), 1, GlassLift::rest());
    EXPECT_FALSE(none.drawn());
    const GlassShadow floating = GlassShadow::resolve(Elevation::floating(), 1, GlassLift::rest());
    EXPECT_NEAR(floating.wide, 0.55, 1e-3);
    EXPECT_EQ(floating.radius, 40);
    EXPECT_NEAR(floating.margin(), 122, 1e-9);
    // A default QColor is invalid yet reports an alpha of 255, so its opacity has to be settled as
    // 0 before the channel is read.
    EXPECT_EQ(GlassShadow::alpha(QColor()), 0);
    // 65 entries may be held; the 66th distinct colour empties the cache first.
    for (int i = 0; i < 70; ++i)
        GlassShadow::alpha(QColor(i, 0, 0, 128));
    EXPECT_LE(GlassShadow::cacheSize(), GlassShadow::cacheLimit + 1);
}

TEST(GlassLightResolver, Cases)
{
    const QSizeF surface(200, 100);
    GlassLightSource overlap{QRectF(20, 20, 40, 40), GlassRGB{1, 0, 0}, 0.8, GlassLightKind::chart, {}, 1, 0.5};
    auto resolved = GlassLightResolver::resolve({overlap}, surface, 4);
    ASSERT_EQ(resolved.size(), 1);
    // The source lies within the surface, so distance costs nothing. Its last field, 0.5, takes
    // away a quarter, which leaves 0.75 * 0.8 = 0.6.
    EXPECT_NEAR(resolved[0].strength, (1 - 0.25) * 0.8, 1e-12);

    struct RadiusCase {
        const char* what;
        QSizeF rect;
        GlassLightKind kind;
        double softness;
        double reach;
    } radii[] = {{"small", {10, 10}, GlassLightKind::chart, 1, 52},
                 {"large", {300, 300}, GlassLightKind::chart, 1, 200},
                 {"thumbnail", {300, 300}, GlassLightKind::thumbnail, 1, 110},
                 {"softness 0", {10, 10}, GlassLightKind::chart, 0, 52 * 0.2}};
    // The same 300 x 300 source reaches 200 as a chart but 110 as a thumbnail. Softness 0 does not
    // end the reach, it leaves a fifth: 52 * 0.2 = 10.4.
    for (const RadiusCase& c : radii) {
        SCOPED_TRACE(c.what);
        // Placed at the surface's corner so that it overlaps; a source too far away would be
        // dropped and leave no reach to compare.
        GlassLightSource s{QRectF(QPointF(0, 0), c.rect), GlassRGB{0, 1, 0}, 1, c.kind, {}, c.softness, 0};
        auto r = GlassLightResolver::resolve({s}, surface, 4);
        ASSERT_EQ(r.size(), 1);
        EXPECT_NEAR(r[0].reach, c.reach, 1e-9);
    }

    // Exactly one reach away: falloff 0, dropped. Zero width: nothing.
    GlassLightSource far{QRectF(200 + 52, 0, 10, 10), GlassRGB{0, 0, 1}, 1, GlassLightKind::chart, {}, 1, 0};
    EXPECT_TRUE(GlassLightResolver::resolve({far}, surface, 4).isEmpty());
    EXPECT_TRUE(GlassLightResolver::resolve({overlap}, QSizeF(0, 100), 4).isEmpty());

    // Equal strengths keep their order; the weakest of five goes at limit 4.
    QList<GlassLightSource> five;
    for (double intensity : {0.5, 0.9, 0.5, 0.3, 0.7})
        five.append({QRectF(10, 10, 20, 20), GlassRGB{1, 1, 0}, intensity, GlassLightKind::chart, {}, 1, 0});
    const auto four = GlassLightResolver::resolve(five, surface, 4);
    ASSERT_EQ(four.size(), 4);
    // An id is the position in the input list: 0.9 stood at 1, 0.7 at 4, the two 0.5 at 0 and 2.
    // The 0.3 at 3 is dropped.
    EXPECT_EQ(four[0].id, 1);
    EXPECT_EQ(four[1].id, 4);
    EXPECT_EQ(four[2].id, 0);
    EXPECT_EQ(four[3].id, 2);

    // Black shows as grey at 0.62; a dark saturated colour gains 15 % saturation.
    const GlassRGB grey = GlassLightResolver::display(GlassRGB{0, 0, 0});
    EXPECT_NEAR(grey.red, 0.62, 1e-12);
    EXPECT_NEAR(grey.blue, 0.62, 1e-12);
    // The saturation going in is 1 - 0.15 / 0.3 = 0.5 and becomes 0.575, while the brightness is
    // raised from 0.3 to the same 0.62 as black.
    const auto lifted = GlassLightResolver::display(GlassRGB{0.3, 0.15, 0.15}).hsb();
    EXPECT_NEAR(lifted.saturation, 0.5 * 1.15, 1e-9);
    EXPECT_NEAR(lifted.brightness, 0.62, 1e-9);
}

TEST(GlassLightAnalysis, Cases)
{
    QImage clear(16, 16, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_FALSE(GlassLightAnalysis::analyse(clear).has_value());
    QImage grey(16, 16, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(128, 128, 128));
    // A fully opaque picture still gives no light when it has no hue to lend.
    EXPECT_FALSE(GlassLightAnalysis::analyse(grey).has_value());
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(230, 30, 30));
    const auto light = GlassLightAnalysis::dominant(red);
    ASSERT_TRUE(light.has_value());
    EXPECT_NEAR(light->colour.red, 230 / 255.0, 0.01);
    EXPECT_NEAR(light->intensity, 1.0, 1e-9);
    // Mostly transparent: the alpha sum is below 0.2 per pixel.
    QImage corner(16, 16, QImage::Format_ARGB32_Premultiplied);
    corner.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            corner.setPixelColor(x, y, QColor(255, 0, 0));
    // 16 of the 256 pixels are opaque, an average alpha of 0.0625, so even pure red is not enough
    // here.
    EXPECT_FALSE(GlassLightAnalysis::analyse(corner).has_value());
    // The cache gives the same answer for the same picture and another for another picture.
    EXPECT_EQ(GlassLightAnalysis::dominant(red), light);
    // This picture has the size and format of the red one, so a cache keyed by those alone would
    // answer with red's light.
    EXPECT_FALSE(GlassLightAnalysis::dominant(grey).has_value());
}

TEST(GlassLightField, PublishesRealChangesOnly)
{
    // The field is shared by the whole process. Both lights are taken out again at the end so that
    // no later user finds them.
    GlassLightField& field = GlassLightField::shared();
    QSignalSpy changed(&field, &GlassLightField::lightsChanged);
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const GlassLightSource light{QRectF(0, 0, 16, 16), GlassRGB{1, 0, 0}, 0.5, GlassLightKind::thumbnail, {}, 1.2, 0};
    field.set(light, a);
    field.set(light, a);
    EXPECT_EQ(changed.count(), 1);
    GlassLightSource brighter = light;
    brighter.intensity = 0.9;
    field.set(brighter, b);
    ASSERT_EQ(field.lights().size(), 2);
    // The brightest light comes first, although it was set second.
    EXPECT_EQ(field.lights()[0].intensity, 0.9);
    // Removing an id the field does not hold is no change, so the count stays at two: one signal
    // for a and one for b.
    field.remove(QUuid::createUuid());
    EXPECT_EQ(changed.count(), 2);
    field.remove(a);
    field.remove(b);
    EXPECT_TRUE(field.lights().isEmpty());
    // Positions snap to the nearest multiple of 16, 7 down to 0 and 9 up to 16, so a source that
    // moves within one step keeps the same rectangle.
    EXPECT_EQ(GlassLightField::gridded(QRectF(7, 0, 100, 50)).x(), 0);
    EXPECT_EQ(GlassLightField::gridded(QRectF(9, 0, 100, 50)).x(), 16);
}

TEST(GlassIncidence, KeyLight)
{
    // The frame's centre lies at x = 280, which gives exactly -90 degrees.
    const GlassIncidence straight = GlassIncidence::forFrame(QRectF(230, 480, 100, 100));
    EXPECT_EQ(straight.degrees, -90);
    EXPECT_NEAR(straight.strength, 0.54, 1e-9);
    // Distance weakens the light but does not put it out: a frame far off still gets 0.4, and one
    // centred on (280, -470) the full 1.0.
    EXPECT_NEAR(GlassIncidence::forFrame(QRectF(2000, 2000, 10, 10)).strength, 0.4, 1e-9);
    EXPECT_NEAR(GlassIncidence::forFrame(QRectF(275, -475, 10, 10)).strength, 1.0, 1e-9);
    // Either change is enough by itself, if it is large enough: 3 degrees is too little and 5
    // glides, 0.06 in strength is too little and 0.07 glides.
    EXPECT_FALSE(GlassIncidence::glides({-90, 0.5}, {-87, 0.5}));
    EXPECT_TRUE(GlassIncidence::glides({-90, 0.5}, {-85, 0.5}));
    EXPECT_FALSE(GlassIncidence::glides({-90, 0.5}, {-90, 0.56}));
    EXPECT_TRUE(GlassIncidence::glides({-90, 0.5}, {-90, 0.57}));
}

TEST(GlassTexture, GrainIsTheSameOnEveryRun)
{
    const QByteArray bytes = GlassTexture::bytes();
    // 64 x 64 pixels of four bytes each.
    ASSERT_EQ(bytes.size(), 16384);
    EXPECT_EQ(bytes, GlassTexture::bytes());
    // The first pixels and the digest, worked out apart from this code from the seed and the
    // generator's three shifts.
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("4141414100000045"));
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16),
              QByteArray("ef8f90fb75423cb1"));
    // Premultiplied: no colour channel above its alpha; grey pixels or black ones.
    for (int i = 0; i < 64 * 64; ++i) {
        // The alpha is the last of a pixel's four bytes.
        const auto* px = reinterpret_cast<const uchar*>(bytes.constData()) + i * 4;
        ASSERT_LE(px[0], px[3]);
        // In premultiplied form four equal bytes mean white at that opacity, and a colour of 0
        // means black at whatever alpha the pixel has.
        ASSERT_TRUE(px[0] == 0 || (px[0] == px[1] && px[1] == px[2] && px[2] == px[3]));
    }
    const QImage image = GlassTexture::make();
    EXPECT_EQ(image.size(), QSize(64, 64));
    // At ratio 2 the 64 pixels cover 32 units of layout, so one grain is one device pixel on a
    // double-density screen.
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
}
