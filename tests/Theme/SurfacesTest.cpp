// Shapes, shadows, the backdrop's ambient field and the brand mark.

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Appearance/DashboardField.h"
#include "Core/Appearance/ShadowBlur.h"
#include "Core/Appearance/SurfacePath.h"
#include "Theme/BackdropCanvas.h"
#include "Theme/BrandMark.h"
#include "Theme/GlowSpot.h"
#include "Theme/ShadowPlate.h"
#include "Theme/SharedPictures.h"
#include "Theme/SurfaceShape.h"
#include "support/TestSupport.h"
#include "support/WholePicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickWindow>

using namespace qm;

TEST(SurfacePath, CapsulesSquaresAndContinuousCorners)
{
    const QRectF rect(0, 0, 100, 28);
    EXPECT_TRUE(SurfacePath::make(rect, 0).contains(QPointF(0.5, 0.5)));       // radius 0: square
    EXPECT_FALSE(SurfacePath::make(rect, -1).contains(QPointF(3, 3)));         // capsule
    EXPECT_TRUE(SurfacePath::make(rect, -1).contains(QPointF(14, 1)));         // the capsule's top middle
    const QPainterPath rounded = SurfacePath::make(rect, 8);
    EXPECT_FALSE(rounded.contains(QPointF(1, 1)));
    EXPECT_TRUE(rounded.contains(QPointF(5, 5)));
    // A continuous corner eases in further along the edge than a circular one of the same radius.
    EXPECT_FALSE(rounded.contains(QPointF(7.2, 0.12)));
    EXPECT_TRUE(SurfacePath::make(rect, 8, false).contains(QPointF(7.2, 0.12)));
    // A radius larger than half the short side still closes the shape.
    EXPECT_TRUE(SurfacePath::make(rect, 40).contains(QPointF(50, 14)));
    EXPECT_TRUE(SurfacePath::make(QRectF(), 8).isEmpty());
}

TEST(ShadowBlur, SpreadsOutsideAndCanLeaveTheShapeClear)
{
    QPainterPath shape;
    shape.addRect(QRectF(20, 20, 40, 40));
    const QImage full = ShadowBlur::render(QSize(80, 80), 1.0, shape, QColor(0, 0, 0, 200), 8, QPointF(0, 4), false);
    const QImage outside = ShadowBlur::render(QSize(80, 80), 1.0, shape, QColor(0, 0, 0, 200), 8, QPointF(0, 4), true);
    EXPECT_GT(qAlpha(full.pixel(40, 40)), 150);
    EXPECT_EQ(qAlpha(outside.pixel(40, 40)), 0);
    EXPECT_GT(qAlpha(outside.pixel(40, 64)), 20);   // below the shape, where the offset pushes it
    EXPECT_GT(qAlpha(outside.pixel(40, 64)), qAlpha(outside.pixel(40, 16)));
    const QImage sharp = ShadowBlur::render(QSize(80, 80), 2.0, shape, QColor(0, 0, 0, 200), 0, QPointF(), false);
    EXPECT_EQ(sharp.size(), QSize(160, 160));
}

// The plate's shadow is made once as a picture and made again when the plate or its size changes.
TEST(ShadowPlate, ShowsItsShadowAndFollowsItsChanges)
{
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(120, 120);
    auto* plate = new ShadowPlate(window.contentItem());
    plate->setSize(QSizeF(100, 100));
    plate->setMargin(20);
    plate->setShadowColor(QColor(0, 0, 0));
    window.show();
    const auto shadeAt = [&](int x, int y) {
        const QImage frame = window.grabWindow();
        const double scale = frame.devicePixelRatio();
        return 255 - qGray(frame.pixel(int(x * scale), int(y * scale)));
    };
    struct Step {
        const char* trace;
        std::function<void()> change;
        int middle;   // shade at (50, 50): the shape's middle
        int corner;   // shade at (70, 70): inside the 100-point plate, outside a 60-point one
    };
    const Step steps[] = {
        {"shown", [] {}, 255, 255},
        {"made clear", [&] { plate->setShadowColor(Qt::transparent); }, 0, 0},
        {"coloured again", [&] { plate->setShadowColor(QColor(0, 0, 0)); }, 255, 255},
        {"made smaller", [&] { plate->setSize(QSizeF(60, 60)); }, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.trace);
        step.change();
        EXPECT_NEAR(shadeAt(50, 50), step.middle, 8);
        EXPECT_NEAR(shadeAt(70, 70), step.corner, 8);
    }
    EXPECT_GT(shadeAt(30, 30), 200);   // the smaller plate's own shape
}

// Plates of one size and look share one picture; a hidden plate holds none.
TEST(ShadowPlate, PlatesOfOneLookShareTheirShadow)
{
    QQuickWindow window;
    window.resize(200, 100);
    const qsizetype before = SharedPictures::shared().size();
    QList<ShadowPlate*> plates;
    for (int i = 0; i < 3; ++i) {
        auto* plate = new ShadowPlate(window.contentItem());
        plate->setPosition(QPointF(60 * i, 0));
        plate->setSize(QSizeF(60, 60));
        plate->setMargin(12);
        plate->setBlur(12);
        plate->setShadowColor(QColor(0, 0, 0, 128));
        plates.append(plate);
    }
    window.show();
    struct Step {
        const char* trace;
        std::function<void()> change;
        qsizetype pictures;
    };
    const Step steps[] = {
        {"three alike", [] {}, 1},
        {"one darker", [&] { plates[2]->setShadowColor(QColor(0, 0, 0, 200)); }, 2},
        {"that one hidden", [&] { plates[2]->setVisible(false); }, 1},
        {"all hidden", [&] { for (ShadowPlate* p : plates) p->setVisible(false); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.trace);
        step.change();
        window.grabWindow();
        EXPECT_EQ(SharedPictures::shared().size() - before, step.pictures);
    }
}

// The smooth pictures painted at a share of the window's pixels (the window's backdrop with its
// ambient field, a soft light, a wide shadow) show on screen where the item is, within a few levels
// of the same picture painted at every pixel.
TEST(SmoothPictures, ShownAtAShareOfThePixelsLikeTheFullPicture)
{
    struct Case {
        const char* name;
        std::function<PaintedImageItem*(QQuickItem*)> make;
    };
    const Case cases[] = {
        {"backdrop", [](QQuickItem* parent) {
             auto* backdrop = new BackdropCanvas(parent);
             backdrop->setAmbience({QColor(124, 92, 255), QColor(58, 123, 255), QColor(255, 92, 168)});
             backdrop->setAmbientStep(20);
             return backdrop;
         }},
        {"soft light", [](QQuickItem* parent) {
             auto* light = new GlowSpot(parent);
             light->setColor(QColor(120, 90, 255, 90));
             return light;
         }},
        {"wide shadow", [](QQuickItem* parent) {
             auto* plate = new ShadowPlate(parent);
             plate->setMargin(30);
             plate->setRadius(14);
             plate->setBlur(24);
             plate->setShadowColor(QColor(255, 255, 255, 160));
             return plate;
         }},
    };
    const QRect area(20, 20, 200, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(240, 160);
        PaintedImageItem* item = c.make(window.contentItem());
        item->setPosition(area.topLeft());
        item->setSize(area.size());
        window.show();
        const QImage shown = window.grabWindow();
        const double scale = shown.devicePixelRatio();
        const QImage full = item->render(scale);   // a clear pixel around it, unless opaque
        const int clear = (full.width() - int(area.width() * scale)) / 2;
        int worst = 0;
        for (int i = 0; i <= 10; ++i) {
            for (int j = 0; j <= 6; ++j) {
                const QPoint at(int((area.left() + i * (area.width() - 1) / 10.0) * scale),
                                int((area.top() + j * (area.height() - 1) / 6.0) * scale));
                const QColor onScreen = shown.pixelColor(at);
                const QColor painted = full.pixelColor(at - area.topLeft() * scale + QPoint(clear, clear));
                // Over the black window a premultiplied pixel is what shows.
                const QRgb over = qPremultiply(painted.rgba());
                worst = std::max({worst, std::abs(onScreen.red() - qRed(over)), std::abs(onScreen.green() - qGreen(over)),
                                  std::abs(onScreen.blue() - qBlue(over))});
            }
        }
        EXPECT_LE(worst, 6);
        EXPECT_EQ(shown.pixelColor(QPoint(10, 80) * scale), QColor(Qt::black));    // left of the item
        EXPECT_EQ(shown.pixelColor(QPoint(230, 80) * scale), QColor(Qt::black));   // right of it
        delete item;
    }
}

// A shape whose middle is alike is painted as its ends and shown stretched: on screen it shows the
// pixels of its whole picture, and shapes of one look share their picture across widths, unless the
// fill changes from left to right or the box is too small to stretch. (Run again at twice the pixels
// a point: see CMakeLists.txt.)
TEST(StretchedShapes, ShowTheirWholePicturesPixels)
{
    const QColor warm(200, 120, 60), cool(30, 90, 200, 180);
    struct Case {
        const char* name;
        QSizeF size;
        std::function<void(SurfaceShape&)> look;
        bool sharedAcrossWidths;
    };
    const Case cases[] = {
        {"square corners, plain", {180, 120}, [&](SurfaceShape& s) { s.setColor(warm); }, true},
        {"small radius, top-down", {180, 120}, [&](SurfaceShape& s) {
             s.setRadius(4);
             s.setFill({warm, cool});
         }, true},
        {"large radius, top-down edge", {180, 120}, [&](SurfaceShape& s) {
             s.setRadius(24);
             s.setFill({warm, cool});
             s.setBorderWidth(1);
             s.setBorderFill({QColor(255, 255, 255, 90), QColor(255, 255, 255, 10)});
             s.setBorderFillEnd(0.5);
         }, true},
        {"capsule, plain edge", {180, 40}, [&](SurfaceShape& s) {
             s.setRadius(-1);
             s.setColor(cool);
             s.setBorderWidth(1.5);
             s.setBorderColor(Qt::white);
         }, true},
        {"left-right fill", {180, 120}, [&](SurfaceShape& s) {
             s.setRadius(12);
             s.setFill({warm, cool});
             s.setDirection(SurfaceShape::Horizontal);
         }, false},
        {"diagonal fill", {180, 120}, [&](SurfaceShape& s) {
             s.setRadius(12);
             s.setFill({warm, cool, warm});
             s.setDirection(SurfaceShape::Diagonal);
         }, false},
        {"inner shadow", {180, 120}, [&](SurfaceShape& s) {
             s.setRadius(8);
             s.setColor(warm);
             s.setInnerShadow(true);
         }, true},
        {"brightened", {180, 120}, [&](SurfaceShape& s) {
             s.setRadius(12);
             s.setFill({warm, cool});
             s.setBrightness(0.15);
         }, true},
        {"circular corners, plain edge", {180, 120}, [&](SurfaceShape& s) {
             s.setRadius(10);
             s.setContinuous(false);
             s.setColor(cool);
             s.setBorderWidth(2);
             s.setBorderColor(warm);
         }, true},
        {"smaller than its corners", {50, 40}, [&](SurfaceShape& s) {
             s.setRadius(24);
             s.setFill({warm, cool});
         }, false},
    };
    const QColor ground(40, 60, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow window;
        window.setColor(ground);
        window.resize(300, 320);
        const qsizetype before = SharedPictures::shared().size();
        SurfaceShape narrow(window.contentItem()), wide(window.contentItem());
        for (SurfaceShape* shape : {&narrow, &wide})
            c.look(*shape);
        narrow.setPosition(QPointF(10, 10));
        narrow.setSize(c.size);
        wide.setPosition(QPointF(10, 160));
        wide.setSize(c.size + QSizeF(60, 0));
        window.show();
        const QImage shown = window.grabWindow();
        EXPECT_LE(qmtest::worstAgainstWholePicture(shown, narrow, ground), 2);
        EXPECT_LE(qmtest::worstAgainstWholePicture(shown, wide, ground), 2);
        EXPECT_EQ(SharedPictures::shared().size() - before, c.sharedAcrossWidths ? 1 : 2);
        // Grown, its parts follow the new size.
        narrow.setSize(c.size + QSizeF(30, 16));
        EXPECT_LE(qmtest::worstAgainstWholePicture(window.grabWindow(), narrow, ground), 2);
    }
}

TEST(Backdrop, AmbientFieldAppearsAboveTheMiddleSetting)
{
    struct Case {
        int ambientLight;
        double dim; // negative: no field
    } cases[] = {{0, -1}, {50, -1}, {52, -1}, {53, 0.0075}, {100, 0.075}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ambientLight);
        EXPECT_NEAR(BackdropCanvas::fieldDim(DialStep::fromSetting(c.ambientLight)), c.dim, 1e-12);
    }
}

TEST(DashboardField, RampCompositionAndCache)
{
    const DashboardField empty({}, 2.0, GlassRGB{});
    ASSERT_EQ(empty.ramp.size(), 1);
    EXPECT_NEAR(empty.ramp[0].red, 0.5411764705882353, 1e-12);
    EXPECT_EQ(empty.dim, 1.0);
    const DashboardField field({GlassRGB{0, 0, 0}, GlassRGB{1, 1, 1}}, 0.5, GlassRGB{0.1, 0.1, 0.1});
    EXPECT_NEAR(field.colourAt(0.25).red, 0.25, 1e-12);
    EXPECT_NEAR(field.colourAt(7).red, 1.0, 1e-12);
    EXPECT_TRUE(field.image(1, 10).isNull());
    // Dim 0 leaves exactly the ground.
    const QImage ground = DashboardField({GlassRGB{1, 0, 0}}, 0, GlassRGB{0.2, 0.4, 0.6}).render(8, 8);
    EXPECT_EQ(QColor(ground.pixel(3, 3)), QColor(51, 102, 153));
    // Catmull-Rom passes through its knots.
    std::array<std::array<double, 4>, 4> grid{};
    grid[1][2] = 0.7;
    EXPECT_NEAR(DashboardField::bicubic(grid, 2, 1), 0.7, 1e-12);
    for (int i = 0; i < DashboardField::cacheLimit + 2; ++i)
        DashboardField({GlassRGB{1, 0, 0}}, 0.001 * i, GlassRGB{}).image(4, 4);
    EXPECT_LE(DashboardField::cacheSize(), DashboardField::cacheLimit + 1);
}

TEST(BrandMark, ResourceFirstThenTheVariable)
{
    EXPECT_FALSE(BrandMark::image().isNull()); // the program's own mark
    EXPECT_FALSE(BrandMark::load(QStringLiteral(":/Quillmoor/brand/logo-white.png"), "QM_NO_SUCH_VARIABLE").isNull());

    const QString folder = qmtest::makeTempDir();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const QString file = QDir(folder).filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(picture.save(file));
    qputenv("QM_TEST_BRAND_MARK", file.toLocal8Bit());
    EXPECT_EQ(BrandMark::load(QStringLiteral(":/no/such/logo.png"), "QM_TEST_BRAND_MARK").size(), QSize(8, 8));
    qputenv("QM_TEST_BRAND_MARK", QDir(folder).filePath(QStringLiteral("missing.png")).toLocal8Bit());
    EXPECT_TRUE(BrandMark::load(QStringLiteral(":/no/such/logo.png"), "QM_TEST_BRAND_MARK").isNull());
    qunsetenv("QM_TEST_BRAND_MARK");
    EXPECT_TRUE(BrandMark::load(QStringLiteral(":/no/such/logo.png"), "QM_TEST_BRAND_MARK").isNull());
}

// A button's plate at a width of a fraction of a point (its text's width and padding) shows the
// whole picture's pixels up to its right end: where the stretched middle meets the far corners no
// column is left out or drawn twice.
TEST(StretchedShapes, FractionalWidthsLeaveNoSeamAtTheFarEnd)
{
    const QColor fill(0x24, 0x24, 0x27), edge(0x3B, 0x3B, 0x3E), ground(0x16, 0x16, 0x19);
    for (const double width : {80.0, 80.25, 80.5, 80.75, 91.37, 91.62}) {
        for (const double x : {10.0, 10.5, 10.3}) {
            SCOPED_TRACE(QStringLiteral("width %1 at x %2").arg(width).arg(x).toStdString());
            QQuickWindow window;
            window.setColor(ground);
            window.resize(200, 60);
            SurfaceShape plate(window.contentItem());
            plate.setRadius(6);
            plate.setColor(fill);
            plate.setBorderWidth(1);
            plate.setBorderColor(edge);
            plate.setPosition(QPointF(x, 10));
            plate.setSize(QSizeF(width, 26));
            window.show();
            const QImage shown = window.grabWindow();
            // The plate's middle row from past its left corner to its right edge: the fill all the
            // way; one column of anything else there is the seam.
            const double scale = window.effectiveDevicePixelRatio();
            const int y = int(std::lround((10 + 13) * scale));
            const int from = int(std::ceil((x + 8) * scale));
            const int to = int(std::floor((x + width - 1) * scale)) - 1;
            for (int px = from; px < to; ++px)
                EXPECT_EQ(shown.pixelColor(px, y).name(), fill.name()) << "column " << px << " of " << to;
            // Moved by a fraction of a pixel after it was shown (its row laid out again), likewise.
            plate.setX(x + 0.25);
            const QImage moved = window.grabWindow();
            const int movedTo = int(std::floor((x + 0.25 + width - 1) * scale)) - 1;
            for (int px = from + 1; px < movedTo; ++px)
                EXPECT_EQ(moved.pixelColor(px, y).name(), fill.name()) << "moved, column " << px << " of " << movedTo;
        }
    }
}
