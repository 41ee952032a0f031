// The quiet light behind cards: the clearance fade under a title, the stacked ghost outlines and the
// grain, the atmosphere's and panel glow's cached drawings, ghost rows and the ornaments.

#include "TileBackdrops.h"
#include "TilePainting.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tiles/DashboardLight.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Checks background drawing in two ways. The painter functions draw onto a transparent image whose
// pixels are then probed, while the QML items are opened in a window and judged by their redraw
// counts, held pictures, properties and grabbed frames. Window tests change process-wide contrast
// and accent settings, so these have to be put back before another test runs. Rendering is forced
// with frame(), because a changed property shows up in the counters only after the window has had
// a chance to draw.
QImage tileBackdropsCanvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Gives alpha from 0 to 1. Since the tests paint opaque white on an empty canvas, the result is
// directly the share of the drawing that was kept: a stored alpha of 36 reads as about 0.14.
double tileBackdropsAlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) / 255.0;
}

// Even an alpha of 1 out of 255 counts as drawn, so this detects the faintest stroke.
bool tileBackdropsBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(TilePainting, LinesFadeUnderTheClearanceRectangles)
{
    // Covers x from 50 to 130 and y from 40 to 60; the probes below are placed relative to these
    // edges.
    const QList<QRectF> title = {{50, 40, 80, 20}};
    QImage faded = tileBackdropsCanvas({200, 100});
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&faded);
        TilePainting::fadedUnder(p, QSizeF(200, 100), title, 0.14, [](QPainter& lp) {
            lp.fillRect(QRectF(0, 0, 200, 100), Qt::white);
        });
    }
    struct Probe {
        const char* where;
        int x, y;
        // A range rather than one value, since blur spreads the edge of the cut-out and alpha is
        // stored in 255 steps.
        double low, high;
    } probes[] = {
        {"under the title", 90, 50, 0.13, 0.2},     // 14 % kept
        {"far away", 190, 95, 0.99, 1.0},
        {"above the widened cut-out", 90, 20, 0.97, 1.0},
        {"on the soft left edge", 43, 50, 0.3, 0.85}, // 7 points beyond the title, blurred
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.where);
        const double a = tileBackdropsAlphaAt(faded, probe.x, probe.y);
        EXPECT_GE(a, probe.low);
        EXPECT_LE(a, probe.high);
    }

    // Without rectangles the drawing is untouched.
    QImage plain = tileBackdropsCanvas({200, 100});
    {
        QPainter p(&plain);
        TilePainting::fadedUnder(p, QSizeF(200, 100), {}, 0.14, [](QPainter& lp) {
            lp.fillRect(QRectF(0, 0, 200, 100), Qt::white);
        });
    }
    // Exact equality is right here: with nothing to fade, the white fill must arrive at full
    // alpha, 255 / 255.
    EXPECT_EQ(tileBackdropsAlphaAt(plain, 90, 50), 1.0);
}

TEST(TilePainting, StackedOutlinesAndGrainKeepToTheirLimits)
{
    const DashboardLight light = DashboardLight::resolve(AccentChoice::purple, 10, false);
    struct Case {
        const char* what;
        QSize size;
        int count;
        bool drawn;
    } cases[] = {
        {"a card", {300, 200}, 3, true},
        {"40 wide", {40, 200}, 3, false},
        {"no layers", {300, 200}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = tileBackdropsCanvas(c.size);
        QPainter p(&image);
        TilePainting::stackedLayers(p, QSizeF(c.size), c.count, 7, 1, light);
        p.end();
        // With 40 points of width nothing is drawn even though three layers are asked for, and a
        // count of zero leaves the canvas empty too.
        EXPECT_EQ(!tileBackdropsBlank(image), c.drawn);
        if (c.drawn) { // seen at the top-right corner only
            // The copied area is the bottom-left part, x 0 to 99 and y 150 to 199 of the 300 × 200
            // canvas, far from the corner where the outlines show.
            EXPECT_TRUE(tileBackdropsBlank(image.copy(0, 150, 100, 50)));
        }
    }
    // Grain never goes above 0.01, whatever it is asked.
    QImage grain = tileBackdropsCanvas({64, 64});
    // On opaque black, whatever the red channel holds afterwards is light added by the grain.
    grain.fill(Qt::black);
    QPainter p(&grain);
    TilePainting::grain(p, QSizeF(64, 64), 0.5);
    p.end();
    int brightest = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            brightest = std::max(brightest, qRed(grain.pixel(x, y)));
    // Without this lower bound, a grain that draws nothing would pass the limit below.
    EXPECT_GT(brightest, 0);
    // 0.01 × 255 is 2.55, which rounds up to 3. The requested 0.5 would allow values near 127, so
    // the cap is clearly visible.
    EXPECT_LE(brightest, 3); // 0.01 of 255
}

class TileBackdropView : public ::testing::Test {
protected:
    // The preferences are shared by the whole process, and TearDown runs even when a test stops at
    // a failed assertion. Left switched on, they would alter the redraw counts and colours seen by
    // later tests.
    void TearDown() override
    {
        qml.close();
        ContrastPreference::shared().setReduceTransparency(false);
        ContrastPreference::shared().setIncreased(false);
    }
    void open(const QByteArray& body) { ASSERT_TRUE(qml.open(body, {600, 400})) << qml.error().toStdString(); }
    // Grabbing the window renders it, which lets pending changes reach the drawing.
    void frame() { ASSERT_FALSE(qml.window->grabWindow().isNull()); }
    qmtest::QmlWindow qml;
};

TEST_F(TileBackdropView, AtmosphereRedrawsForItsInputsAndDropsGrainWhenSolidOrContrasted)
{
    open(R"(CardAtmosphere { objectName: "atmosphere"; width: 300; height: 200; layers: 3; strength: 0.6 })");
    auto* atmosphere = qml.item<AtmosphereItem>("atmosphere");
    ASSERT_TRUE(atmosphere);
    // The first drawing sets the baseline of 1 that the table below counts on from.
    ASSERT_TRUE(qmtest::waitUntil([&] { return atmosphere->redraws() == 1; }, 20s));
    EXPECT_TRUE(atmosphere->grain());
    // The steps build on each other and must stay in this order: redraws is the running total, not
    // the increase per step, and each change starts from the settings left by the one before.
    // Going from 0.6 to 0.6004 keeps the total at 1, then a changed layer count takes it to 2.
    struct Step {
        const char* what;
        std::function<void()> change;
        int redraws;
        bool grain;
    } steps[] = {
        {"a strength change under a thousandth", [&] { atmosphere->setProperty("strength", 0.6004); }, 1, true},
        {"one layer fewer", [&] { atmosphere->setProperty("layers", 2); }, 2, true},
        {"increased contrast", [] { ContrastPreference::shared().setIncreased(true); }, 3, false},
        {"contrast back", [] { ContrastPreference::shared().setIncreased(false); }, 4, true},
        {"the solid palette", [] { ContrastPreference::shared().setReduceTransparency(true); }, 5, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        frame();
        // For a step that should change nothing, this returns at once because the total is already
        // reached. The extra frame after it gives an unwanted redraw the chance to happen before
        // the exact comparison.
        ASSERT_TRUE(qmtest::waitUntil([&] { return atmosphere->redraws() >= step.redraws; }, 20s));
        frame();
        EXPECT_EQ(atmosphere->redraws(), step.redraws);
        EXPECT_EQ(atmosphere->grain(), step.grain);
    }
}

// A hidden drawing gives its picture up and draws it again, the same, once shown: hidden on its own or
// with the card around it, and through several turns.
TEST_F(TileBackdropView, HiddenDrawingGivesItsPictureUpAndShowsItAgain)
{
    open(R"(
Item {
    objectName: "card"; width: 300; height: 200
    CardAtmosphere { objectName: "atmosphere"; anchors.fill: parent; layers: 3; strength: 0.6 }
})");
    auto* atmosphere = qml.item<AtmosphereItem>("atmosphere");
    auto* card = qml.item<QQuickItem>("card");
    ASSERT_TRUE(atmosphere && card);
    // Cuts out just the card's area from the 600 × 400 window, so two shots can be compared whole.
    const auto shot = [&] { return qml.window->grabWindow().copy(0, 0, 300, 200); };
    // Each poll renders a frame itself, so the picture's state can move on without waiting for the
    // window to repaint.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        frame();
        return atmosphere->redraws() == 1 && atmosphere->holdsPicture();
    }, 20s));
    const QImage shown = shot();
    struct Case {
        const char* what;
        // Hiding the card leaves the drawing's own visible setting alone but still makes it
        // invisible through its parent. Going back to the drawing afterwards shows that a restored
        // picture can be given up again.
        QQuickItem* hidden;
    } cases[] = {{"the drawing hidden", atmosphere}, {"its card hidden", card}, {"the drawing hidden again", atmosphere}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hidden->setVisible(false);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            frame();
            return !atmosphere->holdsPicture();
        }, 20s));
        EXPECT_NE(shot(), shown); // the picture is gone from the window too
        c.hidden->setVisible(true);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            frame();
            return atmosphere->holdsPicture();
        }, 20s));
        // Images compare pixel by pixel, so the picture must come back identical down to its
        // faintest marks.
        EXPECT_EQ(shot(), shown);
        EXPECT_EQ(atmosphere->redraws(), 1); // the same picture, drawn again, not a new one
    }
}

TEST_F(TileBackdropView, GhostRowsPanelAndOrnaments)
{
    open(R"(
Item {
    GhostRows { objectName: "none"; width: 300; count: 0; strength: 0.35 }
    GhostRows { objectName: "five"; y: 60; width: 300; count: 5; strength: 0 }
    InnerPanel { objectName: "panel"; x: 340; y: 40; width: 200; height: 120; title: "Largest folders"; glow: 0.5 }
    TileOrnamentView { objectName: "rings"; width: 600; height: 400; ornament: "rings"; point: Qt.point(0.8, 0.3) }
    TileOrnamentView { objectName: "plain"; width: 600; height: 400; ornament: "none" }
})");
    QQuickItem* none = qml.item<QQuickItem>("none");
    // Repeated rows hang in the item tree only.
    std::function<void(QQuickItem*, QStringList&)> collect = [&](QQuickItem* under, QStringList& out) {
        for (QQuickItem* child : under->childItems()) {
            if (child->objectName() == QLatin1String("ghostNumber"))
                out.append(child->property("text").toString());
            collect(child, out);
        }
    };
    const auto numbers = [&](QQuickItem* rows) {
        QStringList out;
        collect(rows, out);
        // Makes the result independent of child order. The zero-padded numbers sort as text in
        // numeric order.
        out.sort();
        return out;
    };
    // A count of 0 still gives one row.
    EXPECT_EQ(numbers(none), QStringList{"01"});
    // Opacity is not the strength itself: 0.35 gives 0.55, while the strength of 0 in the other
    // set gives 0.
    EXPECT_DOUBLE_EQ(none->opacity(), 0.55);
    QQuickItem* five = qml.item<QQuickItem>("five");
    EXPECT_EQ(numbers(five), (QStringList{"01", "02", "03", "04", "05"}));
    EXPECT_EQ(five->opacity(), 0);

    QQuickItem* panel = qml.item<QQuickItem>("panel");
    // The capitals are in the text property itself, not just in how the font displays it.
    EXPECT_EQ(panel->findChild<QObject*>(QStringLiteral("panelTitle"))->property("text").toString(), "LARGEST FOLDERS");
    auto* glow = panel->findChild<PanelGlowItem*>(QStringLiteral("panelGlow"));
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->width(), 260); // 30 points beyond the panel on each side
    // A disabled item takes no mouse input, which matters because the glow reaches past the
    // panel's edges.
    EXPECT_FALSE(glow->isEnabled());

    // The symbol tile exists in both ornaments, and only its visibility tells them apart.
    EXPECT_TRUE(qml.item<QQuickItem>("rings")->findChild<QQuickItem*>(QStringLiteral("ornamentSymbolTile"))->isVisible());
    EXPECT_FALSE(qml.item<QQuickItem>("plain")->findChild<QQuickItem*>(QStringLiteral("ornamentSymbolTile"))->isVisible());
}

TEST_F(TileBackdropView, LitRowPlateFollowsTheAccentAndTheSolidPalette)
{
    AppSettings::shared().setAccent(AccentChoice::purple);
    open(R"(GlassRowPlate { objectName: "plate"; width: 200; height: 40; lit: true })");
    QObject* fill = qml.item<QQuickItem>("plate")->findChild<QObject*>(QStringLiteral("plateFill"));
    ASSERT_TRUE(fill);
    // Reads the property afresh on each call, so later checks see the live binding without
    // reopening the snippet.
    const auto colour = [&] { return fill->property("color").value<QColor>(); };
    const QColor purple = colour();
    EXPECT_NEAR(purple.alphaF(), 0.1, 0.01); // the halo at 0.1
    AppSettings::shared().setAccent(AccentChoice::green);
    // rgb() leaves alpha out, so the difference has to come from the colour channels.
    EXPECT_NE(colour().rgb(), purple.rgb());
    ContrastPreference::shared().setReduceTransparency(true);
    EXPECT_EQ(colour().alpha(), 255); // opaque over the plate
    // TearDown resets only the contrast settings, so the test puts the shared accent back itself.
    AppSettings::shared().setAccent(AccentChoice::purple);
}

} // namespace
