// The card drawings painted into images: every drawing at or below its minimum canvas leaves the
// image fully transparent (and draws something just above it), the glow-only drawings draw nothing
// on the solid palette, and a plate draws its picture or, missing one or on the solid palette, its
// glass glyph.

#include "FieldPainters.h"
#include "GlassGlyphPainter.h"
#include "LightPainters.h"

#include "Core/CardArt/CardPicture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

using namespace qm;

namespace {

// Paints single drawings into transparent images and judges them by their pixels: how many carry
// any ink, how much alpha lies in an area, or how green one point is. Each drawing is wrapped in a
// function of painter, size and style, so one helper can prepare the image and the palette for all
// of them. No window is needed. The checks come in pairs, one where ink is expected and one where
// it is absent, weaker or different, so a drawing that never paints cannot pass.
ElementStyle cardArtStyle(bool solid)
{
    return {DashboardLight::resolve(AccentChoice::purple, 10, solid), false};
}

using CardArtDraw = std::function<void(QPainter&, QSizeF, const ElementStyle&)>;

QImage cardArtPaint(QSizeF size, const CardArtDraw& draw, bool solid = false)
{
    // The image is rounded up to whole pixels and is at least 1 by 1, so it is valid even for an
    // empty size. The drawing still gets the exact size.
    QImage image(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would be counted as ink without this.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size, cardArtStyle(solid));
    return image;
}

int cardArtInkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

QList<StarEntry> cardArtProjects()
{
    // The texts match the numbers beside them: "3 weeks" goes with 21 days and "30 GB" with 30e9
    // bytes.
    return {{"a", "Atlas", "12 GB", "today", 0.0, 12e9}, {"b", "Birch", "30 GB", "3 weeks", 21.0, 30e9}};
}

} // namespace

TEST(CardArtDrawing, NothingAtOrBelowTheMinimumCanvas)
{
    using namespace LightPainters;
    using namespace FieldPainters;
    struct Case {
        const char* what;
        QSizeF atMinimum; // draws nothing
        // Some rows go well past the minimum, such as from 1 to 40 wide for the age beams. They
        // show that the drawing works there, not the exact size at which ink begins.
        QSizeF above;     // draws
        CardArtDraw draw;
    } cases[] = {
        {"age glow", {1, 50}, {2, 50}, [](QPainter& p, QSizeF s, const ElementStyle& st) { ageGlow(p, s, 0.5, 1, false, st); }},
        {"age beams", {1, 50}, {40, 50}, [](QPainter& p, QSizeF s, const ElementStyle& st) { ageBeams(p, s, {1, 4}, st); }},
        {"beam", {50, 1}, {50, 2}, [](QPainter& p, QSizeF s, const ElementStyle& st) { beam(p, s, 0.5, 1, 7, {}, 1, st); }},
        {"corner grid", {40, 100}, {41, 100}, [](QPainter& p, QSizeF s, const ElementStyle& st) { cornerGrid(p, s, 30, 1, st); }},
        {"corner grid of reach 20", {100, 100}, {100, 100}, [](QPainter& p, QSizeF s, const ElementStyle& st) {
             // The canvas is the same both times here, and the reach is what crosses the limit.
             // The counter gives 20 to the first call and 21 to the second, which relies on the
             // loop below painting atMinimum first and each size once.
             static int calls = 0;
             cornerGrid(p, s, calls++ == 0 ? 20 : 21, 1, st);
         }},
        {"top band", {1, 50}, {60, 50}, [](QPainter& p, QSizeF s, const ElementStyle& st) { topBand(p, s, 1, 0.22, st); }},
        {"corner glow", {1, 50}, {2, 50}, [](QPainter& p, QSizeF s, const ElementStyle& st) { cornerGlow(p, s, {0, 0}, 1, 1, true, true, 8, st); }},
        {"crescent", {1, 1}, {6, 6}, [](QPainter& p, QSizeF s, const ElementStyle& st) { crescent(p, {s.width() / 2, s.height() / 2}, s.width(), 0.5, true, 1, st); }},
        {"day timeline", {1, 36}, {2, 36}, [](QPainter& p, QSizeF s, const ElementStyle& st) { dayTimeline(p, s, {{0, 0}}, 1, 1, st); }},
        {"horizon", {50, 1}, {50, 2}, [](QPainter& p, QSizeF s, const ElementStyle& st) { horizon(p, s, 0.3, qInf(), 1, 0.3, 0.5, true, 1, st); }},
        {"disc", {1, 1}, {8, 8}, [](QPainter& p, QSizeF s, const ElementStyle& st) { disc(p, s, {s.width() / 2, s.height() / 2}, s.width(), 0.5, 0.5, {}, 0, 1, st); }},
        {"orb chain", {1, 1}, {8, 8}, [](QPainter& p, QSizeF s, const ElementStyle& st) { orbChain(p, s, 1, s.width(), s.width(), 1, st); }},
        {"star field", {40, 100}, {41, 100}, [](QPainter& p, QSizeF s, const ElementStyle& st) { starField(p, s, cardArtProjects(), 1, false, st); }},
        {"star field, short", {200, 30}, {200, 31}, [](QPainter& p, QSizeF s, const ElementStyle& st) { starField(p, s, cardArtProjects(), 1, false, st); }},
        {"picture tree", {80, 200}, {81, 200}, [](QPainter& p, QSizeF s, const ElementStyle& st) { pictureTree(p, s, ArtRoutes::TreeKind::growth, {30, 20, 40, 40}, 1, 1, {}, st); }},
        {"picture tree, narrow box", {200, 200}, {200, 200}, [](QPainter& p, QSizeF s, const ElementStyle& st) {
             // The same device for the box: 20 wide on the first call, 21 on the second, on an
             // unchanged canvas.
             static int calls = 0;
             pictureTree(p, s, ArtRoutes::TreeKind::growth, {100, 20, calls++ == 0 ? 20.0 : 21.0, 40}, 1, 1, {}, st);
         }},
        {"cords", {200, 80}, {200, 81}, [](QPainter& p, QSizeF s, const ElementStyle& st) { pictureBranches(p, s, {100, 10, 40, 30}, 1, {}, st); }},
        {"file stack", {40, 100}, {41, 100}, [](QPainter& p, QSizeF s, const ElementStyle& st) { fileStack(p, s, {0, 0, s.width(), 100}, 1, st); }},
        {"plate", {8, 100}, {9, 100}, [](QPainter& p, QSizeF s, const ElementStyle& st) { healthPlate(p, s, {}, 8, {}, st); }},
        {"glass glyph", {8, 8}, {9, 9}, [](QPainter& p, QSizeF s, const ElementStyle& st) { GlassGlyphPainter::draw(p, s, GlassGlyph::clock, {{0, 0}, s}, 1, st); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size at the minimum has to be painted before the larger one, because two rows count
        // their calls.
        EXPECT_EQ(cardArtInkedPixels(cardArtPaint(c.atMinimum, c.draw)), 0);
        EXPECT_GT(cardArtInkedPixels(cardArtPaint(c.above, c.draw)), 0);
    }
}

TEST(CardArtDrawing, GlowOnlyDrawingsStayEmptyOnTheSolidPalette)
{
    // Well above the minimum sizes tested before, so an empty image can come from the palette
    // alone.
    const QSizeF size(300, 200);
    struct Case {
        const char* what;
        CardArtDraw draw;
    } cases[] = {
        {"corner grid", [](QPainter& p, QSizeF s, const ElementStyle& st) { LightPainters::cornerGrid(p, s, 120, 1, st); }},
        {"picture tree", [](QPainter& p, QSizeF s, const ElementStyle& st) { FieldPainters::pictureTree(p, s, ArtRoutes::TreeKind::projects, {150, 40, 100, 80}, 1, 1, {}, st); }},
        {"cords", [](QPainter& p, QSizeF s, const ElementStyle& st) { FieldPainters::pictureBranches(p, s, {150, 20, 100, 60}, 1, {}, st); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cardArtInkedPixels(cardArtPaint(size, c.draw, true)), 0);
        // The same call on the other palette must leave ink, which rules out the size or the
        // arguments as the cause of the empty image.
        EXPECT_GT(cardArtInkedPixels(cardArtPaint(size, c.draw, false)), 0);
    }
}

TEST(CardArtDrawing, LineWorkDimsUnderTheCardsContent)
{
    // The same tree with and without a clearance rectangle over the title: under it, far less light.
    const QSizeF size(400, 240);
    // It ends at x = 170, left of the tree's box, which starts at 200. What is measured is the
    // line work that reaches out beyond that box.
    const QRectF title(20, 40, 150, 60);
    const auto brightness = [&](const QList<QRectF>& clear) {
        const QImage image = cardArtPaint(size, [&](QPainter& p, QSizeF s, const ElementStyle& st) {
            FieldPainters::pictureTree(p, s, ArtRoutes::TreeKind::growth, {200, 40, 180, 150}, 1, 1, clear, st);
        });
        // Adds up alpha inside the title, leaving out 8 pixels above and below and 10 at each
        // side, so its edges do not count: x runs from 30 to 159 and y from 48 to 91.
        double sum = 0;
        for (int y = int(title.top()) + 8; y < int(title.bottom()) - 8; ++y)
            for (int x = int(title.left()) + 10; x < int(title.right()) - 10; ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    const double open = brightness({});
    // A sum of 0 would mean that the tree never reaches the title, and the comparison below could
    // then say nothing about dimming.
    ASSERT_GT(open, 0);
    // Half is a generous upper limit, not the expected strength.
    EXPECT_LT(brightness({title}), 0.5 * open);
}

TEST(CardArtDrawing, PlateDrawsItsPictureOrItsGlyph)
{
    const QSizeF size(200, 150);
    const HealthPlateArt art{HealthPlateArt::Mini::dimMoon, 0.2, 1};
    // One flat, strong green, so a single pixel tells the picture from the glyph.
    QImage picture(184, 184, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 255, 0));
    const auto plate = [&](const QImage& pic, bool solid) {
        return cardArtPaint(size, [&](QPainter& p, QSizeF s, const ElementStyle& st) { FieldPainters::healthPlate(p, s, art, 16, pic, st); }, solid);
    };
    // The picture's square is centred 58 points from the right edge, 54 from the top.
    const QPoint centre(200 - 58, 54);
    // The point is x = 142, y = 54. The limit of 200 out of 255 leaves room for some shading over
    // the picture.
    EXPECT_GT(qGreen(plate(picture, false).pixel(centre)), 200);
    const QImage glyph = plate({}, false);
    EXPECT_LT(qGreen(glyph.pixel(centre)), 200);
    // An empty pixel has little green too, so the check above would also pass on a blank plate.
    // This one makes sure that something was drawn.
    EXPECT_GT(cardArtInkedPixels(glyph), 0);
    // The solid palette draws the glyph even with a picture: no green anywhere.
    const QImage solid = plate(picture, true);
    EXPECT_LT(qGreen(solid.pixel(centre)), 200);
    // Comparing whole images is the stronger check: on the solid palette the picture must not
    // change a single pixel.
    EXPECT_EQ(solid, plate({}, true));
}
