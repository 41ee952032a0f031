// Drawn items that paint into their own image: a look many items share is painted once and painted
// again when the look, the size or the pixels change; an item's own picture follows its content; an
// item not shown holds no picture.

#include "Theme/PaintedImageItem.h"
#include "Theme/SharedPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QQuickWindow>

using namespace qm;

namespace {

// A square of one colour; its look is the colour, unless it keeps its picture to itself.
class Swatch : public PaintedImageItem {
public:
    Swatch(QQuickItem* parent, int* paints, bool shared)
        : PaintedImageItem(parent), m_paints(paints), m_shared(shared)
    {
    }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }
    void paint(QPainter* painter) override
    {
        ++*m_paints;
        painter->fillRect(QRectF(0, 0, width(), height()), m_colour);
    }

protected:
    QString sharedLook() const override { return m_shared ? lookOf({m_colour}) : QString(); }

private:
    int* m_paints;
    bool m_shared;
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
