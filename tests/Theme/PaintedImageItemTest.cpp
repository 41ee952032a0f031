// Drawn items that paint into their own image: a look many items share is painted once and painted
// again when the look, the size or the pixels change; an item's own picture follows its content; an
// item not shown, or out of view, holds no picture; a picture painted at a share of the pixels is
// shown at the item's size and place; many items under shared, clipping parents are in view where they show.

#include "Theme/PaintedImageItem.h"
#include "Theme/SharedPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

#include <QPainter>
#include <QQuickWindow>

using namespace qm;

namespace {

// A square of one colour; its look is the colour, unless it keeps its picture to itself.
class Swatch : public PaintedImageItem {
public:
    Swatch(QQuickItem* parent, int* paints, bool shared, double resolution = 1)
        : PaintedImageItem(parent), m_paints(paints), m_shared(shared), m_resolution(resolution)
    {
    }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }
    // Its colour on the left half, and `right` (when valid) on the right half.
    void paint(QPainter* painter) override
    {
        ++*m_paints;
        painter->fillRect(QRectF(0, 0, width(), height()), m_colour);
        if (right.isValid())
            painter->fillRect(QRectF(width() / 2, 0, width() / 2, height()), right);
    }
    QColor right;

protected:
    QString sharedLook() const override { return m_shared ? lookOf({m_colour}) : QString(); }
    double resolution() const override { return m_resolution; }

private:
    int* m_paints;
    bool m_shared;
    double m_resolution;
    QColor m_colour = Qt::red;
};

struct Scene {
    QQuickWindow window;
    int paints = 0;
    QList<Swatch*> swatches;

    Scene(int count, bool shared)
    {
        window.setColor(Qt::white);
        window.resize(20 * count, 40);
        for (int i = 0; i < count; ++i) {
            auto* swatch = new Swatch(window.contentItem(), &paints, shared);
            swatch->setPosition(QPointF(20 * i, 0));
            swatch->setSize(QSizeF(20, 20));
            swatches.append(swatch);
        }
        window.show();
    }
    QImage frame() { return window.grabWindow(); }
    QColor colourAt(const QImage& frame, int x, int y)
    {
        const double scale = frame.devicePixelRatio();
        return frame.pixelColor(int(x * scale), int(y * scale));
    }
};

} // namespace

TEST(PaintedImageItem, ItemsOfOneLookShareOnePicturePaintedOnce)
{
    Scene scene(4, true);
    const qsizetype heldBefore = SharedPictures::shared().size();
    struct Step {
        const char* trace;
        std::function<void()> change;
        int paints;          // paints since the scene was made
        qsizetype pictures;  // pictures the four items hold between them
        QColor first, last;  // the first and last swatch on screen
    };
    const Step steps[] = {
        {"shown", [] {}, 1, 1, Qt::red, Qt::red},
        {"shown again, nothing changed", [] {}, 1, 1, Qt::red, Qt::red},
        {"one item's colour", [&] { scene.swatches[3]->setColour(Qt::blue); }, 2, 2, Qt::red, Qt::blue},
        {"all to that colour: no new paint", [&] { for (Swatch* s : scene.swatches) s->setColour(Qt::blue); }, 2, 1,
         Qt::blue, Qt::blue},
        {"one item's size", [&] { scene.swatches[0]->setSize(QSizeF(10, 10)); }, 3, 2, Qt::blue, Qt::blue},
        {"one item's pixels", [&] { scene.swatches[1]->setTextureSize(QSize(5, 5)); }, 4, 3, Qt::blue, Qt::blue},
        {"all back to one look", [&] {
             scene.swatches[0]->setSize(QSizeF(20, 20));
             scene.swatches[1]->setTextureSize(QSize());
         }, 4, 1, Qt::blue, Qt::blue},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.trace);
        step.change();
        const QImage frame = scene.frame();
        EXPECT_EQ(scene.paints, step.paints);
        EXPECT_EQ(SharedPictures::shared().size() - heldBefore, step.pictures);
        EXPECT_EQ(scene.colourAt(frame, 5, 5), step.first);
        EXPECT_EQ(scene.colourAt(frame, 75, 5), step.last);
    }
    qDeleteAll(scene.swatches);
    EXPECT_EQ(SharedPictures::shared().size(), heldBefore);   // the last holder let it go
}

// An item with a picture of its own paints it when its content changes, and gives it up while hidden.
TEST(PaintedImageItem, OwnPictureFollowsItsContentAndGoesWhileHidden)
{
    Scene scene(2, false);
    QQuickItem* page = scene.window.contentItem();
    struct Step {
        const char* trace;
        std::function<void()> change;
        int paints;
        QColor first, second;
    };
    const Step steps[] = {
        {"shown: each paints its own", [] {}, 2, Qt::red, Qt::red},
        {"one changes colour", [&] { scene.swatches[1]->setColour(Qt::green); }, 3, Qt::red, Qt::green},
        {"one hidden", [&] { scene.swatches[0]->setVisible(false); }, 3, Qt::white, Qt::green},
        {"shown again: painted again", [&] { scene.swatches[0]->setVisible(true); }, 4, Qt::red, Qt::green},
        {"the page hidden and shown", [&] {
             page->setVisible(false);
             scene.frame();
             page->setVisible(true);
         }, 6, Qt::red, Qt::green},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.trace);
        step.change();
        const QImage frame = scene.frame();
        EXPECT_EQ(scene.paints, step.paints);
        EXPECT_EQ(scene.colourAt(frame, 5, 5), step.first);
        EXPECT_EQ(scene.colourAt(frame, 25, 5), step.second);
    }
}

// An item out of view holds no picture: scrolled out of a clipping page or outside the window, it lets
// its picture go, and it paints again in the frame that brings it back.
TEST(PaintedImageItem, OutOfViewHoldsNoPictureUntilBackInView)
{
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(100, 60);
    auto* page = new QQuickItem(window.contentItem());   // a scrolling page: clips its content
    page->setSize(QSizeF(100, 40));
    page->setClip(true);
    auto* content = new QQuickItem(page);
    int paints = 0;
    auto* top = new Swatch(content, &paints, true);
    auto* below = new Swatch(content, &paints, true);
    top->setColour(QColor(200, 0, 0));
    below->setColour(QColor(0, 0, 200));
    top->setSize(QSizeF(20, 20));
    below->setSize(QSizeF(20, 20));
    below->setY(50);   // below the page's edge
    const qsizetype heldBefore = SharedPictures::shared().size();
    window.show();
    struct Step {
        const char* trace;
        std::function<void()> change;
        int paints;            // since the window was shown
        qsizetype pictures;    // held by the two items
        bool topInView, belowInView;
        QColor atTop;          // on screen at (5, 5)
    };
    const Step steps[] = {
        {"shown: the one below the page's edge is not painted", [] {}, 1, 1, true, false, QColor(200, 0, 0)},
        {"scrolled down: the top one lets go, the other is painted", [&] { content->setY(-50); }, 2, 1, false, true,
         QColor(0, 0, 200)},
        {"half way: both in view", [&] { content->setY(-15); }, 3, 2, true, true, Qt::white},
        {"scrolled back: the lower one lets go", [&] { content->setY(0); }, 3, 1, true, false, QColor(200, 0, 0)},
        {"the page moved out of the window", [&] { page->setX(120); }, 3, 0, false, false, Qt::white},
        {"the window made wide enough again", [&] { window.resize(160, 60); }, 4, 1, true, false, Qt::white},
        {"the page turned about its middle: the top one at (80, 20)", [&] {
             page->setX(0);
             page->setRotation(180);
         }, 4, 1, true, false, Qt::white},
        {"turned and raised: the top one still reaches into the window", [&] { page->setY(-30); }, 4, 1, true, false,
         Qt::white},
        {"raised further: out", [&] { page->setY(-45); }, 4, 0, false, false, Qt::white},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.trace);
        step.change();
        const QImage frame = window.grabWindow();
        EXPECT_EQ(top->inView(), step.topInView);
        EXPECT_EQ(below->inView(), step.belowInView);
        EXPECT_EQ(paints, step.paints);
        EXPECT_EQ(SharedPictures::shared().size() - heldBefore, step.pictures);
        EXPECT_EQ(frame.pixelColor(QPoint(5, 5) * frame.devicePixelRatio()), step.atTop);
    }
}

// Many drawn items under shared, nested, clipping and moving parents (as a dashboard's cards or a
// list's rows): each is in view exactly when its own area, carried to the window, is left by every
// clipping parent and reaches into the window, through every scroll; a turned branch keeps its own
// reckoning.
TEST(PaintedImageItem, ManyItemsUnderSharedParentsAreInViewWhereTheyShow)
{
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(300, 200);
    int paints = 0;
    QList<Swatch*> swatches;
    QList<QQuickItem*> pages;
    std::mt19937 random(7);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    // Three pages (the second turned a little), each clipping a content that holds four cards of
    // five swatches; some cards clip too.
    for (int p = 0; p < 3; ++p) {
        auto* page = new QQuickItem(window.contentItem());
        page->setPosition(QPointF(pick(-40, 200), pick(-40, 150)));
        page->setSize(QSizeF(pick(60, 160), pick(40, 120)));
        page->setClip(true);
        if (p == 1)
            page->setRotation(8);
        auto* content = new QQuickItem(page);
        pages.append(content);
        for (int c = 0; c < 4; ++c) {
            auto* card = new QQuickItem(content);
            card->setPosition(QPointF(pick(-30, 120), pick(-30, 200)));
            card->setSize(QSizeF(pick(20, 80), pick(20, 80)));
            card->setClip(c % 2 == 0);
            for (int i = 0; i < 5; ++i) {
                auto* swatch = new Swatch(card, &paints, true);
                swatch->setPosition(QPointF(pick(-20, 70), pick(-20, 70)));
                swatch->setSize(QSizeF(pick(0, 30), pick(0, 30)));
                swatches.append(swatch);
            }
        }
    }
    window.show();
    // The reference: the item's area on the window, cut by each clipping parent's on the window.
    const auto shows = [&](const QQuickItem* item) {
        QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
            if (up->clip()) {
                area &= up->mapRectToScene(up->clipRect());
                if (area.isEmpty())
                    return false;
            }
        }
        return area.intersects(QRectF(0, 0, window.width(), window.height()));
    };
    for (int scroll = 0; scroll < 6; ++scroll) {
        SCOPED_TRACE(scroll);
        for (QQuickItem* content : pages)
            content->setY(-25.0 * scroll);
        window.grabWindow();
        int seen = 0;
        for (int i = 0; i < swatches.size(); ++i) {
            const Swatch* swatch = swatches[i];
            const bool turned = swatch->parentItem()->parentItem()->parentItem()->rotation() != 0;
            if (turned)
                continue;   // a turned page's items: the rotation case above
            EXPECT_EQ(swatch->inView(), shows(swatch)) << "swatch " << i;
            seen += swatch->inView();
        }
        EXPECT_GT(seen, 0);
    }
}

// A picture painted at a share of the window's pixels covers the item's own area on screen: the
// colours land where the item paints them, and nothing spills past its edges.
TEST(PaintedImageItem, PictureAtAShareOfThePixelsIsShownAtTheItemsSizeAndPlace)
{
    for (const double resolution : {1.0, 0.5, 0.25}) {
        SCOPED_TRACE(resolution);
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(120, 80);
        int paints = 0;
        auto* swatch = new Swatch(window.contentItem(), &paints, false, resolution);
        swatch->setColour(QColor(200, 0, 0));
        swatch->right = QColor(0, 0, 200);
        swatch->setPosition(QPointF(20, 16));
        swatch->setSize(QSizeF(64, 40));
        window.show();
        const QImage frame = window.grabWindow();
        const double scale = frame.devicePixelRatio();
        const auto at = [&](int x, int y) { return frame.pixelColor(int(x * scale), int(y * scale)); };
        EXPECT_EQ(paints, 1);
        EXPECT_EQ(at(26, 36), QColor(200, 0, 0));    // well inside the left half
        EXPECT_EQ(at(76, 36), QColor(0, 0, 200));    // well inside the right half
        // The corners are the item's: at a share of the pixels the edge is smoothed over one pixel of
        // the picture (blended with the clear pixel around it), not moved.
        const int in = int(1 / resolution) - 1;
        EXPECT_EQ(at(20 + in, 16 + in), QColor(200, 0, 0));
        EXPECT_EQ(at(83 - in, 55 - in), QColor(0, 0, 200));
        for (const QPoint outside : {QPoint(17, 36), QPoint(87, 36), QPoint(50, 13), QPoint(50, 59)})
            EXPECT_EQ(at(outside.x(), outside.y()), QColor(Qt::white)) << outside.x() << "," << outside.y();
    }
}
